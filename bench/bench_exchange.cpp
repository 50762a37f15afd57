// What a user waits for in the data exchange, on the shared generator's
// database (100,000 items, or ZEDOZADA_BENCH_ITEMS), in the program as a user
// starts it (program_start.h): cold is the first use in a new program process
// after its start, warm the median of five later uses in that process. Each
// case checks its result and reports the engine doing the same work in the
// same run (engine_ms, ratio):
//  - BM_CsvImport: the command "Import data from CSV file" on an empty
//    database, from the command to its end message: a CSV file of every item
//    of the generator's database (as the export writes it) read and added.
//    Checked: every item on disk with all its fields as in the database the
//    file was exported from. engine_ms: the same rows, already split, inserted
//    by one prepared statement in one transaction into a new file of the same
//    schema and indexes.
//  - BM_SyncThousandDifferences: a click on "Synchronize", to "Synchronization
//    terminated.", against a foreign database that differs in the content of
//    every hundredth item (1,000 of 100,000). yes:1 answers the questions of
//    every other difference Yes to copy foreign to local, the others No, then
//    Yes to copy local to foreign: 1,500 questions, 500 rows written in each
//    database. yes:0 answers every question No (4,000 questions, nothing
//    written): the run besides its answers. Checked: the questions, the rows
//    written on both sides, and the differences left. engine_ms: the engine's
//    diff of the two files both ways (the rows without an equal twin on the
//    other side), plus for yes:1 the same row writes, one transaction each.
//    Also reported: from an answer to the next question painted, the median
//    (gap_median_ms), the 99th percentile (gap_p99_ms) and the worst
//    (gap_worst_ms), and the share of the run spent drawing the program's
//    windows (painting_pct).
//  - BM_CleanUpInOpening: the 30-day clean-up that the opening runs, with
//    the category maps and orders of every category that holds items (about
//    one per 100 items) and as many stale ones. Checked:
//    the stale rows gone, the live ones kept. engine_ms: the engine reading
//    the same three tables and running the same removals in one transaction.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

#include "bench/bench_support.h"
#include "bench/program_start.h"
#include "bench/x_server.h"
#include "exchange/csv_format.h"
#include "exchange/csv_transfer.h"
#include "exchange/sync_window.h"
#include "frame/commands.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "platform/services.h"
#include "startup/hooks.h"
#include "store/session.h"

namespace {

int items() { return bench::itemsFromEnvironment(); }
// The processor time of this process, all its threads, in seconds.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}
int differences() { return items() / 100; }
constexpr int kStaleMaps = 2000;
constexpr int kWarmUses = 5;

// ---- The run's files --------------------------------------------------------------------
//
// Masters made once per run in one folder; each started program works on
// fresh copies of them in that folder (the folder of the database it is
// started on).

QString fileIn(const QString& dir, const char* name) { return dir + QLatin1Char('/') + QLatin1String(name); }
// The folder of the run's files, which the started programs are told.
QString runFolder() {
    static const QString folder = [] {
        QString given = qEnvironmentVariable("ZEDOZADA_BENCH_EXCHANGE_FILES");
        if (given.isEmpty()) {
            static QTemporaryDir dir;
            given = dir.path();
            qputenv("ZEDOZADA_BENCH_EXCHANGE_FILES", QFile::encodeName(given));
        }
        return given;
    }();
    return folder;
}

// The differences of the foreign database: every hundredth item's content.
const char* const kMarkDifferences =
    "update repos set item_content = ifnull(item_content, '') || ' (changed)' "
    "where item_nr % 100 = 0 and ifnull(item_content, '') not like '* (changed)'";
// Undoes them.
const char* const kUndoDifferences =
    "update repos set item_content = nullif(substr(item_content, 1, length(item_content) - 10), '') "
    "where item_content like '* (changed)'";
const char* const kChangedRows = "select item_nr from repos where item_content like '* (changed)'";
// The rows of one side (main or f) that have no twin with the same compared
// values on the other: the rows a synchronisation asks about.
QByteArray rowsWithoutEqualTwin(const char* side, const char* other) {
    return QByteArray("select a.item_nr from ") + side + ".repos a where not exists (select 1 from " + other +
           ".repos b where b.item_title = a.item_title and b.collection = a.collection and b.cat = a.cat and "
           "trim(ifnull(b.item_content, '')) = trim(ifnull(a.item_content, '')) and "
           "trim(ifnull(b.mark, '')) = trim(ifnull(a.mark, '')) and trim(ifnull(b.item_id, '')) = trim(ifnull(a.item_id, '')) "
           "and ifnull(b.date_ref, '') = ifnull(a.date_ref, ''))";
}

void execute(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "engine: %s\n", error ? error : "?");
        sqlite3_free(error);
    }
}

void copyFresh(const QString& from, const QString& to) {
    for (const QString& suffix : {QString(), QStringLiteral(".old"), QStringLiteral(".old.old"),
                                  QStringLiteral(".old.old.old"), QStringLiteral(".tmp"), QStringLiteral("-journal")})
        QFile::remove(to + suffix);
    QFile::copy(from, to);
}

// The local master: the generator's database whose changed items have keys of
// their own (so that each difference is one pair), with the synchronisation's
// options, the foreign database of the run, all collections shown; the foreign
// master: the same items with the differences. The CSV file: every item of the
// generator's database as the export writes it. An empty master for imports.
void makeMasters() {
    const QString dir = runFolder();
    // The generator's master, read only (made when missing).
    QString generated = bench::dataFolder() + QStringLiteral("/items-v2-%1.master").arg(items());
    if (!QFile::exists(generated)) generated = bench::databasePath(false);
    for (const char* name : {"items.master", "items.csv", "local.master", "foreign.master", "empty.master"})
        QFile::remove(fileIn(dir, name));
    QFile::copy(generated, fileIn(dir, "items.master"));
    {
        auto db = platform::Database::open(fileIn(dir, "items.master"));
        Write_recordset_csv(*db, fileIn(dir, "items.csv"));
    }
    QFile::copy(fileIn(dir, "items.master"), fileIn(dir, "local.master"));
    {
        auto db = platform::Database::open(fileIn(dir, "local.master"));
        platform::Transaction t(*db);
        db->execute(QStringLiteral("update repos set item_title = item_title || ' #' || item_nr where item_nr % 100 = 0"));
        for (const auto& [key, value] : {std::pair{"sync_import", QStringLiteral("1")}, {"sync_export", QStringLiteral("1")},
                                         {"sync_overwrite_local", QStringLiteral("1")},
                                         {"sync_overwrite_foreign", QStringLiteral("1")}, {"mind_mgt", QStringLiteral("Y")},
                                         {"sync_foreign_database", fileIn(dir, "foreign.zuk")}})
            db->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"), {QLatin1String(key), value});
        t.commit();
    }
    QFile::copy(fileIn(dir, "local.master"), fileIn(dir, "foreign.master"));
    platform::Database::open(fileIn(dir, "foreign.master"))->execute(QString::fromLatin1(kMarkDifferences));
    platform::Database::createItemStore(fileIn(dir, "empty.master"));
    auto db = platform::Database::open(fileIn(dir, "empty.master"));
    Ensure_item_indexes(*db);
    db->execute(QStringLiteral("insert into gen_params (param, value) values ('date_last_cleanup', '2999/01/01')"));
    db->execute(QStringLiteral("insert into gen_params (param, value) values ('sound_path_startup', 'none')"));
}

// ---- In the started program ------------------------------------------------------------------

// The real message windows of the program on the X server, each answered as
// soon as it is painted, as a user who knows the answer would: the key of
// the answer pressed on the window (Return for its default button, Space on
// another button). The file dialog is answered with the run's CSV file. The
// synchronisation's questions are answered as the case says, every other
// message OK; the moment the awaited message is painted is noted, and the
// time the program spends drawing its windows meanwhile: each paint of a
// window (asked for by the program, at once or at the next turn of the event
// loop, or by the X server's expose), handled by the filter in place of the
// event's own delivery, and timed.
class CaseDialogs : public platform::QtDialogs, public QObject {
public:
    CaseDialogs() { QApplication::instance()->installEventFilter(this); }
    QString file;
    QString awaited;   // the start of the message that shows the result
    bool yes = false;  // the synchronisation's answers
    int questions = 0;
    QString shown;
    QElapsedTimer since;
    double shown_ms = -1;
    // From each answer to the next question painted, and the time the
    // windows waited for their answers (the answerer's, not the program's).
    std::vector<double> answer_to_next_ms;
    double waiting_ms = 0;
    double painting_ms = 0;

    platform::Answer message(const platform::MessageBox& box) override {
        answer_ = platform::Answer::Ok;
        if (box.buttons == platform::Buttons::YesNoCancel) {
            ++questions;
            answer_ = platform::Answer::No;
            // Every other difference foreign to local, the others local to foreign.
            if (yes)
                answer_ = !box.text.endsWith(QLatin1String("FROM FOREIGN TO LOCAL?")) || (to_local_ = !to_local_)
                              ? platform::Answer::Yes
                              : platform::Answer::No;
        } else if (box.buttons != platform::Buttons::Ok) {
            std::fprintf(stderr, "message: %s\n", qPrintable(box.text));
        }
        text_ = box.text;
        pending_ = true;
        return platform::QtDialogs::message(box);
    }
    QString openFile(const QString&, const QString&, const QString&) override { return file; }
    void start(const QString& message) {
        awaited = message;
        questions = 0;
        to_local_ = false;
        shown.clear();
        shown_ms = -1;
        answer_to_next_ms.clear();
        waiting_ms = 0;
        painting_ms = 0;
        answered_.invalidate();
        since.start();
    }

protected:
    // The text of a message window painted: once the paint is on the
    // screen (the events after it), the answer.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const bool window_paint =
            (event->type() == QEvent::UpdateRequest && watched->isWidgetType() &&
             static_cast<QWidget*>(watched)->isWindow()) ||
            (event->type() == QEvent::Expose && watched->isWindowType());
        if (window_paint && !painting_) {
            painting_ = true;
            QElapsedTimer t;
            t.start();
            // (QObject's event() is public: the window's own, by its type.)
            watched->event(event);
            painting_ms += static_cast<double>(t.nsecsElapsed()) / 1e6;
            painting_ = false;
            return true;
        }
        if (event->type() != QEvent::Paint || !pending_ || watched->objectName() != QLatin1String("qt_msgbox_label"))
            return false;
        auto* label = static_cast<QLabel*>(watched);
        if (label->text() != text_) return false;
        pending_ = false;
        QTimer::singleShot(0, this, [this, window = QPointer<QWidget>(label->window())] {
            if (window) answer(window);
        });
        return false;
    }

private:
    void answer(QWidget* window) {
        const double now = since.nsecsElapsed() / 1e6;
        if (answer_ != platform::Answer::Ok && answered_.isValid())
            answer_to_next_ms.push_back(answered_.nsecsElapsed() / 1e6);
        if (!awaited.isEmpty() && text_.startsWith(awaited) && shown_ms < 0) {
            shown_ms = now;
            shown = text_;
        }
        QAbstractButton* button = nullptr;
        const QString caption = answer_ == platform::Answer::No ? QStringLiteral("No") : QString();
        for (auto* b : window->findChildren<QAbstractButton*>())
            if (!caption.isEmpty() && b->text().remove(QLatin1Char('&')) == caption) button = b;
        waiting_ms += since.nsecsElapsed() / 1e6 - now;
        answered_.start();
        if (button) {
            button->setFocus(Qt::TabFocusReason);
            press(button, Qt::Key_Space);
        } else {
            press(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Return);
        }
    }
    static void press(QWidget* to, Qt::Key key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"));
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"));
        const QPointer<QWidget> target(to);
        QApplication::sendEvent(to, &down);
        if (target) QApplication::sendEvent(to, &up);
    }

    bool to_local_ = false;
    bool pending_ = false;
    bool painting_ = false;
    QString text_;
    platform::Answer answer_ = platform::Answer::Ok;
    QElapsedTimer answered_;
};
std::shared_ptr<CaseDialogs> caseDialogs() {
    static auto d = std::make_shared<CaseDialogs>();
    platform::services().dialogs = d;
    return d;
}

// A new connection of the engine's own to a file of the run, with another attached.
sqlite3* engineOn(const QString& path, const QString& attached = {}) {
    sqlite3* db = bench::engineOpen(path, {});
    if (!attached.isEmpty()) {
        const QByteArray sql = "attach database '" + QFile::encodeName(attached).replace("'", "''") + "' as f";
        execute(db, sql.constData());
    }
    return db;
}

// The cold case times one use; the warm case runs it once, then five more.
// Each further figure of the uses is the median of those timed.
bench::FirstUse uses(bool warm, const std::function<void()>& before, const std::function<bench::FirstUse()>& use) {
    std::vector<double> ms;
    std::map<std::string, std::vector<double>> figures;
    bench::FirstUse last;
    for (int i = 0; i < (warm ? kWarmUses + 1 : 1); ++i) {
        if (i > 0) before();
        last = use();
        if (!last.error.isEmpty()) return last;
        if (warm && i == 0) continue;
        ms.push_back(last.ms);
        for (const auto& [name, value] : last.figures) figures[name].push_back(value);
    }
    last.ms = bench::median(ms);
    for (auto& [name, value] : last.figures) value = bench::median(figures[name]);
    return last;
}

// Every item of the source database is on disk in the database at path
// (the program's, unless another is named) with all its fields.
QString importedRows(const QString& path = {}) {
    sqlite3* db = engineOn(path.isEmpty() ? GLB_db_path : path, fileIn(runFolder(), "items.master"));
    const qint64 rows = bench::engineRows(db, "select item_nr from repos");
    const qint64 same = bench::engineRows(
        db,
        "select a.item_nr from repos a join f.repos b on b.item_nr = a.item_nr where a.collection is b.collection and "
        "a.cat is b.cat and a.mark is b.mark and a.item_id is b.item_id and a.seq is b.seq and a.item_title is "
        "b.item_title and a.item_content is b.item_content and a.date_expiry is b.date_expiry and a.date_remind is "
        "b.date_remind and a.date_notified is b.date_notified and a.date_ref is b.date_ref");
    sqlite3_close(db);
    return QStringLiteral("rows=%1 same=%2").arg(rows).arg(same);
}

bench::FirstUse importCsv(bool warm) {
    auto d = caseDialogs();
    d->file = fileIn(runFolder(), "items.csv");
    return uses(
        warm, [] { GLB_db->execute(QStringLiteral("delete from repos")); },
        [&] {
            d->start(QStringLiteral("End of import."));
            Run_command(CommandId::ImportCsv);
            const QString expected = QStringLiteral("End of import. %1 records imported.").arg(items());
            bench::FirstUse r{d->shown_ms, d->shown == expected ? importedRows() : d->shown, {}};
            if (d->shown != expected) r.error = QStringLiteral("shown: ") + d->shown;
            return r;
        });
}

// The changed rows on each side, the differences left and the questions asked.
QString syncedRows(int questions) {
    sqlite3* db = engineOn(GLB_db_path, fileIn(runFolder(), "foreign.zuk"));
    const QString shown = QStringLiteral("questions=%1 local=%2 foreign=%3 left=%4")
                              .arg(questions)
                              .arg(bench::engineRows(db, kChangedRows))
                              .arg(bench::engineRows(db, QByteArray(kChangedRows).replace("from repos", "from f.repos")))
                              .arg(bench::engineRows(db, rowsWithoutEqualTwin("main", "f")));
    sqlite3_close(db);
    return shown;
}

bench::FirstUse synchronize(bool warm, bool yes) {
    auto d = caseDialogs();
    d->yes = yes;
    Show_single_view(ViewKind::Sync);
    QApplication::processEvents();
    auto* w = dynamic_cast<f_sync*>(Single_view(ViewKind::Sync));
    if (!w) return {-1, {}, QStringLiteral("the synchronisation window did not open")};
    return uses(
        warm,
        [&] {
            if (!yes) return;
            GLB_db->execute(QString::fromLatin1(kUndoDifferences));
            platform::Database::open(fileIn(runFolder(), "foreign.zuk"))->execute(QString::fromLatin1(kMarkDifferences));
        },
        [&] {
            d->start(QStringLiteral("Synchronization terminated."));
            const double cpu_before = cpuSeconds();
            w->b_execute->click();
            const double cpu = cpuSeconds() - cpu_before;
            std::vector<double> gaps = d->answer_to_next_ms;
            // The answers after which the next question took more than a frame.
            QStringList late;
            for (size_t i = 0; i < gaps.size(); ++i)
                if (gaps[i] > 16) late << QStringLiteral("%1 (%2 ms)").arg(i + 1).arg(gaps[i], 0, 'f', 1);
            std::sort(gaps.begin(), gaps.end());
            const double run_ms = d->shown_ms - d->waiting_ms;
            const double gap_median = gaps.empty() ? -1.0 : bench::median(gaps);
            const double gap_p99 = gaps.empty() ? -1.0 : gaps[gaps.size() * 99 / 100];
            const double gap_worst = gaps.empty() ? -1.0 : gaps.back();
            const double painting_share = run_ms > 0 ? 100 * d->painting_ms / run_ms : -1.0;
            std::fprintf(stderr,
                         "sync %s: %d questions, run %.0f ms besides %.0f ms of answering, processor %.0f ms, "
                         "painting %.0f ms (%.1f %%); answer to next question shown: median %.2f ms, "
                         "99th percentile %.2f ms, worst %.2f ms; over a frame after answers %s\n",
                         yes ? "yes" : "no", d->questions, run_ms, d->waiting_ms, cpu * 1000, d->painting_ms,
                         painting_share, gap_median, gap_p99, gap_worst,
                         late.isEmpty() ? "none" : qPrintable(late.join(QStringLiteral(", "))));
            bench::FirstUse r{run_ms, syncedRows(d->questions), {}};
            r.figures = {{"gap_median_ms", gap_median},
                         {"gap_p99_ms", gap_p99},
                         {"gap_worst_ms", gap_worst},
                         {"painting_pct", painting_share}};
            return r;
        });
}

// Parameters and category orders of the categories that hold items (up to
// kStaleMaps of them) and as many that do not.
void addMapRows(platform::Database& db) {
    QList<QPair<QString, QString>> live;
    auto rs = db.openRecordset(QStringLiteral("select distinct collection, cat from repos order by collection, cat"));
    for (int i = 0; i < kStaleMaps && !rs->eof(); ++i, rs->moveNext())
        live.append({rs->text(QStringLiteral("collection")), rs->text(QStringLiteral("cat"))});
    rs.reset();
    platform::Transaction t(db);
    for (int i = 0; i < live.size(); ++i) {
        const QString collection = live[i].first;
        for (const QString& cat : {live[i].second, QStringLiteral("Gone %1").arg(i)}) {
            db.execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, '#tag_width', '1200')"),
                       {collection + QStringLiteral(": ") + cat});
            db.execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values (?, ?, 1)"), {collection, cat});
        }
    }
    db.execute(QStringLiteral("update gen_params set value = '2001/01/01' where param = 'date_last_cleanup'"));
    t.commit();
}

QString cleanedRows() {
    return QStringLiteral("stale=%1 live=%2")
        .arg(GLB_db->scalar(QStringLiteral("select count(*) from map_params where colcat like '*: Gone *'")).toInt() +
             GLB_db->scalar(QStringLiteral("select count(*) from cat_seq where cat like 'Gone *'")).toInt())
        .arg(GLB_db->scalar(QStringLiteral("select count(*) from map_params where param = '#tag_width'")).toInt());
}

// The start's clean-up is timed inside the opening.
double g_start_clean_up_ms = -1;
void timeTheStartsCleanUp() {
    struct Timed final : bench::Passed_on_startup_hooks {
        void clean_up_database() override {
            QElapsedTimer t;
            t.start();
            inner_.clean_up_database();
            g_start_clean_up_ms = t.nsecsElapsed() / 1e6;
        }
    };
    static Timed hooks;
    Install_startup_hooks(&hooks);
}

bench::FirstUse cleanUp(bool warm) {
    if (g_start_clean_up_ms < 0) return {-1, {}, QStringLiteral("the start did not clean up")};
    if (!warm) return {g_start_clean_up_ms, cleanedRows(), {}};
    std::vector<double> ms;
    for (int i = 0; i < kWarmUses; ++i) {
        // The live maps of the use before stay; each use starts from one set.
        GLB_db->execute(QStringLiteral("delete from map_params where param = '#tag_width'"));
        addMapRows(*GLB_db);
        QElapsedTimer t;
        t.start();
        Clean_up_database();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return {bench::median(ms), cleanedRows(), {}};
}

// Fresh copies of the masters for the started program.
void beforeStart(const QString& name) {
    const QString dir = runFolder();
    if (name.startsWith(QLatin1String("import"))) {
        copyFresh(fileIn(dir, "empty.master"), fileIn(dir, "import.zuk"));
        return;
    }
    copyFresh(fileIn(dir, "local.master"), fileIn(dir, "local.zuk"));
    copyFresh(fileIn(dir, "foreign.master"), fileIn(dir, "foreign.zuk"));
    if (name.startsWith(QLatin1String("clean_up"))) {
        addMapRows(*platform::Database::open(fileIn(dir, "local.zuk")));
        timeTheStartsCleanUp();
    }
}

// ---- The engine ---------------------------------------------------------------------------------

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The rows of the CSV file as the engine gets them: already split.
const QList<Csv_line>& csvLines() {
    static const QList<Csv_line> lines = [] {
        QFile file(fileIn(runFolder(), "items.csv"));
        file.open(QIODevice::ReadOnly);
        return Read_csv_lines(Decode_csv_bytes(file.readAll()));
    }();
    return lines;
}

std::pair<double, QString> engineImport() {
    const QString path = fileIn(runFolder(), "engine_import.zuk");
    copyFresh(fileIn(runFolder(), "empty.master"), path);
    const QList<Csv_line>& lines = csvLines();
    sqlite3* h = engineOn(path);
    QElapsedTimer t;
    t.start();
    execute(h, "begin");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(h,
                       "insert into repos (item_nr, collection, cat, mark, item_id, seq, item_title, item_content, "
                       "date_expiry, date_remind, date_notified, date_ref) values (?,?,?,?,?,?,?,?,?,?,?,?)",
                       -1, &s, nullptr);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const Csv_line& l = lines[i];
        sqlite3_bind_int64(s, 1, l[0].text.toLongLong());
        for (int k = 1; k < 12; ++k) {
            if (l[k].text.isEmpty()) sqlite3_bind_null(s, k + 1);
            else sqlite3_bind_text16(s, k + 1, l[k].text.utf16(), static_cast<int>(l[k].text.size() * 2), SQLITE_STATIC);
        }
        if (sqlite3_step(s) != SQLITE_DONE) std::fprintf(stderr, "engine import: %s\n", sqlite3_errmsg(h));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    execute(h, "commit");
    const double elapsed = ms(t);
    sqlite3_close(h);
    // The engine's rows are checked as the program's are: a row it failed
    // to write would make it look faster than it is.
    const QString engine_rows = importedRows(path);
    const QString expected = QStringLiteral("rows=%1 same=%1").arg(items());
    return {elapsed, engine_rows == expected ? expected : QStringLiteral("the engine's own import: ") + engine_rows};
}

// The diff both ways on a new connection, then (yes) the same writes as the
// run's answers, one transaction each.
std::pair<double, QString> engineSync(bool yes) {
    const QString local = fileIn(runFolder(), "engine_local.zuk"), foreign = fileIn(runFolder(), "engine_foreign.zuk");
    copyFresh(fileIn(runFolder(), "local.master"), local);
    copyFresh(fileIn(runFolder(), "foreign.master"), foreign);
    QElapsedTimer t;
    t.start();
    sqlite3* db = engineOn(local, foreign);
    std::vector<qint64> asked;
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, rowsWithoutEqualTwin("f", "main").constData(), -1, &s, nullptr);
    while (sqlite3_step(s) == SQLITE_ROW) asked.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    bench::engineRows(db, rowsWithoutEqualTwin("main", "f").constData());
    if (yes) {
        for (size_t i = 0; i < asked.size(); ++i) {
            const QByteArray sql =
                i % 2 == 0 ? "begin; update main.repos set item_content = (select item_content from f.repos where item_nr = " +
                                 QByteArray::number(asked[i]) + ") where item_nr = " + QByteArray::number(asked[i]) + "; commit"
                           : "begin; update f.repos set item_content = (select item_content from main.repos where item_nr = " +
                                 QByteArray::number(asked[i]) + ") where item_nr = " + QByteArray::number(asked[i]) + "; commit";
            execute(db, sql.constData());
        }
    }
    const double elapsed = ms(t);
    sqlite3_close(db);
    const int n = differences();
    return {elapsed, yes ? QStringLiteral("questions=%1 local=%2 foreign=%2 left=0").arg(n + n / 2).arg(n / 2)
                         : QStringLiteral("questions=%1 local=0 foreign=%2 left=%2").arg(4 * n).arg(n)};
}

std::pair<double, QString> engineCleanUp() {
    const QString path = fileIn(runFolder(), "engine_clean_up.zuk");
    copyFresh(fileIn(runFolder(), "local.master"), path);
    addMapRows(*platform::Database::open(path));
    sqlite3* db = engineOn(path);
    QElapsedTimer t;
    t.start();
    bench::engineRows(db, "select distinct collection, cat from repos");
    bench::engineRows(db, "select colcat from map_params");
    bench::engineRows(db, "select collection, cat from cat_seq");
    execute(db, "begin; delete from map_params where colcat like '*: Gone *'; delete from cat_seq where cat like 'Gone *'; commit");
    const double elapsed = ms(t);
    const qint64 live = bench::engineRows(db, "select colcat from map_params where param = '#tag_width'");
    sqlite3_close(db);
    return {elapsed, QStringLiteral("stale=0 live=%1").arg(live)};
}

// ---- The cases -------------------------------------------------------------------------------------

QString started() { return fileIn(runFolder(), "local.zuk"); }

void BM_CsvImport(benchmark::State& state) {
    bench::Run_first_use_case(state, QStringLiteral("import"), fileIn(runFolder(), "import.zuk"), {}, engineImport);
}
BENCHMARK(BM_CsvImport)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_SyncThousandDifferences(benchmark::State& state) {
    const bool yes = state.range(0) != 0;
    bench::Run_first_use_case(state, yes ? QStringLiteral("sync_yes") : QStringLiteral("sync_no"), started(), {},
                              [yes] { return engineSync(yes); });
}
BENCHMARK(BM_SyncThousandDifferences)
    ->ArgNames({"yes", "cold"})
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_CleanUpInOpening(benchmark::State& state) {
    bench::Run_first_use_case(state, QStringLiteral("clean_up"), started(), {}, engineCleanUp);
}
BENCHMARK(BM_CleanUpInOpening)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The started programs show their windows on an X server of the run's own.
    const auto x = bench::Use_own_x_server(argc, argv);
    const std::map<QString, bench::FirstUseAction> cases{
        {QStringLiteral("import_cold"), [] { return importCsv(false); }},
        {QStringLiteral("import_warm"), [] { return importCsv(true); }},
        {QStringLiteral("sync_yes_cold"), [] { return synchronize(false, true); }},
        {QStringLiteral("sync_yes_warm"), [] { return synchronize(true, true); }},
        {QStringLiteral("sync_no_cold"), [] { return synchronize(false, false); }},
        {QStringLiteral("sync_no_warm"), [] { return synchronize(true, false); }},
        {QStringLiteral("clean_up_cold"), [] { return cleanUp(false); }},
        {QStringLiteral("clean_up_warm"), [] { return cleanUp(true); }},
    };
    return bench::Run_program_benches(argc, argv, cases, makeMasters, [] {}, beforeStart);
}

// What a user waits for in the data exchange, on 100,000-item databases
// opened through the program's own opening (compaction, session, indexes,
// main window), each with the engine doing the same work in the same run:
//  - BM_CsvImport: a CSV file of 100,000 items (as the export writes it)
//    read and added to an empty database. engine_ms: the same rows, already
//    split, inserted by one prepared statement in one transaction into a new
//    file of the same schema and indexes.
//  - BM_SyncThousandDifferences: a synchronisation of two 100,000-item
//    databases that differ in 1,000 items. yes:1 answers every difference
//    Yes (copy foreign to local): 1,000 questions, 1,000 rows written, each
//    in its own transaction; engine_ms: the engine's two-way SQL diff of the
//    two tables (attached) plus the same 1,000 row writes, one transaction
//    each. yes:0 answers No (4,000 questions, nothing written): the run
//    besides its answers; engine_ms: the diff alone.
//  - BM_CleanUpInOpening: the 30-day clean-up that the opening runs, on
//    100,000 items with 2,000 stale and 2,000 live category maps and
//    category orders. engine_ms: the engine reading the same three tables
//    and running the same removals in one transaction.
// Cold: the first use after the opening; warm: the same work again on the
// same session. Each case checks its result and reports ratio = ours/engine.
#include "bench/bench_support.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "exchange/csv_format.h"
#include "exchange/commands.h"
#include "exchange/csv_transfer.h"
#include "exchange/registration.h"
#include "exchange/sync_window.h"
#include "platform/db.h"
#include "platform/services.h"
#include "startup/hooks.h"
#include "startup/main_window.h"
#include "startup/opening.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/item_indexes.h"
#include "store/session.h"
#include "store/view_registry.h"

namespace {

constexpr int kItems = 100000;
constexpr int kDifferences = 1000;
constexpr int kStaleMaps = 2000;
const QString kChanged = QStringLiteral(" (changed)");

// Answers every question alike (Yes, or No) and OK to every message, counting both.
class ScriptedDialogs : public platform::Dialogs {
public:
    int questions = 0;
    bool yes = true;
    QStringList messages;
    platform::Answer message(const platform::MessageBox& box) override {
        if (box.buttons == platform::Buttons::YesNoCancel) {
            ++questions;
            return yes ? platform::Answer::Yes : platform::Answer::No;
        }
        messages << box.text;
        return platform::Answer::Ok;
    }
    QString input(const QString&, const QString&, const QString&) override { return {}; }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    std::optional<QColor> chooseColor(const QColor&) override { return std::nullopt; }
};
std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();

// Items over ten collections and 400 categories, with titles, marks, ids,
// positions, contents from a few words to a few hundred characters (commas,
// quotes, line breaks, accents) and dates on some of them.
void fill(platform::Database& db) {
    const QString words = QStringLiteral(
        "Meeting with the \"team\" about the budget, then lunch; call back the supplier, check the invoice "
        "n\u00b0 4711 and send the r\u00e9sum\u00e9.\r\nSecond line: https://example.org/page?id=");
    platform::Transaction t(db);
    for (int i = 0; i < kItems; ++i) {
        const int length = (i * 37) % words.size();
        const QString content = i % 7 == 0 ? QString() : words.left(length) + QString::number(i);
        db.execute(QStringLiteral("insert into repos (collection, cat, mark, item_id, seq, item_title, item_content, "
                                  "date_expiry, date_remind, date_ref) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {QString::fromLatin1(bench::kCollections[i % 10]), QStringLiteral("Category %1").arg(i % 400),
                    i % 5 == 0 ? QVariant(QStringLiteral("X")) : QVariant(),
                    i % 50 == 0 ? QVariant(QStringLiteral("+7")) : QVariant(),
                    QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')), QStringLiteral("Item title %1").arg(i),
                    content, i % 10 == 0 ? QVariant(QStringLiteral("2026-03-05 14:30:00")) : QVariant(),
                    i % 20 == 0 ? QVariant(QStringLiteral("2026-03-04 09:00:00")) : QVariant(),
                    i % 3 == 0 ? QVariant(QStringLiteral("2025-11-%1 00:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')))
                               : QVariant()});
    }
    db.execute(QStringLiteral("insert into gen_params (param, value) values ('date_last_cleanup', '2999/01/01')"));
    t.commit();
}

// The differences of the foreign database: every hundredth item's content.
const QString kMarkDifferences = QStringLiteral("update repos set item_content = ifnull(item_content, '') || '") +
                                 kChanged + QStringLiteral("' where item_nr % 100 = 0");
// Undoes on the local database what copying them over did.
const QString kUndoCopies = QStringLiteral(
    "update repos set item_content = nullif(substr(item_content, 1, length(item_content) - 10), '') "
    "where item_content like '* (changed)'");

struct Stores {
    QTemporaryDir dir;
    QString local, foreign, csv, import_target;
    Stores() {
        bench::useHomeIn(dir);
        platform::Services s = platform::realServices();
        s.settings = std::make_shared<platform::Settings>(dir.filePath(QStringLiteral("zedozada.conf")));
        s.sound = std::make_shared<bench::SilentSound>();
        s.dialogs = dialogs;
        platform::install(s);
        GLB_product_short_name = QStringLiteral("Bruvo");
        local = dir.filePath(QStringLiteral("local.zuk"));
        foreign = dir.filePath(QStringLiteral("foreign.zuk"));
        csv = dir.filePath(QStringLiteral("items.csv"));
        import_target = dir.filePath(QStringLiteral("import.zuk"));
        platform::Database::createItemStore(local);
        fill(*platform::Database::open(local));
        platform::Database::createItemStore(foreign);
        auto f = platform::Database::open(foreign);
        fill(*f);
        f->execute(kMarkDifferences);
        Write_recordset_csv(*platform::Database::open(local), csv);
    }
};

Stores& stores() {
    static Stores s;
    return s;
}

// The program's opening of the database, as at a start (no backup due).
bool openThroughTheProgram(const QString& path) {
    Close_session();
    main_window_module::reset();
    GLB_password.clear();
    Glb_comando = path;
    return Open_database_and_main_window(true) == Opening_result::Opened && GLB_db;
}

double ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

void report(benchmark::State& state, double ours_ms, double engine_ms, int n) {
    state.counters["engine_ms"] = engine_ms / n;
    state.counters["ratio"] = engine_ms > 0 ? ours_ms / engine_ms : 0;
}

// ---- CSV import -------------------------------------------------------------------

// The engine alone: the rows inserted by one prepared statement in one
// transaction into a new file with the program's schema and indexes.
double engineInsert(const QList<Csv_line>& lines) {
    const QString path = stores().dir.filePath(QStringLiteral("engine_import.zuk"));
    QFile::remove(path);
    platform::Database::createItemStore(path);
    auto db = platform::Database::open(path);
    Ensure_item_indexes(*db);
    QElapsedTimer t;
    t.start();
    sqlite3* h = db->handle();
    sqlite3_exec(h, "begin", nullptr, nullptr, nullptr);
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
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(h, "commit", nullptr, nullptr, nullptr);
    return ms(t);
}

void BM_CsvImport(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    QList<Csv_line> lines;
    {
        QFile file(stores().csv);
        file.open(QIODevice::ReadOnly);
        lines = Read_csv_lines(Decode_csv_bytes(file.readAll()));
    }
    double ours = 0, engine = 0;
    int n = 0;
    for (auto _ : state) {
        bench::Untimed(state, [&] {
            if (cold || !GLB_db || GLB_db_path != stores().import_target) {
                Close_session();
                QFile::remove(stores().import_target);
                platform::Database::createItemStore(stores().import_target);
                openThroughTheProgram(stores().import_target);
            } else {
                GLB_db->execute(QStringLiteral("delete from repos"));
            }
        });
        QElapsedTimer t;
        t.start();
        QFile file(stores().csv);
        file.open(QIODevice::ReadOnly);
        const Csv_import_result r =
            Import_csv_text(*GLB_db, Decode_csv_bytes(file.readAll()), [](const QString&) { return true; });
        ours += ms(t);
        state.SetIterationTime(ms(t) / 1000);
        if (!bench::Check_untimed(state, [&] { return r.imported == kItems; }, "not every item was imported",
                                  [&] { engine += engineInsert(lines); }))
            break;
        ++n;
    }
    if (n) report(state, ours, engine, n);
    Close_session();
    main_window_module::reset();
}
BENCHMARK(BM_CsvImport)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// ---- Synchronisation ----------------------------------------------------------------

// The engine alone: the two-way diff of the collections' items by key, then
// the differing rows copied foreign to local, one transaction each.
double engineSync(bool write) {
    auto db = platform::Database::open(stores().local);
    db->execute(QStringLiteral("attach database ? as f"), {stores().foreign});
    QElapsedTimer t;
    t.start();
    // Looked up by title (its index), the rest of the key compared.
    const QString same_key = QStringLiteral("r.item_title=l.item_title and +r.collection=l.collection and +r.cat=l.cat");
    const QString differs = QStringLiteral(
        "(ifnull(l.item_content,'')<>ifnull(r.item_content,'') or ifnull(l.mark,'')<>ifnull(r.mark,'') or "
        "ifnull(l.item_id,'')<>ifnull(r.item_id,'') or ifnull(l.date_ref,'')<>ifnull(r.date_ref,''))");
    QList<QPair<qint64, qint64>> pairs;
    auto rs = db->openRecordset(QStringLiteral("select l.item_nr as l, r.item_nr as r from main.repos l join f.repos r on ") +
                                same_key + QStringLiteral(" where ") + differs);
    for (; !rs->eof(); rs->moveNext()) pairs.append({rs->value(QStringLiteral("l")).toLongLong(), rs->value(QStringLiteral("r")).toLongLong()});
    for (const char* a : {"main", "f"}) {
        const char* b = QLatin1String(a) == QLatin1String("main") ? "f" : "main";
        db->scalar(QStringLiteral("select count(*) from %1.repos l where not exists (select 1 from %2.repos r where %3)")
                       .arg(QLatin1String(a), QLatin1String(b), same_key));
    }
    for (const auto& [l, r] : pairs) {
        if (!write) break;
        platform::Transaction tr(*db);
        db->execute(QStringLiteral("update main.repos set item_content = (select item_content from f.repos where "
                                   "item_nr = ?) where item_nr = ?"),
                    {r, l});
        tr.commit();
    }
    const double elapsed = ms(t);
    db->execute(kUndoCopies);
    return pairs.size() == kDifferences ? elapsed : -1;
}

void BM_SyncThousandDifferences(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    const bool yes = state.range(1) != 0;
    dialogs->yes = yes;
    Register_exchange();
    double ours = 0, engine = 0;
    int n = 0;
    bool opened = false;
    for (auto _ : state) {
        bool ok = true;
        bench::Untimed(state, [&] {
            if (cold || !opened) {
                Unload_single_view(ViewKind::Sync);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                ok = openThroughTheProgram(stores().local);
                opened = true;
                for (int k = 1; k <= 44; ++k) {
                    GLB_coll_visible[k] = true;
                    Set_general_param(QStringLiteral("coll%1_sync").arg(k, 2, 10, QLatin1Char('0')), QStringLiteral("1"));
                }
                Set_general_param(QStringLiteral("sync_foreign_database"), stores().foreign);
                for (const char* key : {"sync_import", "sync_export", "sync_overwrite_local", "sync_overwrite_foreign"})
                    Set_general_param(QString::fromLatin1(key), QStringLiteral("1"));
            }
            dialogs->questions = 0;
            dialogs->messages.clear();
        });
        if (!ok) {
            state.SkipWithError("the database did not open");
            break;
        }
        QElapsedTimer t;
        t.start();
        auto* w = dynamic_cast<f_sync*>(Load_single_view(ViewKind::Sync));
        if (w) {
            w->Form_Activate();
            w->Esegui();
        }
        ours += ms(t);
        state.SetIterationTime(ms(t) / 1000);
        double engine_ms = 0;
        const bool passed = bench::Check_untimed(
            state,
            [&] {
                // Yes: each difference asked once and copied; No: asked both ways in both passes.
                if (!w || dialogs->questions != (yes ? kDifferences : 4 * kDifferences) ||
                    GLB_db->scalar(QStringLiteral("select count(*) from repos where item_content like '* (changed)'"))
                            .toInt() != (yes ? kDifferences : 0))
                    return false;
                return dialogs->messages.last() == QStringLiteral("Synchronization terminated.");
            },
            "the run did not ask and store each difference once",
            [&] {
                GLB_db->execute(kUndoCopies);
                engine_ms = engineSync(yes);
            });
        if (!passed) break;
        if (engine_ms < 0) {
            state.SkipWithError("the engine found another number of differences");
            break;
        }
        engine += engine_ms;
        ++n;
    }
    if (n) report(state, ours, engine, n);
    state.counters["questions"] = dialogs->questions;
    Unload_single_view(ViewKind::Sync);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Close_session();
    main_window_module::reset();
}
BENCHMARK(BM_SyncThousandDifferences)
    ->ArgsProduct({{1, 0}, {1, 0}})
    ->ArgNames({"cold", "yes"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseManualTime();

// ---- Clean-up ---------------------------------------------------------------------

// Parameters and category orders of 2,000 categories that exist and 2,000 that do not.
void addMapRows(platform::Database& db) {
    platform::Transaction t(db);
    for (int i = 0; i < kStaleMaps; ++i) {
        const QString collection = QString::fromLatin1(bench::kCollections[i % 10]);
        for (const QString& cat : {QStringLiteral("Category %1").arg(i % 400), QStringLiteral("Gone %1").arg(i)}) {
            db.execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, '#tag_width', '1200')"),
                       {collection + QStringLiteral(": ") + cat});
            db.execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values (?, ?, 1)"), {collection, cat});
        }
    }
    db.execute(QStringLiteral("update gen_params set value = '2001/01/01' where param = 'date_last_cleanup'"));
    t.commit();
}

// The engine alone: the three tables read, the same removals in one transaction.
double engineCleanUp(platform::Database& db, const QStringList& removed_maps, const QList<QPair<QString, QString>>& removed_orders) {
    QElapsedTimer t;
    t.start();
    db.openRecordset(QStringLiteral("select distinct collection, cat from repos"));
    db.openRecordset(QStringLiteral("select colcat from map_params"));
    db.openRecordset(QStringLiteral("select collection, cat from cat_seq"));
    platform::Transaction tr(db);
    for (const QString& m : removed_maps) db.execute(QStringLiteral("delete from map_params where colcat=?"), {m});
    for (const auto& [c, k] : removed_orders)
        db.execute(QStringLiteral("delete from cat_seq where collection=? and cat=?"), {c, k});
    tr.commit();
    return ms(t);
}

void BM_CleanUpInOpening(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    Register_exchange();
    // The clean-up's own time, inside the opening.
    double clean_up_ms = 0;
    StartupHooks hooks;
    hooks.clean_up_database = [&] {
        QElapsedTimer t;
        t.start();
        Clean_up_database_now();
        clean_up_ms = ms(t);
    };
    startup_hooks::install(hooks);
    double ours = 0, engine = 0;
    int n = 0;
    for (auto _ : state) {
        bool ok = true;
        bench::Untimed(state, [&] {
            clean_up_ms = -1;
            if (cold || !GLB_db) {
                Close_session();
                addMapRows(*platform::Database::open(stores().local));
                ok = openThroughTheProgram(stores().local);
            } else {
                addMapRows(*GLB_db);
            }
        });
        if (!ok) {
            state.SkipWithError("the database did not open");
            break;
        }
        if (!cold) Clean_up_database();
        state.SetIterationTime(std::max(clean_up_ms, 0.0) / 1000);
        double engine_ms = 0;
        const bool passed = bench::Check_untimed(
            state,
            [&] {
                return clean_up_ms >= 0 &&
                       GLB_db->scalar(QStringLiteral("select count(*) from map_params")).toInt() == kStaleMaps &&
                       GLB_db->scalar(QStringLiteral("select count(*) from cat_seq")).toInt() == kStaleMaps;
            },
            "the clean-up did not remove exactly the stale rows",
            [&] {
                addMapRows(*GLB_db);
                QStringList maps;
                QList<QPair<QString, QString>> orders;
                for (int i = 0; i < kStaleMaps; ++i) {
                    const QString collection = QString::fromLatin1(bench::kCollections[i % 10]);
                    maps << collection + QStringLiteral(": Gone %1").arg(i);
                    orders.append({collection, QStringLiteral("Gone %1").arg(i)});
                }
                engine_ms = engineCleanUp(*GLB_db, maps, orders);
                GLB_db->execute(QStringLiteral("delete from map_params"));
                GLB_db->execute(QStringLiteral("delete from cat_seq"));
            });
        if (!passed) break;
        ours += clean_up_ms;
        engine += engine_ms;
        ++n;
    }
    if (n) {
        report(state, ours, engine, n);
        state.counters["clean_up_ms"] = ours / n;
    }
    Close_session();
    main_window_module::reset();
}
BENCHMARK(BM_CleanUpInOpening)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    stores();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Unload_single_view(ViewKind::Sync);
    Close_session();
    main_window_module::reset();
    return 0;
}

// The calendar on the shared generator's database (100,000 items, or
// ZEDOZADA_BENCH_ITEMS; plain and protected), in the program as a user
// starts it (program_start.h): cold is the first use in a new program
// process after its start, warm the later uses in that process (median of
// five). Each case runs in its own started program and is checked against
// the engine doing the same reads alone on a new connection in the same
// run (engine_ms, ratio):
//  - BM_OpenCalendar: Ctrl+F3 pressed on the main window (sent by the X
//    server; the start's due-item check left the calendar closed, as on a
//    day with nothing due), from the moment the program takes in the key to
//    the window shown on the screen with its three lists, busy days and
//    strip; the engine reads what the opening reads: the two date indexes
//    for the busy days, the day list of today (the today list is the same),
//    and the expired list's items from the two date indexes with the rows of
//    its first page of lines;
//  - BM_OpenCalendarInStart: the start's opening, as items are due: from
//    the beginning of the start's due-item check to the calendar shown on
//    the screen, which the user waits for within the start; the engine reads
//    the due items as the check does, then what the opening reads;
//  - BM_ChooseAnotherDay: a click on the strip (the day list, the strip,
//    the busy days); the engine: that day's rows and the date indexes;
//  - BM_DueCheckNothingNew: the due-item check of the main menu's timer
//    with nothing new due; the engine: the same statement;
//  - BM_DueCheckAdvance100: the same check when 100 told items of the past
//    have become weekly: their next occurrences inserted and the items
//    retired in one transaction; the engine: the statement and the same
//    writes in one transaction (rolled back).
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QProcess>

#include "bench/bench_support.h"
#include "bench/program_start.h"
#include "calendar/calendar_window.h"
#include "calendar/due_check.h"
#include "frame/random_views.h"
#include "frame/view_registry.h"
#include "platform/db.h"
#include "shell/main_window.h"
#include "startup/hooks.h"
#include "store/session.h"

namespace {

QString path(bool protectedFile) { return bench::databasePath(protectedFile); }
QString password(bool protectedFile) { return protectedFile ? bench::kPassword : QString(); }

// ---- In the started program ----------------------------------------------------------

void closeCalendar() {
    Unload_single_view(ViewKind::Calendar);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// The time of the action, then what the calendar shows.
double timed(const std::function<void()>& action) {
    QElapsedTimer t;
    t.start();
    action();
    bench::Shown_on_screen();
    return t.nsecsElapsed() / 1e6;
}

QString shownLists() {
    const f_calendar* w = Calendar_window();
    if (!w || !w->isVisible()) return QStringLiteral("no calendar");
    return QStringLiteral("expired=%1 today=%2").arg(w->list_expired->count()).arg(w->list_today->count());
}

// The start's due-item check opens the calendar when items are due: that
// opening is timed within the start, from the check's beginning (its reads
// of the due items are what the user waits for too) to the calendar shown
// on the screen.
double g_start_open_ms = -1;
void timeTheStartsOpening() {
    struct Timed final : bench::Passed_on_startup_hooks {
        void check_expired_items(bool& open_calendar) override {
            QElapsedTimer t;
            t.start();
            inner_.check_expired_items(open_calendar);
            if (!Calendar_window()) return;
            bench::Shown_on_screen();
            if (g_start_open_ms < 0) g_start_open_ms = t.nsecsElapsed() / 1e6;
        }
    };
    static Timed hooks;
    Install_startup_hooks(&hooks);
}

// The start's due-item check leaves the calendar closed (as on a day with
// nothing due), so that the user's Ctrl+F3 opens it for the first time.
void startWithoutCalendar() {
    struct Closed final : bench::Passed_on_startup_hooks {
        void check_expired_items(bool& open_calendar) override {
            open_calendar = false;
            inner_.check_expired_items(open_calendar);
        }
    };
    static Closed hooks;
    Install_startup_hooks(&hooks);
}

// The moment the program took in the key Ctrl+F3.
class KeyMoment : public QObject {
public:
    KeyMoment() { QCoreApplication::instance()->installEventFilter(this); }
    ~KeyMoment() override { QCoreApplication::instance()->removeEventFilter(this); }
    QElapsedTimer at;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && !at.isValid()) {
            const auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_F3 && (k->modifiers() & Qt::ControlModifier)) at.start();
        }
        return false;
    }
};

// Ctrl+F3 pressed on the main window as a user presses it (the X server
// sends it to the program): ms from the moment the program took in the key
// to the calendar shown on the screen; -1 when it did not open.
double calendarFromTheKey() {
    // The user's click on the main window's background first: no view is
    // active (the start's sticky notes were), so the key is the main window's.
    if (MDIForm1* main = Main_window()) {
        main->client->setActiveSubWindow(nullptr);
        main->activateWindow();
        main->setFocus();
    }
    bench::Shown_on_screen();
    KeyMoment key;
    QProcess keys;
    keys.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/e2e/e2e_helper"),
               {QStringLiteral("keys"), QStringLiteral("Bruvo ("), QStringLiteral("Control+F3")});
    const auto shown = [] {
        const f_calendar* w = Calendar_window();
        return w && w->isVisible();
    };
    if (!bench::Wait_until([&] { return shown() || (keys.state() == QProcess::NotRunning && keys.exitCode() != 0); },
                           30000) ||
        !shown() || !key.at.isValid()) {
        keys.waitForFinished(5000);
        std::fprintf(stderr, "Ctrl+F3: the key %s taken in; e2e_helper ended with %d: %s; calendar %p open %d\n",
                     key.at.isValid() ? "was" : "was not", keys.exitCode(), keys.readAllStandardError().constData(),
                     static_cast<const void*>(Calendar_window()), int(GLB_calendar_open));
        return -1;
    }
    const double ms = key.at.nsecsElapsed() / 1e6;
    keys.waitForFinished(5000);
    return ms;
}

// The first opening from the key, or the median of five later ones.
bench::FirstUse openCalendar(bool warm) {
    if (Calendar_window()) return {-1, {}, QStringLiteral("the start opened the calendar")};
    std::vector<double> ms;
    QString shown;
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        closeCalendar();
        const double t = calendarFromTheKey();
        if (t < 0) return {-1, {}, QStringLiteral("Ctrl+F3 did not open the calendar")};
        if (!warm || i > 0) ms.push_back(t);
        shown = shownLists();
    }
    return {bench::median(ms), shown, {}};
}

// The start's opening (cold only).
bench::FirstUse startsCalendar(bool) {
    if (!Calendar_window() || g_start_open_ms < 0) return {-1, {}, QStringLiteral("the start did not open the calendar")};
    return {g_start_open_ms, shownLists(), {}};
}

bench::FirstUse chooseAnotherDay(bool warm) {
    Open_calendar();
    QApplication::processEvents();
    f_calendar* w = Calendar_window();
    if (!w) return {-1, {}, QStringLiteral("the calendar did not open")};
    std::vector<double> ms;
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        const double t = timed([&] { w->Strip_click(2 + i); });
        if (!warm || i > 0) ms.push_back(t);
    }
    const int day = warm ? 7 : 2;  // the day of the last click
    return {bench::median(ms),
            QStringLiteral("day=%1 list=%2").arg(w->monthview->selectedDate().toString(Qt::ISODate)).arg(w->List_calendar->count()),
            w->monthview->selectedDate() == QDate::currentDate().addDays(day - 1) ? QString()
                                                                                   : QStringLiteral("another day shown")};
}

bench::FirstUse dueCheck(bool warm) {
    closeCalendar();
    std::vector<double> ms;
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        bool flag = false;
        const double t = timed([&] { Calendar_check_expired_items(flag); });
        if (!warm || i > 0) ms.push_back(t);
    }
    return {bench::median(ms), GLB_calendar_open ? QStringLiteral("calendar opened") : QStringLiteral("quiet"), {}};
}

// 100 told items of the past become weekly (with the clock stopped).
qint64 makeRecurring() {
    const qint64 last = GLB_db->scalar(QStringLiteral("select max(item_nr) from repos")).toLongLong();
    GLB_db->execute(QStringLiteral("update repos set item_id=null where item_id in ('+7', '^+7')"));
    GLB_db->execute(QStringLiteral("update repos set item_id='+7' where item_nr in (select item_nr from repos "
                                   "where date_expiry<? and date_notified is not null order by item_nr limit 100)"),
                    {platform::dateTimeToStored(QDateTime::currentDateTime().addDays(-1))});
    return last;
}

bench::FirstUse advance100(bool warm) {
    closeCalendar();
    std::vector<double> ms;
    qint64 made = 0;
    // Each round starts from the same rows: the occurrences of the round before go.
    const qint64 base = GLB_db->scalar(QStringLiteral("select max(item_nr) from repos")).toLongLong();
    for (int i = 0; i < (warm ? 6 : 1); ++i) {
        GLB_db->execute(QStringLiteral("delete from repos where item_nr>?"), {base});
        const qint64 last = makeRecurring();
        bool flag = false;
        const double t = timed([&] { Calendar_check_expired_items(flag); });
        made = GLB_db->scalar(QStringLiteral("select count(*) from repos where item_nr>?"), {last}).toLongLong();
        if (!warm || i > 0) ms.push_back(t);
    }
    const QString error = made == 100 ? QString() : QStringLiteral("%1 next occurrences made, not 100").arg(made);
    return {bench::median(ms), QStringLiteral("advanced=%1").arg(made), error};
}

// ---- The engine ----------------------------------------------------------------------

template <typename Fn>
double engineTimed(bool protectedFile, Fn&& reads) {
    return bench::engineTimed(path(protectedFile), protectedFile, reads);
}

QString stored(const QDateTime& d) { return platform::dateTimeToStored(d); }

qint64 engineDay(sqlite3* db, const QDate& day) {
    const QString from = stored(QDateTime(day, QTime(0, 0))), to = stored(QDateTime(day.addDays(1), QTime(0, 0)));
    return bench::engineRows(db,
                             "select * from repos where ((date_expiry>=? and date_expiry<?) or (date_remind>=? "
                             "and date_remind<?)) order by date_expiry,mark,seq asc,item_nr",
                             {from, to, from, to});
}

void engineBusyDays(sqlite3* db) {
    bench::engineRows(db, "select item_nr, date_remind from repos where date_remind>=-9e999");
    bench::engineRows(db, "select item_nr, date_expiry from repos where date_expiry>=-9e999");
}

struct EngineCalendar {
    double ms = 0;
    qint64 today = 0, expired = 0;
    qint64 expired_at_launch = 0;  // when the program of the case was launched
};
// The items of the expired list at the moment stored_now.
qint64 engineExpired(sqlite3* db, const QString& stored_now) {
    const QString& n = stored_now;
    return bench::engineRows(db, "select item_nr, date_expiry from repos where date_expiry<=? order by date_expiry", {n}) +
           bench::engineRows(db,
                             "select item_nr from repos where date_remind<=? and item_nr not in "
                             "(select item_nr from repos where date_expiry<=?)",
                             {n, n});
}
EngineCalendar engineCalendar(bool protectedFile, bool dueCheckFirst) {
    EngineCalendar e;
    const QString n = stored(QDateTime::currentDateTime());
    e.ms = engineTimed(protectedFile, [&](sqlite3* db) {
        if (dueCheckFirst) {
            bench::engineRows(db,
                              "select 1 where exists (select 1 from repos where date_expiry<=?) or exists (select 1 "
                              "from repos where date_remind<=?)",
                              {n, n});
            bench::engineRows(db, bench::kDue_items_sql, {n, n, n});
        }
        engineBusyDays(db);
        e.today = engineDay(db, QDate::currentDate());
        e.expired = engineExpired(db, n);
        bench::engineRows(db,
                          "select item_nr, item_title, item_content, mark, item_id, date_expiry, date_remind from "
                          "repos where date_expiry<=? order by date_expiry,mark,seq asc,item_nr limit 100",
                          {n});
    });
    // Items fall due while the case runs (some every few seconds at a
    // million items): the program's list may hold any count from the
    // launch's to the engine's.
    engineTimed(protectedFile, [&](sqlite3* db) {
        e.expired_at_launch = engineExpired(db, stored(bench::Case_launched_at()));
    });
    return e;
}

// ---- The cases -------------------------------------------------------------------------

// Runs the case in new program processes against the engine's reads.
void runCase(benchmark::State& state, const QString& name,
             const std::function<std::pair<double, QString>(bool protectedFile)>& engine) {
    const bool p = state.range(0) != 0;
    bench::Run_first_use_case(state, name, path(p), password(p), [&] { return engine(p); });
}

void BM_OpenCalendar(benchmark::State& state) {
    runCase(state, QStringLiteral("open_calendar"), [](bool p) {
        const EngineCalendar e = engineCalendar(p, false);
        QStringList right;
        for (qint64 k = std::min(e.expired_at_launch, e.expired); k <= e.expired; ++k)
            right << QStringLiteral("expired=%1 today=%2").arg(k).arg(e.today);
        return std::pair{e.ms, right.join(QLatin1Char('|'))};
    });
}
BENCHMARK(BM_OpenCalendar)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Within the start: the engine reads the due items as the check does, then
// what the calendar's opening reads.
void BM_OpenCalendarInStart(benchmark::State& state) {
    runCase(state, QStringLiteral("start_calendar"), [](bool p) {
        const EngineCalendar e = engineCalendar(p, true);
        QStringList right;
        for (qint64 k = std::min(e.expired_at_launch, e.expired); k <= e.expired; ++k)
            right << QStringLiteral("expired=%1 today=%2").arg(k).arg(e.today);
        return std::pair{e.ms, right.join(QLatin1Char('|'))};
    });
}
BENCHMARK(BM_OpenCalendarInStart)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ChooseAnotherDay(benchmark::State& state) {
    const bool cold = state.range(1) != 0;
    runCase(state, QStringLiteral("another_day"), [cold](bool p) {
        const QDate day = QDate::currentDate().addDays(cold ? 1 : 6);
        qint64 rows = 0;
        const double ms = engineTimed(p, [&](sqlite3* db) {
            rows = engineDay(db, day);
            engineBusyDays(db);
        });
        return std::pair{ms, QStringLiteral("day=%1 list=%2").arg(day.toString(Qt::ISODate)).arg(rows)};
    });
}
BENCHMARK(BM_ChooseAnotherDay)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DueCheckNothingNew(benchmark::State& state) {
    runCase(state, QStringLiteral("due_check"), [](bool p) {
        const QString n = stored(QDateTime::currentDateTime());
        const double ms = engineTimed(p, [&](sqlite3* db) {
            bench::engineRows(db, bench::kDue_items_sql, {n, n, n});
        });
        return std::pair{ms, QStringLiteral("quiet")};
    });
}
BENCHMARK(BM_DueCheckNothingNew)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DueCheckAdvance100(benchmark::State& state) {
    runCase(state, QStringLiteral("advance"), [](bool p) {
        const QString n = stored(QDateTime::currentDateTime());
        const double ms = engineTimed(p, [&](sqlite3* db) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            bench::engineRows(db, bench::kDue_items_sql, {n, n, n});
            sqlite3_exec(db,
                         "insert into repos (collection, cat, item_title, item_content, mark, item_id, seq, "
                         "date_ref, date_expiry, date_remind) select collection, cat, item_title, item_content, mark, "
                         "'+7', seq, date_ref, date_expiry, date_remind from repos where date_notified is not null "
                         "order by item_nr limit 100;"
                         "update repos set item_id='^+7' where item_nr in (select item_nr from repos where "
                         "date_notified is not null order by item_nr limit 100);"
                         "ROLLBACK",
                         nullptr, nullptr, nullptr);
        });
        return std::pair{ms, QStringLiteral("advanced=100")};
    });
}
BENCHMARK(BM_DueCheckAdvance100)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The items due by the next hours are told before the runs: the starts'
// due-item checks find nothing new to tell (no notice), only items due.
void tellDueItems() {
    const QString soon = stored(QDateTime::currentDateTime().addSecs(4 * 3600));
    for (bool p : {false, true}) {
        auto db = platform::Database::open(path(p), password(p));
        db->execute(QStringLiteral("update repos set date_notified=? where date_notified is null and "
                                   "(date_expiry<=? or date_remind<=?)"),
                    {soon, soon, soon});
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto uses = bench::Cold_and_warm_uses({{"open_calendar", openCalendar},
                                                 {"start_calendar", startsCalendar},
                                                 {"another_day", chooseAnotherDay},
                                                 {"due_check", dueCheck},
                                                 {"advance", advance100}});
    return bench::Run_program_benches(argc, argv, uses, tellDueItems, [] {}, [](const QString& name) {
        if (name.startsWith(QLatin1String("start_calendar"))) timeTheStartsOpening();
        if (name.startsWith(QLatin1String("open_calendar"))) startWithoutCalendar();
    });
}

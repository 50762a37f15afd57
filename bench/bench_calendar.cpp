// The calendar on the shared generator's database (100,000 items, or
// ZEDOZADA_BENCH_ITEMS; plain and protected), opened as the program's
// opening leaves it: opening the window to its three lists, busy days and
// strip shown, cold (the first time on a new session connection) and warm,
// next to the engine running the same statements alone on a new connection
// in the same run (engine_ms, ratio); choosing another day; the due-item
// check: nothing new due, and 100 recurring items advancing.
#include "bench/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>

#include "calendar/calendar_window.h"
#include "calendar/due_check.h"
#include "calendar/registration.h"
#include "platform/db.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "store/random_views.h"
#include "store/session.h"
#include "store/view_registry.h"

namespace {

int items() { return bench::itemsFromEnvironment(); }

bool g_protected = false;
QString path() { return bench::databasePath(g_protected); }
QString password() { return g_protected ? bench::kPassword : QString(); }

void openDatabase() { bench::openSessionAsOpened(path(), password()); }

void openProgram() {
    openDatabase();
    Set_default_collections();
    Install_main_window_services();
    Register_calendar_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    Main_window()->resize(1200, 900);
    QApplication::processEvents();
}

// What the calendar's opening reads, run alone by the engine on a new
// connection: the busy days from the two date indexes, the day list of
// today and the expired list (the today list is the day list again).
struct EngineCalendar {
    double ms = 0;
    qint64 today = 0, expired = 0;
};
EngineCalendar engineCalendar() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString from = platform::dateTimeToStored(QDateTime(now.date(), QTime(0, 0)));
    const QString to = platform::dateTimeToStored(QDateTime(now.date().addDays(1), QTime(0, 0)));
    const QString n = platform::dateTimeToStored(now);
    // The key is derived before (the program's session has its key too).
    const std::string key = g_protected ? bench::rawKey(path()) : std::string();
    QElapsedTimer t;
    t.start();
    EngineCalendar e;
    sqlite3* db = bench::engineOpen(path(), key);
    bench::engineRows(db, "select item_nr, date_remind from repos where date_remind>=-9e999");
    bench::engineRows(db, "select item_nr, date_expiry from repos where date_expiry>=-9e999");
    e.today = bench::engineRows(db,
                                "select * from repos where ((date_expiry>=? and date_expiry<?) or (date_remind>=? "
                                "and date_remind<?)) order by date_expiry,mark,seq asc",
                                {from, to, from, to});
    e.expired = bench::engineRows(db,
                                  "select * from repos where item_nr in (select item_nr from repos where "
                                  "date_expiry<=? union all select item_nr from repos where date_remind<=?) "
                                  "order by date_expiry,mark,seq asc",
                                  {n, n});
    sqlite3_close(db);
    e.ms = t.nsecsElapsed() / 1e6;
    return e;
}

void closeCalendar() {
    Unload_single_view(ViewKind::Calendar);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

f_calendar* openCalendar() {
    Open_calendar();
    QApplication::processEvents();  // shown and painted
    return Calendar_window();
}

void BM_OpenCalendar(benchmark::State& state) {
    g_protected = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    openProgram();
    if (!cold) {
        openCalendar();
        closeCalendar();
    }
    std::vector<double> program, engine;
    for (auto _ : state) {
        if (cold) bench::Untimed(state, openDatabase);
        QElapsedTimer t;
        t.start();
        f_calendar* w = openCalendar();
        const double ms = t.nsecsElapsed() / 1e6;
        EngineCalendar e;
        // The lists show what the engine finds: every item due by now, and
        // those of today.
        const auto shown = [&] {
            e = engineCalendar();
            return w && w->isVisible() && w->list_expired->count() == e.expired && e.expired > 0 &&
                   w->list_today->count() == e.today;
        };
        if (!bench::Check_untimed(state, shown, "the calendar did not show the items due and those of today",
                                  [] { closeCalendar(); }))
            break;
        program.push_back(ms);
        engine.push_back(e.ms);
    }
    state.counters["program_ms"] = bench::median(program);
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["ratio"] = bench::median(program) / std::max(0.001, bench::median(engine));
}
BENCHMARK(BM_OpenCalendar)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_ChooseAnotherDay(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    f_calendar* w = openCalendar();
    if (!w) {
        state.SkipWithError("the calendar did not open");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            closeCalendar();
            openDatabase();
            w = openCalendar();
            state.ResumeTiming();
        }
        // A click on a strip label: the day list, the strip, the histogram.
        w->Strip_click(2 + (++i % 30));
        QApplication::processEvents();
    }
    closeCalendar();
}
BENCHMARK(BM_ChooseAnotherDay)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_DueCheckNothingNew(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    bool flag = false;
    // Whatever fell due since the database was made is told first.
    Calendar_check_expired_items(flag);
    closeCalendar();
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            openDatabase();
            state.ResumeTiming();
        }
        Calendar_check_expired_items(flag);
    }
    if (GLB_calendar_open) state.SkipWithError("nothing new was due, yet the calendar opened");
}
BENCHMARK(BM_DueCheckNothingNew)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(20)->Unit(benchmark::kMillisecond);

// 100 told items of the past become weekly: the check inserts their next
// occurrences and retires them in one transaction.
void BM_DueCheckAdvance100(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    const qint64 last = GLB_db->scalar(QStringLiteral("select max(item_nr) from repos")).toLongLong();
    const QString past = platform::dateTimeToStored(QDateTime::currentDateTime().addDays(-1));
    auto prepare = [&] {
        GLB_db->execute(QStringLiteral("delete from repos where item_nr>?"), {last});
        GLB_db->execute(QStringLiteral("update repos set item_id=null where item_id in ('+7', '^+7')"));
        GLB_db->execute(QStringLiteral("update repos set item_id='+7' where item_nr in (select item_nr from repos "
                                       "where date_expiry<? and date_notified is not null order by item_nr limit 100)"),
                        {past});
    };
    bool flag = false;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        if (cold) openDatabase();
        state.ResumeTiming();
        Calendar_check_expired_items(flag);
        const auto advanced = [&] {
            return GLB_db->scalar(QStringLiteral("select count(*) from repos where item_nr>?"), {last}).toLongLong() == 100;
        };
        if (!bench::Check_untimed(state, advanced, "the recurring items did not advance")) break;
    }
    GLB_db->execute(QStringLiteral("delete from repos where item_nr>?"), {last});
    GLB_db->execute(QStringLiteral("update repos set item_id=null where item_id in ('+7', '^+7')"));
}
BENCHMARK(BM_DueCheckAdvance100)->ArgName("cold")->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, std::make_shared<bench::PrintedDialogs>(), [] { path(); },
                                [] { closeCalendar(); });
}

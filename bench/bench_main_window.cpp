// The main window in the program as a user starts it (program_start.h), on
// the shared generator's database (100,000 items, or ZEDOZADA_BENCH_ITEMS;
// plain and protected): cold is the first use in a new program process
// after its start, warm the median of five later uses there. Each is
// checked, and set against the engine doing the same reads alone on a new
// connection in the same run (engine_ms, ratio):
//  - BM_MainWindowRebuilt: the main window built afresh, as after a
//    preference that shapes it (its views closed, its toolbar with a button
//    per shown collection, on the screen); the engine: the general
//    parameters that shape it;
//  - BM_MinuteRefresh: the main menu's minute refresh (the title with the
//    time, the due-item check); the engine: the due-item check's read.
// The window shown at the start is timed by bench_start; the one-second
// tick while the user does nothing by bench_idle.
#include "bench/bench_support.h"
#include "bench/program_start.h"

#include <QApplication>
#include <QWindow>

#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "shell/toolbar.h"
#include "store/collections.h"
#include "store/session.h"

namespace {

int collectionButtons() {
    int n = 0;
    for (const QString& key : Toolbar_button_keys()) n += key.startsWith(QLatin1String("coll")) ? 1 : 0;
    return n;
}

bool onScreen(QWidget* w) { return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed(); }

bench::FirstUse rebuild(bool warm) {
    int buttons = -1;  // as the start built them
    return bench::Timed_use(
        warm, [&] { buttons = collectionButtons(); },
        [] {
            Rebuild_main_window();
            bench::Wait_until([] { return onScreen(Main_window()); }, 10000);
        },
        [&] {
            bench::Use_check c;
            qint64 rows = 0;
            c.engine_ms = bench::Engine_on_started(
                [&](sqlite3* db) { rows = bench::engineRows(db, "select param, value from gen_params"); });
            c.shown = QStringLiteral("collection buttons=%1").arg(collectionButtons());
            if (!onScreen(Main_window()) || collectionButtons() != buttons || buttons < 1 || rows == 0)
                c.error = QStringLiteral("the main window shows %1, %2 before").arg(c.shown).arg(buttons);
            return c;
        });
}

bench::FirstUse minuteRefresh(bool warm) {
    return bench::Timed_use(
        warm,
        [] {
            // The next tick is the minute's.
            Menu_form()->Timer1->setIntervalMs(0);
            Menu_form()->tick.last_refresh_time = Seconds_since_midnight() - 61;
            Main_window()->setWindowTitle({});
        },
        [] { One_second_tick(); },
        [] {
            bench::Use_check c;
            const QString n = platform::dateTimeToStored(QDateTime::currentDateTime());
            c.engine_ms = bench::Engine_on_started(
                [&](sqlite3* db) { bench::engineRows(db, bench::kDue_items_sql, {n, n, n}); });
            const QDateTime now = QDateTime::currentDateTime();
            c.shown = Main_window()->windowTitle();
            if (c.shown != Main_window_title(GLB_db_path, now) &&
                c.shown != Main_window_title(GLB_db_path, now.addSecs(-60)))
                c.error = QStringLiteral("the title shows \"%1\"").arg(c.shown);
            if (Menu_form()->tick.last_refresh_time < Seconds_since_midnight() - 60)
                c.error = QStringLiteral("no minute refresh");
            c.shown = QStringLiteral("title");
            return c;
        });
}

}  // namespace

int main(int argc, char** argv) {
    bench::Register_program_case("BM_MainWindowRebuilt", "rebuild");
    bench::Register_program_case("BM_MinuteRefresh", "minute");
    return bench::Run_program_benches(argc, argv,
                                      bench::Cold_and_warm_uses({{"rebuild", rebuild}, {"minute", minuteRefresh}}),
                                      [] { bench::databasePath(false); }, [] {});
}

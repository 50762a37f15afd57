// Random item windows on a 100,000-item database: ten windows changing their
// item every 3 seconds over a selection of all 100,000 items, as the CPU time
// one second costs (a share of one core), cold (the first seconds after the
// windows opened) and warm; then the same with the fading effect stepping
// every 160 ms between the changes.
#include "bench/bench_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <ctime>

#include "platform/db.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "storm/random_item_window.h"
#include "storm/registration.h"
#include "store/collections.h"
#include "store/preference_values.h"
#include "store/session.h"
#include "store/view_protocol.h"
#include "store/view_registry.h"

namespace {

constexpr int kItems = 100000;
constexpr int kWindows = 10;

// 100,000 items over 18 collections and 40 categories each, a third with contents.
void fillStore(platform::Database& db) {
    const QString insert =
        QStringLiteral("insert into repos (collection, cat, item_title, item_content) values (?, ?, ?, ?)");
    for (int i = 0; i < kItems; ++i) {
        const QString cat = QStringLiteral("Cat %1").arg((i / 18) % 40);
        db.execute(insert, {QString::fromLatin1(bench::kCollections[i % 18]), cat,
                             QStringLiteral("%1 item %2").arg(cat).arg(i),
                             i % 3 ? QVariant() : QVariant(QStringLiteral("some words about item %1").arg(i))});
    }
}

bench::ItemStore& store() {
    static bench::ItemStore s(fillStore);
    return s;
}

void openProgram() {
    bench::openSession(store().path);
    Set_default_collections();
    Install_main_window_services();
    Register_storm_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    Main_window()->resize(1280, 900);
    QApplication::processEvents();
}

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Opens a window as the opener does; false when it did not stay open.
bool openWindow(int slot) {
    GLB_sql = QStringLiteral("Select * from repos");
    GLB_colcat.clear();
    GLB_random_item_new_slot = slot;
    View* view = Create_view(ViewKind::RandomItem);
    if (!view) return false;
    GLB_random_item_forms[slot] = view;
    view->Load();
    if (!GLB_random_item_in_use[slot]) return false;
    view->Show();
    return true;
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void runTenWindows(benchmark::State& state, bool fading) {
    openProgram();
    GLB_change_interval = 3;
    GLB_modulation_interval = 160;
    GLB_random_item_fading_effect = fading ? -1 : 0;
    GLB_random_item_color_effect = 0;
    for (int k = 1; k <= kWindows; ++k)
        if (!openWindow(k)) {
            state.SkipWithError("a random item window did not open");
            return;
        }
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        runFor(6000);  // two changes of every window
        share = (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        state.SetIterationTime(share);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
    Unload_all_random_items();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GLB_random_item_fading_effect = 0;
}

void BM_TenRandomItemWindowsChanging(benchmark::State& state) {
    runTenWindows(state, false);
}
void BM_TenRandomItemWindowsFading(benchmark::State& state) {
    runTenWindows(state, true);
}
BENCHMARK(BM_TenRandomItemWindowsChanging)
    ->Name("BM_TenRandomItemWindowsChanging/cold")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenRandomItemWindowsChanging)
    ->Name("BM_TenRandomItemWindowsChanging/warm")
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenRandomItemWindowsFading)
    ->Name("BM_TenRandomItemWindowsFading/cold")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenRandomItemWindowsFading)
    ->Name("BM_TenRandomItemWindowsFading/warm")
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, std::make_shared<bench::PrintedDialogs>(), [] { store(); },
                                [] { Unload_all_random_items(); });
}

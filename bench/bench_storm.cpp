// Storm windows on a 100,000-item database: a storm of 100 tags moving (the
// CPU time one second of motion costs, as a share of one core), and opening
// a storm of 24 camera-size pictures (4000 x 3000 JPEG files made here),
// each cold (first run after opening) and warm.
#include "bench/bench_support.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>

#include "platform/db.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "storm/registration.h"
#include "storm/storm_window.h"
#include "store/collections.h"
#include "store/random_views.h"
#include "store/session.h"
#include "store/view_protocol.h"
#include "store/view_registry.h"

namespace {

constexpr int kItems = 100000;

// 100,000 items: the category "Agenda: Storm" of 100 with contents, the rest
// spread over 18 collections and 40 categories each.
void fillStore(platform::Database& db) {
    const QString insert =
        QStringLiteral("insert into repos (collection, cat, item_title, item_content) values (?, ?, ?, ?)");
    int n = 0;
    auto add = [&](const QString& collection, const QString& cat, int i) {
        db.execute(insert, {collection, cat, QStringLiteral("%1 item %2").arg(cat).arg(i),
                             i % 3 ? QVariant() : QVariant(QStringLiteral("some words about item %1").arg(i))});
        ++n;
    };
    for (int i = 1; i <= 100; ++i) add(QStringLiteral("Agenda"), QStringLiteral("Storm"), i);
    for (int i = 0; n < kItems; ++i)
        add(QString::fromLatin1(bench::kCollections[i % 18]), QStringLiteral("Cat %1").arg((i / 18) % 40), i);
}

// The store and 24 camera pictures beside it.
struct Store : bench::ItemStore {
    QString pictures;
    Store() : ItemStore(fillStore) {
        // 24 camera pictures with gradients and shapes, as photographs compress.
        pictures = dir.filePath(QStringLiteral("camera"));
        QDir().mkpath(pictures);
        for (int p = 1; p <= 24; ++p) {
            QImage image(4000, 3000, QImage::Format_RGB32);
            QPainter painter(&image);
            QLinearGradient g(0, 0, 4000, 3000);
            g.setColorAt(0, QColor::fromHsv((p * 15) % 360, 200, 220));
            g.setColorAt(1, QColor::fromHsv((p * 40) % 360, 120, 90));
            painter.fillRect(image.rect(), g);
            for (int c = 0; c < 60; ++c) {
                painter.setBrush(QColor::fromHsv((c * 37 + p) % 360, 180, 200));
                painter.drawEllipse((c * 397) % 3800, (c * 211) % 2800, 200 + c * 7, 150 + c * 5);
            }
            painter.end();
            image.save(pictures + QStringLiteral("/IMG_%1.jpg").arg(p, 4, 10, QLatin1Char('0')), "JPEG", 90);
        }
    }
};

Store& store() {
    static Store s;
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

void closeStorms() {
    Unload_all_random_maps();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

f_storm* openStorm(const QString& sql, const QString& title, int slot, const QString& folder) {
    GLB_sql = sql;
    GLB_view_title = title;
    GLB_collection_idx = slot;
    GLB_selected_folder = folder;
    GLB_random_map_new_slot = 0;
    Open_random_map();
    const int s = GLB_random_map_new_slot;
    if (s < 1 || !GLB_random_map_in_use[s]) return nullptr;
    return dynamic_cast<f_storm*>(GLB_random_map_forms[s]);
}

// The CPU time of two seconds of motion and focus steps, per second of motion.
void BM_StormOf100TagsMoving(benchmark::State& state) {
    openProgram();
    f_storm* w = openStorm(QStringLiteral("Select * from repos where collection='Agenda' and cat='Storm'"),
                           QStringLiteral("Storm"), 1, {});
    if (!w || w->Tag_count() != 100) {
        state.SkipWithError("the storm did not open with its 100 tags");
        return;
    }
    QEventLoop settle;
    QTimer::singleShot(300, &settle, &QEventLoop::quit);
    settle.exec();
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        QEventLoop loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        share = (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        state.SetIterationTime(share);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
    closeStorms();
}
BENCHMARK(BM_StormOf100TagsMoving)->Name("BM_StormOf100TagsMoving/cold")->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StormOf100TagsMoving)->Name("BM_StormOf100TagsMoving/warm")->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenStormOf24CameraPictures(benchmark::State& state) {
    openProgram();
    for (auto _ : state) {
        f_storm* w = openStorm({}, {}, 45, store().pictures);
        // The pictures come one per turn of the event loop, then the grid.
        QElapsedTimer loading;
        loading.start();
        while (w && w->m_focus_mode->isChecked() && loading.elapsed() < 60000) QApplication::processEvents();
        QApplication::processEvents();  // shown and painted
        state.PauseTiming();
        if (!w || w->Tag_count() != 24) state.SkipWithError("the storm did not open with its 24 pictures");
        closeStorms();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenStormOf24CameraPictures)->Name("BM_OpenStormOf24CameraPictures/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStormOf24CameraPictures)->Name("BM_OpenStormOf24CameraPictures/warm")->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, std::make_shared<bench::PrintedDialogs>(), [] { store(); },
                                [] { Unload_all_random_maps(); });
}

// The main window and its menu form: showing them with 45 collection buttons
// (every spare slot named by the rename file, mind management on) on a
// 100,000-item store; the one-second tick while it counts idle seconds; the
// minute refresh (title and the due-item check, here an empty check, so the
// figure is the refresh's own cost).
#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QToolBar>
#include <QWindow>
#include <cstdio>

#include "platform/db.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/hooks.h"
#include "startup/main_window.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "startup/toolbar.h"
#include "store/globals.h"
#include "store/hot_keys.h"
#include "store/session.h"

namespace {

constexpr int kItems = 100000;

struct Store {
    QTemporaryDir dir;
    QString path;

    Store() {
        qputenv("ZEDOZADA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("prog"))));
        platform::Services s = platform::realServices();
        s.settings = std::make_shared<platform::Settings>(dir.filePath(QStringLiteral("zedozada.conf")));
        s.sound = std::make_shared<bench::SilentSound>();
        platform::install(s);
        GLB_product_short_name = QStringLiteral("Bruvo");
        Install_main_window_services();
        StartupHooks h;
        h.check_expired_items = [](bool&) {};
        startup_hooks::install(h);

        path = dir.filePath(QStringLiteral("bench.zuk"));
        platform::Database::createItemStore(path, QString());
        {
            auto db = platform::Database::open(path, QString());
            platform::Transaction t(*db);
            for (int i = 0; i < kItems; ++i)
                db->execute(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values (?, ?, ?, ?)"),
                            {QStringLiteral("Agenda"), QStringLiteral("category %1").arg(i % 300),
                             QStringLiteral("Item number %1").arg(i), QStringLiteral("content %1").arg(i)});
            for (const char* kv : {"mind_mgt", "show_toolbar"})
                db->execute(QStringLiteral("insert into gen_params (param, value) values (?, 'Y')"), {QString::fromLatin1(kv)});
            t.commit();
        }
        // Every spare slot named: 45 collections.
        QFile dat(dir.filePath(QStringLiteral("bench.dat")));
        dat.open(QIODevice::WriteOnly);
        QTextStream out(&dat);
        for (int k = 1; k <= 24; ++k) out << QStringLiteral("x%1=Spare %1\n").arg(k, 2, 10, QLatin1Char('0'));
        dat.close();

        GLB_db = platform::Database::open(path, QString());
        GLB_db_open = -1;
        GLB_db_path = path;
        Set_default_collections();
        Load_general_preferences();
    }
};

Store& store() {
    static Store s;
    return s;
}

void waitExposed(QWidget* w) {
    while (!(w->windowHandle() && w->windowHandle()->isExposed())) QApplication::processEvents();
    QApplication::processEvents();
}

void BM_MainWindowShown(benchmark::State& state) {
    store();
    for (auto _ : state) {
        state.PauseTiming();
        main_window_module::reset();
        QApplication::processEvents();
        state.ResumeTiming();
        MDIForm1* w = Show_main_window();
        Load_menu_form()->show();
        waitExposed(w);
    }
    int buttons = 0;
    for (const QString& key : Toolbar_button_keys())
        if (key.startsWith(QLatin1String("coll"))) ++buttons;
    state.counters["collection_buttons"] = buttons;
    state.counters["toolbar_buttons"] = Toolbar_button_keys().size();
}
BENCHMARK(BM_MainWindowShown)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OneSecondTick(benchmark::State& state) {
    store();
    if (!Main_window()) {
        Show_main_window();
        Load_menu_form()->show();
    }
    f_ghost* menu = Menu_form();
    menu->Timer1->setIntervalMs(0);
    GLB_password = QStringLiteral("counting");  // the idle count runs
    GLB_lock_interval = 1000000000L;
    GLB_idle_seconds = 0;
    menu->last_refresh_time = Seconds_since_midnight();
    for (auto _ : state) One_second_tick();
    GLB_password.clear();
    state.counters["idle_seconds"] = static_cast<double>(GLB_idle_seconds);
}
BENCHMARK(BM_OneSecondTick)->Unit(benchmark::kMicrosecond);

void BM_MinuteRefresh(benchmark::State& state) {
    store();
    if (!Main_window()) {
        Show_main_window();
        Load_menu_form()->show();
    }
    f_ghost* menu = Menu_form();
    menu->Timer1->setIntervalMs(0);
    GLB_lock_interval = 0;
    for (auto _ : state) {
        menu->last_refresh_time = Seconds_since_midnight() - 61;
        One_second_tick();
    }
    state.counters["items"] = kItems;
}
BENCHMARK(BM_MinuteRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    main_window_module::reset();
    Close_session();
    return 0;
}

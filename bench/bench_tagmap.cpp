// Tag maps on a 100,000-item database: opening a category map of 200 tags
// (load, layout, shown), the refresh of 20 open maps after one saved item,
// and a drop, a sort and a rename on the 200-tag map with their writes and
// the refresh of 20 open maps, each cold (first run after opening) and warm.
#include "bench/bench_support.h"

#include <QApplication>
#include <QTemporaryDir>

#include "platform/db.h"
#include "platform/forms.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "store/collections.h"
#include "store/refresh.h"
#include "store/session.h"
#include "store/view_registry.h"
#include "tagmap/mouse.h"
#include "tagmap/registration.h"
#include "tagmap/tagmap_window.h"

namespace {

constexpr int kItems = 100000;

// 100,000 items: the category "Agenda: Big" of 200, twenty categories
// "Agenda: Map n" of 50, and the rest spread over 18 collections and 40
// categories each, with contents of a few words.
void fillStore(platform::Database& db) {
    const QString insert = QStringLiteral(
        "insert into repos (collection, cat, item_title, item_content, seq) values (?, ?, ?, ?, ?)");
    int n = 0;
    auto add = [&](const QString& collection, const QString& cat, int i) {
        db.execute(insert, {collection, cat, QStringLiteral("%1 item %2").arg(cat).arg(i),
                             i % 3 ? QVariant() : QVariant(QStringLiteral("some words about item %1").arg(i)),
                             QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))});
        ++n;
    };
    for (int i = 1; i <= 200; ++i) add(QStringLiteral("Agenda"), QStringLiteral("Big"), i);
    for (int m = 1; m <= 20; ++m)
        for (int i = 1; i <= 50; ++i) add(QStringLiteral("Agenda"), QStringLiteral("Map %1").arg(m), i);
    for (int i = 0; n < kItems; ++i) {
        const QString collection = QString::fromLatin1(bench::kCollections[i % 18]);
        add(collection, QStringLiteral("Cat %1").arg((i / 18) % 40), i);
    }
}

bench::ItemStore& store() {
    static bench::ItemStore s(fillStore);
    return s;
}

void openProgram() {
    bench::openSession(store().path);
    Set_default_collections();
    for (int k = 1; k <= kCollectionSlots; ++k) {
        GLB_coll_visible[k] = true;
        GLB_coll_open_as_map[k] = true;
        GLB_cat_open_as_map[k] = true;
    }
    Install_main_window_services();
    Register_tag_map_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    Main_window()->resize(1200, 900);
    QApplication::processEvents();
}

void closeMaps() {
    Unload_all_tag_maps();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_OpenCategoryMapOf200Tags(benchmark::State& state) {
    openProgram();
    for (auto _ : state) {
        Open_tag_map(QStringLiteral("Agenda: Big"));
        QApplication::processEvents();  // shown and painted
        state.PauseTiming();
        if (!Tag_map_in_slot(GLB_map_count) || Tag_map_in_slot(GLB_map_count)->VL_nr_items < 200)
            state.SkipWithError("the map did not open with its 200 tags");
        closeMaps();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenCategoryMapOf200Tags)->Unit(benchmark::kMillisecond);

void BM_RefreshTwentyMapsAfterASavedItem(benchmark::State& state) {
    openProgram();
    for (int m = 1; m <= 20; ++m) Open_tag_map(QStringLiteral("Agenda: Map %1").arg(m));
    QApplication::processEvents();
    if (Count_open_tag_maps() != 20) state.SkipWithError("the maps did not open");
    int i = 0;
    for (auto _ : state) {
        GLB_db->execute(QStringLiteral("update repos set item_content=? where cat='Map 7' and item_title='Map 7 item 5'"),
                        {QStringLiteral("saved %1").arg(++i)});
        Refresh_all_views();
        QApplication::processEvents();
    }
    closeMaps();
}
BENCHMARK(BM_RefreshTwentyMapsAfterASavedItem)->Unit(benchmark::kMillisecond);

bench::PrintedDialogs* g_dialogs = nullptr;

// The 200-tag map with twenty other maps open; the map is the active one.
f_tagmap* openBigMapAmongTwenty() {
    openProgram();
    for (int m = 1; m <= 20; ++m) Open_tag_map(QStringLiteral("Agenda: Map %1").arg(m));
    Open_tag_map(QStringLiteral("Agenda: Big"));
    QApplication::processEvents();
    return Tag_map_in_slot(GLB_map_count);
}

// Tag 1 dropped on tag 200: every position is written again.
void dropFirstOnLast(f_tagmap* w) {
    GLB_drag_map_slot = w->VL_slot;
    w->VL_drag_idx = 1;
    w->Pan_DragDrop(200);
}

void BM_DropOnTwoHundredTagMap(benchmark::State& state) {
    f_tagmap* w = openBigMapAmongTwenty();
    if (!w || w->VL_nr_items < 200) state.SkipWithError("the map did not open");
    for (auto _ : state) {
        dropFirstOnLast(w);
        Refresh_all_views();
        QApplication::processEvents();
    }
    closeMaps();
}
BENCHMARK(BM_DropOnTwoHundredTagMap)->Name("BM_DropOnTwoHundredTagMap/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropOnTwoHundredTagMap)->Name("BM_DropOnTwoHundredTagMap/warm")->Unit(benchmark::kMillisecond);

void BM_SortTwoHundredTagMap(benchmark::State& state) {
    f_tagmap* w = openBigMapAmongTwenty();
    if (!w || w->VL_nr_items < 200) state.SkipWithError("the map did not open");
    for (auto _ : state) {
        state.PauseTiming();
        dropFirstOnLast(w);  // out of order again
        state.ResumeTiming();
        w->Sort_tags_alphabetically();
        Refresh_all_views();
        QApplication::processEvents();
    }
    closeMaps();
}
BENCHMARK(BM_SortTwoHundredTagMap)->Name("BM_SortTwoHundredTagMap/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoHundredTagMap)->Name("BM_SortTwoHundredTagMap/warm")->Unit(benchmark::kMillisecond);

void BM_RenameTagOnTwoHundredTagMap(benchmark::State& state) {
    f_tagmap* w = openBigMapAmongTwenty();
    if (!w || w->VL_nr_items < 200) state.SkipWithError("the map did not open");
    int i = 0;
    for (auto _ : state) {
        g_dialogs->answers.push_back(QStringLiteral("renamed %1").arg(++i));
        w->Cambia_item_title();
        QApplication::processEvents();
    }
    closeMaps();
}
BENCHMARK(BM_RenameTagOnTwoHundredTagMap)->Name("BM_RenameTagOnTwoHundredTagMap/cold")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenameTagOnTwoHundredTagMap)->Name("BM_RenameTagOnTwoHundredTagMap/warm")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    auto dialogs = std::make_shared<bench::PrintedDialogs>();
    g_dialogs = dialogs.get();
    return bench::runBenchmarks(argc, argv, dialogs, [] { store(); }, [] { Unload_all_tag_maps(); });
}

// The searches a user waits for, on the shared generator's database
// (100,000 items, or ZEDOZADA_BENCH_ITEMS; plain and protected) opened as
// the program's opening leaves it, each from the user's action to the rows
// shown in the grid, cold (the first search on a new session connection)
// and warm:
//  - BM_GlobalSearch: the global search (F4): its text typed, Enter, the
//    all-collections table of the items whose category, title or content
//    contains it;
//  - BM_FirstTableSearch: a title filter typed into the open
//    all-collections table.
// Each checks the grid's rows against the engine running the same
// statement alone on a new connection (default cache, the program's SQL
// dialect) in the same run: engine_ms, ratio, and share (of all items).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "bench/bench_support.h"
#include "notes/global_find.h"
#include "notes/registration.h"
#include "platform/clock.h"
#include "platform/jet_sql.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/view_registry.h"
#include "table/grid_model.h"
#include "table/grid_query.h"
#include "table/registration.h"
#include "table/table_window.h"

namespace {

int items() { return bench::itemsFromEnvironment(); }

bool g_protected = false;
QString path() { return bench::databasePath(g_protected); }

void closeAll() {
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (f_gentabx* w = Table_window(k)) w->b_save->setEnabled(false);
    Unload_single_view(ViewKind::GlobalFind);
    Unload_all_tables();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void openSession() {
    closeAll();
    bench::openSessionAsOpened(path(), g_protected ? bench::kPassword : QString());
}

void openProgram() {
    openSession();
    Set_default_collections();
    for (int k = 1; k <= kCollectionSlots; ++k) GLB_coll_visible[k] = true;
    Install_main_window_services();
    Register_notes_views();
    Register_table_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    Main_window()->resize(1200, 900);
    QApplication::processEvents();
}

// The item numbers the engine yields for the grid's statement, with its time.
struct EngineSearch {
    double ms = 0;
    qint64 rows = 0;
};
EngineSearch engineSearch(const GridQuery& q) {
    std::vector<QString> params;
    for (const QVariant& v : q.params) params.push_back(v.toString());
    const QByteArray sql = platform::adaptJetSql(q.numbers_sql).toUtf8();
    // The key is derived before (the program's session has its key too).
    const std::string key = g_protected ? bench::rawKey(path()) : std::string();
    QElapsedTimer t;
    t.start();
    sqlite3* db = bench::engineOpen(path(), key);
    EngineSearch e;
    e.rows = bench::engineRows(db, sql.constData(), params);
    sqlite3_close(db);
    e.ms = t.nsecsElapsed() / 1e6;
    return e;
}

// The grid's statement for filters on the all-collections table, in the
// window's order.
GridQuery queryOf(const f_gentabx& w, const GridFilters& f) {
    GridSort sort;
    sort.column = w.VL_sort_col;
    for (size_t i = 0; i < sort.dir.size() && i < w.VL_sort_dir.size(); ++i) sort.dir[i] = w.VL_sort_dir[i];
    return Build_grid_query(w.VL_coll_idx, w.VL_coll_name, f, sort);
}

// Runs the case: before() untimed, act() timed to the rows shown, then the
// grid's rows checked against the engine's for the same filters.
void runSearch(benchmark::State& state, const std::function<void()>& before, const std::function<void()>& act,
               const GridFilters& filters) {
    g_protected = state.range(0) != 0;
    const bool cold = state.range(1) != 0;
    openProgram();
    std::vector<double> program, engine;
    double share = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) openSession();
        before();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        act();
        QApplication::processEvents();  // rows shown
        const double ms = t.nsecsElapsed() / 1e6;
        EngineSearch e;
        const auto shown = [&] {
            const f_gentabx* w = Table_window(kAllCollectionsSlot);
            if (!w || !w->isVisible()) return false;
            e = engineSearch(queryOf(*w, filters));
            return e.rows > 0 && w->model->rowCount() == e.rows;
        };
        if (!bench::Check_untimed(state, shown, "the grid did not show the rows the engine finds",
                                  [&] { if (cold) closeAll(); }))
            break;
        program.push_back(ms);
        engine.push_back(e.ms);
        share = static_cast<double>(e.rows) / items();
    }
    closeAll();
    state.counters["program_ms"] = bench::median(program);
    state.counters["engine_ms"] = bench::median(engine);
    state.counters["ratio"] = bench::median(program) / std::max(0.001, bench::median(engine));
    state.counters["share"] = share;
}

const QString kGlobalText = QStringLiteral("ka");
const QString kTitleFilter = QStringLiteral("ka");

void BM_GlobalSearch(benchmark::State& state) {
    f_global_find* dialog = nullptr;
    GridFilters f;
    f.cat = f.title = f.content = kGlobalText;
    f.use_or = true;
    runSearch(
        state,
        [&] {
            if (GLB_table_loaded[kAllCollectionsSlot]) closeAll();
            Show_single_view(ViewKind::GlobalFind);
            dialog = dynamic_cast<f_global_find*>(Single_view(ViewKind::GlobalFind));
            if (dialog) dialog->t_string->setText(kGlobalText);
        },
        [&] {
            if (dialog) dialog->b_start_search->click();
        },
        f);
}
BENCHMARK(BM_GlobalSearch)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_FirstTableSearch(benchmark::State& state) {
    GridFilters f;
    f.title = kTitleFilter;
    f.use_or = false;
    f_gentabx* w = nullptr;
    runSearch(
        state,
        [&] {
            if (!GLB_table_loaded[kAllCollectionsSlot]) {
                Open_table_view(kAllCollectionsSlot);
                QApplication::processEvents();
            }
            w = Table_window(kAllCollectionsSlot);
            if (!w) return;
            // The grid unfiltered, as the user finds it, and no typing pause pending.
            const QSignalBlocker block(w->t_filter_title);
            w->t_filter_title->clear();
            w->VL_last_query_time = platform::monotonicMs() - 10000;
        },
        [&] {
            if (w) w->t_filter_title->setText(kTitleFilter);
        },
        f);
}
BENCHMARK(BM_FirstTableSearch)
    ->ArgNames({"protected", "cold"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, std::make_shared<bench::PrintedDialogs>(), [] { path(); },
                                [] { closeAll(); });
}

// The searches a user waits for, on the shared generator's database
// (100,000 items, or ZEDOZADA_BENCH_ITEMS; plain and protected) in the
// program as a user starts it (program_start.h), each from the user's
// action to the rows shown in the grid, cold (the first search in a new
// program process after its start) and warm (the median of five later
// ones in that process):
//  - BM_GlobalSearch: the global search (F4): its text typed, Enter, the
//    all-collections table of the items whose category, title or content
//    contains it;
//  - BM_FirstTableSearch: a title filter typed into the open
//    all-collections table.
// Each checks the grid's rows against the engine running the same
// statement alone on a new connection (default cache, the program's SQL
// dialect) in the same run: engine_ms and ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include "bench/bench_support.h"
#include "bench/engine_grid.h"
#include "bench/grid_uses.h"
#include "bench/program_start.h"
#include "notes/global_find.h"
#include "notes/registration.h"
#include "platform/clock.h"
#include "platform/jet_sql.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/view_registry.h"
#include "table/grid_model.h"
#include "store/table_query.h"
#include "table/registration.h"
#include "table/table_window.h"

namespace {

// The item numbers the engine yields for the grid's statement, with its time.
struct EngineSearch {
    double ms = 0;
    qint64 rows = 0;
};
EngineSearch engineSearch(const GridQuery& q) {
    const auto [rows, ms] = bench::Engine_grid_numbers(q);
    return EngineSearch{ms, rows};
}

// In the started program: before() untimed, act() timed to the rows shown,
// then the grid's rows checked against the engine's for the same filters;
// warm: the median of five after a first one.
bench::FirstUse runSearch(bool warm, const std::function<void()>& before, const std::function<void()>& act,
                          const GridFilters& filters) {
    return bench::Timed_use(warm, before, act, [&]() -> bench::Use_check {
        const f_gentabx* w = Table_window(kAllCollectionsSlot);
        if (!w || !w->isVisible()) return {-1, {}, QStringLiteral("no table shown")};
        const EngineSearch e = engineSearch(bench::Grid_query_of(*w, filters));
        if (e.rows <= 0 || w->model->rowCount() != e.rows)
            return {e.ms, {},
                    QStringLiteral("the grid showed %1 rows, the engine finds %2").arg(w->model->rowCount()).arg(e.rows)};
        return {e.ms, QStringLiteral("rows=%1").arg(e.rows), {}};
    });
}

const QString kGlobalText = QStringLiteral("ka");
const QString kTitleFilter = QStringLiteral("ka");

bench::FirstUse globalSearch(bool warm) {
    f_global_find* dialog = nullptr;
    GridFilters f;
    f.cat = f.title = f.content = kGlobalText;
    f.use_or = true;
    return runSearch(
        warm,
        [&] {
            dialog = bench::Open_global_find(kGlobalText);
        },
        [&] {
            if (dialog) dialog->b_start_search->click();
        },
        f);
}

bench::FirstUse firstTableSearch(bool warm) {
    GridFilters f;
    f.title = kTitleFilter;
    f.use_or = false;
    f_gentabx* w = nullptr;
    return runSearch(
        warm,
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

}  // namespace

int main(int argc, char** argv) {
    bench::Register_program_case("BM_GlobalSearch", "global_search");
    bench::Register_program_case("BM_FirstTableSearch", "table_search");
    const auto uses = bench::Cold_and_warm_uses({{"global_search", globalSearch}, {"table_search", firstTableSearch}});
    return bench::Run_program_benches(
        argc, argv, uses, [] { bench::databasePath(false); }, [] {});
}

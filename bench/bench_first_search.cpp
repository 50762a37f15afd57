// The searches a user waits for, on the shared generator's database
// (100,000 items, or ZEDOZADA_BENCH_ITEMS; plain and protected) in the
// program as a user starts it (program_start.h), on an X server of the
// bench's own (Xvfb, when the machine has one), each from the user's
// action to the rows shown in the grid, cold (the first search in a new
// program process after its start) and warm (the median of five later
// ones in that process):
//  - BM_GlobalSearch: the global search (F4): its text typed, Enter, the
//    all-collections table of the items whose category, title or content
//    contains it;
//  - BM_FirstTableSearch: Ctrl+0 in the main window, then a title filter
//    pasted into the all-collections table as soon as it shows (the
//    filter's pause between keystrokes passed), to the rows found shown;
//  - BM_FirstTableSearchOwnLike: the same, set against the engine's own
//    LIKE in place of the program's.
// Each checks the grid's rows against the engine running the same
// statements alone on a new connection (default cache, the program's SQL
// dialect; the table's first screen too where the table is opened) in the
// same run: engine_ms and ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "bench/bench_support.h"
#include "bench/engine_grid.h"
#include "bench/grid_uses.h"
#include "bench/program_start.h"
#include "bench/x_server.h"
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

// Ctrl+0, then the title filter pasted; the engine: the table's first
// screen and the filtered statement, with the program's LIKE or its own.
bench::FirstUse firstTableSearch(bool warm, bool own_like) {
    GridFilters f;
    f.title = kTitleFilter;
    f.use_or = false;
    f_gentabx* w = nullptr;
    return bench::Timed_use(
        warm, bench::Close_grid_windows,
        [&] {
            w = bench::Press_all_collections_key();
            if (!w) return;
            w->VL_last_query_time = platform::monotonicMs() - 10000;
            w->t_filter_title->setText(kTitleFilter);
        },
        [&]() -> bench::Use_check {
            if (!w) return {-1, {}, QStringLiteral("Ctrl+0 did not open the table")};
            const GridQuery filtered = bench::Grid_query_of(*w, f);
            std::vector<bench::Engine_statement> work =
                bench::Engine_first_screen(bench::Grid_query_of(*w), TableGridModel::kPageRows);
            work.push_back(bench::Engine_statement_of(filtered.numbers_sql, filtered, own_like));
            const auto [rows, e_ms] = bench::Engine_statements(work, own_like);
            // The rows are checked against the program's LIKE: the engine's
            // own may find fewer (it folds ASCII letters only).
            const qint64 expected = own_like ? engineSearch(filtered).rows : rows;
            if (rows <= 0 || expected <= 0 || w->model->rowCount() != expected)
                return {e_ms, {},
                        QStringLiteral("the grid showed %1 rows, the engine finds %2")
                            .arg(w->model->rowCount())
                            .arg(expected)};
            return {e_ms, QStringLiteral("rows=%1").arg(expected), {}};
        });
}

}  // namespace

int main(int argc, char** argv) {
    const auto x_server = bench::Use_own_x_server(argc, argv);
    bench::Register_program_case("BM_GlobalSearch", "global_search");
    bench::Register_program_case("BM_FirstTableSearch", "table_search");
    bench::Register_program_case("BM_FirstTableSearchOwnLike", "table_search_own_like");
    const auto uses = bench::Cold_and_warm_uses(
        {{"global_search", globalSearch},
         {"table_search", [](bool warm) { return firstTableSearch(warm, false); }},
         {"table_search_own_like", [](bool warm) { return firstTableSearch(warm, true); }}});
    return bench::Run_program_benches(
        argc, argv, uses, [] { bench::databasePath(false); }, [] {});
}

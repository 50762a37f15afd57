// The searches a user waits for, on the shared generator's database
// (100,000 items, or ZEDOZADA_BENCH_ITEMS; plain and protected; in the
// bench's working copies a quarter of the titles spell "ru" as "rü", as
// texts beyond ASCII do) in the program as a user starts it
// (program_start.h), on an X server of the bench's own (Xvfb, when the
// machine has one), each from the user's action to the rows shown in the
// grid, cold (the first search in a new program process after its start)
// and warm (the median of five later ones in that process):
//  - BM_GlobalSearch: the global search (F4): its text typed, Enter, the
//    all-collections table of the items whose category, title or content
//    contains it;
//  - BM_TableFilter: a title filter pasted into the all-collections table
//    opened by Ctrl+0 beforehand (untimed; its first rows, count and
//    numbers there, the filter's pause between keystrokes passed), to the
//    rows found shown: a common word, a rare word, a word beyond ASCII and
//    a word with a wildcard ("word" argument 0..3).
// Each checks the grid's rows against the engine running the same
// statement alone on a new connection (default cache) in the same run:
// the global search with the program's SQL dialect, the table filter with
// the engine's own LIKE in place of the program's (engine_ms and ratio).
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>

#include "bench/bench_support.h"
#include "bench/engine_grid.h"
#include "bench/grid_uses.h"
#include "bench/program_start.h"
#include "bench/x_server.h"
#include "frame/view_registry.h"
#include "notes/global_find.h"
#include "notes/registration.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/jet_sql.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/table_query.h"
#include "table/grid_model.h"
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

// The words typed into the title filter: common, rare, beyond ASCII (in
// the working copies' titles), with a wildcard.
const char* const kFilterWords[] = {"ka", "tersol", "rüka", "mi?ka"};

// The table of all collections opened by Ctrl+0 and left to read its
// numbers and count; then the title filter pasted, timed to its rows shown.
bench::FirstUse tableFilter(bool warm, int word) {
    const QString text = QString::fromUtf8(kFilterWords[word]);
    GridFilters f;
    f.title = text;
    f.use_or = true;
    f_gentabx* w = nullptr;
    return bench::Timed_use(
        warm,
        [&] {
            bench::Close_grid_windows();
            w = bench::Press_all_collections_key();
            if (!w) return;
            bench::Wait_until([&] { return w->model->countKnown() && w->model->numbersAvailable(); });
            w->VL_last_query_time = platform::monotonicMs() - 10000;
        },
        [&] {
            if (w) w->t_filter_title->setText(text);
        },
        [&]() -> bench::Use_check {
            if (!w) return {-1, {}, QStringLiteral("Ctrl+0 did not open the table")};
            const GridQuery filtered = bench::Grid_query_of(*w, f);
            const auto [rows, e_ms] =
                bench::Engine_statements({bench::Engine_statement_of(filtered.numbers_sql, filtered, true)}, true);
            // The engine's own LIKE folds ASCII letters only; the words are
            // typed as the titles spell them, so both find the same rows.
            if (rows <= 0 || w->model->rowCount() != rows)
                return {e_ms, {},
                        QStringLiteral("the grid showed %1 rows, the engine finds %2").arg(w->model->rowCount()).arg(rows)};
            return {e_ms, QStringLiteral("rows=%1").arg(rows), {}};
        });
}

// The working copies' titles, a quarter of them with "rü" for "ru".
void spellTitlesBeyondAscii() {
    for (const bool protectedFile : {false, true}) {
        auto db = platform::Database::open(bench::databasePath(protectedFile),
                                           protectedFile ? bench::kPassword : QString());
        db->execute(QStringLiteral("update repos set item_title = replace(item_title, 'ru', 'rü') "
                                   "where item_nr % 4 = 0 and item_title like '*ru*'"));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const auto x_server = bench::Use_own_x_server(argc, argv);
    bench::Register_program_case("BM_GlobalSearch", "global_search");
    std::vector<bench::Program_case> cases{{"global_search", globalSearch}};
    static const char* const names[] = {"filter_common", "filter_rare", "filter_beyond_ascii", "filter_wildcard"};
    for (int word = 0; word < 4; ++word) {
        bench::Register_program_case((std::string("BM_TableFilter/") + kFilterWords[word]).c_str(), names[word]);
        cases.push_back({names[word], [word](bool warm) { return tableFilter(warm, word); }});
    }
    const auto uses = bench::Cold_and_warm_uses(cases);
    return bench::Run_program_benches(argc, argv, uses, spellTitlesBeyondAscii, [] {});
}

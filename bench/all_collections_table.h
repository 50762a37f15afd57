#pragma once
// The table of all collections opened by Ctrl+0 in the main window of the
// program as a user starts it (program_start.h), each case checked and set
// against the engine doing the same work alone on a new connection in the
// same run (engine_ms, ratio), cold (the first opening in a new program
// process after its start) and warm (the median of five later ones):
//  - BM_OpenAllCollectionsTable: to the table's first rows shown (the
//    count may come later), checked against the engine's first page; the
//    engine: the first page of item numbers in the grid's order;
//  - BM_CountAllCollectionsTable: to the count shown in the caption, every
//    item counted; the engine: the first page and the count;
//  - BM_ReadAllCollectionsTable: to every item number of the grid read
//    (there for the grid to take without waiting), checked number by
//    number against the engine's; the engine: the grid's statement of item
//    numbers in its order.
// Used by bench_table (ZEDOZADA_BENCH_ITEMS items, 100,000 by default) and
// bench_table_million (1,000,000).

#include <QPushButton>
#include <map>
#include <vector>

#include "bench/bench_support.h"
#include "bench/engine_grid.h"
#include "bench/grid_uses.h"
#include "bench/program_start.h"
#include "table/grid_model.h"
#include "table/table_window.h"

namespace bench {

namespace all_collections_detail {

inline void closeTables() {
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (f_gentabx* w = Table_window(k)) w->b_save->setEnabled(false);
    Unload_all_tables();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline FirstUse openTable(bool warm) {
    f_gentabx* w = nullptr;
    return Timed_use(
        warm, closeTables, [&] { w = Press_all_collections_key(); },
        [&]() -> Use_check {
            if (!w) return {-1, {}, QStringLiteral("Ctrl+0 did not open the table")};
            const GridQuery q = Grid_query_of(*w);
            const auto [rows, e_ms] = Engine_statements(Engine_first_screen(q, TableGridModel::kPageRows));
            std::vector<qint64> first;
            Engine_grid_numbers(q, nullptr, &first);
            first.resize(std::min<size_t>(first.size(), TableGridModel::kPageRows));
            std::vector<qint64> shown;
            for (int r = 0; r < TableGridModel::kPageRows && r < w->model->rowCount(); ++r)
                shown.push_back(w->model->itemNr(r));
            if (rows != TableGridModel::kPageRows || shown != first)
                return {e_ms, {}, QStringLiteral("the table's first rows are not the engine's first page")};
            return {e_ms, QStringLiteral("rows=%1 pages=%2").arg(rows).arg(w->model->pagesRead()), {}};
        });
}

inline FirstUse countTable(bool warm) {
    f_gentabx* w = nullptr;
    return Timed_use(
        warm, closeTables,
        [&] {
            w = Press_all_collections_key();
            if (w) Wait_until([&] { return w->model->countKnown(); });
        },
        [&]() -> Use_check {
            if (!w) return {-1, {}, QStringLiteral("Ctrl+0 did not open the table")};
            const GridQuery q = Grid_query_of(*w);
            std::vector<Engine_statement> work = Engine_first_screen(q, TableGridModel::kPageRows);
            work.push_back(Engine_count(q));
            const auto [rows, e_ms] = Engine_statements(work);
            const QString caption = QStringLiteral("%1 (items found: %2)").arg(w->VL_coll_name).arg(rows);
            if (w->model->rowCount() != rows || rows < itemsFromEnvironment() || w->windowTitle() != caption)
                return {e_ms, {},
                        QStringLiteral("the table showed \"%1\", %2 rows, the engine counts %3")
                            .arg(w->windowTitle())
                            .arg(w->model->rowCount())
                            .arg(rows)};
            return {e_ms, QStringLiteral("rows=%1").arg(rows), {}};
        });
}

inline FirstUse readTable(bool warm) {
    f_gentabx* w = nullptr;
    return Timed_use(
        warm, closeTables,
        [&] {
            w = Press_all_collections_key();
            if (w) Wait_until([&] { return w->model->numbersAvailable(); });
        },
        [&]() -> Use_check {
            if (!w) return {-1, {}, QStringLiteral("Ctrl+0 did not open the table")};
            std::vector<qint64> numbers;
            const auto [rows, e_ms] = Engine_grid_numbers(Grid_query_of(*w), nullptr, &numbers);
            const QVector<qint64>& read = w->model->numbers();
            if (rows < itemsFromEnvironment() || std::vector<qint64>(read.begin(), read.end()) != numbers)
                return {e_ms, {},
                        QStringLiteral("the grid read %1 numbers, the engine %2 in another order or number")
                            .arg(read.size())
                            .arg(rows)};
            return {e_ms, QStringLiteral("rows=%1").arg(rows), {}};
        });
}

}  // namespace all_collections_detail

inline void Register_all_collections_table_cases() {
    Register_program_case("BM_OpenAllCollectionsTable", "open_table");
    Register_program_case("BM_CountAllCollectionsTable", "count_table");
    Register_program_case("BM_ReadAllCollectionsTable", "read_table");
}

inline std::map<QString, FirstUseAction> All_collections_table_uses() {
    using namespace all_collections_detail;
    return Cold_and_warm_uses({{"open_table", openTable}, {"count_table", countTable}, {"read_table", readTable}});
}

}  // namespace bench

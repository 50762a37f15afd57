// The table window on the shared generator's database (100,000 items, or
// ZEDOZADA_BENCH_ITEMS; plain and protected) in the program as a user
// starts it (program_start.h), on an X server of the bench's own (Xvfb,
// when the machine has one): cold is the first use in a new program process
// after its start, warm the median of five later uses there. Each is
// checked, and set against the engine doing the same work alone on a new
// connection in the same run (engine_ms, ratio):
//  - BM_OpenAllCollectionsTable, BM_CountAllCollectionsTable,
//    BM_ReadAllCollectionsTable: Ctrl+0 to the first rows, the count in the
//    caption, every number read (all_collections_table.h; on 1,000,000
//    items: bench_table_million);
//  - BM_FilterChange: a title filter typed into the open table to its rows
//    shown, checked against the engine running the grid's statement;
//  - BM_ScrollWholeGrid (warm only: the grid is open): the grid scrolled
//    from the first row to the last, 2,000 screens each painted; the
//    engine: the grid's statement and the rows of every page it read.
// Then, on a copy of the plain database in the bench's own process, the
// positions and the bulk deletion.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTableView>
#include <cstdio>

#include "bench/all_collections_table.h"
#include "bench/bench_support.h"
#include "bench/engine_grid.h"
#include "bench/grid_uses.h"
#include "bench/program_start.h"
#include "bench/x_server.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/jet_sql.h"
#include "platform/services.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/table_query.h"
#include "store/table_rows.h"
#include "table/grid_model.h"
#include "table/registration.h"
#include "table/table_window.h"

namespace {

int items() { return bench::itemsFromEnvironment(); }

// The answer to Yes/No questions of the bench's own process (the deletion's question says Yes).
class AnsweringDialogs : public bench::PrintedDialogs {
public:
    static inline platform::Answer yes_no = platform::Answer::No;
    platform::Answer message(const platform::MessageBox& box) override {
        if (box.buttons == platform::Buttons::YesNo) return yes_no;
        return bench::PrintedDialogs::message(box);
    }
};

f_gentabx* openAllCollections() {
    Open_table_view(kAllCollectionsSlot);
    QApplication::processEvents();  // shown and painted
    return Table_window(kAllCollectionsSlot);
}

void closeTables() {
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (f_gentabx* w = Table_window(k)) w->b_save->setEnabled(false);
    Unload_all_tables();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The grid's statement for the window's filters, in its order.
GridQuery queryOf(const f_gentabx& w, const QString& title_filter) {
    GridFilters f;
    f.title = title_filter;
    GridSort sort;
    sort.column = w.VL_sort_col;
    for (size_t i = 0; i < sort.dir.size() && i < w.VL_sort_dir.size(); ++i) sort.dir[i] = w.VL_sort_dir[i];
    return Build_grid_query(w.VL_coll_idx, w.VL_coll_name, f, sort);
}

// The engine alone running the statement on a new connection to the started
// program's database: its rows and time.
std::pair<qint64, double> engineRun(const GridQuery& q, const char* more = nullptr) {
    return bench::Engine_grid_numbers(q, more);
}

// ---- In the started program ------------------------------------------------------------

// The filters a user types, one after another.
const char* const kFilters[] = {"ka", "lo and mi", "(sto or va) and de", "tri", "mar", "de"};

bench::FirstUse filterChange(bool warm) {
    f_gentabx* w = openAllCollections();
    if (!w) return {-1, {}, QStringLiteral("the table did not open")};
    int typed = -1;
    QString filter;
    return bench::Timed_use(
        warm,
        [&] {
            filter = QString::fromLatin1(kFilters[++typed]);
            w->VL_last_query_time = platform::monotonicMs() - 10000;  // no typing pause pending
        },
        [&] { w->t_filter_title->setText(filter); },
        [&]() -> bench::Use_check {
            const auto [rows, e_ms] = engineRun(queryOf(*w, filter));
            if (w->model->rowCount() != rows || rows == 0)
                return {e_ms, {},
                        QStringLiteral("the grid showed %1 rows, the engine finds %2").arg(w->model->rowCount()).arg(rows)};
            return {e_ms, QStringLiteral("rows=%1").arg(rows), {}};
        });
}

bench::FirstUse scrollWholeGrid() {
    f_gentabx* w = openAllCollections();
    if (!w) return {-1, {}, QStringLiteral("the table did not open")};
    QScrollBar* bar = w->grid->verticalScrollBar();
    const int before = w->model->pagesRead();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i <= 2000; ++i) {
        bar->setValue(static_cast<int>(static_cast<qint64>(bar->maximum()) * i / 2000));
        w->grid->viewport()->repaint();
    }
    bench::FirstUse r;
    r.ms = t.nsecsElapsed() / 1e6;
    const int pages = w->model->pagesRead() - before;
    // The engine: the grid's statement, and the shown columns of as many rows as the pages read.
    const QByteArray rows = QStringLiteral("select collection, cat, seq, item_title, item_content, date_expiry from repos "
                                           "order by collection, cat, seq, item_title limit %1")
                                .arg(pages * TableGridModel::kPageRows)
                                .toUtf8();
    r.engine_ms = engineRun(queryOf(*w, QString()), rows.constData()).second;
    const QModelIndex last = w->grid->indexAt(w->grid->viewport()->rect().bottomLeft() + QPoint(2, -2));
    r.shown = QStringLiteral("pages=%1").arg(pages);
    if (last.row() < w->model->rowCount() - 50) r.error = QStringLiteral("the grid did not reach its last rows");
    return r;
}

// ---- Positions and bulk deletion, on a copy of the store -------------------------
//
// Each measure works on a fresh copy of the plain database (the original
// stays as generated), in the bench's own process. Cold: measured right
// after the session opened the copy; warm: after a first read of every row
// has filled the database's cache.

QString copyPath() { return QDir::tempPath() + QStringLiteral("/zedozada_bench_table_copy.zuk"); }

// A fresh copy, changed by `prepare`, opened as the session.
void openCopy(const QString& prepare, bool warm) {
    closeTables();
    Close_session();
    QFile::remove(copyPath());
    QFile::copy(bench::databasePath(false), copyPath());
    {
        auto db = platform::Database::open(copyPath());
        if (!prepare.isEmpty()) db->executeScript(prepare);
    }
    Open_session(copyPath());
    GLB_db_path = copyPath();
    if (warm)
        benchmark::DoNotOptimize(
            GLB_db->scalar(QStringLiteral("select sum(length(item_title) + length(seq) + length(cat)) from repos")));
}

// Every item in one collection, positions scrambled (none in title order).
const char* const kOneCollection =
    "update repos set collection = 'Agenda', seq = printf('%03d', (item_nr * 7919) % 100000 + 1);";

void sortAllCategories(benchmark::State& state, bool warm) {
    qint64 written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openCopy(QString::fromLatin1(kOneCollection), warm);
        state.ResumeTiming();
        written = Sort_all_category_items(QStringLiteral("Agenda"));
    }
    state.counters["rows written"] = double(written);
    Close_session();
    QFile::remove(copyPath());
}
void BM_SortAllCategoriesOf100000_Cold(benchmark::State& state) { sortAllCategories(state, false); }
void BM_SortAllCategoriesOf100000_Warm(benchmark::State& state) { sortAllCategories(state, true); }
BENCHMARK(BM_SortAllCategoriesOf100000_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SortAllCategoriesOf100000_Warm)->Unit(benchmark::kMillisecond)->Iterations(3);

// Renumbering: a row dropped into the largest category of the one collection
// (every item of it renumbered after the target).
void renumberCategory(benchmark::State& state, bool warm) {
    for (auto _ : state) {
        state.PauseTiming();
        openCopy(QString::fromLatin1(kOneCollection) + QStringLiteral("update repos set cat = 'Cat 0';"), warm);
        const qint64 first = GLB_db->scalar(QStringLiteral("select min(item_nr) from repos")).toLongLong();
        const qint64 last = GLB_db->scalar(QStringLiteral("select max(item_nr) from repos")).toLongLong();
        state.ResumeTiming();
        Drop_item_before(QStringLiteral("Agenda"), QStringLiteral("Cat 0"), first, last);
    }
    Close_session();
    QFile::remove(copyPath());
}
void BM_RenumberCategoryOf100000_Cold(benchmark::State& state) { renumberCategory(state, false); }
void BM_RenumberCategoryOf100000_Warm(benchmark::State& state) { renumberCategory(state, true); }
BENCHMARK(BM_RenumberCategoryOf100000_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RenumberCategoryOf100000_Warm)->Unit(benchmark::kMillisecond)->Iterations(3);

// "Delete all filtered records" in a table whose filter selects 10,000 of
// the 100,000 items: the question answered Yes, the rows deleted in one
// transaction and the views refreshed.
void deleteFiltered(benchmark::State& state, bool warm) {
    openCopy(QString(), false);  // the main window reads the session's preferences
    Set_default_collections();
    Install_main_window_services();
    Register_table_view();
    if (!Main_window()) Show_main_window();
    Load_menu_form();
    AnsweringDialogs::yes_no = platform::Answer::Yes;
    qint64 left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        openCopy(QStringLiteral("update repos set collection = 'Agenda', mark = "
                                "case when item_nr % 10 = 0 then 'zap' else null end;"),
                 warm);
        Set_default_collections();
        Open_table_view(1);
        QApplication::processEvents();
        f_gentabx* w = Table_window(1);
        if (!w) {
            state.SkipWithError("the table did not open");
            break;
        }
        w->t_filter_mark->setText(QStringLiteral("zap"));
        w->Filter_changed();
        if (w->model->rowCount() != (items() + 9) / 10) {
            state.SkipWithError("the filter does not select a tenth of the items");
            break;
        }
        state.ResumeTiming();
        w->m_delete_all_filtered_records_Click();
        QApplication::processEvents();
        state.PauseTiming();
        left = GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong();
        closeTables();
        if (left != items() - (items() + 9) / 10) {
            state.SkipWithError("the filtered items were not all deleted");
            break;
        }
        state.ResumeTiming();
    }
    AnsweringDialogs::yes_no = platform::Answer::No;
    state.counters["items left"] = double(left);
    Close_session();
    QFile::remove(copyPath());
}
void BM_DeleteFiltered10000_Cold(benchmark::State& state) { deleteFiltered(state, false); }
void BM_DeleteFiltered10000_Warm(benchmark::State& state) { deleteFiltered(state, true); }
BENCHMARK(BM_DeleteFiltered10000_Cold)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteFiltered10000_Warm)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    const auto x_server = bench::Use_own_x_server(argc, argv);
    bench::Register_all_collections_table_cases();
    bench::Register_program_case("BM_FilterChange", "filter");
    bench::Register_program_case("BM_ScrollWholeGrid", "scroll", 1, true, {0});
    auto uses = bench::All_collections_table_uses();
    for (auto& [name, use] : bench::Cold_and_warm_uses({{"filter", filterChange}})) uses[name] = use;
    uses[QStringLiteral("scroll_warm")] = [] { return scrollWholeGrid(); };
    return bench::Run_program_benches(
        argc, argv, uses,
        [] {
            bench::databasePath(false);
            platform::Services services = platform::services();
            services.dialogs = std::make_shared<AnsweringDialogs>();
            platform::install(services);
        },
        [] {
            closeTables();
            main_window_module::reset();
            Close_session();
        });
}

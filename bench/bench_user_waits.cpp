// What a user waits for in the table of the largest collection ("Agenda",
// a quarter of the items and more) and in the global search, on the shared
// generator's database (100,000 items, or ZEDOZADA_BENCH_ITEMS) in the
// program as a user starts it (program_start.h): cold is the first use in
// a new program process after its start (the table opened before the clock
// starts), warm the median of five later uses there. Each is checked, and
// set against the engine running the grid's statement alone on a new
// connection in the same run (engine_ms, ratio):
//  - BM_SortByColumn/<n>: a click on the header of column n to the grid
//    shown in its new order, the current item kept;
//  - BM_EndOfTable: CTRL+END on the grid to its last row shown, then Page
//    Down; the engine: the grid's statement and the last page of its rows;
//  - BM_GlobalSearchNone: the global search (F4) for a word no item holds,
//    to the empty table shown;
//  - BM_EditorOpenOneMegabyte: the editor opened on an item of 1 MB of
//    text (a copy of the database with that item added) to its text shown;
//    the engine: the item's row;
//  - BM_FindInTable: the table's "Find" answered with a word in about half
//    the items, to the rows shown (category, title or content);
//  - BM_OpenMapOf200Tags: the category map "Agenda: Big" (200 items, the
//    most a map opens with) opened to its tags shown; the engine: the
//    map's rows; BM_PreviewSwitchOn200Tags: F9 on that map, the preview
//    box shown beside its 200 tags;
//  - BM_CsvExport: "Export data to CSV file" to its end message, every
//    item in the file; the engine: every row read and written to a file;
//  - BM_SyncWindowOpen: the synchronisation window opened with a foreign
//    database of as many items chosen before; BM_PadOpen: the pad. Neither
//    reads items: their engine_ms is a token 0.001 and their ratio no
//    measure; program_ms is the figure.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "bench/bench_support.h"
#include "bench/engine_grid.h"
#include "bench/grid_uses.h"
#include "bench/program_start.h"
#include "exchange/commands.h"
#include "frame/hot_keys.h"
#include "frame/view_registry.h"
#include "notes/edit_window.h"
#include "notes/global_find.h"
#include "notes/pad.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/table_query.h"
#include "table/grid_model.h"
#include "table/table_window.h"
#include "tagmap/tagmap_window.h"

namespace {

constexpr int kAgendaSlot = 1;
// The grid's columns a user sorts by (4 the item id, 5 the position, is
// not one the header sorts by).
constexpr int kSortColumns[] = {1, 2, 3, 4, 6, 7, 8, 9, 10};

f_gentabx* agendaTable() {
    if (!GLB_table_loaded[kAgendaSlot]) {
        Open_table_view(kAgendaSlot);
        QApplication::processEvents();
    }
    return Table_window(kAgendaSlot);
}

// The grid holds the engine's item numbers in the engine's order.
bench::Use_check sameRowsAsEngine(f_gentabx* w, int last_titles = 0) {
    std::vector<qint64> numbers;
    const auto [rows, ms] = bench::Engine_grid_numbers(bench::Grid_query_of(*w), nullptr, &numbers, last_titles);
    if (w->model->rowCount() != rows || rows < 1000)
        return {ms, {}, QStringLiteral("the grid showed %1 rows, the engine finds %2").arg(w->model->rowCount()).arg(rows)};
    for (int r = 0; r < rows; ++r)
        if (w->model->itemNr(r) != numbers[size_t(r)])
            return {ms, {}, QStringLiteral("row %1 of the grid holds item %2, the engine's order item %3")
                                .arg(r).arg(w->model->itemNr(r)).arg(numbers[size_t(r)])};
    return {ms, QStringLiteral("rows=%1").arg(rows), {}};
}

bench::FirstUse sortBy(int column, bool warm) {
    f_gentabx* w = agendaTable();
    if (!w) return {-1, {}, QStringLiteral("the table did not open")};
    qint64 current = 0;
    return bench::Timed_use(
        warm,
        [&] {
            w->grid->setFocus();
            current = w->model->itemNr(std::max(0, w->Current_row()));
        },
        [&] {
            QMetaObject::invokeMethod(w->grid->horizontalHeader(), "sectionClicked", Q_ARG(int, column));
        },
        [&]() -> bench::Use_check {
            bench::Use_check c = sameRowsAsEngine(w);
            if (!c.error.isEmpty()) return c;
            if (w->VL_sort_col != column) c.error = QStringLiteral("the grid is not sorted by the column");
            else if (w->model->itemNr(w->Current_row()) != current)
                c.error = QStringLiteral("the current item changed with the sort");
            return c;
        });
}

void press(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(to, &up);
}

bench::FirstUse endOfTable(bool warm) {
    f_gentabx* w = agendaTable();
    if (!w) return {-1, {}, QStringLiteral("the table did not open")};
    return bench::Timed_use(
        warm,
        [&] {
            w->grid->setFocus();
            press(w->grid, Qt::Key_Home, Qt::ControlModifier);
            QApplication::processEvents();
        },
        [&] {
            press(w->grid, Qt::Key_End, Qt::ControlModifier);
            QApplication::processEvents();
            press(w->grid, Qt::Key_PageDown);
        },
        [&]() -> bench::Use_check {
            // The engine's part: the grid's statement and the titles of its
            // last page of rows.
            bench::Use_check c = sameRowsAsEngine(w, 200);
            if (!c.error.isEmpty()) return c;
            if (w->Current_row() != w->model->rowCount() - 1)
                c.error = QStringLiteral("the last row is not the current one");
            return c;
        });
}

bench::FirstUse globalSearchNone(bool warm) {
    const QString word = QStringLiteral("zzqxnowhere");
    f_global_find* dialog = nullptr;
    return bench::Timed_use(
        warm,
        [&] {
            dialog = bench::Open_global_find(word);
        },
        [&] {
            if (dialog) dialog->b_start_search->click();
        },
        [&]() -> bench::Use_check {
            const f_gentabx* w = Table_window(kAllCollectionsSlot);
            if (!w || !w->isVisible()) return {-1, {}, QStringLiteral("no table shown")};
            GridFilters f;
            f.cat = f.title = f.content = word;
            f.use_or = true;
            const auto [rows, ms] = bench::Engine_grid_numbers(bench::Grid_query_of(*w, f));
            if (rows != 0 || w->model->rowCount() != 0)
                return {ms, {}, QStringLiteral("the grid showed %1 rows").arg(w->model->rowCount())};
            return {ms, QStringLiteral("rows=0"), {}};
        });
}

// The master: the shared database with the item added.
void makeOneMegabyteMaster(const QString& master) {
    const QString part = master + QStringLiteral(".part");
    QFile::remove(part);
    QFile::copy(bench::databasePath(false), part);
    QRandomGenerator g(7);
    bench::Words words(g);
    QString text;
    while (text.size() < 1024 * 1024) text += words.text(120) + QStringLiteral("\r\n");
    {
        auto db = platform::Database::open(part);
        db->execute(QStringLiteral("insert into repos (collection, cat, seq, item_title, item_content) "
                                   "values ('Agenda', 'Megabyte', '001', 'One megabyte', ?)"),
                    {text});
    }
    QFile::rename(part, master);
}

// The shared database with one item of 1 MB of text ("One megabyte"): a
// master made once beside it, and a fresh copy of it for each run, as the
// program's opening changes the file it works on and leaves backups.
QString withOneMegabyteItem() {
    const QString base = bench::dataFolder() + QStringLiteral("/items-v2-%1-megabyte").arg(bench::itemsFromEnvironment());
    const QString master = base + QStringLiteral(".master");
    const QString path = base + QStringLiteral(".zuk");
    static bool copied = false;
    if (!QFile::exists(master)) makeOneMegabyteMaster(master);
    if (!copied) {
        for (const QString& suffix : {QString(), QStringLiteral(".old"), QStringLiteral(".old.old"),
                                      QStringLiteral(".old.old.old")})
            QFile::remove(path + suffix);
        QFile::copy(master, path);
        copied = true;
    }
    return path;
}


void closeEditors() {
    GLB_save_without_asking = true;
    for (int i = 1; i <= kMaxEditForms; ++i)
        if (GLB_edit_in_use[i] && GLB_edit_forms[i]) Unload_view(GLB_edit_forms[i]);
    GLB_save_without_asking = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

bench::FirstUse editorOneMegabyte(bool warm) {
    const qint64 item =
        GLB_db->scalar(QStringLiteral("select item_nr from repos where item_title='One megabyte'")).toLongLong();
    int slot = 0;
    return bench::Timed_use(
        warm, closeEditors,
        [&] {
            // As the table's "Expand edit area" opens it, with nothing preset.
            GLB_collection_idx = kAgendaSlot;
            GLB_edit_item_nr = item;
            GLB_edit_preset_content.clear();
            GLB_edit_preset_title.clear();
            slot = Free_edit_form_slot();
            View* view = Create_view(ViewKind::Editor);
            GLB_edit_forms[slot] = view;
            view->Load();
            view->Show();
        },
        [&]() -> bench::Use_check {
            bench::Use_check c;
            QString content;
            c.engine_ms = bench::Engine_on_started([&](sqlite3* db) {
                sqlite3_stmt* s = nullptr;
                sqlite3_prepare_v2(db, "select item_content, * from repos where item_nr=?", -1, &s, nullptr);
                sqlite3_bind_int64(s, 1, item);
                if (sqlite3_step(s) == SQLITE_ROW)
                    content = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
                sqlite3_finalize(s);
            });
            auto* editor = item && GLB_edit_in_use[slot] ? dynamic_cast<f_edit*>(GLB_edit_forms[slot]) : nullptr;
            if (!editor || !editor->isVisible()) c.error = QStringLiteral("the editor did not open");
            else if (editor->t_testo->toPlainText().size() < 1000000 || content.size() < 1000000)
                c.error = QStringLiteral("the editor shows %1 characters").arg(editor->t_testo->toPlainText().size());
            c.shown = QStringLiteral("open");
            return c;
        });
}

// The table's "Find", answered with the word.
bench::FirstUse findInTable(bool warm) {
    f_gentabx* w = agendaTable();
    if (!w) return {-1, {}, QStringLiteral("the table did not open")};
    auto dialogs = std::dynamic_pointer_cast<bench::PrintedDialogs>(platform::services().dialogs);
    const QString word = QStringLiteral("ka");
    return bench::Timed_use(
        warm,
        [&] {
            if (dialogs) dialogs->answers = {word};
            w->VL_last_query_time = platform::monotonicMs() - 10000;
        },
        [&] { w->b_find->click(); },
        [&]() -> bench::Use_check {
            GridFilters f;
            f.cat = f.title = f.content = word;
            f.use_or = true;
            const auto [rows, ms] = bench::Engine_grid_numbers(bench::Grid_query_of(*w, f));
            if (rows < 1000 || w->model->rowCount() != rows)
                return {ms, {}, QStringLiteral("the grid showed %1 rows, the engine finds %2").arg(w->model->rowCount()).arg(rows)};
            return {ms, QStringLiteral("rows=%1").arg(rows), {}};
        });
}

const QString kBigMap = QStringLiteral("Agenda: Big");

f_tagmap* map200() {
    for (int s = 1; s <= GLB_map_count; ++s)
        if (f_tagmap* w = Tag_map_in_slot(s); w && GLB_map_colcat[s].compare(kBigMap, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

double engineMapRows(qint64& rows) {
    return bench::Engine_on_started([&](sqlite3* db) {
        rows = bench::engineRows(db,
                                 "select item_nr, cat, * from repos where collection = 'Agenda' and cat like "
                                 "'*Big*' order by seq,item_title");
    });
}

bench::FirstUse openMap200(bool warm) {
    return bench::Timed_use(
        warm,
        [] {
            Unload_all_tag_maps();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        },
        [] { Open_tag_map(kBigMap); },
        []() -> bench::Use_check {
            qint64 rows = 0;
            const double ms = engineMapRows(rows);
            f_tagmap* w = map200();
            const int tags = w ? static_cast<int>(w->pan.size()) - 1 : -1;
            if (rows != 200 || !w || !w->isVisible() || tags < 200)
                return {ms, {}, QStringLiteral("the map shows %1 tags, the engine finds %2").arg(tags).arg(rows)};
            return {ms, QStringLiteral("tags=%1").arg(tags), {}};
        });
}

bench::FirstUse previewOn200(bool warm) {
    if (!map200()) Open_tag_map(kBigMap);
    QApplication::processEvents();
    f_tagmap* w = map200();
    if (!w) return {-1, {}, QStringLiteral("the map did not open")};
    return bench::Timed_use(
        warm,
        [w] {
            if (w->fra_edit->isVisibleTo(w)) w->M_popup_view_edit_item_content2_Click();
            QApplication::processEvents();
        },
        [w] { w->M_popup_view_edit_item_content2_Click(); },
        [w]() -> bench::Use_check {
            qint64 rows = 0;
            const double ms = engineMapRows(rows);
            if (!w->fra_edit->isVisibleTo(w) || static_cast<int>(w->pan.size()) - 1 < 200)
                return {ms, {}, QStringLiteral("the preview is not shown beside the tags")};
            return {ms, QStringLiteral("preview"), {}};
        });
}

// Dialogs that answer a file to save with the path given.
class SaveTo : public bench::PrintedDialogs {
public:
    explicit SaveTo(QString path) : path_(std::move(path)) {}
    QString saveFile(const QString&, const QString&, const QString&) override { return path_; }
    platform::Answer message(const platform::MessageBox& box) override {
        last_message = box.text;
        return platform::Answer::Ok;
    }
    QString last_message;

private:
    QString path_;
};

bench::FirstUse csvExport(bool warm) {
    const QString path = QDir::tempPath() + QStringLiteral("/zedozada_bench_export_%1.csv").arg(QCoreApplication::applicationPid());
    auto dialogs = std::make_shared<SaveTo>(path);
    platform::Services services = platform::services();
    services.dialogs = dialogs;
    platform::install(services);
    return bench::Timed_use(
        warm, [&] { QFile::remove(path); }, [] { Export_csv(); },
        [&]() -> bench::Use_check {
            qint64 rows = 0;
            const QString engine_file = path + QStringLiteral(".engine");
            const double ms = bench::Engine_on_started([&](sqlite3* db) {
                QFile out(engine_file);
                out.open(QIODevice::WriteOnly);
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db, "select * from repos", -1, &st, nullptr);
                const int n = sqlite3_column_count(st);
                QByteArray line;
                while (sqlite3_step(st) == SQLITE_ROW) {
                    line.clear();
                    for (int c = 0; c < n; ++c) {
                        line += '"';
                        line.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
                        line += "\",";
                    }
                    line += "\r\n";
                    out.write(line);
                    ++rows;
                }
                sqlite3_finalize(st);
            });
            QFile::remove(engine_file);
            const QString expected = QStringLiteral("%1 records exported.").arg(rows);
            const qint64 size = QFileInfo(path).size();
            QFile::remove(path);
            if (!dialogs->last_message.endsWith(expected) || size < 1000000)
                return {ms, {}, QStringLiteral("the export said \"%1\", the engine read %2 rows").arg(dialogs->last_message).arg(rows)};
            return {ms, QStringLiteral("rows=%1").arg(rows), {}};
        });
}

bench::FirstUse syncWindowOpen(bool warm) {
    const QString foreign = bench::Started_database().path + QStringLiteral(".foreign");
    if (!QFile::exists(foreign)) QFile::copy(bench::Started_database().path, foreign);
    Set_general_param(QStringLiteral("sync_foreign_database"), foreign);
    return bench::Timed_use(
        warm, [] { Unload_single_view(ViewKind::Sync); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
        [] { Show_single_view(ViewKind::Sync); },
        []() -> bench::Use_check {
            QWidget* w = dynamic_cast<QWidget*>(Single_view(ViewKind::Sync));
            if (!w || !w->isVisible()) return {0, {}, QStringLiteral("the window did not open")};
            return {0.001, QStringLiteral("open"), {}};
        });
}

bench::FirstUse padOpen(bool warm) {
    return bench::Timed_use(
        warm, [] { Unload_single_view(ViewKind::Pad); QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); },
        [] { Show_single_view(ViewKind::Pad); },
        []() -> bench::Use_check {
            QWidget* w = dynamic_cast<QWidget*>(Single_view(ViewKind::Pad));
            if (!w || !w->isVisible()) return {0, {}, QStringLiteral("the pad did not open")};
            return {0.001, QStringLiteral("open"), {}};
        });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Program_case> cases;
    static std::vector<std::string> names;
    for (int c : kSortColumns) names.push_back("sort_" + std::to_string(c));
    int i = 0;
    for (int c : kSortColumns) {
        cases.push_back({names[i].c_str(), [c](bool warm) { return sortBy(c, warm); }});
        bench::Register_program_case(("BM_SortByColumn/" + std::to_string(c)).c_str(), names[i].c_str(), 1, false);
        ++i;
    }
    cases.push_back({"end_of_table", endOfTable});
    cases.push_back({"global_none", globalSearchNone});
    bench::Register_program_case("BM_EndOfTable", "end_of_table", 1, false);
    bench::Register_program_case("BM_GlobalSearchNone", "global_none", 1, false);
    cases.push_back({"csv", csvExport});
    cases.push_back({"sync_window", syncWindowOpen});
    cases.push_back({"pad", padOpen});
    bench::Register_program_case("BM_CsvExport", "csv", 1, true);
    bench::Register_program_case("BM_SyncWindowOpen", "sync_window", 1, false);
    bench::Register_program_case("BM_PadOpen", "pad", 1, false);
    cases.push_back({"editor_megabyte", editorOneMegabyte});
    cases.push_back({"find", findInTable});
    cases.push_back({"map200", openMap200});
    cases.push_back({"preview200", previewOn200});
    for (const auto& [benchmark_name, name] :
         std::vector<std::pair<const char*, const char*>>{{"BM_EditorOpenOneMegabyte", "editor_megabyte"},
                                                          {"BM_FindInTable", "find"},
                                                          {"BM_OpenMapOf200Tags", "map200"},
                                                          {"BM_PreviewSwitchOn200Tags", "preview200"}}) {
        const QString n = QString::fromLatin1(name);
        benchmark::RegisterBenchmark(benchmark_name,
                                     [n](benchmark::State& state) {
                                         bench::Run_first_use_case(state, n, withOneMegabyteItem(), QString());
                                     })
            ->ArgNames({"protected", "cold"})
            ->ArgsProduct({{0}, {1, 0}})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return bench::Run_program_benches(argc, argv, bench::Cold_and_warm_uses(cases), [] { withOneMegabyteItem(); },
                                      [] {});
}

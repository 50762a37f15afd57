// The tree view and the editor on a 100,000-item database: opening the tree
// (its roots), expanding a category of 10,000 items, opening an editor, and
// opening all 200 sticky notes; the navigation windows: the map list over
// about 10,700 maps (opening, and one keystroke of the filter), the global
// search through the all-collections table, and the file search over a folder
// of 10,000 files. Each is measured cold (a new connection, as the first time
// after a start: empty page cache, no title counts) and warm.
#include "bench/bench_support.h"

#include <functional>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "notes/edit_window.h"
#include "notes/file_search.h"
#include "notes/global_find.h"
#include "notes/map_list.h"
#include "notes/registration.h"
#include "notes/tree_window.h"
#include "platform/db.h"
#include "platform/services.h"
#include "startup/collection_table.h"
#include "startup/main_window.h"
#include "store/collections.h"
#include "store/hot_keys.h"
#include "store/item_export.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/view_registry.h"
#include "table/registration.h"

namespace {

constexpr int kItems = 100000;
constexpr int kBigCategory = 10000;
constexpr int kNotes = 200;
constexpr int kTopics = 10000;  // categories of one item each: the map list's maps
constexpr int kFiles = 10000;

// 100,000 items: "Agenda: Big" of 10,000 (links, references, plain notes of
// a few lines, every position set), 200 sticky notes, and the rest over 18
// collections of 40 categories each, with their category order.
void fillStore(platform::Database& db) {
    const QString insert = QStringLiteral(
        "insert into repos (collection, cat, item_title, item_content, seq, mark, date_expiry) "
        "values (?, ?, ?, ?, ?, ?, ?)");
    int n = 0;
    auto content = [](int i) -> QVariant {
        switch (i % 5) {
        case 0: return QStringLiteral("LINK=https://example.org/page/%1").arg(i);
        case 1: return QStringLiteral("Call back about the order %1.\r\nBring the papers.\r\nAsk for the price.").arg(i);
        case 2: return QStringLiteral("> Books: Cat %1").arg(i % 40);
        case 3: return QVariant();
        default: return QStringLiteral("Meeting notes %1: budget, plans and dates for next month.").arg(i);
        }
    };
    auto add = [&](const QString& collection, const QString& cat, int i, const QString& mark = {}) {
        db.execute(insert, {collection, cat, QStringLiteral("%1 item %2").arg(cat).arg(i), content(i),
                             QStringLiteral("%1").arg(i % 1000, 3, 10, QLatin1Char('0')),
                             mark.isEmpty() ? QVariant() : QVariant(mark),
                             i % 7 ? QVariant() : QVariant(QDateTime(QDate(2026, 1, 1).addDays(i % 400), QTime(9, 0)))});
        ++n;
    };
    for (int i = 1; i <= kBigCategory; ++i) add(QStringLiteral("Agenda"), QStringLiteral("Big"), i);
    for (int i = 1; i <= kNotes; ++i)
        add(QStringLiteral("Agenda"), QStringLiteral("Sticky notes"), i, QStringLiteral("Sticky_Note"));
    for (int i = 0; n < kItems - kTopics; ++i)
        add(QString::fromLatin1(bench::kCollections[i % 18]), QStringLiteral("Cat %1").arg((i / 18) % 40), i);
    for (int i = 0; n < kItems; ++i) add(QStringLiteral("Glossary"), QStringLiteral("Topic %1").arg(i), i);
    for (const char* c : bench::kCollections)
        for (int k = 0; k < 40; k += 2)
            db.execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values (?, ?, ?)"),
                        {QString::fromLatin1(c), QStringLiteral("Cat %1").arg(k), k});
}

bench::ItemStore& store() {
    static bench::ItemStore s(fillStore);
    return s;
}

// A new connection to the store: its page cache is empty, as after a start.
void openSession() {
    Close_session();
    item_export_module::reset();
    GLB_db = platform::Database::open(store().path);
    GLB_db_open = -1;
    GLB_db_path = store().path;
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

void closeAll() {
    GLB_save_without_asking = true;
    for (int i = 1; i <= kMaxEditForms; ++i)
        if (GLB_edit_in_use[i] && GLB_edit_forms[i]) Unload_view(GLB_edit_forms[i]);
    Unload_single_view(ViewKind::Tree);
    for (ViewKind kind : {ViewKind::MapList, ViewKind::GlobalFind, ViewKind::FileSearch}) Unload_single_view(kind);
    Unload_all_tables();
    GLB_save_without_asking = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

f_tree* openTree() {
    Show_single_view(ViewKind::Tree);
    QApplication::processEvents();
    return static_cast<f_tree*>(Single_view(ViewKind::Tree));
}

// The open of a window that a user waits for, cold (on a new session) or
// warm: open() is timed, opened() checks it with the clock stopped and every
// window goes after each step. The program is open already.
void runOpening(benchmark::State& state, const std::function<void()>& open, const std::function<bool()>& opened,
                const char* why) {
    const bool cold = state.range(0) != 0;
    for (auto _ : state) {
        if (cold) bench::Untimed(state, [] { openSession(); });
        open();
        if (!bench::Check_untimed(state, opened, why, [] { closeAll(); })) break;
    }
}

void BM_TreeOpen(benchmark::State& state) {
    openProgram();
    f_tree* tree = nullptr;
    runOpening(
        state, [&] { tree = openTree(); }, [&] { return tree && tree->TreeView1->topLevelItemCount() >= 18; },
        "the tree did not open");
}
BENCHMARK(BM_TreeOpen)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_TreeExpandCategoryOf10000Items(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    for (auto _ : state) {
        QTreeWidgetItem* big = nullptr;
        bench::Untimed(state, [&] {
            if (cold) openSession();
            f_tree* tree = openTree();
            QTreeWidgetItem* agenda = tree ? tree->Node(QStringLiteral("collection=agenda")) : nullptr;
            if (agenda) agenda->setExpanded(true);
            big = tree ? tree->Node(QStringLiteral("colcat=agenda: big")) : nullptr;
        });
        if (big) big->setExpanded(true);
        QApplication::processEvents();
        if (!bench::Check_untimed(
                state, [&] { return big && big->childCount() == kBigCategory; }, "the category did not load",
                [] { closeAll(); }))
            break;
    }
}
BENCHMARK(BM_TreeExpandCategoryOf10000Items)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_EditorOpen(benchmark::State& state) {
    openProgram();
    const qint64 item = GLB_db->scalar(QStringLiteral("select item_nr from repos where item_title='Big item 5000'")).toLongLong();
    int slot = 0;
    runOpening(
        state,
        [&] {
            GLB_edit_item_nr = item;
            slot = Free_edit_form_slot();
            View* view = Create_view(ViewKind::Editor);
            GLB_edit_forms[slot] = view;
            view->Load();
            view->Show();
            QApplication::processEvents();
        },
        [&] { return GLB_edit_in_use[slot]; }, "the editor did not open");
}
BENCHMARK(BM_EditorOpen)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_OpenAllStickyNotes(benchmark::State& state) {
    openProgram();
    runOpening(
        state,
        [] {
            Open_all_sticky_notes();
            QApplication::processEvents();
        },
        [] {
            int open = 0;
            for (int i = 1; i <= kMaxEditForms; ++i) open += GLB_edit_in_use[i] ? 1 : 0;
            return open == kNotes;
        },
        "the notes did not open");
}
BENCHMARK(BM_OpenAllStickyNotes)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

f_list* openMapList(const QString& filter) {
    GLB_request_text = filter;
    GLB_map_list_count = 0;
    Show_single_view(ViewKind::MapList);
    QApplication::processEvents();
    return dynamic_cast<f_list*>(Single_view(ViewKind::MapList));
}

void BM_MapListOpen(benchmark::State& state) {
    openProgram();
    f_list* list = nullptr;
    runOpening(
        state, [&] { list = openMapList(QString()); }, [&] { return list && list->lista->count() >= kTopics; },
        "the map list did not fill");
}
BENCHMARK(BM_MapListOpen)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// One key typed into the filter of an open map list of all maps (the first
// key after opening is the cold one).
void BM_MapListKeystroke(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    f_list* list = openMapList(QString());
    const QString keys = QStringLiteral("topic 12");
    int k = 0;
    for (auto _ : state) {
        bench::Untimed(state, [&] {
            if (cold) {
                closeAll();
                openSession();
                list = openMapList(QString());
            } else if (k == keys.size()) {
                list->t_filter->clear();
                k = 0;
            }
        });
        list->t_filter->setText(keys.left(cold ? 1 : ++k));
        QApplication::processEvents();
        if (!bench::Check_untimed(state, [&] { return list->lista->count() > 0; }, "the filter found nothing")) break;
    }
    closeAll();
}
BENCHMARK(BM_MapListKeystroke)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The global search: the dialog hands the text to a new all-collections table
// that shows the matching rows.
void BM_GlobalSearch(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) openSession();
        Show_single_view(ViewKind::GlobalFind);
        auto* dialog = dynamic_cast<f_global_find*>(Single_view(ViewKind::GlobalFind));
        if (!dialog) {
            state.SkipWithError("no global search");
            break;
        }
        dialog->t_string->setText(QStringLiteral("order 777"));
        state.ResumeTiming();
        dialog->b_start_search->click();
        QApplication::processEvents();
        if (!bench::Check_untimed(
                state, [] { return GLB_table_loaded[kAllCollectionsSlot]; }, "the table did not open",
                [] { closeAll(); }))
            break;
    }
}
BENCHMARK(BM_GlobalSearch)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// 10,000 files in 100 folders; "cold" is the first search of a new window.
QString fileTree() {
    static const QString top = [] {
        const QString t = store().dir.filePath(QStringLiteral("files"));
        for (int d = 0; d < 100; ++d) {
            const QString folder = t + QStringLiteral("/folder %1").arg(d);
            QDir().mkpath(folder);
            for (int f = 0; f < kFiles / 100; ++f) {
                QFile file(folder + QStringLiteral("/document %1-%2.txt").arg(d).arg(f));
                if (file.open(QIODevice::WriteOnly)) file.write("x");
            }
        }
        return t;
    }();
    return top;
}

void BM_FileSearch(benchmark::State& state) {
    const bool cold = state.range(0) != 0;
    openProgram();
    Scrivi_parametro_in_registro(QStringLiteral("init_dir_for_search"), fileTree());
    f_file_search* window = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold || !window) {
            closeAll();
            Show_single_view(ViewKind::FileSearch);
            window = dynamic_cast<f_file_search*>(Single_view(ViewKind::FileSearch));
            if (!window) {
                state.SkipWithError("no file search");
                break;
            }
            window->t_search_string_1->setText(QStringLiteral("7-7"));
        }
        state.ResumeTiming();
        window->search_file();
        if (!bench::Check_untimed(state, [&] { return window->List1->count() > 0; }, "the search found nothing"))
            break;
    }
    closeAll();
}
BENCHMARK(BM_FileSearch)->ArgName("cold")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return bench::runBenchmarks(argc, argv, std::make_shared<bench::PrintedDialogs>(), [] { store(); }, [] { closeAll(); });
}

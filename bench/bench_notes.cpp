// The tree, the editor, the sticky notes, the map list and the file search
// on the shared generator's database (100,000 items, or
// ZEDOZADA_BENCH_ITEMS; plain and protected) in the program as a user
// starts it (program_start.h): cold is the first use in a new program
// process after its start, warm the median of five later uses there. Each
// is checked, and set against the engine doing the same reads alone on a
// new connection in the same run (engine_ms, ratio):
//  - BM_TreeOpen: the tree window with its collections; the engine: the
//    collections and categories from their index;
//  - BM_TreeExpandLargestCategory: the largest category ("Agenda: Cat 0",
//    about a tenth of the items) expanded to its items; the engine: that
//    category's items in the tree's order;
//  - BM_EditorOpen: an item opened in the editor; the engine: its row;
//  - BM_OpenAllStickyNotes: the sticky notes (closed after the start
//    opened them) opened again; the engine: their rows;
//  - BM_MapListOpen and BM_MapListKeystroke: the map list of every map, and
//    one key typed into its filter; the engine: every map name;
//  - BM_FileSearch: a name searched in a folder of 10,000 files in 100
//    folders (the same in every run); the yardstick: the folders read by
//    the system alone.
// The global search is timed by bench_first_search.
#include "bench/bench_support.h"
#include "bench/program_start.h"

#include <dirent.h>

#include <functional>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "frame/hot_keys.h"
#include "frame/view_registry.h"
#include "notes/edit_window.h"
#include "notes/file_search.h"
#include "notes/map_list.h"
#include "notes/tree_window.h"
#include "platform/db.h"
#include "store/collections.h"
#include "store/session.h"
#include "store/tagmap_rows.h"

namespace {

constexpr int kFiles = 10000;

// ---- The engine ----------------------------------------------------------------------

// The engine alone on a new connection to the started program's database.
double engineTimed(const std::function<void(sqlite3*)>& reads) {
    const bench::Started& started = bench::Started_database();
    return bench::engineTimed(started.path, !started.password.isEmpty(), reads);
}

// ---- In the started program ------------------------------------------------------------

void closeAll() {
    GLB_save_without_asking = true;
    for (int i = 1; i <= kMaxEditForms; ++i)
        if (GLB_edit_in_use[i] && GLB_edit_forms[i]) Unload_view(GLB_edit_forms[i]);
    for (ViewKind kind : {ViewKind::Tree, ViewKind::MapList, ViewKind::FileSearch}) Unload_single_view(kind);
    GLB_save_without_asking = false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// A use timed cold and warm, checked (program_start.h).
using Checked = bench::Use_check;
constexpr auto timedUse = bench::Timed_use;

f_tree* tree() { return dynamic_cast<f_tree*>(Single_view(ViewKind::Tree)); }

bench::FirstUse treeOpen(bool warm) {
    return timedUse(
        warm, closeAll, [] { Show_single_view(ViewKind::Tree); },
        [] {
            Checked c;
            c.engine_ms = engineTimed([](sqlite3* db) {
                bench::engineRows(db, "select collection, cat, count(*) from repos group by collection, cat");
            });
            if (!tree() || tree()->TreeView1->topLevelItemCount() < 18) c.error = QStringLiteral("the tree did not open");
            c.shown = QStringLiteral("roots=%1").arg(tree() ? tree()->TreeView1->topLevelItemCount() : 0);
            return c;
        });
}

bench::FirstUse treeExpand(bool warm) {
    QTreeWidgetItem* big = nullptr;
    return timedUse(
        warm,
        [&] {
            closeAll();
            Show_single_view(ViewKind::Tree);
            QApplication::processEvents();
            QTreeWidgetItem* agenda = tree() ? tree()->Node(QStringLiteral("collection=agenda")) : nullptr;
            if (agenda) agenda->setExpanded(true);
            big = tree() ? tree()->Node(QStringLiteral("colcat=agenda: cat 0")) : nullptr;
        },
        [&] {
            if (big) big->setExpanded(true);
        },
        [&] {
            Checked c;
            qint64 rows = 0;
            c.engine_ms = engineTimed([&](sqlite3* db) {
                rows = bench::engineRows(db,
                                         "select item_nr, item_title from repos where collection='Agenda' and "
                                         "cat='Cat 0' order by seq, item_title");
            });
            if (!big || big->childCount() != rows || rows < 100)
                c.error = QStringLiteral("the category showed %1 items, the engine finds %2")
                              .arg(big ? big->childCount() : -1)
                              .arg(rows);
            c.shown = QStringLiteral("items=%1").arg(rows);
            return c;
        });
}

bench::FirstUse editorOpen(bool warm) {
    const qint64 item =
        GLB_db->scalar(QStringLiteral("select item_nr from repos where item_title='Map 7 item 5'")).toLongLong();
    int slot = 0;
    return timedUse(
        warm, closeAll,
        [&] {
            GLB_edit_item_nr = item;
            slot = Free_edit_form_slot();
            View* view = Create_view(ViewKind::Editor);
            GLB_edit_forms[slot] = view;
            view->Load();
            view->Show();
        },
        [&] {
            Checked c;
            c.engine_ms = engineTimed([&](sqlite3* db) {
                bench::engineRows(db, "select * from repos where item_nr=?", {QString::number(item)});
            });
            if (item == 0 || !GLB_edit_in_use[slot]) c.error = QStringLiteral("the editor did not open");
            c.shown = QStringLiteral("open");
            return c;
        });
}

int openEditors() {
    int open = 0;
    for (int i = 1; i <= kMaxEditForms; ++i) open += GLB_edit_in_use[i] ? 1 : 0;
    return open;
}

bench::FirstUse stickyNotes(bool warm) {
    return timedUse(
        warm, closeAll, [] { Open_all_sticky_notes(); },
        [] {
            Checked c;
            qint64 rows = 0;
            c.engine_ms = engineTimed(
                [&](sqlite3* db) { rows = bench::engineRows(db, "select * from repos where mark='Sticky_Note'"); });
            if (rows == 0 || openEditors() != rows)
                c.error = QStringLiteral("%1 notes opened of %2").arg(openEditors()).arg(rows);
            c.shown = QStringLiteral("notes=%1").arg(rows);
            return c;
        });
}

f_list* mapList() { return dynamic_cast<f_list*>(Single_view(ViewKind::MapList)); }

void openMapList() {
    GLB_request_text.clear();
    GLB_map_list_count = 0;
    Show_single_view(ViewKind::MapList);
}

// Every map name: the collections and their categories.
Checked mapListChecked(int at_least) {
    Checked c;
    qint64 maps = 0;
    c.engine_ms = engineTimed(
        [&](sqlite3* db) { maps = bench::engineRows(db, "select distinct collection, cat from repos order by 1, 2"); });
    const int shown = mapList() ? mapList()->lista->count() : -1;
    if (shown < at_least || (at_least > 1 && shown < maps))
        c.error = QStringLiteral("the map list showed %1 maps, the engine finds %2").arg(shown).arg(maps);
    c.shown = QStringLiteral("listed");
    return c;
}

bench::FirstUse mapListOpen(bool warm) {
    return timedUse(warm, closeAll, openMapList, [] { return mapListChecked(2); });
}

bench::FirstUse mapListKeystroke(bool warm) {
    const QString keys = QStringLiteral("cat 12");
    int k = 0;
    return timedUse(
        warm,
        [&] {
            if (!mapList() || k == keys.size()) {
                closeAll();
                openMapList();
                QApplication::processEvents();
                k = 0;
            }
        },
        [&] {
            if (mapList()) mapList()->t_filter->setText(keys.left(++k));
        },
        [] { return mapListChecked(1); });
}

QString fileTree() { return QDir::homePath() + QStringLiteral("/files"); }

// The yardstick of the file search: the folders read by the system alone.
double walkFolders(const QString& top) {
    QElapsedTimer t;
    t.start();
    std::function<void(const QByteArray&)> walk = [&](const QByteArray& dir) {
        DIR* d = opendir(dir.constData());
        if (!d) return;
        while (dirent* e = readdir(d)) {
            if (e->d_name[0] == '.') continue;
            if (e->d_type == DT_DIR) walk(dir + '/' + e->d_name);
        }
        closedir(d);
    };
    walk(QFile::encodeName(top));
    return t.nsecsElapsed() / 1e6;
}

bench::FirstUse fileSearch(bool warm) {
    f_file_search* window = nullptr;
    Scrivi_parametro_in_registro(QStringLiteral("init_dir_for_search"), fileTree());
    return timedUse(
        warm,
        [&] {
            if (window) return;
            Show_single_view(ViewKind::FileSearch);
            window = dynamic_cast<f_file_search*>(Single_view(ViewKind::FileSearch));
            if (window) window->t_search_string_1->setText(QStringLiteral("7-7"));
        },
        [&] {
            if (window) window->search_file();
        },
        [&] {
            Checked c;
            c.engine_ms = walkFolders(fileTree());
            if (!window || window->List1->count() == 0) c.error = QStringLiteral("the search found nothing");
            c.shown = QStringLiteral("found");
            return c;
        });
}

// ---- The cases ---------------------------------------------------------------------------

// 10,000 files in 100 folders, in the run's home (the started programs share it).
void makeFileTree() {
    const QString top = fileTree();
    for (int d = 0; d < 100; ++d) {
        const QString folder = top + QStringLiteral("/folder %1").arg(d);
        QDir().mkpath(folder);
        for (int f = 0; f < kFiles / 100; ++f) {
            QFile file(folder + QStringLiteral("/document %1-%2.txt").arg(d).arg(f));
            if (file.open(QIODevice::WriteOnly)) file.write("x");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, const char*> benchmarks[] = {
        {"BM_TreeOpen", "tree"},          {"BM_TreeExpandLargestCategory", "expand"}, {"BM_EditorOpen", "editor"},
        {"BM_OpenAllStickyNotes", "sticky"}, {"BM_MapListOpen", "map_list"},         {"BM_MapListKeystroke", "map_key"},
        {"BM_FileSearch", "files"}};
    for (const auto& [benchmark_name, name] : benchmarks) bench::Register_program_case(benchmark_name, name);
    const auto uses = bench::Cold_and_warm_uses({{"tree", treeOpen},
                                                 {"expand", treeExpand},
                                                 {"editor", editorOpen},
                                                 {"sticky", stickyNotes},
                                                 {"map_list", mapListOpen},
                                                 {"map_key", mapListKeystroke},
                                                 {"files", fileSearch}});
    return bench::Run_program_benches(
        argc, argv, uses,
        [] {
            bench::databasePath(false);
            makeFileTree();
        },
        [] {});
}

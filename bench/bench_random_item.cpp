// The random item window in the program as a user starts it
// (program_start.h), on the shared generator's database (100,000 items, or
// ZEDOZADA_BENCH_ITEMS; plain and protected): cold is the first use in a new
// program process after its start, warm the median of five later uses
// there. Each is checked (the collection and category shown are those of
// the item the window says it shows), and set against the engine doing the
// same reads alone on a new connection in the same run (engine_ms, ratio):
//  - BM_RandomItemOpen: a window over every item opened to its first item
//    shown; the engine: the selection's item numbers, titles and
//    categories in the query's order (by item number), then the chosen
//    item's row;
//  - BM_RandomItemNext: the next item (Enter) shown; the engine: its row.
// The cost of ten windows changing on their own is measured by bench_idle.
#include "bench/bench_support.h"
#include "bench/program_start.h"

#include <QAction>
#include <QApplication>

#include "frame/random_views.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "store/session.h"
#include "storm/random_item_window.h"

namespace {

constexpr int kSlot = 1;

f_random_item* window() {
    return GLB_random_item_in_use[kSlot] ? dynamic_cast<f_random_item*>(GLB_random_item_forms[kSlot]) : nullptr;
}

void closeWindows() {
    Unload_all_random_items();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
}

// Opens a window over every item as the opener does.
void openWindow() {
    GLB_sql = QStringLiteral("Select * from repos");
    GLB_colcat.clear();
    GLB_random_item_new_slot = kSlot;
    View* view = Create_view(ViewKind::RandomItem);
    if (!view) return;
    GLB_random_item_forms[kSlot] = view;
    view->Load();
    if (GLB_random_item_in_use[kSlot]) view->Show();
}

// The window shows the collection and category of the item it says it
// shows; selection reads (when given) run in the engine before that item's row.
bench::Use_check shownItem(const char* selection) {
    bench::Use_check c;
    f_random_item* w = window();
    const qint64 nr = w ? w->attributes().item_nr : 0;
    QString collection, cat;
    c.engine_ms = bench::Engine_on_started([&](sqlite3* db) {
        if (selection) bench::engineRows(db, selection);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "select * from repos where item_nr=?", -1, &s, nullptr);
        sqlite3_bind_int64(s, 1, nr);
        if (sqlite3_step(s) == SQLITE_ROW) {
            collection = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
            cat = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        }
        sqlite3_finalize(s);
    });
    const QString shown = w && w->isVisible() ? w->lab_collection->text().trimmed() + QStringLiteral(": ") +
                                                    w->lab_cat->text().trimmed()
                                              : QStringLiteral("no window");
    c.shown = QStringLiteral("item %1: %2").arg(nr).arg(shown);
    if (nr == 0 || collection.isEmpty() || shown != collection + QStringLiteral(": ") + cat)
        c.error = QStringLiteral("the window shows %1, item %2 is in %3: %4").arg(shown).arg(nr).arg(collection, cat);
    return c;
}

bench::FirstUse openItems(bool warm) {
    return bench::Timed_use(warm, closeWindows, openWindow,
                            [] { return shownItem("select item_nr, item_title, cat from repos order by item_nr"); });
}

bench::FirstUse nextItem(bool warm) {
    return bench::Timed_use(
        warm,
        [] {
            if (!window()) openWindow();
            QApplication::processEvents();
        },
        [] {
            if (window()) window()->m_display_next_item->trigger();
        },
        [] { return shownItem(nullptr); });
}

}  // namespace

int main(int argc, char** argv) {
    bench::Register_program_case("BM_RandomItemOpen", "open");
    bench::Register_program_case("BM_RandomItemNext", "next");
    return bench::Run_program_benches(argc, argv, bench::Cold_and_warm_uses({{"open", openItems}, {"next", nextItem}}),
                                      [] { bench::databasePath(false); }, [] {});
}

#pragma once
// What the search and table benches do in the started program around the
// action they time: every table and the global search closed, the global
// search opened with its text typed, and the grid's statement for a table
// window as it stands (its collection, its order, the filters given).

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "frame/view_registry.h"
#include "notes/global_find.h"
#include "shell/main_window.h"
#include "startup/collection_table.h"
#include "store/collections.h"
#include "store/table_query.h"
#include "table/table_window.h"

namespace bench {

inline void Close_grid_windows() {
    for (int k = 1; k <= kCollectionSlots; ++k)
        if (f_gentabx* w = Table_window(k)) w->b_save->setEnabled(false);
    Unload_single_view(ViewKind::GlobalFind);
    Unload_all_tables();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The global search shown afresh with text typed in it (nullptr when it
// did not open).
inline f_global_find* Open_global_find(const QString& text) {
    Close_grid_windows();
    Show_single_view(ViewKind::GlobalFind);
    auto* dialog = dynamic_cast<f_global_find*>(Single_view(ViewKind::GlobalFind));
    if (dialog) dialog->t_string->setText(text);
    return dialog;
}

inline GridQuery Grid_query_of(const f_gentabx& w, const GridFilters& f = {}) {
    GridSort sort;
    sort.column = w.VL_sort_col;
    for (size_t i = 0; i < sort.dir.size() && i < w.VL_sort_dir.size(); ++i) sort.dir[i] = w.VL_sort_dir[i];
    return Build_grid_query(w.VL_coll_idx, w.VL_coll_name, f, sort);
}

// Ctrl+0 pressed in the main window, as a user opens the table of all
// collections: the table's window shown, or nullptr.
inline f_gentabx* Press_all_collections_key() {
    QWidget* main = Menu_form();
    if (!main) return nullptr;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_0, Qt::ControlModifier, QStringLiteral("0"));
    QApplication::sendEvent(main, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_0, Qt::ControlModifier, QStringLiteral("0"));
    QApplication::sendEvent(main, &release);
    f_gentabx* w = Table_window(kAllCollectionsSlot);
    return w && w->isVisible() ? w : nullptr;
}

}  // namespace bench

// The table window's re-query that keeps the user's place, the positions of
// a category, and the window's answers to the other views.
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

#include "platform/forms.h"
#include "store/table_rows.h"
#include "table/grid_model.h"
#include "table/table_window.h"

void f_gentabx::Table_requery_keep_position() {
    const qint64 saved = VL_item_nr;
    int before = 0, top = 0;
    if (Grid_rows() >= 1) {
        before = std::max(Current_row(), 0);
        top = Top_row();
    }
    // The item to find again may be anywhere: the query reads every number.
    const bool old_wanted = full_numbers_wanted_;
    full_numbers_wanted_ = saved != 0;
    Filter_changed();
    full_numbers_wanted_ = old_wanted;
    if (VL_closing) return;
    if (Grid_rows() < 2) {
        if (!Edit_in_progress()) Table_show_current_record();
        return;
    }
    // The same item again when the query still holds it, else the same place.
    int row = model->rowOf(saved);
    if (row < 0) row = std::min<int>(before, Grid_rows() - 1);
    Set_current_row(row);
    Set_top_row(top);
    grid->scrollTo(model->index(row, 7));
    if (!Edit_in_progress()) Table_show_current_record();
}

void f_gentabx::Refresh_table() {
    model->dropPages();
    Table_requery_keep_position();
}

bool f_gentabx::performs(ViewAction action) const {
    return action == ViewAction::Refresh || action == ViewAction::ExportText;
}

void f_gentabx::run_action(ViewAction action) {
    if (action == ViewAction::Refresh) Refresh_table();
    else if (action == ViewAction::ExportText) m_export_filtered_items_to_notepad_Click();
}

ViewAttributes f_gentabx::attributes() {
    ViewAttributes a;
    a.item_nr = VL_item_nr;
    a.query = {VL_grid_sql, HandedList::Items, VL_coll_idx};
    a.map_text = t_cat->text();
    GLB_selected_folder.clear();
    const QString content = Content_text();
    if (content.startsWith(QLatin1String("PICDIR="), Qt::CaseInsensitive)) {
        const QString folder = content.mid(7);
        if (!folder.isEmpty() && QFileInfo(folder + QLatin1Char('/')).isDir()) GLB_selected_folder = folder;
    }
    return a;
}

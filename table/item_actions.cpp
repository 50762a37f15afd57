// The table window's item commands: opening or running the current item, the
// pop-up menu's commands, row drags and sorts, bulk replacements, in-grid
// editing, the lookup list and the links of the content.
#include <limits>

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>

#include "frame/folder_chooser.h"
#include "frame/hot_keys.h"
#include "frame/item_commands.h"
#include "frame/item_export.h"
#include "frame/item_running.h"
#include "frame/messages.h"
#include "frame/random_views.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/db.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/twips.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/item_rows.h"
#include "store/session.h"
#include "store/table_rows.h"
#include "store/utilities.h"
#include "table/grid_model.h"
#include "table/item_commands.h"
#include "table/script_runner.h"
#include "table/table_window.h"
#include "table/value_tests.h"

namespace {

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// Compares without regard to case and skips empty slots, so an empty name is no collection. The
// slot kAllCollectionsSlot and those after it are left out.
bool isCollectionName(const QString& name) {
    for (int k = 1; k < kAllCollectionsSlot; ++k)
        if (!GLB_coll_name[k].isEmpty() && GLB_coll_name[k].compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

}  // namespace

// ---- Opening and running ---------------------------------------------------------

void f_gentabx::Table_open_or_run_item() {
    if (Grid_rows() == 0 && !Edit_in_progress()) return;  // an empty table: nothing to open
    // The tests below are tried in order and the first match ends the method: script, address in
    // the content, address in the title, DIAL=, LINK=, file path, map pointer, mail address.
    // Moving one changes what an item that fits several of them does; what fits none goes to
    // b_zoom_Click.
    const QString c = Content_text();
    const QString t = t_item_title->text();
    if (Has_item_script(c)) {
        Run_item_script(c);
        return;
    }
    if (Open_url(c)) {
        grid->setFocus();
        return;
    }
    if (Open_url(t)) return;
    if (c.startsWith(QLatin1String("DIAL="), Qt::CaseInsensitive)) {
        grid->setFocus();
        Run_item(c.trimmed(), true);
        return;
    }
    if (c.startsWith(QLatin1String("LINK="), Qt::CaseInsensitive)) {
        grid->setFocus();
        Run_item(Link_path(c), true);
        return;
    }
    // Besides paths from the root, the home folder and a network share, this takes a drive path:
    // in "C:\docs" the two characters after the letter are ":\".
    if (c.startsWith(QLatin1Char('/')) || c.startsWith(QLatin1String("~/")) ||
        (c.size() >= 3 && c.mid(1, 2) == QLatin1String(":\\")) || c.startsWith(QLatin1String("\\\\"))) {
        grid->setFocus();
        Run_item(c.trimmed(), true);
        return;
    }
    QString map;
    // A pointer in the title goes before one in the content. The title "> Home: Tasks" gives the
    // map "Home: Tasks"; of a content only the first line is used, so notes may follow below it.
    if (t.startsWith(QLatin1String("> "))) map = t.mid(2).trimmed();
    else if (c.startsWith(QLatin1String("> "))) map = First_text_line(c.mid(2).trimmed());
    if (!map.isNull() && (t.startsWith(QLatin1String("> ")) || c.startsWith(QLatin1String("> ")))) {
        if (Map_has_items(map, true)) Open_category(map, false);
        else platform::msgBox(QStringLiteral("Map ") + quoted(map) + QStringLiteral(" not found."));
        return;
    }
    // An "@" counts as a mail address only in slot 2; elsewhere such an item opens like any other
    // text.
    if (!c.contains(QLatin1Char('@')) || VL_coll_idx != 2) {
        b_zoom_Click();
        return;
    }
    Send_mail(Mail_address_around_at(c), QString(), QString());
}

void f_gentabx::m_open_map_of_current_category_Click() { Open_tag_map(VL_cur_colcat); }

void f_gentabx::m_open_map_of_collection_Click() {
    // With all collections shown the rows differ in collection, so the current row's field names
    // it; otherwise the window's own name does.
    Open_tag_map(VL_all_collections ? t_collection->text() : VL_coll_name);
}

void f_gentabx::m_open_random_map_with_thumbnails_from_directory_Click() {
    // Open_random_map has no parameters, so its input is placed in globals before the call. Title
    // and statement are emptied, lest those of an earlier command remain.
    GLB_collection_idx = VL_coll_idx;
    GLB_view_title.clear();
    GLB_sql.clear();
    GLB_sql_kind = HandedList::Items;
    Open_random_map();
}

// ---- Mouse, row drag and drop --------------------------------------------------------

void f_gentabx::grid_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos) {
    // A press within 500 ms of a cell's opening is the second half of a double click: the edit is
    // left and the item opened. With the cell opened at 10000 ms, a press at 10300 does this and
    // one at 10600 is an ordinary press.
    if (VL_row_edit_active && platform::monotonicMs() - VL_row_edit_time < 500) {
        VL_row_edit_time = 0;
        VL_row_edit_active = false;
        // Column 0 cannot be edited, so moving there leaves the open cell, whose editor then
        // commits. The flags are cleared first, so the next press is not taken for a double click
        // again.
        grid->setCurrentIndex(model->index(std::max(Current_row(), 0), 0));
        // Leaving the cell may have queued its write: the item opens after it.
        const QPointer<f_gentabx> self(this);
        platform::runLater([self] {
            if (self && !self->VL_closing) self->Table_open_or_run_item();
        }, this);
        return;
    }
    const int row = grid->rowAt(pos.y());
    if (button == Qt::RightButton) {
        // The row under the pointer is selected before the menu opens, so its commands act on that
        // row. Below the last row rowAt gives -1 and the selection stays.
        if (row >= 0) grid->selectRow(row);
        m_popup->popup(grid->viewport()->mapToGlobal(pos));
        return;
    }
    // Other modifier bits, such as the keypad's, are masked out, so that the comparison means
    // Shift alone.
    const Qt::KeyboardModifiers mods = shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ShiftModifier && row >= 0) {
        // The row is selected first because the label and the three drag values are taken from the
        // fields of the current record.
        grid->selectRow(row);
        const QPoint top_left = grid->viewport()->mapTo(this, QPoint(0, grid->rowViewportPosition(row)));
        lab_drag->setGeometry(grid->x(), top_left.y(), grid->width(), grid->rowHeight(row));
        lab_drag->setText(t_item_title->text());
        lab_drag->raise();
        lab_drag->show();
        // A number other than 0 marks a drag in progress: Grid_event tests it for moves and
        // releases, and Table_drop_record sets it back to 0 on each way out.
        VL_drag_item_nr = VL_item_nr;
        VL_drag_cat = t_cat->text();
        VL_drag_collection = t_collection->text();
    }
}

void f_gentabx::Table_drop_record(const QPoint& pos) {
    lab_drag->hide();
    const int row = grid->rowAt(pos.y());
    if (VL_drag_item_nr == 0 || row < 0) {
        VL_drag_item_nr = 0;
        return;
    }
    // Selecting the target row makes it the current record, whose fields then give the collection
    // and category to move to.
    grid->selectRow(row);
    const QString C = t_collection->text(), K = t_cat->text();
    if (C.compare(GLB_coll_name[6], Qt::CaseInsensitive) == 0) {
        VL_drag_item_nr = 0;
        return;
    }
    const bool same_coll = C.compare(VL_drag_collection, Qt::CaseInsensitive) == 0;
    const bool same_cat = K.compare(VL_drag_cat, Qt::CaseInsensitive) == 0;
    // A drop within the same collection and category only reorders and needs no question; names
    // differing only in case count as the same.
    if (!same_coll || !same_cat) {
        QString q;
        if (!same_coll && !same_cat)
            q = QStringLiteral("Collection will be changed from ") + quoted(VL_drag_collection) + QStringLiteral(" to ") +
                quoted(C) + QStringLiteral(" and category from ") + quoted(VL_drag_cat) + QStringLiteral(" to ") +
                quoted(K) + QStringLiteral(". Proceed?");
        else if (!same_coll)
            q = QStringLiteral("Collection will be changed from ") + quoted(VL_drag_collection) + QStringLiteral(" to ") +
                quoted(C) + QStringLiteral(". Proceed?");
        else
            q = QStringLiteral("Category will be changed from ") + quoted(VL_drag_cat) + QStringLiteral(" to ") +
                quoted(K) + QStringLiteral(". Proceed?");
        if (platform::msgBox(q, platform::Buttons::YesNo) != platform::Answer::Yes) {
            VL_drag_item_nr = 0;
            return;
        }
    }
    const Busy_pointer busy;
    const qint64 target = VL_item_nr, dragged = VL_drag_item_nr;
    VL_drag_item_nr = 0;
    if (!Drop_item_before(C, K, target, dragged)) return;
    model->dropPages();
    // The grid stays hidden until the dropped item is the current row, so the positions in between
    // are not painted.
    grid->hide();
    Table_requery_keep_position();
    // The item was put before the target, so the row above the current one is tried first. rowOf
    // is the costlier way: it searches the list and may wait for numbers still being read. If the
    // item is not in the query, the position stays.
    if (Current_row() >= 1 && model->itemNr(Current_row() - 1) == dragged) Set_current_row(Current_row() - 1);
    else if (const int at = model->rowOf(dragged); at >= 0) Set_current_row(at);
    Table_show_current_record();
    grid->show();
    grid->setFocus();
    Refresh_maps_and_edit_forms();
}

// ---- Sorts -----------------------------------------------------------------------------

// A collection of many items takes seconds to renumber: the pointer shows
// the wait, as for a row drop.
void f_gentabx::m_sort_current_cat_Click() {
    const Busy_pointer busy;
    Sort_category_items(VL_coll_name, t_cat->text());
    // The cached rows still carry the old seq values, so they are forgotten before the table is
    // queried again.
    model->dropPages();
    Table_requery_keep_position();
}

void f_gentabx::m_sort_all_cat_Click() {
    const Busy_pointer busy;
    Sort_all_category_items(VL_coll_name);
    model->dropPages();
    Table_requery_keep_position();
}

// ---- Bulk replacements and deletion ----------------------------------------------------

namespace {
bool needsCollection(const QLineEdit* t_collection) {
    if (!t_collection->text().isEmpty()) return true;
    platform::msgBox(QStringLiteral("Error 2000 09 20 1400"));
    return false;
}
}  // namespace

void f_gentabx::m_bulk_replace_collection_for_all_cats_Click() {
    if (!needsCollection(t_collection)) return;
    const QString title = QStringLiteral("Bulk replace of collection for entire database");
    const QString old_name = Input_box(QStringLiteral("Collection to be changed?"), title).trimmed();
    if (old_name.isEmpty()) return;
    const QString new_name = Input_box(QStringLiteral("New collection?"), title).trimmed();
    if (new_name.isEmpty()) return;
    {
        const Busy_pointer busy;  // seconds on a collection of 100,000 items
        Replace_collection_everywhere(old_name, new_name);
    }
    // The globals hold the old and new "collection: category" pair only while the views refresh,
    // such as "Home: Tasks" and "Work: Tasks", and are cleared right after so that a later refresh
    // does not see this change again.
    GLB_renamed_from = old_name + QStringLiteral(": ") + t_cat->text();
    GLB_renamed_to = new_name + QStringLiteral(": ") + t_cat->text();
    model->dropPages();
    Refresh_all_views();
    GLB_renamed_from.clear();
    GLB_renamed_to.clear();
    grid->setFocus();
}

void f_gentabx::m_bulk_replace_of_category_Click() {
    if (!needsCollection(t_collection)) return;
    const QString C = t_collection->text();
    const QString title = QStringLiteral("Bulk replace of category of collection ") + quoted(C);
    const QString old_cat = Input_box(QStringLiteral("Category to be changed?"), title, t_cat->text()).trimmed();
    if (old_cat.isEmpty()) return;
    const QString new_cat = Input_box(QStringLiteral("New category?"), title, old_cat).trimmed();
    if (new_cat.isEmpty()) return;
    {
        const Busy_pointer busy;  // seconds on a collection of 100,000 items
        Replace_category_in_collection(C, old_cat, new_cat);
    }
    GLB_renamed_from = C + QStringLiteral(": ") + old_cat;
    GLB_renamed_to = C + QStringLiteral(": ") + new_cat;
    Refresh_maps_and_edit_forms();
    GLB_renamed_from.clear();
    GLB_renamed_to.clear();
    model->dropPages();
    // After a change from "Bills" to "Costs", a filter on "Bills" would no longer find the changed
    // rows, so a filter that is set takes the new name. An empty one stays empty.
    if (!t_filter_cat->text().isEmpty() && t_filter_cat->text().compare(new_cat, Qt::CaseInsensitive) != 0) {
        t_filter_cat->setText(new_cat);
        Filter_changed();
    } else {
        Filter_changed();
    }
    grid->setFocus();
}

void f_gentabx::m_bulk_replace_of_collection_Click() {
    if (!needsCollection(t_collection)) return;
    const QString K = t_cat->text();
    const QString title = QStringLiteral("Bulk replace of collection ") + quoted(t_collection->text()) +
                          QStringLiteral(" for category ") + quoted(K);
    const QString old_name = Input_box(QStringLiteral("Collection to be changed?"), title, t_collection->text()).trimmed();
    if (old_name.isEmpty()) return;
    const QString new_name = Input_box(QStringLiteral("New collection?"), title, old_name).trimmed();
    if (new_name.isEmpty()) return;
    {
        const Busy_pointer busy;  // seconds on a collection of 100,000 items
        Replace_collection_of_category(old_name, K, new_name);
    }
    GLB_renamed_from = old_name + QStringLiteral(": ") + K;
    GLB_renamed_to = new_name + QStringLiteral(": ") + K;
    model->dropPages();
    Refresh_all_views();
    GLB_renamed_from.clear();
    GLB_renamed_to.clear();
    grid->setFocus();
}

void f_gentabx::m_delete_all_filtered_records_Click() {
    // Exactly the records the grid shows are counted, asked for and deleted.
    const QVector<qint64> numbers = model->numbers();
    if (numbers.isEmpty()) return;
    const platform::Answer a =
        platform::msgBox(QString::number(numbers.size()) + QStringLiteral(" records will be deleted. Proceed?"),
                         platform::Buttons::YesNo, platform::Icon::Question, {}, 2);
    if (a != platform::Answer::Yes) return;
    {
        const Busy_pointer busy;
        Delete_table_items(numbers);
    }
    model->dropPages();
    Refresh_all_views();
    // The refresh above may have changed what is open: the table is queried again only if this
    // window still holds its slot and is not closing.
    if (GLB_table_forms[VL_coll_idx] == this && !VL_closing) Refresh_table();
}

// ---- Pop-up commands ---------------------------------------------------------------------

void f_gentabx::m_sticky_note_Click() {
    // The test comes before the flag: if b_zoom_Click were not reached, GLB_edit_as_sticky would
    // stay set for the next item opened.
    if (!b_zoom->isEnabled()) return;
    GLB_edit_as_sticky = true;
    b_zoom_Click();
}

void f_gentabx::b_storm_Click() {
    GLB_collection_idx = VL_coll_idx;
    GLB_view_title.clear();
    GLB_sql = VL_grid_sql;
    GLB_sql_kind = HandedList::Items;
    Open_random_map();
}

void f_gentabx::m_random_map_of_current_category_Click() {
    GLB_collection_idx = VL_coll_idx;
    GLB_view_title = t_cat->text();
    // Sql_escape keeps a quote inside a name, as in "Dad's notes", from ending the literal early.
    GLB_sql = QStringLiteral("select * from repos where collection = '") + Sql_escape(t_collection->text()) +
              QStringLiteral("' and cat = '") + Sql_escape(t_cat->text()) + QLatin1Char('\'');
    GLB_sql_kind = HandedList::Items;
    Open_random_map();
}

void f_gentabx::m_random_item_of_filtered_records_Click() {
    GLB_collection_idx = VL_coll_idx;
    GLB_view_title.clear();
    GLB_sql = VL_grid_sql;
    GLB_sql_kind = HandedList::Items;
    Open_random_items();
}

void f_gentabx::m_random_item_of_selected_record_Click() {
    GLB_collection_idx = VL_coll_idx;
    GLB_view_title = t_cat->text();
    // Items are matched by title, not by number, so others of the same title in this category are
    // included.
    GLB_sql = QStringLiteral("select * from repos where collection = '") + Sql_escape(t_collection->text()) +
              QStringLiteral("' and cat = '") + Sql_escape(t_cat->text()) + QStringLiteral("' and item_title = '") +
              Sql_escape(t_item_title->text()) + QLatin1Char('\'');
    GLB_sql_kind = HandedList::Items;
    Open_random_items();
}

void f_gentabx::m_print_record_Click() {
    const QString text = QLocale().toString(platform::now().date(), QLocale::ShortFormat) + QStringLiteral("  ") +
                         t_cat->text() + QStringLiteral(": ") + t_item_title->text() + QStringLiteral("\r\n\r\n") +
                         Content_text();
    Open_text_in_word_processor(text);
}

void f_gentabx::m_export_filtered_items_to_notepad_Click() {
    Print_items_to_text_file(VL_grid_sql, HandedList::Items, VL_coll_name);
}

void f_gentabx::m_copy_to_clipboard_Click() { Copy_items_to_clipboard(VL_grid_sql, HandedList::Items, VL_coll_name); }

void f_gentabx::m_convert_current_content_into_items_Click() {
    QString collection, category;
    Create_category_from_lines(Content_text(), VL_coll_name, t_item_title->text(), collection, category);
    // Create_category_from_lines hands back both names; an empty category ends the command with
    // the content untouched.
    if (category.isEmpty()) return;
    const platform::Answer a = platform::msgBox(
        QStringLiteral("Do you want to replace content of current item with pointer to the new tag map?"),
        platform::Buttons::YesNo, platform::Icon::Question);
    if (a != platform::Answer::Yes) return;
    // This is the form Table_open_or_run_item reads: "> Home: Tasks" opens that map.
    Set_content_text(QStringLiteral("> ") + collection + QStringLiteral(": ") + category);
    if (b_save->isEnabled()) b_save_Click();
}

void f_gentabx::Table_sum_bracket_numbers() {
    BracketSum sum;
    const QLocale locale;
    for (qint64 nr : model->numbers()) {
        TableRow r;
        // Each row is read alone, past the model's page cache. One deleted since the query is
        // skipped.
        if (!Table_row(nr, r)) continue;
        for (const QString& text : {r.title, r.mark, r.content}) {
            Add_bracket_numbers(text, locale, sum);
            if (sum.too_long) {
                platform::msgBox(QStringLiteral("Number too long: ") + sum.long_text);
                return;
            }
        }
    }
    platform::msgBox(Bracket_total_text(sum.total, locale));
}

// ---- In-grid editing ---------------------------------------------------------------------

bool f_gentabx::grid_BeforeColEdit(int column) {
    // Refuses the item number and the three date columns. For the others it stamps the time that
    // grid_MouseDown and Grid_event compare with the next press.
    if (column == 6 || column == 9 || column == 10 || column == 0) {
        platform::msgBox(QStringLiteral(
            "This column cannot be edited directly on the row. You should use the \"edit\" function."));
        return false;
    }
    VL_row_edit_active = true;
    VL_row_edit_time = platform::monotonicMs();
    return true;
}

void f_gentabx::grid_Change() {
    if (!VL_filling_fields) VL_row_changed = true;
}

// Stores one edited cell, called from the event loop after the editor has closed. Each way out
// past the first test clears both edit flags, so no half-finished edit stays behind. nr is 0 when
// itemNr knew no such row.
void f_gentabx::Table_write_row_edit(qint64 nr, int column, const QString& value) {
    if (nr == 0) return;
    // The name is checked trimmed because it is also stored trimmed: " Home " passes as "Home".
    if (column == 1 && !isCollectionName(value.trimmed())) {
        VL_row_changed = false;
        VL_row_edit_active = false;
        platform::msgBox(quoted(value) + QStringLiteral(" is not a collection. The change is not stored."));
        return;
    }
    if (column == 7 && value.size() > kTitleFieldLength) {
        VL_row_changed = false;
        VL_row_edit_active = false;
        Show_error(kErrFieldTooSmall, kFieldTooSmallText);
        return;
    }
    const bool written = Update_table_cell(nr, column, column == 1 ? value.trimmed() : value);
    // Done even when nothing was written: then the row is gone and its cached values must not go
    // on being shown.
    model->dropPages();
    Table_show_current_record();
    VL_row_changed = false;
    VL_row_edit_active = false;
    if (!written) {
        // Another window or program deleted the row while its cell was edited.
        platform::msgBox(QStringLiteral("This item was deleted meanwhile (by another window or program), so the "
                                        "change cannot be saved to it."));
    }
    Refresh_all_views();
}

// ---- Lookup list ------------------------------------------------------------------------------

void f_gentabx::Build_lookup_list(const QString& mode) {
    if (List1->isVisible()) {
        Close_lookup_list();
        return;
    }
    const bool edit = mode.startsWith(QLatin1String("edit"));
    QWidget* frame = edit ? fra_edit : fra_filters;
    // The mode picks the field here and again in List1_Click, where unknown modes likewise fall to
    // t_filter_collection. A new mode has to be added in both places, and one that starts with
    // "edit" is placed by fra_edit.
    QLineEdit* target = mode == QLatin1String("edit_or_ins_cat")          ? t_cat
                        : mode == QLatin1String("edit_or_ins_collection") ? t_collection
                        : mode == QLatin1String("filter_cat")             ? t_filter_cat
                                                                          : t_filter_collection;
    QToolButton* button = mode == QLatin1String("edit_or_ins_cat")          ? look_cat
                          : mode == QLatin1String("edit_or_ins_collection") ? look_collection
                          : mode == QLatin1String("filter_cat")             ? look_filter_cat
                                                                            : look_filter_collection;
    int top = frame->y() + target->y();
    const int left = frame->x() + button->x() + button->width();
    const Busy_pointer busy;
    List1->clear();
    List1->addItem(QString());
    QStringList values;
    if (mode == QLatin1String("edit_or_ins_cat")) {
        values = Categories_for_lookup(t_collection->text(), false);
    } else if (mode == QLatin1String("filter_cat")) {
        // The collection filter decides first, then the window's own collection; with all
        // collections shown and no filter, the lookup is not limited to one collection.
        if (!t_filter_collection->text().isEmpty()) values = Categories_for_lookup(t_filter_collection->text(), false);
        else if (!VL_all_collections) values = Categories_for_lookup(t_collection->text(), false);
        else values = Categories_for_lookup(QString(), true);
    } else {
        values = Collections_for_lookup();
    }
    for (const QString& v : values) {
        const QString text = v.trimmed();
        bool present = false;
        // Names that differ only in case or outer blanks are listed once, the first spelling
        // winning: "Tasks" and "tasks " give one entry. Blank values meet the blank first entry
        // and are dropped too.
        for (int i = 0; i < List1->count() && !present; ++i)
            present = List1->item(i)->text().compare(text, Qt::CaseInsensitive) == 0;
        if (!present) List1->addItem(text);
    }
    const int limit = height() - platform::twipsToPixels(800);
    // A list that would reach too low is moved up to end at the limit: with limit 500, height 200
    // and top 350, top becomes 300.
    if (top + List1->height() > limit) top = limit - List1->height();
    List1->move(left, top);
    List1->show();
    List1->raise();
    if (List1->isVisible()) {
        List1->setFocus();
        // Selecting the first row can reach List1_Click, which would take the blank entry and
        // close the list; the flag makes it return at once.
        VL_filling_list = true;
        List1->setCurrentRow(0);
        VL_filling_list = false;
    }
    VL_lookup_mode = mode;
}

void f_gentabx::List1_Click() {
    if (VL_filling_list || !List1->currentItem()) return;
    // Copied now, since Close_lookup_list deletes the list's items.
    const QString value = List1->currentItem()->text();
    QLineEdit* target = VL_lookup_mode == QLatin1String("edit_or_ins_cat")          ? t_cat
                        : VL_lookup_mode == QLatin1String("edit_or_ins_collection") ? t_collection
                        : VL_lookup_mode == QLatin1String("filter_cat")             ? t_filter_cat
                                                                                    : t_filter_collection;
    const bool edit = target == t_cat || target == t_collection;
    target->setText(value);
    // An enabled b_save means an edit is pending, so the grid is locked; the focus further down
    // goes to the grid only if it is not.
    if (b_save->isEnabled()) grid->setEnabled(false);
    Close_lookup_list();
    if (edit) t_item_title->setFocus();
    else if (grid->isEnabled()) grid->setFocus();
}

void f_gentabx::Close_lookup_list() {
    List1->hide();
    List1->clear();
}

// ---- Links ------------------------------------------------------------------------------------

void f_gentabx::Table_insert_file_link() {
    QString path = platform::services().dialogs->openOrNewFile(
        QStringLiteral("Select a file"), Get_general_param(QStringLiteral("last_link_path")), {});
    if (path.isEmpty()) return;
    if (const QString lost = Undecodable_name_message(path, QStringLiteral("linked")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    if (!Create_linked_document(path, QStringLiteral("\n"))) return;
    const QString program = platform::programFolder();
    // A file directly in the program folder is stored by its bare name: with the folder /opt/app,
    // /opt/app/a.txt becomes "LINK=a.txt", while /opt/app/docs/a.txt keeps its full path.
    if (QDir::cleanPath(program + QLatin1Char('/') + File_name_of_path(path)) == QDir::cleanPath(path))
        path = File_name_of_path(path);
    Set_content_text(QStringLiteral("LINK=") + path);
    Set_general_param(QStringLiteral("last_link_path"), path);
}

void f_gentabx::Table_insert_dir_link() {
    // The choice comes back through this global, so it is emptied first: an earlier folder must
    // not be taken for a new choice.
    GLB_selected_folder.clear();
    Show_folder_chooser();
    QString folder = GLB_selected_folder;
    if (folder.isEmpty()) return;
    const QString program = platform::programFolder();
    // The trailing slashes go first so that the last part has a name: "/opt/app/docs/" gives
    // "docs". A lone "/" is left as it is.
    QString bare = folder;
    while (bare.endsWith(QLatin1Char('/')) && bare.size() > 1) bare.chop(1);
    bare = File_name_of_path(bare);
    if (QDir::cleanPath(program + QLatin1Char('/') + bare) == QDir::cleanPath(folder)) folder = bare;
    Set_content_text(QStringLiteral("LINK=") + folder);
    Set_general_param(QStringLiteral("last_link_path"), folder);
}

// ---- The grid's cell editor ---------------------------------------------------------------------

namespace {

// The longest content edited in its grid cell: opening the cell's line box
// takes about a quarter of a second at this length.
constexpr qsizetype kLongestRowEditContent = 100000;

// Edits a cell in the row: date columns refuse, the other columns write
// their change when the editor commits (Enter, or leaving the cell or row).
class GridEditDelegate : public QStyledItemDelegate {
public:
    explicit GridEditDelegate(f_gentabx* w) : QStyledItemDelegate(w), w_(w) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        bool allowed = false;
        platform::guarded([&] { allowed = w_->grid_BeforeColEdit(index.column()); });
        if (!allowed) return nullptr;
        // A line box lays out its whole text at once: a content of megabytes
        // froze the window for seconds before the cell opened. The edit
        // frame's box shows such a text by lines.
        if (index.column() == 8 && index.data(Qt::EditRole).toString().size() > kLongestRowEditContent) {
            platform::guarded([] {
                platform::msgBox(QStringLiteral(
                    "This content is too long to be edited directly on the row. You should use the \"edit\" function."));
            });
            return nullptr;
        }
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        // A line box keeps 32767 characters unless told otherwise: a longer
        // content would be cut, or refuse what the user types.
        editor->setMaxLength(std::numeric_limits<int>::max());
        Q_UNUSED(option);
        // textEdited comes from typing, not from the setText in setEditorData, so opening a cell
        // does not mark it as changed.
        QObject::connect(editor, &QLineEdit::textEdited, w_, [w = w_] { platform::guarded([&] { w->grid_Change(); }); });
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* e = qobject_cast<QLineEdit*>(editor)) e->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* e = qobject_cast<QLineEdit*>(editor);
        if (!e || !w_->Row_edit_changed()) return;
        // Written once the editor has closed: the write re-queries the grid.
        const QString text = e->text();
        // Item number, column and text are taken now: by the time the queued write runs, the
        // editor is gone and the row may belong to another item.
        const qint64 nr = w_->model->itemNr(index.row());
        const int column = index.column();
        const QPointer<f_gentabx> w(w_);
        platform::runLater([w, nr, column, text] {
            if (w && !w->Closing()) w->Table_write_row_edit(nr, column, text);
        }, w_);
    }

protected:
    bool eventFilter(QObject* editor, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                const bool plain = (ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
                auto* e = qobject_cast<QWidget*>(editor);
                // Return commits and closes here, and returning true keeps the base filter from
                // doing it a second time. The commit queues its write before the plain key queues
                // the opening, so the item opens after the write. With Shift, Ctrl or Alt the cell
                // is only stored.
                emit commitData(e);
                emit closeEditor(e, QAbstractItemDelegate::NoHint);
                if (plain) {
                    const QPointer<f_gentabx> w(w_);
                    platform::runLater([w] {
                        if (w && !w->Closing()) w->Table_open_or_run_item();
                    }, w_);
                }
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(editor, event);
    }

private:
    f_gentabx* w_;
};

}  // namespace

void f_gentabx::Install_grid_editing() { grid->setItemDelegate(new GridEditDelegate(this)); }

// Returns true to keep an event from the grid. Focus and keys arrive at the grid itself, mouse
// events at its viewport; a viewport event that is no mouse event is passed on.
bool f_gentabx::Grid_event(QObject* watched, QEvent* event) {
    if (watched == grid) {
        if (event->type() == QEvent::FocusIn) {
            QPalette p = grid->palette();
            p.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0xFF));
            grid->setPalette(p);
            // Coming back to the grid with an unsaved edit runs the save check before another row
            // is chosen.
            if (fra_edit->isEnabled() && b_save->isEnabled()) {
                bool ask = true, ok = true;
                platform::guarded([&] { Check_save(ask, ok); });
            }
        } else if (event->type() == QEvent::FocusOut) {
            QPalette p = grid->palette();
            p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
            grid->setPalette(p);
        } else if (event->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(event);
            if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
                (ke->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
                platform::guarded([&] { Table_open_or_run_item(); });
                return true;
            }
        }
        return false;
    }
    if (watched != grid->viewport()) return false;
    auto* me = dynamic_cast<QMouseEvent*>(event);
    if (!me) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        bool consumed = false;
        platform::guarded([&] {
            // Worked out before grid_MouseDown, which clears VL_row_edit_active on such a press.
            // The press is kept from the grid after a double click, a right click or the start of
            // a drag, which grid_MouseDown has already handled.
            const bool quick = VL_row_edit_active && platform::monotonicMs() - VL_row_edit_time < 500;
            grid_MouseDown(me->button(), me->modifiers(), me->position().toPoint());
            consumed = quick || me->button() == Qt::RightButton || VL_drag_item_nr != 0;
        });
        return consumed;
    }
    case QEvent::MouseMove:
        GLB_idle_seconds = 0;
        if (VL_drag_item_nr != 0) {
            const QPoint at = grid->viewport()->mapTo(this, me->position().toPoint());
            // The label follows only up and down, centred on the pointer: at y 300 and a height of
            // 20 its top is at 290.
            lab_drag->move(lab_drag->x(), at.y() - lab_drag->height() / 2);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (VL_drag_item_nr != 0) {
            platform::guarded([&] { Table_drop_record(me->position().toPoint()); });
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        return false;
    default:
        return false;
    }
}

void f_gentabx::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (VL_loading || VL_querying || VL_closing) return;
    platform::guarded([&] {
        bool loading = false;
        set_layout(loading);
    });
}

void f_gentabx::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // A right click that no child widget took opens the same menu as one in the grid.
        platform::guarded([&] { m_popup->popup(event->globalPosition().toPoint()); });
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

#pragma once
// The table window f_gentabx: the items of one collection slot (45: all
// collections) in a filtered, sorted grid, with the filter frame above it and
// the record edit frame below it. One window per collection slot, created
// through the view registry (Open_table_view) into GLB_table_forms.
//
// Files by capability: the window's life cycle, keys and captions
// (table_window.cpp), the filters and the grid query (filters.cpp), the edit
// frame's commands and modes (edit_frame.cpp), the save of a record
// (record_save.cpp), the re-query and the answers to other views
// (requery.cpp). The grid shows TableGridModel (grid_model.h).

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>

#include "frame/view_protocol.h"
#include "store/shown_date.h"

struct TableLayoutInput;
struct TableLayout;

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QComboBox;
class QTableView;
class QTimer;
class QToolButton;
class QListWidget;
class TableGridModel;
namespace platform {
class DateTimeField;
}

class f_gentabx : public QWidget, public View {
    Q_OBJECT
public:
    f_gentabx();
    ~f_gentabx() override;

    // ---- View protocol -----------------------------------------------------
    ViewKind kind() const override { return ViewKind::Table; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override { return this; }
    // Refresh: Refresh_table; ExportText: m_export_filtered_items_to_notepad_Click.
    bool performs(ViewAction action) const override;
    // form_attributes: the current record's item, the grid's query, the
    // collection slot and the category filter; a current "PICDIR=" content
    // naming a folder puts it in GLB_selected_folder (cleared otherwise).
    ViewAttributes attributes() override;
    void Refresh_table();

    // ---- Life cycle, keys and captions (table_window.cpp) -------------------
    void Form_Load();
    // False when the window must stay open (a pending edit the user kept).
    bool Form_Unload();
    void Form_Activate();
    void Form_KeyDown(int& KeyCode, int& Shift);
    void Form_KeyPress(int& KeyAscii);
    void Update_col_headers();
    void Table_date_col_captions();
    void Journal_old_format_check();
    void Table_cancel_or_close();
    void b_zoom_Click();
    void m_expand_edit_area_Click();
    void m_insert_auto_dialing_number_Click();
    // The window's frame in the main window, or the window itself.
    QWidget* Frame() const;
    // The place, size and column widths of the collection's table, kept in
    // the general parameters.
    void Table_restore_position();
    void Save_form_position();
    void Table_save_col_widths();
    void set_col_widths();

    // ---- Filters and the grid query (filters.cpp) ------------------------------
    void Filter_changed();
    void b_find_Click();
    void b_clear_Click();
    void grid_HeadClick(int column);
    void m_filter_on_pictures_Click();
    void m_refresh_grid_Click();
    void o_and_Click();
    void o_or_Click();
    // A filter field's text changed: re-query, at most once every 2 seconds
    // while the user types.
    void Filter_field_changed();
    bool Table_presets_pending() const;
    void set_filters();
    void clear_filters();
    void Table_show_count();
    void Table_warn_long_contents();

    // ---- Edit frame (edit_frame.cpp) ----------------------------------------
    void b_add_Click();
    void b_edit_Click();
    void b_delete_Click();
    void b_save_Click();
    void Table_end_edit_mode();
    void Table_switch_to_edit_mode();
    void Table_show_current_record();
    void Table_clear_edit_fields();
    bool Table_edit_has_focus() const;
    // A new record or a change is being entered ("ins" or "edit").
    bool Edit_in_progress() const;
    // The content field's text with the program's line breaks (CR LF).
    QString Content_text() const;
    void Set_content_text(const QString& text);
    void insert_content(const QString& text);
    // The change rules of the edit fields (test A: dates count; test B: the Id counts).
    void Edit_field_changed(QWidget* field);
    void t_date_exp_Change();
    void t_date_ref_Change();

    // ---- Record save (record_save.cpp) -----------------------------------------
    void Check_save(bool& ask, bool& ok);
    void grid_RowColChange();

    // ---- Re-query and sequence (requery.cpp) -----------------------------------
    void Table_requery_keep_position();

    // ---- Layout (table_window.cpp) ----------------------------------------------
    // Places and sizes every control from the window's size, its collection
    // and the grid's columns (see table_layout.h).
    void set_layout(bool& loading);
    void check_form_size_limits();
    // The grid's column-resize handling: tidies the columns, then lays out.
    void grid_ColResize();
    // Gives every column its default width again (header's context menu).
    void Reset_col_widths();

    // ---- Items: run, drag, sort, bulk commands (item_actions.cpp) -------------
    void Table_open_or_run_item();
    void m_open_map_of_current_category_Click();
    void m_open_map_of_collection_Click();
    void m_open_random_map_with_thumbnails_from_directory_Click();
    // A press on the grid's rows at a position of its viewport.
    void grid_MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, const QPoint& pos);
    // The drop of a row drag at a position of the grid's viewport.
    void Table_drop_record(const QPoint& pos);
    void m_sort_current_cat_Click();
    void m_sort_all_cat_Click();
    void m_bulk_replace_collection_for_all_cats_Click();
    void m_bulk_replace_of_category_Click();
    void m_bulk_replace_of_collection_Click();
    void m_delete_all_filtered_records_Click();
    void m_sticky_note_Click();
    void b_storm_Click();
    void m_random_map_of_current_category_Click();
    void m_random_item_of_filtered_records_Click();
    void m_random_item_of_selected_record_Click();
    void m_print_record_Click();
    void m_export_filtered_items_to_notepad_Click();
    void m_copy_to_clipboard_Click();
    void m_convert_current_content_into_items_Click();
    void Table_sum_bracket_numbers();
    // In-grid editing: a cell starts editing (false: refused), its text
    // changed, the change is written.
    bool grid_BeforeColEdit(int column);
    void grid_Change();
    void Table_write_row_edit(qint64 item_nr, int column, const QString& value);
    // Text typed into the open cell since it opened (written when it closes).
    bool Row_edit_changed() const { return VL_row_changed; }
    // The window is closing: work deferred for it does nothing.
    bool Closing() const { return VL_closing; }
    // Lookup list.
    void Build_lookup_list(const QString& mode);
    void List1_Click();
    void Close_lookup_list();
    // Links in the content.
    void Table_insert_file_link();
    void Table_insert_dir_link();
    void Install_grid_editing();

    // ---- Grid helpers ---------------------------------------------------------
    int Grid_rows() const;           // rows of the current query
    int Current_row() const;         // the current row, -1 when none
    void Set_current_row(int row);   // makes the row current without the row-change handling
    int Top_row() const;             // the first visible row
    void Set_top_row(int row);

    // ---- Controls -------------------------------------------------------------------
    QTableView* grid = nullptr;
    TableGridModel* model = nullptr;
    QFrame* fra_filters = nullptr;
    QLineEdit *t_filter_mark = nullptr, *t_filter_collection = nullptr, *t_filter_cat = nullptr,
              *t_filter_id = nullptr, *t_filter_title = nullptr, *t_filter_content = nullptr,
              *t_filter_date_ref = nullptr;
    QComboBox* t_filter_caty = nullptr;
    QRadioButton *o_and = nullptr, *o_or = nullptr;
    QPushButton* b_clear = nullptr;
    QFrame* fra_edit = nullptr;
    QLineEdit *t_mark = nullptr, *t_collection = nullptr, *t_cat = nullptr, *t_item_id = nullptr,
              *t_item_title = nullptr;
    QPlainTextEdit* t_item_content = nullptr;
    platform::DateTimeField *t_date_exp = nullptr, *t_date_rem = nullptr, *t_date_ref = nullptr;
    QLabel *lab_mark = nullptr, *lab_collection = nullptr, *lab_cat = nullptr, *lab_id = nullptr,
           *lab_title = nullptr, *lab_content = nullptr, *lab_date_exp = nullptr, *lab_date_rem = nullptr,
           *lab_date_ref = nullptr;
    QPushButton *b_add = nullptr, *b_edit = nullptr, *b_delete = nullptr, *b_save = nullptr, *b_find = nullptr,
                *b_exit = nullptr, *b_zoom = nullptr, *b_browse = nullptr, *b_browse_dir = nullptr,
                *b_storm = nullptr;
    QToolButton *look_collection = nullptr, *look_cat = nullptr, *look_filter_collection = nullptr,
                *look_filter_cat = nullptr;
    QListWidget* List1 = nullptr;
    QLabel *lab_filters = nullptr, *lab_drag = nullptr;
    QFrame *fra_andor = nullptr, *pic_adjust = nullptr;
    QAction *m_sticky_note = nullptr, *m_bulk_replace_of_category = nullptr, *m_bulk_replace_of_collection = nullptr,
            *m_bulk_replace_collection_for_all_cats = nullptr, *m_sum_numbers_in_square_brackes = nullptr,
            *m_open_map_of_current_category = nullptr, *m_open_map_of_collection = nullptr,
            *m_random_map_of_current_category = nullptr, *m_storm = nullptr,
            *m_random_item_of_filtered_records = nullptr, *m_random_item_of_selected_record = nullptr,
            *m_print_record = nullptr, *m_export_filtered_items_to_notepad = nullptr, *m_copy_to_clipboard = nullptr,
            *m_sort_current_cat = nullptr, *m_sort_all_cat = nullptr, *m_delete_all_filtered_records = nullptr,
            *m_convert_current_content_into_items = nullptr;
    QMenu* m_popup = nullptr;
    QAction *m_open_or_run_current_item = nullptr, *m_open_random_map_with_thumbnails_from_directory = nullptr,
            *m_expand_edit_area = nullptr, *m_insert_auto_dialing_number = nullptr, *m_refresh_grid = nullptr,
            *m_filter_on_pictures = nullptr;

    // ---- Window state -------------------------------------------------------------
    // The collection slot, its name, the sort state and the time of the last
    // query: the benches rebuild the grid's statement from them and skip the
    // typing pause.
    int VL_coll_idx = 0;
    QString VL_coll_name;
    qint64 VL_last_query_time = 0;  // monotonic milliseconds
    int VL_sort_col = 2;
    std::array<QString, 11> VL_sort_dir{};

protected:
    void run_action(ViewAction action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Caret_to_end_on_command(QObject* field, Qt::FocusReason reason);
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    // The window's state behind what it shows.
    QString VL_title;
    QString VL_table;
    bool VL_all_collections = false;
    bool VL_with_dates = false;
    int VL_column_count = 8;
    bool VL_scheduled_only = false;
    QString VL_base_sql;
    QString VL_filter_where;
    QString VL_grid_sql;
    bool VL_loading = false;
    bool VL_querying = false;
    bool VL_first_activation = false;
    bool VL_skip_auto_find = false;
    bool VL_closing = false;
    qint64 VL_item_nr = 0;
    QString VL_cur_colcat;
    QString VL_last_cat;
    QString VL_current_seq;
    qint64 VL_record_count = 0;
    QString VL_edit_mode;
    // In-grid editing, row drag and the lookup list.
    bool VL_row_edit_active = false;
    qint64 VL_row_edit_time = 0;  // monotonic milliseconds
    bool VL_row_changed = false;
    qint64 VL_drag_item_nr = 0;
    QString VL_drag_cat, VL_drag_collection;
    QString VL_lookup_mode;
    bool VL_filling_list = false;
    bool VL_filling_fields = false;
    bool VL_row_change_busy = false;
    // Focus flags of the edit fields and of the filter fields that keep one.
    bool VL_mark_focused = false, VL_cat_focused = false, VL_collection_focused = false, VL_id_focused = false,
         VL_title_focused = false, VL_content_focused = false, VL_filter_mark_focused = false,
         VL_filter_date_ref_focused = false, VL_filter_cat_focused = false, VL_filter_title_focused = false,
         VL_filter_content_focused = false;

    void Build_controls();
    void Build_menu();
    void Connect_controls();
    void Close_frame();
    void Set_button_highlight(QPushButton* button, bool on);
    void Set_focus_flag(QObject* field, bool on);
    bool Edit_test_a() const;
    bool Edit_test_b() const;
    void Set_date_picker_formats();
    void Open_zoom_editor();
    bool Run_grid_query(const struct GridQuery& q, bool& retried);
    bool Grid_event(QObject* watched, QEvent* event);

    QPointer<QMdiSubWindow> frame_;
    // Column widths in twips, as stored and as the layout reads them.
    std::array<double, 11> col_twips_{};
    // The widths the user or the stored layout gave, before columns grew to
    // fit their text: the date captions' rule reads these, and they are what
    // is stored.
    std::array<double, 11> rule_twips_{};
    std::array<double, 11> grown_twips_{};  // col_twips_ as the last growth left it
    bool applying_widths_ = false;
    bool grid_painted_ = false;  // the grid has been on the screen
    bool Widen_for_title(const TableLayoutInput& in, const TableLayout& L);
    void Apply_col_twips();
    void Read_col_twips();
    QTimer* filter_timer_ = nullptr;
    bool unloaded_ = false;
    bool suppress_row_change_ = false;
    bool last_save_dropped_ = false;  // Check_save: the user answered No
    bool full_numbers_wanted_ = false;  // the next query reads every item number at once
    int last_row_ = -1;               // the row shown before the last row change
    QString loaded_content_;          // the content as read, and as the field shows it
    // The box's text as filled (line feeds only), once shown_content_known_.
    mutable QString shown_content_;
    mutable bool shown_content_known_ = false;
    // loaded_content_ waits for the box to be shown (the window is loading).
    bool content_fill_pending_ = false;
    const QString& Shown_content() const;
    // The content box shows loaded_content_ as it was put there: nothing
    // typed, pasted or inserted since.
    bool content_box_as_loaded_ = false;
    bool setting_content_ = false;  // Set_content_text is filling the box
    // The shown record's dates as stored and as their fields show them.
    Shown_date shown_exp_, shown_rem_, shown_ref_;
    // The shown record's texts as read: a save of an edit writes only the
    // fields the user changed, so what another window stored meanwhile in
    // the others stays.
    struct Shown_texts {
        qint64 item_nr = 0;
        QString collection, cat, mark, item_id, title, content;
    } shown_texts_;
};

// The table window of a collection slot, when one is loaded.
f_gentabx* Table_window(int slot);

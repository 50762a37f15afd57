#pragma once
// The tag-map window f_tagmap: one map (the top map of the collections, a
// collection map of categories, or a category map of items) shown as a grid
// of tag buttons in a child window of the main window.
//
// One instance per open map, created through the view registry
// (Open_tag_map) and registered there in its slot. The window's capabilities
// live in separate files: its identity and life cycle (tagmap_window.cpp),
// its items and refresh (items.cpp), its parameters and place (params.cpp),
// the layout of its tags (tag_panels.cpp over the computation of layout.h),
// the current tag (current_tag.cpp) and the mouse (mouse.cpp).
//
// Sizes and places are twips (15 per pixel). Colours are packed
// red + 256 * green + 65536 * blue.

#include <QDateTime>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "frame/view_protocol.h"
#include "platform/forms.h"
#include "store/tagmap_rows.h"
#include "tagmap/items.h"
#include "tagmap/tag_rules.h"

class QAction;
class QFrame;
class QLabel;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class f_tagmap;

// Tags a map holds at most; the vector keeps room beyond them for the fillers
// that complete the last column of a grid of up to 10 columns.
inline constexpr int kMaxTags = 500;
inline constexpr int kItemVectorSize = kMaxTags + 10;
// A category map with more rows than this does not open.
inline constexpr int kMaxTagsWhileLoading = 200;

// A tag: a command button of the grid, with its own back colour.
class QPainter;

class TagButton : public QPushButton {
    Q_OBJECT
public:
    TagButton(f_tagmap* form, QWidget* parent);
    int Index = 0;
    f_tagmap* Form() const { return form_; }
    long BackColor() const { return back_color_; }
    void setBackColor(long packed);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Press(QMouseEvent* event);
    void Paint_tag(QPainter& p) const;
    f_tagmap* form_;
    long back_color_ = 0xC0C0C0;
    // The tag as last painted: a window moving over the map (a random item
    // window, a storm's tag) uncovers it again and again, unchanged.
    QPixmap painted_;
    QString painted_text_;
    QFont painted_font_;
    long painted_back_ = -1;
};

// The tag area: holds the tag buttons and takes the keyboard focus; every key
// it gets goes to the window's key handler.
class TagArea : public QWidget {
    Q_OBJECT
public:
    TagArea(f_tagmap* form, QWidget* parent);

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    f_tagmap* form_;
};

class f_tagmap : public QWidget, public View {
    Q_OBJECT
public:
    f_tagmap();
    ~f_tagmap() override;

    // ---- View protocol -------------------------------------------------
    ViewKind kind() const override { return ViewKind::TagMap; }
    void Load() override;    // Form_Load
    void Unload() override;  // Form_Unload, then the window closes
    void Show() override;    // brings the loaded window to the front
    QWidget* window() override { return this; }
    // Refresh: Rinfresca; ExportText: m_export_map_to_wordpad_Click.
    bool performs(ViewAction action) const override;
    // form_attributes: the current tag's item, the map's query, collection
    // slot and category; a current "picdir=" tag naming a folder puts it in
    // GLB_selected_folder.
    ViewAttributes attributes() override;
    void Rinfresca();

    // ---- Identity and life cycle (tagmap_window.cpp) ---------------------
    void Form_Load();
    void Form_Unload();
    void Form_Activate();
    void m_exit_Click();
    // Gives the focus to the next (or previous) open map window in slot order.
    void Activate_next_map_window(bool backwards);
    // Activates this window in the main window and gives the tag area the focus.
    void SetFocus();
    // The key handler of the window (modifier state 1 SHIFT, 2 CTRL, 4 ALT).
    void Form_KeyDown(int& KeyCode, int& Shift);
    // A key event of the window or its tag area, handed to Form_KeyDown.
    void Key_event(QKeyEvent* event);
    // The window's frame in the main window (the sub-window), or the window itself.
    QWidget* Frame() const;
    QString Tag;  // "Zedozada" and the slot

    // ---- Items and refresh (items.cpp) -------------------------------------
    // Reloads the item vector; true when the tags must be built again.
    bool Load_items(const QString& name);
    void M_refresh_topic_Click();
    QString Tag_caption_text(int i) const;
    QString Get_item_list(const QString& title);
    void clear_item_vector(int i);

    // ---- Parameters and place (params.cpp) ------------------------------------
    void Load_parameters(const QString& name);
    void Save_parameters();
    void Salva_posizione_form();
    void m_set_map_as_default_map_Click();

    // ---- Layout (tag_panels.cpp) ----------------------------------------------
    void Build_panels(bool& force);
    void Form_Resize();
    void Timer1_Timer();
    void m_auto_size_Click();
    void m_set_black_and_white_Click();

    // ---- Current tag (current_tag.cpp) -----------------------------------------
    int idx() const;
    void X_y_from_idx(int k);
    void Evidenzia(bool on);
    // Shows the text in the preview box, unless the box shows it already.
    void Fill_preview(const QString& text);
    void Select_tag(int k);
    void Set_number_of_columns(int n);
    void M_change_nr_columns_Click();

    // ---- Mouse and opening (mouse.cpp) -----------------------------------------
    void Pan_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void Pan_GotFocus(int Index);
    void Pan_MouseMove(int Index);
    void Doppio_click_or_enter_su_pan(bool alt, bool ctrl);
    void m_open_item_Click();
    void Run_link();
    void edit_content();
    // A map waiting for a reference takes the pressed tag's reference; true
    // when one did. Activation completes a reference or copy aimed at this map.
    bool Complete_pending_reference(const QString& reference);
    bool Complete_pending_copy(const QString& map_name);

    // ---- Editing (editing.cpp) -----------------------------------------------------
    void Insert_tag();
    // Writes the positions of the item tags (and a content the map changed).
    void Save_items();
    // Writes the positions of the item tags and, on a collection map, of its
    // categories, in one transaction.
    void Save_order();
    void Cambia_item_title();
    void Remove_tag();

    // ---- Drag and drop (drag_drop.cpp) ----------------------------------------------
    void Pan_DragDrop(int Index);
    // Puts the dragged tag (VL_drag_idx) at target, writes the order, then
    // lays the tags out again with target current.
    void Move_tag_to_position(int target);
    void Prepare_move_of_last_tag();
    // Puts the tags in the order given (order[i]: old index of the tag at i).
    void Apply_order(const std::vector<int>& order);
    // The drag tracking of the mouse: a move with the button held, the release.
    void Drag_move(const QPoint& global_pos);
    void Drag_release(const QPoint& global_pos);
    // Ends a drag without a drop and clears its state.
    static void End_drag();

    // ---- Preview box and links (preview.cpp) -------------------------------------------
    void M_popup_view_edit_item_content2_Click();
    void Edit_box_Change();
    void m_sticky_note_Click();
    void m_insert_link_to_a_file_Click();
    void m_insert_link_to_directory_Click();

    // ---- Navigation (navigation.cpp) ------------------------------------------------------
    void Open_parent_map();
    void Open_all_child_maps();
    void Close_child_maps();
    void m_auto_open_child_topics_Click();
    void Open_referring_maps();

    // ---- References (references.cpp) --------------------------------------------------------
    void m_build_reference_to_this_item_and_copy_it_to_clipboard_Click();
    void m_build_reference_to_this_map_and_copy_it_to_clipboard_Click();
    void m_insert_reference_to_another_map_Click();
    void m_Create_items_from_content_Click();

    // ---- Sorting (sorting.cpp) ------------------------------------------------------------------
    void Sort_tags_alphabetically();
    void Sort_tags_by_date();

    // ---- Automatic selection (auto_select.cpp) ----------------------------------------------------
    void timer_autom_Timer();
    void Auto_select_tick();
    void m_auto_Click();
    void m_random_Click();
    void m_double_random_selection_Click();
    void m_change_frequency_Click();
    void Set_caption_sec();
    void m_operations_on_selected_item_Open();

    // ---- Map-wide commands (map_commands.cpp) ------------------------------------------------------
    void Rename_map();
    void Delete_map_rows();
    void m_copy_items_from_another_map_Click();
    void m_copy_items_to_clipboard_Click();
    void m_export_map_to_wordpad_Click();
    void m_show_other_topics_with_similar_item_Click();

    // ---- Hand-over to other views (handover.cpp) -----------------------------------------------------
    void m_random_item_of_this_map_Click();
    void m_random_view_of_his_map_Click();
    void Random_items_of_selected_tag();
    void Random_map_of_selected_category();
    void Search_in_this_collection();
    void m_table_view_of_this_map_Click();

    // The number of tags (the layout may add fillers to complete its grid);
    // -1 when the map was refused.
    int VL_nr_items = 0;

    // ---- Controls -------------------------------------------------------------------
    std::vector<TagButton*> pan;  // index 0 unused; 1..VL_nr_panels
    TagArea* pan_pan = nullptr;
    QFrame* fra_edit = nullptr;
    QPlainTextEdit* Edit_box = nullptr;
    QLabel* pic_drag = nullptr;
    platform::FormTimer* Timer1 = nullptr;
    platform::FormTimer* timer_autom = nullptr;
    QFont Tag_font() const;  // the template's font: the buttons' and their measure's

    QMenu* m_popup = nullptr;
    QMenu* m_edit_popup = nullptr;
    QMenu* m_map_preferences = nullptr;
    QMenu* m_operations_on_selected_item = nullptr;
    QAction* m_open_item = nullptr;
    QAction* m_open_item_separator = nullptr;
    QAction* m_edit_tag_content = nullptr;
    QAction* m_sticky_note = nullptr;
    QAction* m_table_view_of_this_map = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_change_topic_name = nullptr;
    QAction* m_popup_add_item = nullptr;
    QAction* m_copy_items_from_another_map = nullptr;
    QAction* m_delete_topic = nullptr;
    QAction* m_insert_reference_to_another_map = nullptr;
    QAction* m_set_map_as_default_map = nullptr;
    QAction* m_set_black_and_white = nullptr;
    QAction* m_open_parent_map = nullptr;
    QAction* m_open_referring_maps = nullptr;
    QAction* m_random_view_of_his_map = nullptr;
    QAction* m_random_item_of_this_map = nullptr;
    QAction* m_random_item_view_of_selected_item = nullptr;
    QAction* m_random_separator = nullptr;  // the separator above "Refresh map"
    QAction* m_refresh_topic = nullptr;
    QAction* M_change_nr_columns = nullptr;
    QAction* m_auto_size = nullptr;
    QAction* m_auto_open_child_topics = nullptr;
    QAction* m_auto = nullptr;
    QAction* m_random = nullptr;
    QAction* m_double_random_selection = nullptr;
    QAction* m_random_map_of_cat = nullptr;
    QAction* m_Randomitemviewofselecteditem = nullptr;
    QAction* m_operations_on_selected_item_entry = nullptr;
    QAction* m_copy_items_to_clipboard = nullptr;
    QAction* m_build_reference_to_this_map_and_copy_it_to_clipboard = nullptr;
    QAction* m_sort = nullptr;
    QAction* m_sort_by_date = nullptr;
    QAction* m_export_map_to_wordpad = nullptr;
    QAction* m_open_all_child_maps = nullptr;
    QAction* m_close_all_child_maps = nullptr;
    QAction* m_search_in_this_collection = nullptr;
    QAction* M_popup_view_edit_item_content = nullptr;
    QAction* M_popup_view_edit_item_content2 = nullptr;  // hidden: the F9 key's entry
    QAction* m_change_frequency = nullptr;
    QAction* m_table_view_of_tag = nullptr;
    QAction* m_popup_remove_item = nullptr;
    QAction* m_popup_change_item_title = nullptr;
    QAction* m_edit_content = nullptr;
    QAction* m_insert_link_to_a_file = nullptr;
    QAction* m_insert_link_to_directory = nullptr;
    QAction* m_show_other_topics_with_similar_item = nullptr;
    QAction* m_Create_items_from_content = nullptr;
    QAction* m_build_reference_to_this_item_and_copy_it_to_clipboard = nullptr;
    QAction* m_close_edit_window = nullptr;
    QAction* m_edit_contentx = nullptr;

protected:
    void run_action(ViewAction action) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TagButton;
    friend class TagArea;
    friend bool Drop_on_tag_map(const QPoint& global_pos);

    // ---- Window state ------------------------------------------------------------
    // Behind what the window shows: its caption, its tags' captions and
    // colours, its menus, and the view protocol's answers.
    QString VL_colcat;
    QString VL_collection;
    QString VL_cat;
    int VL_collection_idx = 0;
    bool VL_is_collection_map = false;
    bool VL_is_top_map = false;
    int VL_slot = 0;
    QString VL_sql;
    // What the rows of VL_sql are: the categories of a collection map (the
    // top map has no query and lists the collections), else items.
    HandedList VL_sql_kind() const {
        return VL_is_top_map || VL_is_collection_map ? HandedList::Categories : HandedList::Items;
    }
    qint64 VL_current_item_nr = 0;
    bool VL_loading = false;
    bool VL_closing = false;
    bool VL_busy = false;
    QDateTime VL_last_activity;

    // The tags, indexes 1..VL_nr_items (index 0 unused). Dates: invalid = Null.
    std::vector<tagmap_items::MapTag> tags_;

    // Parameters.
    bool VL_start_map = false;
    bool VL_auto_size = true;
    int VL_nr_columns = 1;
    int VL_random = 0;
    int VL_open_child_maps = 0;
    int VL_interval = 0;
    int VL_autom = 0;

    // Layout and current tag.
    int VL_nr_panels = 0;
    int VL_grid_cols = 0;
    int VL_grid_rows = 0;
    int VL_cur_col = 0;
    int VL_cur_row = 0;
    bool VL_relayout_pending = false;
    qint64 VL_last_resize_time = 0;  // monotonic milliseconds of the last Resize event
    int VL_second_tag_idx = 0;
    bool VL_preview_on = false;
    QString VL_preview_text;
    bool VL_filling_preview = false;
    bool VL_ctrl_click = false;

    // Mouse.
    int VL_focus_idx = 0;
    std::optional<qint64> VL_last_click_time;  // monotonic milliseconds; empty before the first press
    bool VL_opening = false;
    int VL_drag_idx = 0;
    // The item whose content a link or reference command changed (Save_items writes it).
    qint64 VL_changed_content_nr = 0;

    void Build_menus();
    void Set_menus_by_map_kind();
    void Close_frame();
    void Too_many_rows_note();
    // Puts the dragged tag (VL_drag_idx) at target in the vector; false when
    // either is no tag.
    bool Reorder_tags(int target);
    // Lays the tags out again with target current.
    void Show_order(int target);
    // A collection map's categories in the order of its tags (fillers empty);
    // empty on other maps.
    QStringList Categories_in_map_order() const;
    // The item tags as the store writes them, with their positions.
    std::vector<TagToSave> Tags_to_save();
    // A tag's row went while its map's order was written: the message, and
    // the map shows the store again.
    void Show_missing_row();
    // The fillers the grid added to complete its last column go.
    void Drop_grid_fillers();
    // The link commands' refusal and question (true to go on), and the link written.
    bool May_link(int i);
    void Set_link(int i, const QString& path);
    // The automatic-selection timer from now on: a first step at once.
    void Restart_auto_timer();

    QPointer<QMdiSubWindow> frame_;
    bool unloaded_ = false;       // Form_Unload ran
    bool told_vector_full_ = false;
    bool relayout_requested_ = false;  // a layout asked for while one ran
    // The text the preview box shows (with its CR LF line ends), once filled.
    std::optional<QString> preview_source_;
};

// A drag of another kind of view (it set GLB_drag_view_item_nr) released at
// a global position: dropped on the tag there, when there is one (true).
bool Drop_on_tag_map(const QPoint& global_pos);
// The open map window of a registry slot; null when the slot is not in use.
f_tagmap* Tag_map_in_slot(int slot);
// Shows the items of a category (named as stored) with one of them current
// (item_nr, or 0): the category's map, or, when no map name carries the
// category ("Dr. Smith" would name the item "Smith" of "Dr"), the
// collection's table filtered on exactly that category.
void Open_category_at_item(const QString& collection, const QString& category, qint64 item_nr);
// The height of the main window's toolbar in twips, also while it is hidden
// (0 without a main window).
double Main_toolbar_height();

// The hourglass over a command that reloads several windows (a drop between
// maps, a reorder): from its start to its end the pointer stays the
// hourglass, though the layouts and refreshes inside it end their own, and
// messages meanwhile show with the normal pointer.
// Holds nest; when the last ends the pointer is normal.
class Tag_hourglass_hold {
public:
    Tag_hourglass_hold();
    ~Tag_hourglass_hold();
    Tag_hourglass_hold(const Tag_hourglass_hold&) = delete;
    Tag_hourglass_hold& operator=(const Tag_hourglass_hold&) = delete;
};
// Ends a layout's or a refresh's hourglass: the pointer goes back to normal
// unless a command holds the hourglass.
void Tag_hourglass_off();

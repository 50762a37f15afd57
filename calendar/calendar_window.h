#pragma once
// The calendar window f_calendar: the dated items (an expiry date, a reminder
// date or both) in three lists (expired or reminded, today, the chosen day),
// a month view with the busy days in bold, a strip of the next 40 days with
// the number of item dates per day, and an edit frame to add, edit and
// delete dated items. At most one calendar window is open (GLB_calendar_open);
// Open_calendar opens it through the view registry.
//
// The window's capabilities live in separate files: its life cycle, place,
// keys and view answers (calendar_window.cpp), the lists and their selection
// (lists.cpp), the painter of their lines (line_pictures.h), the edit frame
// (edit_frame.cpp), the save (save.cpp), the month view, day strip and busy
// days (month_view.cpp). Geometry comes from the twips computation of
// layout.h.

#include <QCalendarWidget>
#include <QDateTime>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "calendar/list_model.h"
#include "frame/view_protocol.h"
#include "platform/db.h"
#include "platform/forms.h"
#include "store/calendar_rows.h"
#include "store/session.h"
#include "store/shown_date.h"

class QAction;
class QFrame;
class QLineEdit;
class QMdiSubWindow;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class f_calendar;
namespace platform {
class DateTimeField;
}
struct CalendarLayout;

// A label of the day strip: a click chooses its day. A caption wider than
// the label (a count of 10,000 and more on a narrow day) is drawn narrower,
// then smaller, so that all its digits show.
class CalendarStripLabel : public QLabel {
    Q_OBJECT
public:
    CalendarStripLabel(QWidget* parent, int index) : QLabel(parent), Index(index) {}
    int Index = 0;
    // The colours as drawn (packed).
    long BackColor() const;
    long ForeColor() const;
    void setBackColor(long packed);
    void setForeColor(long packed);
    // Marks the day the strip's keys would choose (the strip has the focus).
    void setKeyMark(bool on);
    bool keyMark() const { return key_mark_; }

signals:
    void clicked(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void paintCaption(QPaintEvent* event);
    bool key_mark_ = false;
};

// The month view: QCalendarWidget with the calendar's 42 cells, bold busy
// days, the day area's colour and the focus taken only from a click.
class CalendarMonthView : public QCalendarWidget {
    Q_OBJECT
public:
    explicit CalendarMonthView(QWidget* parent);
    // The table of days inside the widget.
    QTableView* dayArea() const { return day_area_; }
    // Date of the grid cell 1 .. 42 for the month shown.
    QDate cell(int j) const;
    void setBold(const QDate& day, bool bold);
    bool isBold(const QDate& day) const;
    void clearBold();
    // The background of the day area (packed colour).
    void setDayAreaColor(long packed);
    int firstWeekday() const;  // 1 = Sunday ... 7 = Saturday
    void setFirstWeekday(int day);

private:
    QTableView* day_area_ = nullptr;
};

// A list of the calendar: each line keeps its 263-character text (the item
// number in its last 8 characters); the widget shows the visible part. Its
// lines are read as they are shown (CalendarListModel).
class CalendarListBox : public QListView {
    Q_OBJECT
public:
    explicit CalendarListBox(QWidget* parent);
    CalendarListModel* Lines() const { return lines_; }
    int ListCount() const { return lines_->rowCount(); }
    int ListIndex() const { return currentIndex().isValid() ? currentIndex().row() : -1; }  // -1: no selected line
    void setListIndex(int row);
    QString List(int row) const { return lines_->Line(row); }
    void setBackColor(long packed);
    long BackColor() const;  // as drawn (packed)
    // As a list widget's: the number of lines, the selected line, a line's
    // index and its place in the viewport.
    int count() const { return ListCount(); }
    int currentRow() const { return ListIndex(); }
    void setCurrentRow(int row) { setListIndex(row); }
    QModelIndex item(int row) const { return lines_->index(row); }
    QRect visualItemRect(const QModelIndex& index) const { return visualRect(index); }

signals:
    // The selected line changed (-1: none).
    void currentRowChanged(int row);

protected:
    // Gaining the focus selects nothing by itself: the window's focus handler decides.
    void focusInEvent(QFocusEvent* event) override;

private:
    CalendarListModel* lines_;
};

class f_calendar : public QWidget, public View {
    Q_OBJECT
public:
    f_calendar();
    ~f_calendar() override;

    // ---- View protocol (calendar_window.cpp) --------------------------------------
    ViewKind kind() const override { return ViewKind::Calendar; }
    void Load() override;
    void Unload() override;
    void Show() override;
    QWidget* window() override { return this; }
    // Refresh: Rinfresca; NoteNearestItem: Get_position_of_nearest_item.
    bool performs(ViewAction action) const override;
    // Get_item_nr: its current item (no query, slot 0).
    ViewAttributes attributes() override;
    void Rinfresca();
    // Once the clock has passed midnight since the lists were built: the
    // strip, today's list, the expired list and the day colours follow the
    // new day. An edit under way is left alone (its save refreshes them).
    // The minute refresh calls it.
    void Follow_day_change();
    // The item whose changes the edit frame holds, or that the delete, done,
    // recurrence or drop question names while it is up (0: none): the due check leaves it where
    // it stands until the user has answered.
    qint64 Item_under_edit() const;
    void Salva_posizione_non_tagmap_window();
    // Opens the recordset into VL_rs; the number of rows (0 when none).
    int Brs(std::unique_ptr<platform::Recordset> rs);

    // ---- Window (calendar_window.cpp) ------------------------------------------------
    void Form_Load();
    // False when the user cancelled the closing.
    bool Form_Unload(bool may_cancel);
    void Form_Activate();
    void Form_Resize();
    void Form_KeyDown(int& KeyCode, int& Shift);
    // Rebuilds the lists and the busy days; the focus goes back to the list
    // or month view worked in last only while the calendar is the window the
    // user works in.
    void Refresh_calendar_views();
    // Reselects the current item in its list; with give_focus, the list or
    // month view worked in last takes the focus.
    void Restore_calendar_focus(bool give_focus = true);
    // The calendar has the keyboard (or gets it back when the user returns
    // from another program).
    bool Is_users_window() const;
    bool Is_input_field_focused() const;
    void Restore_calendar_position();
    // Applies the layout computation to the widgets, then marks the busy days.
    void Layout_calendar_form();
    QWidget* Frame() const;
    // Opens the popup menu m_popup at the global point. Its entries act on the
    // item current as it opens (the line the user pressed), in that item's
    // list, however long the menu stays up and whatever runs meanwhile.
    void Show_popup(const QPoint& global_pos);

    // ---- Lists (lists.cpp) ------------------------------------------------------------
    void Build_calendar_list(const QDateTime& day, const QString& list_name);
    QString Get_items_listed(const QString& list_name) const;
    void Show_expired_caption();
    void m_hide_expired_today_Click();
    void Select_calendar_list_line(const QString& list_name);
    void Reselect_calendar_item(const QString& list_name);
    void Focus_first_filled_list();
    void List_DblClick(const QString& list_name);
    // The list gained the focus; tabbed: by Tab or Shift+Tab, and then it
    // keeps the focus (a list reached otherwise may pass it on).
    void List_GotFocus(const QString& list_name, bool tabbed = false);
    CalendarListBox* List_by_name(const QString& list_name) const;
    // Gives the list the focus when it can take it; its focus handler runs.
    void Focus_list(CalendarListBox* list);

    // ---- Save (save.cpp) ----------------------------------------------------------------
    void Check_save(bool ask, bool& result);
    bool Check_save(bool ask);

    // ---- Edit frame (edit_frame.cpp) -------------------------------------------------------
    void New_calendar_item();
    void b_edit_Click();
    void b_save_Click();
    void Show_calendar_item();
    void Clear_calendar_edit_frame();
    void Cancel_calendar_edit();
    void Reset_calendar_edit_buttons();
    void Delete_calendar_item();
    bool Read_current_item();
    void Start_calendar_edit_on_change();
    void Lock_calendar_frames();
    void Unlock_calendar_frames();
    void Field_changed(QWidget* field);

    // ---- Month view, strip, busy days (month_view.cpp) -----------------------------------------
    void Fill_day_strip();
    void Mark_busy_days();
    void Color_selected_day();
    void Highlight_day_strip();
    void Show_next_free_day();
    void Show_previous_free_day();
    void Show_next_occupied_day();
    void Show_previous_occupied_day();
    void m_select_today_Click();
    void Strip_click(int index);
    void monthview_DateClick(const QDate& date);
    void monthview_SelChange(const QDate& start);
    void monthview_GotFocus();
    // The day strip gained (in) or lost the focus: the day its keys would
    // choose is marked while it has it, first the selected day.
    void Strip_focus(bool in);
    // A key of the day strip (key code, no modifier): Left and Right step the
    // marked day, Enter and Space choose it as a click does. True when used.
    bool Strip_key(int key);
    // The strip's day label of the index (0 the earlier end, 1 .. 40, 41 the later end).
    CalendarStripLabel* Strip_day(int index) const;
    void monthview_LostFocus();
    void Timer1_Timer();
    QDate Selected_day() const;
    void Set_selected_day(const QDate& day);

    // ---- Item commands (commands.cpp) ------------------------------------------------------
    void Set_calendar_item_done();
    void b_done_Click();
    void Set_item_expiry_today();
    void Set_list_expiry_today(const QString& list_name);
    void Set_expired_items_expiry_today();  // F9
    void Find_calendar_item();
    void Zoom_calendar_item();
    void m_sticky_note_Click();
    void m_run_Click();
    void m_print_calendar_Click();
    void Random_views_of_expired_items(bool as_map);
    // Recurrence entries of the popup menu, on the current item.
    void Set_item_recurrence(const QString& code);
    // The same on the item the user chose the entry for (the current one
    // when it was chosen), whatever line a refresh selected meanwhile.
    void Set_item_recurrence(qint64 item_nr, const QString& code);
    // Tells the user and answers true when the item's expiry has passed.
    bool Refuse_recurrence_on_expired(qint64 item_nr);
    void m_recurrnce_n_days_Click();
    void m_remove_recurrence_Click();

    // ---- Lookup lists (lookup.cpp) ---------------------------------------------------------
    void Build_lookup_list(const QString& mode);
    void List1_Click();

    // ---- Drag and drop (dragdrop.cpp) -------------------------------------------------------
    // A press of a mouse button on a list line at y (pixels in the list's viewport).
    void List_MouseDown(const QString& list_name, Qt::MouseButton button, int y);
    // A drag from the calendar (lab_drag with its Tag) dropped on a list at y.
    void List_DragDrop(const QString& list_name, int y);
    void Lab_day_DragDrop(int index);
    void Drop_item_on_day(const QString& target, const QString& source_tag);
    void Drop_item_on_item(qint64 target, bool before);
    void Get_position_of_nearest_item();
    // The list VL_focused_list names; none for the month view or no list.
    CalendarListBox* Focused_list_box() const;
    // Starts the drag of the selected line of a list (the mouse moved with the button held).
    void Start_list_drag(const QString& list_name);
    // The drag ends over the widget: a calendar list or strip label, or an editor.
    void End_list_drag(QWidget* target, const QPoint& global_pos);
    bool Drag_event(QObject* watched, QEvent* event);

    // ---- Controls -----------------------------------------------------------------------------------
    QWidget* fra_exp_and_today = nullptr;
    QWidget* fra_calendar = nullptr;
    QWidget* fra_histo = nullptr;
    QWidget* fra_edit = nullptr;
    CalendarMonthView* monthview = nullptr;
    std::array<CalendarStripLabel*, 41> Lab_day{};
    std::array<CalendarStripLabel*, 41> Lab_histo{};
    CalendarStripLabel* Lab_day_expired = nullptr;
    CalendarStripLabel* Lab_histo_expired = nullptr;
    CalendarStripLabel* lab_day_more = nullptr;
    CalendarStripLabel* lab_histo_more = nullptr;
    CalendarListBox* List_calendar = nullptr;
    CalendarListBox* list_today = nullptr;
    CalendarListBox* list_expired = nullptr;
    QLabel* Lab_today = nullptr;
    QLabel* Lab_exp = nullptr;
    QLineEdit* t_item_title = nullptr;
    QPlainTextEdit* t_item_content = nullptr;
    QLineEdit* t_cat = nullptr;
    QLineEdit* t_mark = nullptr;
    QLineEdit* t_cat_filter = nullptr;
    QLineEdit* t_mark_filter = nullptr;
    platform::DateTimeField* t_date_exp = nullptr;
    platform::DateTimeField* t_date_rem = nullptr;
    QLabel *lab_title = nullptr, *lab_content = nullptr, *lab_cat = nullptr, *lab_mark = nullptr,
           *lab_cat_filter = nullptr, *lab_mark_filter = nullptr, *lab_date_exp = nullptr, *lab_date_rem = nullptr;
    QPushButton *look_cat = nullptr, *look_mark = nullptr, *look_cat_filter = nullptr, *look_mark_filter = nullptr;
    QListWidget* List1 = nullptr;
    QPushButton *b_add = nullptr, *b_edit = nullptr, *b_delete = nullptr, *b_save = nullptr, *b_cancel = nullptr,
                *b_done = nullptr, *b_find = nullptr, *b_zoom = nullptr;
    QLabel* lab_drag = nullptr;
    QLabel* pic_adjust = nullptr;
    platform::FormTimer* Timer1 = nullptr;

    QMenu* m_popup = nullptr;
    QAction *m_run = nullptr, *m_delete_item = nullptr, *m_sticky_note = nullptr,
            *m_random_map_of_expired_items = nullptr, *m_random_item_of_expired_items = nullptr,
            *set_expired_items_exp_date_today = nullptr, *m_set_today_selected_item = nullptr,
            *m_set_all_today = nullptr, *m_zoom = nullptr, *m_bar_before_set_recurrence = nullptr,
            *m_hide_expired_today = nullptr, *m_next_occ = nullptr, *m_prev_occ = nullptr, *m_next_free = nullptr,
            *m_prev_free = nullptr, *m_calendar_start_day = nullptr, *m_print_calendar = nullptr,
            *m_select_today = nullptr;
    QMenu* m_set_recurrence = nullptr;

    // Highlight of a button (&HFFFFC0) or its normal colour.
    static void Set_button_highlight(QPushButton* button, bool on);
    static bool Button_highlighted(const QPushButton* button);

protected:
    void run_action(ViewAction action) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend bool Drop_on_calendar(const QPoint& global_pos);

    // ---- Window state ---------------------------------------------------------------------------
    // Behind what the window shows: its lists' lines, the month view's
    // days, the day strip, the edit frame's fields and buttons, its
    // messages, and the view protocol's answer (attributes).
    qint64 VL_current_item_nr = 0;
    qint64 item_in_question_ = 0;  // the item a delete, done, recurrence or drop question names while it is up
    bool asking_save_ = false;     // a save of the edit is under way: one asked for meanwhile is refused
    QString VL_edit_mode;
    qint64 VL_item_before_new = 0;
    QDateTime VL_new_item_date;
    QString VL_item_seq, VL_item_collection, VL_item_cat, VL_item_recurrence;
    QString VL_item_colcat;
    // The dates of the shown item as stored and as their fields show them.
    Shown_date VL_shown_exp, VL_shown_rem;
    // The texts of the shown item as its fields showed them: a save writes
    // only the ones the user changed, so that what another window stored
    // meanwhile in the others stays.
    struct Shown_texts {
        bool loaded = false;
        QString title, content, mark, cat;
    } VL_shown_texts;
    std::unique_ptr<platform::Recordset> VL_rs;
    QString VL_current_list;
    QString VL_focused_list;
    QDate VL_shown_day;
    QDate lists_day_;  // today when the lists and the strip were last built
    // The number of dates per day behind the busy days, as last read, and
    // the mark of the database they were read under: a layout, a click on
    // the strip or a month paged to while nothing was written reads them
    // not again.
    std::vector<CalendarDayCount> busy_days_;
    ItemStoreStamp busy_days_mark_;
    // The opening reads the busy days on a connection of their own while it
    // reads the lists; the first marking after the lists takes them.
    std::unique_ptr<Calendar_busy_days_read> busy_days_read_;
    ItemStoreStamp busy_days_read_mark_;
    int VL_list_line_height = 242;
    bool VL_full_layout = true;
    QString VL_lookup_target;
    QString VL_find_text;
    QDateTime VL_last_found_expiry;
    qint64 VL_last_found_item_nr = 0;
    qint64 VL_monthview_press_time = 0;  // monotonic milliseconds of the last press; 0 none
    bool VL_title_focused = false, VL_content_focused = false, VL_date_exp_focused = false,
         VL_date_rem_focused = false, VL_cat_focused = false, VL_mark_focused = false,
         VL_cat_filter_focused = false, VL_mark_filter_focused = false;
    bool VL_loading = false;
    bool VL_filling_edit_frame = false;
    bool VL_resizing = false;
    bool VL_selecting_line = false;
    bool VL_building_lookup = false;
    bool VL_list_mouse_down = false;
    bool VL_closing = false;
    bool VL_closing_requested = false;

    // The item, its list and the list worked in last when the popup menu
    // opened; open from then until the entry chosen has run.
    struct PopupPress {
        bool open = false;
        int opening = 0;  // counts the openings: a closing ends its own
        qint64 item_nr = 0;
        QString list, focused_list;
    } popup_press_;
    // Before an entry of the popup menu runs: the item of the line pressed is
    // the current one again, in its list (none when the line is gone).
    void Restore_popup_press();

    // The Tag of the drag label: the list a drag came from.
    QString lab_drag_Tag;
    bool VL_dragging = false;
    QPoint VL_drag_start;

    void Build_controls();
    void Build_menus();
    void Apply_layout(const CalendarLayout& layout);
    void Close_frame();
    void Focus_changed(QObject* watched, bool in);
    // Chooses the day found by a day search and shows its list.
    void Show_day(const QDate& day);
    QPointer<QMdiSubWindow> frame_;
    bool unloaded_ = false;
    int picker_width_ = 1900;
    bool from_click_ = false;
    int strip_mark_ = -1;  // the strip's marked day while it has the focus; -1 none
    // The key press the window saw last, and the control that had it first:
    // the same press going on to the control's parents is not seen again.
    // A press is told by its event and what it carries, not by the event's
    // address alone: a key pressed while another is held (CTRL, then Q)
    // comes as a new event at the same address, with no release between.
    struct SeenKey {
        const QEvent* event = nullptr;
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
        QPointer<QWidget> target;
    };
    SeenKey last_key_;
};

// The open calendar window, or null.
f_calendar* Calendar_window();
// For another view's drag (a tag map's item tag, GLB_drag_item_nr) released at
// the global position: a calendar list or day of the strip there takes it.
// False when the position is not on one.
bool Drop_on_calendar(const QPoint& global_pos);

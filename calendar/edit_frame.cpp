// The calendar's edit frame: its modes (browsing, new item, editing), the
// buttons New, Edit, Delete, Save and Cancel, filling and emptying the frame,
// the fields' changes, and the locking of the rest of the window while an
// edit is pending.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include "calendar/calendar_rules.h"
#include "calendar/calendar_window.h"
#include "calendar/reminders.h"
#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/text_box.h"
#include "store/calendar_rows.h"
#include "store/map_names.h"

void f_calendar::New_calendar_item() {
    if (Button_highlighted(b_add)) return;
    if (!Check_save(true)) return;
    VL_edit_mode = QStringLiteral("ins");
    VL_item_before_new = VL_current_item_nr;
    Set_button_highlight(b_add, true);
    // Text the user is typing stays and becomes part of the new item.
    if (!Is_input_field_focused()) Clear_calendar_edit_frame();
    Lock_calendar_frames();
    VL_filling_edit_frame = true;
    const QDate day = Selected_day();
    // The day's first moment: where the clocks go forward at midnight, 01:00.
    VL_new_item_date = Local_date_time(day, QTime(0, 0));
    VL_shown_exp = {};
    VL_shown_rem = {};
    VL_shown_texts = {};
    t_date_exp->setValue(VL_new_item_date);
    t_date_rem->setValue(VL_new_item_date);
    VL_filling_edit_frame = false;
    if (t_item_title->isEnabled()) t_item_title->setFocus();
    for (QPushButton* b : {b_add, b_edit, b_delete, b_done}) b->setEnabled(false);
    t_cat->setText(QStringLiteral("Misc"));
    if (!b_save->isEnabled()) {
        // The category already read "Misc": the new item is pending all the same.
        b_save->setEnabled(true);
        Set_button_highlight(b_save, true);
    }
}

void f_calendar::b_edit_Click() {
    if (!Check_save(true)) return;
    Lock_calendar_frames();
    VL_edit_mode = QStringLiteral("edit");
    for (QPushButton* b : {b_save, b_edit, b_delete, b_done, b_add}) b->setEnabled(false);
    Set_button_highlight(b_edit, true);
    if (!Is_input_field_focused() && t_item_title->isEnabled()) t_item_title->setFocus();
}

void f_calendar::b_save_Click() {
    bool result = true;
    Check_save(false, result);
}

void f_calendar::Start_calendar_edit_on_change() {
    if (VL_edit_mode.compare(QLatin1String("ins"), Qt::CaseInsensitive) == 0 ||
        VL_edit_mode.compare(QLatin1String("edit"), Qt::CaseInsensitive) == 0)
        return;
    if (VL_current_item_nr != 0) b_edit_Click();
    else New_calendar_item();
}

void f_calendar::Field_changed(QWidget* field) {
    if (VL_filling_edit_frame || VL_loading || VL_closing) return;
    if (field == t_date_exp && !t_date_exp->hasDate())
        platform::msgBox(
            QStringLiteral("Unchecking the expiration date will remove the current item from the calendar."));
    Start_calendar_edit_on_change();
    if (field == t_date_exp) {
        // The reminder follows the expiry (and is emptied with it).
        t_date_rem->setValue(t_date_exp->value());
    }
    b_save->setEnabled(true);
    Set_button_highlight(b_save, true);
    if (field == t_cat || field == t_mark) b_done->setEnabled(false);
    Lock_calendar_frames();
}

void f_calendar::Show_calendar_item() {
    const CalendarListBox* box = List_by_name(VL_current_list);
    qint64 nr = 0;
    if (box && box->ListCount() > 0 && box->ListIndex() >= 0) nr = Calendar_line_item_nr(box->List(box->ListIndex()));
    if (nr == 0 || Brs(Calendar_item_row(nr)) == 0) {
        Clear_calendar_edit_frame();
        return;
    }
    VL_filling_edit_frame = true;
    t_item_title->setText(VL_rs->text(QStringLiteral("item_title")));
    Set_box_plain_text(t_item_content, VL_rs->text(QStringLiteral("item_content")));
    t_mark->setText(VL_rs->text(QStringLiteral("mark")));
    t_cat->setText(VL_rs->text(QStringLiteral("cat")));
    VL_shown_exp.stored = VL_rs->dateTime(QStringLiteral("date_expiry"));
    VL_shown_rem.stored = VL_rs->dateTime(QStringLiteral("date_remind"));
    t_date_exp->setValue(VL_shown_exp.stored);
    t_date_rem->setValue(VL_shown_rem.stored);
    VL_shown_exp.shown = t_date_exp->value();
    VL_shown_rem.shown = t_date_rem->value();
    VL_shown_exp.loaded = VL_shown_rem.loaded = true;
    VL_shown_texts = {true, t_item_title->text(), Box_text(t_item_content), t_mark->text(), t_cat->text()};
    VL_current_item_nr = VL_rs->value(QStringLiteral("item_nr")).toLongLong();
    VL_item_seq = VL_rs->text(QStringLiteral("seq"));
    VL_item_collection = VL_rs->text(QStringLiteral("collection"));
    VL_item_cat = VL_rs->text(QStringLiteral("cat"));
    VL_item_recurrence = VL_rs->text(QStringLiteral("item_id"));
    VL_item_colcat = VL_item_collection + QStringLiteral(": ") + VL_item_cat;
    GLB_active_colcat = VL_item_colcat;
    GLB_edit_item_nr = VL_current_item_nr;
    b_save->setEnabled(false);
    Set_button_highlight(b_save, false);
    Unlock_calendar_frames();
    VL_filling_edit_frame = false;
    m_bar_before_set_recurrence->setVisible(true);
    m_set_recurrence->menuAction()->setVisible(true);
    const QString name = VL_item_recurrence.startsWith(QLatin1Char('+')) ? Recurrence_name(VL_item_recurrence) : QString();
    m_set_recurrence->setTitle(QStringLiteral("Set selected item recurrence (now = ") +
                               (name.isEmpty() ? QStringLiteral(" none") : name) + QStringLiteral(")"));
    m_run->setEnabled(Has_link_marker(t_item_title->text(), Box_text(t_item_content)));
}

void f_calendar::Clear_calendar_edit_frame() {
    VL_filling_edit_frame = true;
    t_item_title->clear();
    t_item_content->clear();
    t_mark->clear();
    t_cat->clear();
    VL_item_seq.clear();
    b_save->setEnabled(false);
    Set_button_highlight(b_save, false);
    Unlock_calendar_frames();
    GLB_active_colcat.clear();
    GLB_edit_item_nr = 0;
    VL_item_colcat.clear();
    VL_item_collection.clear();
    VL_item_cat.clear();
    VL_item_recurrence.clear();
    VL_current_item_nr = 0;
    t_date_exp->setValue(QDateTime());
    t_date_rem->setValue(QDateTime());
    VL_shown_texts = {};
    VL_shown_exp = {};
    VL_shown_rem = {};
    VL_filling_edit_frame = false;
    m_set_recurrence->menuAction()->setVisible(false);
    m_bar_before_set_recurrence->setVisible(false);
}

void f_calendar::Reset_calendar_edit_buttons() {
    b_save->setEnabled(false);
    Unlock_calendar_frames();
    for (QPushButton* b : {b_add, b_edit, b_delete, b_done}) b->setEnabled(true);
    for (QPushButton* b : {b_add, b_edit, b_save}) Set_button_highlight(b, false);
    VL_edit_mode.clear();
}

void f_calendar::Cancel_calendar_edit() {
    if (b_save->isEnabled()) {
        bool ignored = true;
        Check_save(true, ignored);
        // A save that failed keeps the edit: the user corrects or cancels again.
        if (b_save->isEnabled()) return;
    } else if (VL_edit_mode.isEmpty()) {
        // Nothing is being edited: the window closes, once this key is handled.
        VL_closing_requested = true;
        platform::runLater([frame = QPointer<QWidget>(Frame())] {
            if (frame) frame->close();
        }, this);
        return;
    }
    Reset_calendar_edit_buttons();
    Show_calendar_item();
    if (monthview->isEnabled()) monthview->setFocus();
}

// Reads the selected item into VL_rs; says why not and answers false when no
// item is selected or it is gone.
bool f_calendar::Read_current_item() {
    if (VL_current_item_nr == 0) {
        platform::msgBox(QStringLiteral("No item selected"));
        return false;
    }
    if (Brs(Calendar_item_row(VL_current_item_nr)) == 0) {
        platform::msgBox(QStringLiteral("Item not found"));
        return false;
    }
    return true;
}

void f_calendar::Delete_calendar_item() {
    if (!Read_current_item()) return;
    const QString title = VL_rs->text(QStringLiteral("item_title"));
    // The item the question names is the one deleted, also when a refresh
    // while it is up (the minute's due check) selects another line.
    const qint64 item_nr = VL_current_item_nr;
    setEnabled(false);
    const platform::Answer a = [&] {
        const QScopedValueRollback<qint64> asked(item_in_question_, item_nr);
        return platform::msgBox(
            QStringLiteral("Do you really want to delete this item?\n\n   \"") + title + QStringLiteral("\""),
            platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Deleting item"), 2);
    }();
    setEnabled(true);
    if (a != platform::Answer::Yes) return;
    // The line after the deleted one is selected next, also when a refresh
    // while the question was up selected another line.
    if (CalendarListBox* box = Focused_list_box()) {
        const int row = box->Lines()->Row_of_item(item_nr);
        if (row >= 0 && row != box->ListIndex()) {
            const QSignalBlocker block(box);
            box->setListIndex(row);
        }
    }
    Get_position_of_nearest_item();
    Calendar_delete_item(item_nr);
    Refresh_all_views();
    GLB_edit_item_nr = 0;
}

void f_calendar::Lock_calendar_frames() {
    for (QWidget* w : {fra_calendar, fra_histo, fra_exp_and_today}) w->setEnabled(false);
}

void f_calendar::Unlock_calendar_frames() {
    for (QWidget* w : {fra_calendar, fra_histo, fra_exp_and_today}) w->setEnabled(true);
}

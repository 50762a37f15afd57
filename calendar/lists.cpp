// The calendar's three lists: filling them from the item table, the lines'
// text, the hide-today option, the selection of a line across the lists,
// reselection after a rebuild, and the lists' focus and double click.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

#include "calendar/calendar_rules.h"
#include "calendar/calendar_window.h"
#include "frame/item_running.h"
#include "platform/clock.h"
#include "store/calendar_rows.h"
#include "store/session.h"

CalendarListBox* f_calendar::List_by_name(const QString& list_name) const {
    if (list_name == QLatin1String("calendar")) return List_calendar;
    if (list_name == QLatin1String("today")) return list_today;
    if (list_name == QLatin1String("expired")) return list_expired;
    return nullptr;
}

// The day given counts for the calendar and expired lists; the today list takes the current date
// instead. All three lists are left without a selection, so the caller has to select a line or
// give a list the focus afterwards.
void f_calendar::Build_calendar_list(const QDateTime& day, const QString& list_name) {
    const std::optional<CalendarList> which = Calendar_list_by_name(list_name);
    if (!which) return;
    CalendarListBox* box = List_by_name(list_name);
    // Read once, so that the date of the today list and the moment handed to Build agree even when
    // midnight falls in between.
    const QDateTime now = platform::now();
    {
        // Holds the box's signals while its lines go, so that nothing connected to them acts on a
        // list half built.
        const QSignalBlocker block(box);
        box->Lines()->Clear();
    }
    if (*which == CalendarList::Day) Fill_day_strip();
    {
        // The list reads its items now, and the rows of its lines as they are shown.
        const QSignalBlocker block(box);
        box->Lines()->Build({*which, *which == CalendarList::Today ? now.date() : day.date(), now, VL_full_layout,
                             CalendarFilter{t_mark_filter->text(), t_cat_filter->text()},
                             m_hide_expired_today->isChecked()});
    }
    for (CalendarListBox* b : {List_calendar, list_today, list_expired}) {
        const QSignalBlocker block(b);
        b->setCurrentRow(-1);
        b->clearSelection();
    }
}

QString f_calendar::Get_items_listed(const QString& list_name) const {
    const CalendarListBox* box = List_by_name(list_name);
    if (!box) return {};
    QString out;
    // Each number is padded to eight digits and followed by a blank, the last of which is trimmed:
    // items 42 and 1305 give "00000042 00001305". Asking for all numbers reads every page not read
    // yet.
    for (qint64 nr : box->Lines()->Item_numbers()) out += QStringLiteral("%1 ").arg(nr, 8, 10, QLatin1Char('0'));
    return out.trimmed();
}

void f_calendar::Show_expired_caption() {
    QString text = QStringLiteral("Expired / Reminded (R)");
    if (m_hide_expired_today->isChecked()) text += QStringLiteral(" (except today)");
    Lab_exp->setText(text);
}

void f_calendar::m_hide_expired_today_Click() {
    // The entry checks itself when chosen; the stored value follows it.
    Set_general_param(QStringLiteral("hide_expired_today"),
                      m_hide_expired_today->isChecked() ? QStringLiteral("-1") : QStringLiteral("0"));
    Rinfresca();
    Show_expired_caption();
    // An expired list without lines hands the focus on: to the today list if that has lines,
    // otherwise to the day list, even an empty one.
    if (list_expired->ListCount() == 0) Focus_list(list_today->ListCount() > 0 ? list_today : List_calendar);
}

// Saves a pending edit first, then makes the clicked line the only selection among the three lists
// and shows its item. Saving can rebuild the lists and setting a row can lead back here, so a flag
// turns nested calls away.
void f_calendar::Select_calendar_list_line(const QString& list_name) {
    if (VL_selecting_line) return;
    VL_selecting_line = true;
    // Lowers the flag on every return and on an exception; left raised, it would make each later
    // selection do nothing.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{VL_selecting_line};

    CalendarListBox* box = List_by_name(list_name);
    // Noted before Check_save, because a rebuild during the save drops the selection and may move
    // the item to another row.
    const qint64 clicked = box && box->ListIndex() >= 0 ? Calendar_line_item_nr(box->List(box->ListIndex())) : 0;
    bool ignored = true;
    Check_save(true, ignored);
    if (b_save->isEnabled()) return;  // a save that failed keeps its edit
    qint64 nr = 0;
    if (box) {
        if (box->ListIndex() < 0 && clicked == 0) return;
        // A save rebuilt the lists meanwhile: the clicked item's line is selected again.
        if (clicked != 0 && (box->ListIndex() < 0 || Calendar_line_item_nr(box->List(box->ListIndex())) != clicked)) {
            // The search goes by item number, as the row may have changed. An item that has left
            // the list gives -1, and the selection stays as the rebuild left it.
            const int row = box->Lines()->Row_of_item(clicked);
            if (row >= 0) {
                const QSignalBlocker block(box);
                box->setListIndex(row);
            }
        }
        for (CalendarListBox* other : {List_calendar, list_today, list_expired}) {
            if (other == box) continue;
            const QSignalBlocker block(other);
            other->setCurrentRow(-1);
            other->clearSelection();
        }
        VL_current_list = list_name;
        // VL_current_list keeps the bare name, VL_focused_list the one with the prefix: "today"
        // becomes "list_today". List_GotFocus compares the prefixed form.
        VL_focused_list = list_name == QLatin1String("calendar") ? QStringLiteral("list_calendar")
                                                                  : QStringLiteral("list_") + list_name;
        if (box->ListIndex() < 0) return;
        // Read again from the selected line, since after a save it need not be the item clicked.
        nr = Calendar_line_item_nr(box->List(box->ListIndex()));
    }
    if (Brs(Calendar_item_row(nr)) == 0) {
        Clear_calendar_edit_frame();
        return;
    }
    Show_calendar_item();
}

void f_calendar::Reselect_calendar_item(const QString& list_name) {
    CalendarListBox* box = List_by_name(list_name);
    if (!box) return;
    VL_current_list = list_name;
    if (box->ListCount() == 0) {
        Clear_calendar_edit_frame();
        return;
    }
    // An item no longer listed gives -1, which max turns into row 0, so the first line is selected
    // instead. The empty list has been dealt with above, so row 0 exists.
    const int row = GLB_edit_item_nr != 0 ? std::max(0, box->Lines()->Row_of_item(GLB_edit_item_nr)) : 0;
    if (box->ListIndex() == row) {
        // Selecting the selected line again shows its item again.
        Select_calendar_list_line(list_name);
    } else {
        box->setListIndex(row);
    }
}

void f_calendar::Focus_list(CalendarListBox* list) {
    // isVisibleTo(this) asks whether the list would show along with the window, so a window not on
    // screen yet does not prevent the focus.
    if (!list || !list->isEnabled() || !list->isVisibleTo(this) || !isEnabled()) return;
    list->setFocus(Qt::OtherFocusReason);
    // A window that is not active takes no focus events: the handler runs here.
    if (QApplication::focusWidget() != list) {
        if (list == List_calendar) List_GotFocus(QStringLiteral("calendar"));
        else if (list == list_today) List_GotFocus(QStringLiteral("today"));
        else List_GotFocus(QStringLiteral("expired"));
    }
}

void f_calendar::Focus_first_filled_list() {
    // The order is the priority: expired items come before today's, and those before the chosen
    // day's. With no filled list the focus stays where it is.
    for (CalendarListBox* b : {list_expired, list_today, List_calendar}) {
        if (b->ListCount() > 0 && b->isEnabled()) {
            Focus_list(b);
            return;
        }
    }
}

// Makes the list the current one and, unless the window is loading, selects its first line when
// none is selected. The expired list may instead pass the focus on.
void f_calendar::List_GotFocus(const QString& list_name, bool tabbed) {
    if (list_name == QLatin1String("calendar")) {
        VL_current_list = QStringLiteral("calendar");
        List_calendar->setBackColor(Selected_day() == platform::now().date() ? 0xC0FFC0 : 0xFFFFC0);
        if (List_calendar->ListIndex() < 0 && !VL_loading && List_calendar->ListCount() > 0)
            List_calendar->setListIndex(0);
        if (List_calendar->ListCount() == 0 && !VL_loading) {
            Clear_calendar_edit_frame();
            if (!tabbed && t_item_title->isEnabled()) t_item_title->setFocus();
        }
    } else if (list_name == QLatin1String("today")) {
        VL_current_list = QStringLiteral("today");
        if (list_today->ListIndex() < 0 && !VL_loading && list_today->ListCount() > 0) list_today->setListIndex(0);
        if (list_today->ListCount() == 0 && !VL_loading) Clear_calendar_edit_frame();
    } else if (list_name == QLatin1String("expired")) {
        // Tabbed into, the list is where the user works now.
        if (tabbed) VL_focused_list = QStringLiteral("list_expired");
        else if (VL_focused_list != QLatin1String("list_expired") || list_expired->ListCount() == 0) {
            // Focus that reached the expired list without Tab goes back to the list last worked
            // in, or to the today list when the expired one is empty. The return comes before
            // VL_current_list is set, so the expired list does not become current.
            if (VL_focused_list == QLatin1String("list_calendar")) Focus_list(List_calendar);
            else Focus_list(list_today);
            return;
        }
        if (!fra_exp_and_today->isVisible()) return;
        VL_current_list = QStringLiteral("expired");
        if (list_expired->ListIndex() < 0 && !VL_loading && list_expired->ListCount() > 0)
            list_expired->setListIndex(0);
        if (list_expired->ListCount() == 0) Clear_calendar_edit_frame();
    }
}

void f_calendar::List_DblClick(const QString& list_name) {
    CalendarListBox* box = List_by_name(list_name);
    if (!box) return;
    // Without a selected line the number is 0. When Run_item_content returns true the double click
    // is done, and the editor is not opened.
    const qint64 nr = box->ListIndex() < 0 ? 0 : Calendar_line_item_nr(box->List(box->ListIndex()));
    if (Run_item_content(nr)) return;
    // Nothing to run: the item opens in its own editor (the zoom command).
    VL_focused_list = list_name == QLatin1String("calendar") ? QStringLiteral("list_calendar")
                                                              : QStringLiteral("list_") + list_name;
    Zoom_calendar_item();
}

// Drag and drop of the calendar: an item dragged from a list onto another
// list or a day of the strip moves to that day; onto its own list it takes a
// place before (or after) the line it was dropped on, with the offer of that
// line's mark and expiry; onto an editor it is pasted into the content.
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include "calendar/calendar_rules.h"
#include "calendar/calendar_window.h"
#include "calendar/reminders.h"
#include "frame/refresh.h"
#include "frame/view_protocol.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/guard.h"
#include "platform/twips.h"
#include "shell/main_window_drop.h"
#include "store/calendar_rows.h"
#include "store/session.h"

namespace {

// Both the box and its viewport count, because mouse events and widgetAt() name the viewport while
// a climb through the parents can meet the box. An empty name means the object belongs to none of
// the three lists.
QString listOfBox(const f_calendar* w, const QObject* o) {
    if (o == w->List_calendar || o == w->List_calendar->viewport()) return QStringLiteral("calendar");
    if (o == w->list_today || o == w->list_today->viewport()) return QStringLiteral("today");
    if (o == w->list_expired || o == w->list_expired->viewport()) return QStringLiteral("expired");
    return {};
}

QString markWords(const QString& mark) {
    return mark.isEmpty() ? QStringLiteral("empty") : QStringLiteral("'") + mark + QStringLiteral("'");
}

}  // namespace

// ---- Mouse on the lists -------------------------------------------------------------------------

void f_calendar::List_MouseDown(const QString& list_name, Qt::MouseButton button, int y) {
    CalendarListBox* box = List_by_name(list_name);
    if (!box) return;
    VL_list_mouse_down = true;
    // The probe stays 2 pixels from the left edge, so the line found depends on y alone.
    const QModelIndex index = box->indexAt(QPoint(2, y));
    if (!index.isValid()) {
        // Below the last line.
        if (box->ListIndex() < 0 && box->ListCount() > 0) box->setListIndex(0);
        if (button == Qt::RightButton) Show_popup(box->viewport()->mapToGlobal(QPoint(2, y)));
        return;
    }
    // The line under the pointer is selected before the menu opens, so the menu comes up over a
    // selected line.
    if (button == Qt::RightButton) {
        box->setListIndex(index.row());
        Show_popup(box->viewport()->mapToGlobal(QPoint(2, y)));
    }
}

// Follows one drag through press, move and release. VL_list_mouse_down says a press began on a
// list, VL_dragging that the drag has really started. The result is true where the event was used
// here and false where the list should still handle it.
bool f_calendar::Drag_event(QObject* watched, QEvent* event) {
    const QString name = listOfBox(this, watched);
    if (name.isEmpty() || watched->isWidgetType() == false) return false;
    CalendarListBox* box = List_by_name(name);
    // listOfBox() also accepts the box itself; only the viewport's events go on, so one mouse
    // action is not handled twice.
    if (watched != box->viewport()) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        VL_drag_start = me->globalPosition().toPoint();
        VL_dragging = false;
        const Qt::MouseButton button = me->button();
        const int y = static_cast<int>(me->position().y());
        if (button == Qt::RightButton) {
            platform::guarded([&] { List_MouseDown(name, button, y); });
            return true;
        }
        // A left press is passed on so the list can select the line first; Start_list_drag() later
        // takes the selected line as the item dragged.
        VL_list_mouse_down = true;
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!(me->buttons() & Qt::LeftButton) || !VL_list_mouse_down) return false;
        if (!VL_dragging) {
            // Small movements remain a click. With a drag distance of 10, a move of 6 across and 3
            // down (9) does nothing, while 6 and 4 (10) starts the drag.
            if ((me->globalPosition().toPoint() - VL_drag_start).manhattanLength() < QApplication::startDragDistance())
                return false;
            platform::guarded([&] { Start_list_drag(name); });
        }
        // Start_list_drag() may decline, and VL_dragging is then still false: the move goes to the
        // list, and the next move tries again.
        if (VL_dragging) {
            const QPoint global = me->globalPosition().toPoint();
            platform::guarded([&] { Track_drag_over_main_window(lab_drag, global); });
        }
        return VL_dragging;
    }
    case QEvent::MouseButtonRelease: {
        VL_list_mouse_down = false;
        if (!VL_dragging) return false;
        // The flag and the cursor are put back before the drop is carried out, since the drop may
        // ask questions and these must not appear in the middle of a running drag.
        VL_dragging = false;
        QApplication::restoreOverrideCursor();
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint global = me->globalPosition().toPoint();
        // The release arrives at the list where the button was pressed, so the widget really under
        // the pointer is looked up by screen position.
        platform::guarded([&] { End_list_drag(QApplication::widgetAt(global), global); });
        return true;
    }
    default:
        return false;
    }
}

// Needs a selected line. Records the source list in lab_drag_Tag and the item in
// GLB_drag_view_item_nr, which the drop methods read. The override cursor set here is undone by
// the release in Drag_event(), so it must be set only together with VL_dragging.
void f_calendar::Start_list_drag(const QString& list_name) {
    CalendarListBox* box = List_by_name(list_name);
    if (!box || box->ListIndex() < 0) return;
    // Only while the calendar is the active view.
    if (GLB_active_form.compare(QLatin1String("f_calendar"), Qt::CaseInsensitive) != 0) return;
    lab_drag_Tag = list_name;
    GLB_drag_view_item_nr = Calendar_line_item_nr(box->List(box->ListIndex()));
    VL_dragging = true;
    QApplication::setOverrideCursor(Qt::DragMoveCursor);
}

namespace {
// The editor (or sticky note) whose window is the widget.
View* editorOfWindow(QWidget* w) {
    // Slots count from 1, and one counts only while it is both marked in use and filled.
    for (int slot = 1; slot <= kMaxEditForms; ++slot)
        if (GLB_edit_in_use[slot] && GLB_edit_forms[slot] && GLB_edit_forms[slot]->window() == w)
            return GLB_edit_forms[slot];
    return nullptr;
}
}  // namespace

// Climbs from the widget under the pointer through its parents, and the first list, day label or
// editor window met takes the drop. With no widget there, or no match on the way up, the main
// window gets it.
void f_calendar::End_list_drag(QWidget* target, const QPoint& global_pos) {
    for (QWidget* w = target; w; w = w->parentWidget()) {
        const QString name = listOfBox(this, w);
        if (!name.isEmpty()) {
            CalendarListBox* box = List_by_name(name);
            List_DragDrop(name, box->viewport()->mapFromGlobal(global_pos).y());
            return;
        }
        if (auto* label = qobject_cast<CalendarStripLabel*>(w)) {
            for (int i = 1; i <= 40; ++i)
                if (Lab_day[static_cast<size_t>(i)] == label) {
                    Lab_day_DragDrop(i);
                    return;
                }
            return;
        }
        if (View* editor = editorOfWindow(w)) {
            editor->perform(ViewAction::TakeDroppedItem);
            return;
        }
    }
    // The main window's background deletes the item after a question;
    // elsewhere the number stays until the next drop or drag.
    lab_drag->setProperty("Tag", lab_drag_Tag);
    Drop_on_main_window(lab_drag, global_pos);
}

// Takes a drop on the calendar without a source list: the tag is cleared, so a drop on any list
// goes by day and never reorders lines. True means a list or day label was under the pointer, even
// if no item was moved.
bool Drop_on_calendar(const QPoint& global_pos) {
    f_calendar* w = Calendar_window();
    if (!w) return false;
    for (QWidget* t = QApplication::widgetAt(global_pos); t; t = t->parentWidget()) {
        // The climb ends at the calendar window, as the lists and day labels lie inside it.
        if (t == w) break;
        const QString name = listOfBox(w, t);
        if (!name.isEmpty()) {
            w->lab_drag_Tag.clear();
            w->List_DragDrop(name, w->List_by_name(name)->viewport()->mapFromGlobal(global_pos).y());
            return true;
        }
        if (auto* label = qobject_cast<CalendarStripLabel*>(t)) {
            for (int i = 1; i <= 40; ++i)
                if (w->Lab_day[static_cast<size_t>(i)] == label) {
                    w->lab_drag_Tag.clear();
                    w->Lab_day_DragDrop(i);
                    return true;
                }
        }
    }
    return false;
}

void f_calendar::List_DragDrop(const QString& list_name, int y) {
    CalendarListBox* box = List_by_name(list_name);
    if (!box) return;
    // Only a drop on the list the drag came from reorders lines; from elsewhere the list stands
    // for a day.
    if (lab_drag_Tag.compare(list_name, Qt::CaseInsensitive) != 0) {
        Drop_item_on_day(list_name, lab_drag_Tag);
        return;
    }
    lab_drag_Tag.clear();
    if (box->ListCount() == 0) {
        GLB_drag_view_item_nr = 0;
        return;
    }
    const QModelIndex index = box->indexAt(QPoint(2, y));
    // Below the last line the row is one too many and is pulled back: with 5 lines it is 5,
    // becomes 4, and the item goes after that line.
    int line = index.isValid() ? index.row() : box->ListCount();
    bool before = true;
    if (line > box->ListCount() - 1) {
        line = box->ListCount() - 1;
        before = false;
    }
    const qint64 target = Calendar_line_item_nr(box->List(line));
    // When the dragged item stands directly above the target, placing it before the target would
    // change nothing, so it goes after. In A, B, C, dropping A on B gives B, A, C.
    if (line > 0 && Calendar_line_item_nr(box->List(line - 1)) == GLB_drag_view_item_nr) before = false;
    Drop_item_on_item(target, before);
}

// Passes the label's number as the target. A list name as the tag never equals a number, so a drag
// from any list gets past the same-source check in Drop_item_on_day().
void f_calendar::Lab_day_DragDrop(int index) {
    const QString tag = lab_drag_Tag;
    lab_drag_Tag.clear();
    Drop_item_on_day(QString::number(index), tag);
}

// ---- Moving to a day -------------------------------------------------------------------------

void f_calendar::Drop_item_on_day(const QString& target, const QString& source_tag) {
    // Without a number from a list drag, the one in GLB_drag_item_nr is taken over and zeroed, so
    // it cannot be dropped a second time.
    if (GLB_drag_view_item_nr == 0) {
        if (GLB_drag_item_nr == 0) return;
        GLB_drag_view_item_nr = GLB_drag_item_nr;
        GLB_drag_item_nr = 0;
    }
    if (!source_tag.isEmpty() && target.compare(source_tag, Qt::CaseInsensitive) == 0) {
        GLB_drag_view_item_nr = 0;
        return;
    }
    const qint64 nr = GLB_drag_view_item_nr;
    // Cleared before the row is read, so that a missing item also leaves no drag pending.
    GLB_drag_view_item_nr = 0;
    if (Brs(Calendar_item_row(nr)) == 0) return;
    const QDateTime now = platform::now();
    // Only the day changes and the time of day is kept: an expiry at 14:30 stays at 14:30 on the
    // new day. An item without an expiry gets midnight.
    QDateTime e = VL_rs->dateTime(QStringLiteral("date_expiry"));
    if (!e.isValid()) e = Local_date_time(now.date(), QTime(0, 0));
    QDate day;
    if (target.compare(QLatin1String("today"), Qt::CaseInsensitive) == 0 ||
        target.compare(QLatin1String("expired"), Qt::CaseInsensitive) == 0) {
        day = now.date();
    } else if (target.compare(QLatin1String("calendar"), Qt::CaseInsensitive) == 0) {
        day = Selected_day();
    } else {
        // The target is a strip label's number, where 1 is today: label 3 gives the day after
        // tomorrow.
        day = now.date().addDays(target.toInt() - 1);
    }
    const QDateTime moved = Local_date_time(day, e.time());
    // A date moved after now is announced again when it comes.
    Calendar_set_dates(nr, moved, moved, moved > now);
    Refresh_calendar_views();
    Refresh_maps_and_edit_forms();
}

// ---- Moving among the items ----------------------------------------------------------------------

void f_calendar::Drop_item_on_item(qint64 target, bool before) {
    // GLB_drag_view_item_nr is zeroed on every way out of this method. Dropping an item on itself
    // does nothing.
    const qint64 dragged = GLB_drag_view_item_nr;
    if (dragged == target || dragged == 0) {
        GLB_drag_view_item_nr = 0;
        return;
    }
    auto target_rs = Calendar_item_row(target);
    // The target must have an expiry, since its day is what the place is counted in.
    if (target_rs->eof() || !target_rs->dateTime(QStringLiteral("date_expiry")).isValid()) {
        GLB_drag_view_item_nr = 0;
        return;
    }
    const QString target_mark = target_rs->text(QStringLiteral("mark"));
    const QDateTime target_expiry = target_rs->dateTime(QStringLiteral("date_expiry"));
    // The needed values are copied and each row is released before the questions, so neither row
    // is held while a message box waits.
    target_rs.reset();
    auto dragged_rs = Calendar_item_row(dragged);
    if (dragged_rs->eof()) {
        GLB_drag_view_item_nr = 0;
        return;
    }
    const QString mark = dragged_rs->text(QStringLiteral("mark"));
    const QDateTime expiry = dragged_rs->dateTime(QStringLiteral("date_expiry"));
    dragged_rs.reset();

    // The questions come first: nothing is written while one is on screen,
    // and the place, mark and expiry are then written together.
    std::optional<QString> new_mark;
    // Left unset, either value means that its question was not asked or was answered with No.
    std::optional<QDateTime> new_expiry;
    // While a new item is being inserted no question is asked, and the item is placed with both
    // values unset.
    if (VL_edit_mode.compare(QLatin1String("ins"), Qt::CaseInsensitive) != 0) {
        // The due check leaves the dragged item where it stands until the
        // questions are answered: a recurring one falling due meanwhile is
        // not moved on beneath the drop.
        const QScopedValueRollback<qint64> asked(item_in_question_, dragged);
        // Case is ignored, so marks "a" and "A" count as the same and raise no question.
        if (mark.compare(target_mark, Qt::CaseInsensitive) != 0) {
            const platform::Answer a = platform::msgBox(
                QStringLiteral("Do you want to change the 'mark' field from ") + markWords(mark) +
                    QStringLiteral(" to ") + markWords(target_mark) + QStringLiteral("?"),
                platform::Buttons::YesNo, platform::Icon::Question, QStringLiteral("Changing the 'mark' field"));
            if (a == platform::Answer::Yes) new_mark = target_mark;
        }
        // An item listed by its reminder alone is offered the target's expiry.
        if (!expiry.isValid() || std::llabs(expiry.secsTo(target_expiry)) > 60) {
            // Reached only when the expiries lie more than 60 seconds apart or the dragged item
            // has none: 10:00:00 against 10:00:45 is not asked about, against 10:02:00 it is.
            QString text;
            // On the same day the dates would read alike, so only the times are shown. Otherwise
            // the full dates are, with empty quotes for a missing expiry.
            if (expiry.isValid() && expiry.date() == target_expiry.date()) {
                text = QStringLiteral("Do you want to change the expiration time from '") +
                       Format_calendar_date(expiry, QStringLiteral("time only"), false) + QStringLiteral("' to '") +
                       Format_calendar_date(target_expiry, QStringLiteral("time only"), false) + QStringLiteral("'?");
            } else {
                text = QStringLiteral("Do you want to change the expiration date from '") +
                       (expiry.isValid() ? Format_calendar_date(expiry, QString(), false) : QString()) +
                       QStringLiteral("' to '") + Format_calendar_date(target_expiry, QString(), false) +
                       QStringLiteral("'?");
            }
            const platform::Answer a = platform::msgBox(text, platform::Buttons::YesNo, platform::Icon::Question,
                                                        QStringLiteral("Changing the expiration time"));
            if (a == platform::Answer::Yes) new_expiry = target_expiry;
        }
    }
    // Positions count among the items of the target's day and mark only.
    const int tpos = Calendar_place_dragged_item(dragged, target, before, target_expiry.date(), target_mark,
                                                 new_mark, new_expiry);
    GLB_drag_view_item_nr = 0;
    // A place of 0 ends the drop without refreshing the lists.
    if (tpos == 0) return;
    // A new item being saved: the save refreshes every view next.
    if (VL_edit_mode.compare(QLatin1String("ins"), Qt::CaseInsensitive) == 0) return;
    // The dragged item's number stands here only for the length of this refresh; zeroed
    // afterwards, it does not carry over into a later one.
    GLB_edit_item_nr = dragged;
    Refresh_calendar_views();
    GLB_edit_item_nr = 0;
}

// ---- The neighbour of the current item ------------------------------------------------------------------

CalendarListBox* f_calendar::Focused_list_box() const {
    // VL_focused_list holds the control's name, such as "list_today", not the short "today" that
    // List_by_name() is given. The result is null when it names none of the three, so callers must
    // check.
    if (VL_focused_list.compare(QLatin1String("list_expired"), Qt::CaseInsensitive) == 0) return list_expired;
    if (VL_focused_list.compare(QLatin1String("list_today"), Qt::CaseInsensitive) == 0) return list_today;
    if (VL_focused_list.compare(QLatin1String("list_calendar"), Qt::CaseInsensitive) == 0) return List_calendar;
    return nullptr;
}

void f_calendar::Get_position_of_nearest_item() {
    CalendarListBox* box = Focused_list_box();
    if (!box || box->ListCount() < 2) return;
    const int next = std::max(box->ListIndex(), -1) + 1;
    if (next <= box->ListCount() - 1) GLB_edit_item_nr = Calendar_line_item_nr(box->List(next));
}

// The commands on the calendar's current item or on a list: set done, move
// expiry dates to today, find, zoom, sticky note, run, print, random views of
// the expired items, the table of an item, and the recurrence entries.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include "calendar/calendar_rules.h"
#include "calendar/calendar_window.h"
#include "calendar/reminders.h"
#include "frame/commands.h"
#include "frame/random_views.h"
#include "frame/refresh.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/date_time_field.h"
#include "platform/dialogs.h"
#include "platform/twips.h"
#include "store/calendar_rows.h"
#include "store/calendar_writes.h"
#include "store/collections.h"
#include "store/map_names.h"
#include "store/numbers.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {
QDateTime now() { return platform::now(); }
}  // namespace

// ---- Set done ----------------------------------------------------------------------------

void f_calendar::b_done_Click() {
    b_done->setEnabled(false);
    Set_calendar_item_done();
    b_done->setEnabled(true);
}

void f_calendar::Set_calendar_item_done() {
    if (VL_current_item_nr == 0 || Brs(Calendar_item_row(VL_current_item_nr)) == 0) {
        platform::msgBox(QStringLiteral("Item not found"));
        return;
    }
    const QString title = VL_rs->text(QStringLiteral("item_title"));
    // The item the question names is the one moved, with its own day, also
    // when a refresh while it is up (the minute's due check) selects
    // another line.
    const qint64 n = VL_current_item_nr;
    // The journal day: the expiry's, else the reminder's, else today.
    QDate day = VL_rs->dateTime(QStringLiteral("date_expiry")).date();
    if (!day.isValid()) day = VL_rs->dateTime(QStringLiteral("date_remind")).date();
    const platform::Answer a = [&] {
        const QScopedValueRollback<qint64> asked(item_in_question_, n);
        return platform::msgBox(
            QStringLiteral("This will move the selected item to the Journal. Do you want to proceed?\r\n\r\n   \"") +
                title + QStringLiteral("\""),
            platform::Buttons::YesNo, platform::Icon::None, QStringLiteral("Deleting item"));
    }();
    if (a != platform::Answer::Yes) return;
    if (!day.isValid()) day = now().date();
    Calendar_set_done(n, GLB_coll_name[6], day);
    Refresh_all_views();
    GLB_target_item_nr = n;
    Open_table_view(6);
}

// ---- Expiry to today ----------------------------------------------------------------------

namespace {
// The expiry the item moves from: its expiry, else its reminder, else today's midnight.
QDateTime expiryToMove(const QDateTime& expiry, const QDateTime& remind) {
    if (expiry.isValid()) return expiry;
    if (remind.isValid()) return remind;
    return Local_date_time(platform::now().date(), QTime(0, 0));
}
}  // namespace

void f_calendar::Set_item_expiry_today() {
    if (VL_current_item_nr == 0 || Brs(Calendar_item_row(VL_current_item_nr)) == 0) {
        platform::msgBox(QStringLiteral("Item not found"));
        return;
    }
    const QDateTime moved = Expiry_moved_to_today(
        expiryToMove(VL_rs->dateTime(QStringLiteral("date_expiry")), VL_rs->dateTime(QStringLiteral("date_remind"))),
        now().date());
    Calendar_set_dates(VL_current_item_nr, moved, moved, false);
    Refresh_all_views();
}

void f_calendar::Set_list_expiry_today(const QString& list_name) {
    const QString listed = Get_items_listed(list_name).trimmed();
    if (listed.isEmpty()) {
        platform::msgBox(QStringLiteral("No items in list."));
        return;
    }
    // Thousands of items take seconds.
    const Busy_pointer busy;
    const QDateTime n = now();
    std::vector<qint64> items;
    for (const QString& part : listed.split(QLatin1Char(' '), Qt::SkipEmptyParts)) items.push_back(part.toLongLong());
    Calendar_move_items(items, [&n](const CalendarListedItem& item) -> std::optional<CalendarNewDates> {
        // Items whose mark begins with "+" keep their dates.
        if (item.mark.startsWith(QLatin1Char('+'))) return std::nullopt;
        const QDateTime moved = Expiry_moved_to_today(expiryToMove(item.expiry, item.remind), n.date());
        return CalendarNewDates{moved, moved, moved > n};
    });
    Refresh_all_views();
}

void f_calendar::Set_expired_items_expiry_today() {
    Focus_list(list_expired);
    Set_list_expiry_today(QStringLiteral("expired"));
    Focus_first_filled_list();
}

// ---- Find ---------------------------------------------------------------------------------------

void f_calendar::Find_calendar_item() {
    const QString text = Input_box(QStringLiteral("String?"), QStringLiteral("Find calendar item"), VL_find_text).trimmed();
    if (text.isEmpty()) return;
    VL_find_text = text;
    CalendarFound found = Calendar_find_next(text, VL_last_found_expiry, VL_last_found_item_nr);
    if (found.item_nr == 0) {
        // From the start again.
        VL_last_found_expiry = QDateTime();
        VL_last_found_item_nr = 0;
        found = Calendar_find_next(text, QDateTime(), 0);
        if (found.item_nr == 0) {
            platform::msgBox(QStringLiteral("String not found"));
            return;
        }
    }
    Set_selected_day(found.expiry.date());
    Color_selected_day();
    Build_calendar_list(QDateTime(found.expiry.date(), QTime(0, 0)), QStringLiteral("calendar"));
    Focus_list(List_calendar);
    int row = -1;
    for (int i = 0; i < List_calendar->ListCount(); ++i)
        if (Calendar_line_item_nr(List_calendar->List(i)) == found.item_nr) row = i;
    if (row >= 0) {
        if (List_calendar->ListIndex() == row) Select_calendar_list_line(QStringLiteral("calendar"));
        else List_calendar->setListIndex(row);
    } else {
        // Kept out of the day list by the filters.
        platform::msgBox(QStringLiteral("item not found"));
    }
    VL_last_found_expiry = found.expiry;
    VL_last_found_item_nr = found.item_nr;
    Mark_busy_days();
}

// ---- Zoom, sticky note, run ----------------------------------------------------------------------

void f_calendar::Zoom_calendar_item() {
    if (b_save->isEnabled()) b_save_Click();
    if (t_item_title->text().isEmpty() || VL_current_item_nr == 0) {
        GLB_edit_as_sticky = false;
        return;
    }
    if (!Has_view_factory(ViewKind::Editor)) {
        GLB_edit_as_sticky = false;
        Say_view_not_available(ViewKind::Editor);
        return;
    }
    GLB_collection_idx = Collection_index(VL_item_collection);
    GLB_edit_item_nr = VL_current_item_nr;
    const int s = Free_edit_form_slot();
    if (s == 0) {
        GLB_edit_as_sticky = false;
        return;
    }
    View* editor = Create_view(ViewKind::Editor);
    if (!editor) return;
    GLB_edit_forms[s] = editor;
    GLB_edit_in_use[s] = true;
    editor->Load();
    if (GLB_edit_forms[s] == editor && GLB_edit_in_use[s]) editor->Show();
}

void f_calendar::m_sticky_note_Click() {
    if (VL_current_item_nr == 0) {
        platform::msgBox(QStringLiteral("No item selected"));
        return;
    }
    GLB_edit_as_sticky = true;
    Zoom_calendar_item();
}

void f_calendar::m_run_Click() {
    if (VL_focused_list.compare(QLatin1String("list_today"), Qt::CaseInsensitive) == 0)
        List_DblClick(QStringLiteral("today"));
    else if (VL_focused_list.compare(QLatin1String("list_expired"), Qt::CaseInsensitive) == 0)
        List_DblClick(QStringLiteral("expired"));
    else if (VL_focused_list.compare(QLatin1String("list_calendar"), Qt::CaseInsensitive) == 0)
        List_DblClick(QStringLiteral("calendar"));
}

// ---- Print and random views -------------------------------------------------------------------

void f_calendar::m_print_calendar_Click() {
    Show_single_view(ViewKind::PrintCalendar);
}

void f_calendar::Random_views_of_expired_items(bool as_map) {
    GLB_collection_idx = 1;
    GLB_view_title.clear();
    const QString n = Date_time_text(now());
    GLB_sql = QStringLiteral("select * from repos where (date_expiry<=cvdate('") + n +
              QStringLiteral("') or date_remind<=cvdate('") + n + QStringLiteral("')) ");
    GLB_sql_kind = HandedList::DueItems;
    if (as_map) Open_random_map();
    else Open_random_items();
}

// ---- Recurrence ------------------------------------------------------------------------------------

bool f_calendar::Refuse_recurrence_on_expired(qint64 item_nr) {
    // The expiry as the edit frame shows it while the item is current, else as stored.
    QDateTime expiry;
    if (item_nr == VL_current_item_nr) {
        expiry = t_date_exp->value();
    } else if (const std::optional<CalendarItemDates> dates = Calendar_item_dates(item_nr)) {
        expiry = dates->expiry;
    }
    if (!expiry.isValid() || expiry >= platform::now()) return false;
    platform::msgBox(QStringLiteral("Recurrence cannot be set on expired items."));
    return true;
}

void f_calendar::Set_item_recurrence(const QString& code) {
    Set_item_recurrence(VL_current_item_nr, code);
}

void f_calendar::Set_item_recurrence(qint64 item_nr, const QString& code) {
    if (Refuse_recurrence_on_expired(item_nr)) return;
    if (item_nr == 0 || Brs(Calendar_item_row(item_nr)) == 0) {
        platform::msgBox(QStringLiteral("Item not found"));
        return;
    }
    const QString id = VL_rs->text(QStringLiteral("item_id"));
    if (code.compare(id, Qt::CaseInsensitive) == 0) {
        platform::msgBox(QStringLiteral("No change"));
        return;
    }
    if (!id.isEmpty() && !id.startsWith(QLatin1Char('+'))) {
        // The code goes to the item the question was asked for, also when a
        // refresh while it is up (the minute's due check) selects another line.
        const QScopedValueRollback<qint64> asked(item_in_question_, item_nr);
        const platform::Answer a =
            platform::msgBox(QStringLiteral("You will lose the previous value of the 'item_id' field. Continue?"),
                             platform::Buttons::OkCancel, platform::Icon::Question,
                             QStringLiteral("Setting item recurrence"));
        if (a != platform::Answer::Ok) return;
    }
    Store_recurrence_code(item_nr, code);
    Refresh_all_views();
}

void f_calendar::m_recurrnce_n_days_Click() {
    // The number of days is for the item current when the entry was chosen.
    const qint64 item_nr = VL_current_item_nr;
    for (;;) {
        if (Refuse_recurrence_on_expired(item_nr)) return;
        QString answer;
        {
            const QScopedValueRollback<qint64> asked(item_in_question_, item_nr);
            answer = Input_box(QStringLiteral("Number of days?"), QStringLiteral("setting item recurrence"),
                               QStringLiteral("1"));
        }
        // A number written with a decimal comma ("2,5") is stored with the
        // point, which every machine reads.
        double n = 0;
        if (Number_from_text(answer, n)) {
            if (n >= 1) {
                // Checked again there: the item may have expired while asked about.
                Set_item_recurrence(item_nr, QStringLiteral("+") + QString::number(n, 'g', 15));
                return;
            }
            continue;
        }
        if (answer.trimmed().isEmpty()) return;
    }
}

void f_calendar::m_remove_recurrence_Click() {
    if (!Read_current_item()) return;
    const bool null_id = VL_rs->isNull(QStringLiteral("item_id"));
    if (!null_id && !VL_rs->text(QStringLiteral("item_id")).startsWith(QLatin1Char('+'))) {
        platform::msgBox(QStringLiteral("No recurrence is set for this item."));
        return;
    }
    Calendar_set_item_id(VL_current_item_nr, QString(QLatin1String("")));
    Refresh_all_views();
}

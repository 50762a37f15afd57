#pragma once
// The calendar's statements on the item table: the rows of its three lists,
// the rows it shows and saves, the dates that make days busy, and the
// expiry dates that the free and occupied day searches walk.
//
// Every value is bound. Dates are compared as stored ("YYYY-MM-DD HH:MM:SS"
// local text), so the day and date conditions use the date indexes.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "platform/db.h"

// The mark and category filter fields of the calendar, as typed. A field
// whose text is blank filters nothing; a mark filter beginning "not " (any
// case) lists the marks that do not contain the rest. The user's LIKE
// wildcards ("*", "?") keep their meaning.
struct CalendarFilter {
    QString mark;
    QString cat;
};

// Rows whose expiry or reminder falls in the 24 hours of the day, ordered by
// expiry (Null first), mark, position and item number.
std::unique_ptr<platform::Recordset> Calendar_day_rows(const QDate& day, const CalendarFilter& filter);
// Rows whose expiry or reminder moment has come by now; with hide_today only
// those before today's midnight. Same order.
std::unique_ptr<platform::Recordset> Calendar_expired_rows(const QDateTime& now, bool hide_today,
                                                           const CalendarFilter& filter);
// ---- The lists, read as they are shown ---------------------------------------------
//
// A list's items in the list's order as far as their expiry goes (Null
// first, then by expiry), read from the two date indexes: only the few rows
// listed for their reminder while their expiry lies outside the range are
// read for their expiry, and only a filter reads rows (their mark and
// category, as the index walk finds them). Calendar_list_group_rows then
// puts the items of each expiry moment in order (mark, position, item
// number) as their lines are shown.
struct CalendarExpiryKey {
    enum Kind { Null, Number, Text } kind = Null;
    double number = 0;
    QString text;
    bool operator==(const CalendarExpiryKey& o) const {
        return kind == o.kind && number == o.number && text == o.text;
    }
    // The engine's order: Null, then numbers, then texts.
    bool operator<(const CalendarExpiryKey& o) const;
};
struct CalendarListKey {
    qint64 item_nr = 0;
    CalendarExpiryKey expiry;
};
// The day list's items (expiry or reminder in the day's 24 hours).
std::vector<CalendarListKey> Calendar_day_keys(const QDate& day, const CalendarFilter& filter);
// The expired list's items (expiry or reminder by now; with hide_today
// before today's midnight).
std::vector<CalendarListKey> Calendar_expired_keys(const QDateTime& now, bool hide_today, const CalendarFilter& filter);
// The rows whose expiry lies from `first` to `last` (both included; a Null
// first: the rows without expiry whose reminder lies in the range of the
// list's reminder condition, whatever last is), ordered by
// expiry, mark, position and item number; with a filter, only the rows it
// keeps, so that a page of a filtered list reads the contents of its own
// items alone. Fields: item_nr, item_title, item_content, mark, item_id,
// date_expiry, date_remind.
struct CalendarReminderRange {
    QString from;  // empty: no lower bound
    QString to;
    bool to_included = false;
};
std::unique_ptr<platform::Recordset> Calendar_list_group_rows(const CalendarExpiryKey& first,
                                                              const CalendarExpiryKey& last,
                                                              const CalendarReminderRange& reminders,
                                                              const CalendarFilter& filter = {});
CalendarReminderRange Calendar_day_reminder_range(const QDate& day);
CalendarReminderRange Calendar_expired_reminder_range(const QDateTime& now, bool hide_today);

// The row of an item (none when it is gone).
std::unique_ptr<platform::Recordset> Calendar_item_row(qint64 item_nr);
// The row of an item that has a reminder date (none otherwise).
std::unique_ptr<platform::Recordset> Calendar_item_with_reminder(qint64 item_nr);

// The item with this collection, category and title (compared as the item
// table compares texts, ignoring case) that expires at exactly the given
// moment, or whatever its expiry when none is given; 0 when there is none.
qint64 Calendar_duplicate_item(const QString& collection, const QString& cat, const QString& title,
                               const std::optional<QDateTime>& expiry);

// The fields the calendar writes. Invalid dates are Null.
struct CalendarItemFields {
    QString collection;  // written on insert only
    QString cat;
    QString title;
    QString content;
    QString mark;
    QDateTime expiry;
    QDateTime remind;
    QDateTime notified;
    // On update: the stored expiry or reminder stays as it is in the file.
    bool keep_expiry = false;
    bool keep_remind = false;
    // On update: the stored text stays as it is in the file.
    bool keep_cat = false, keep_title = false, keep_content = false, keep_mark = false;
};
// A new row; returns its item number. seq, item_id and date_ref stay Null.
qint64 Calendar_insert_item(const CalendarItemFields& fields);
// Writes cat, title, content, mark and the three dates of an existing row;
// false when the row no longer exists (nothing is written).
bool Calendar_update_item(qint64 item_nr, const CalendarItemFields& fields);
// Deletes the row; false when it was gone already.
bool Calendar_delete_item(qint64 item_nr);

// The expiry and reminder dates of one row (invalid: Null).
struct CalendarItemDates {
    QDateTime expiry;
    QDateTime remind;
    QDateTime notified;
};
// The stored dates of a row; nullopt when it is gone.
std::optional<CalendarItemDates> Calendar_item_dates(qint64 item_nr);

// The number of dates on each day that has any: every expiry and every
// reminder, a reminder on its own row's expiry day once; a value that is no
// date counts nowhere. In day order, each day once.
struct CalendarDayCount {
    QDate day;
    int count = 0;
};
std::vector<CalendarDayCount> Calendar_busy_days();
// The same, read on a connection of its own to the session's file while the
// caller goes on reading through the session: started at construction,
// waited for by take() (which raises what the read raised; once only) and
// by the destructor.
class Calendar_busy_days_read {
public:
    Calendar_busy_days_read();
    ~Calendar_busy_days_read();
    Calendar_busy_days_read(const Calendar_busy_days_read&) = delete;
    Calendar_busy_days_read& operator=(const Calendar_busy_days_read&) = delete;
    std::vector<CalendarDayCount> take();

private:
    std::future<std::vector<CalendarDayCount>> result_;
};

// Expiry days from the day on (ascending), or before the day (descending),
// in order, repeated days once. At most limit days (0: all).
std::vector<QDate> Calendar_expiry_days_from(const QDate& day, int limit = 0);
std::vector<QDate> Calendar_expiry_days_before(const QDate& day, int limit = 0);

// ---- Due items and recurrence ------------------------------------------------------

// True when any row's expiry or reminder has come by now.
bool Calendar_any_due(const QDateTime& now);
// The due rows the check has work for: those not yet told, and the recurring
// ones ("+" codes) whose expiry has come. Ordered by item number.
struct CalendarDueRow {
    qint64 item_nr = 0;
    QString title;
    QString item_id;
    bool told = false;
    QDateTime expiry;
};
std::vector<CalendarDueRow> Calendar_due_rows(const QDateTime& now);
// Sets date_notified of the rows.
void Calendar_mark_notified(const std::vector<qint64>& item_nrs, const QDateTime& now);

// The fields a new occurrence copies from the occurring row.
struct CalendarOccurrenceRow {
    qint64 item_nr = 0;
    QString collection, cat, title, content, mark, item_id, seq;
    QDateTime date_ref, expiry, remind;
    QString expiry_text, remind_text;  // the two dates as stored
    // The dates whose day of the month the series keeps: those the row
    // keeps itself (Calendar_keep_series_days), else those of the series'
    // first occurrence, its retired row ("^" and the code, same title,
    // collection and category); invalid when there is neither.
    QDateTime first_expiry, first_remind;
};
std::optional<CalendarOccurrenceRow> Calendar_occurrence_row(qint64 item_nr);
// The days of the month a recurring row keeps for its next occurrences when
// it stands short of them (a yearly series of 29 February on the 28th): the
// date of an occurrence on that day, for its expiry and its reminder
// (invalid: none). They are kept with the row, as the parameters of its
// item number ("#series_expiry", "#series_remind"), so that they hold
// whatever happens to the series' first row; the clean-up removes them once
// the item is gone. Replaces what the row kept before.
inline constexpr const char* kSeriesExpiryParam = "#series_expiry";
inline constexpr const char* kSeriesRemindParam = "#series_remind";
void Calendar_keep_series_days(qint64 item_nr, const QDate& expiry_day, const QDate& remind_day);
// Inserts the occurrence with its own code, the new dates and no notification.
// A text given for a date is stored in its place (a time of day that the
// local clocks skip on that day).
qint64 Calendar_insert_occurrence(const CalendarOccurrenceRow& row, const QString& code, const QDateTime& expiry,
                                  const QDateTime& remind, const QString& expiry_text = {},
                                  const QString& remind_text = {});
// A retired occurrence ("^" + code) of the same title, collection and category exists.
bool Calendar_retired_occurrence_exists(const CalendarOccurrenceRow& row, const QString& code);
// Writes item_id of the row.
void Calendar_set_item_id(qint64 item_nr, const QString& item_id);

// ---- Commands ---------------------------------------------------------------------------

// Moves the item to the collection with category "Done", date_ref = the day
// given, and no expiry and no reminder.
bool Calendar_set_done(qint64 item_nr, const QString& collection, const QDate& date_ref);
// Writes expiry and reminder; with clear_notified also date_notified = Null.
bool Calendar_set_dates(qint64 item_nr, const QDateTime& expiry, const QDateTime& remind, bool clear_notified);
// The first item whose title contains the text (ignoring case) and whose
// expiry comes after (after, after_nr) in the order expiry, item number;
// with an invalid after, the first of all. 0 when none.
struct CalendarFound {
    qint64 item_nr = 0;
    QDateTime expiry;
};
CalendarFound Calendar_find_next(const QString& text, const QDateTime& after, qint64 after_nr);
// The marks (other than "1", "2", "3") and the categories of items with an
// expiry, each once, in order; blank ones left out.
QStringList Calendar_lookup_marks();
QStringList Calendar_lookup_cats();

// ---- Positions ------------------------------------------------------------------------

// The items of the same expiry day and mark (ignoring case) as the target,
// in the order of the lists (expiry, mark, position): item number and seq.
struct CalendarSeqRow {
    qint64 item_nr = 0;
    QString seq;
    QString mark;
    QDateTime expiry;
};
std::vector<CalendarSeqRow> Calendar_rows_of_day_and_mark(const QDate& day, const QString& mark);
void Calendar_set_seq(qint64 item_nr, const QString& seq);
// Places a dragged item among the items of the target's expiry day and mark
// (ignoring case), before or after the target: the others are renumbered
// around the free place, the dragged item takes it with the mark and expiry
// given (none: unchanged), all in one transaction. Returns the dragged item's
// position; 0 when the target is not among those items or the dragged item
// is gone (then only the renumbering is written).
int Calendar_place_dragged_item(qint64 dragged, qint64 target, bool before, const QDate& target_day,
                                const QString& target_mark, const std::optional<QString>& mark,
                                const std::optional<QDateTime>& expiry);

// ---- Print ----------------------------------------------------------------------------

// The rows of the print report: items whose expiry, or whose reminder (other
// than the expiry), falls from the first day's start to the last day's end,
// the days bounded as the day lists bound them.
struct CalendarPrintRow {
    QString cat, title, content;
    QDateTime expiry, remind;
};
std::vector<CalendarPrintRow> Calendar_print_expiry_rows(const QDate& first, const QDate& last);
std::vector<CalendarPrintRow> Calendar_print_reminder_rows(const QDate& first, const QDate& last);

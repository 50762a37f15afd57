#pragma once
// Reminders without a window: the recurrence codes of recurring items and the
// dates of their next occurrence, the notice of newly due items, the move of
// an expiry to today, and the writing of a recurrence code
// (Store_recurrence_code; the due check writes next occurrences through
// store/calendar_writes.h).
//
// A recurrence code lives in item_id: "+" and a number of days (a fraction
// allowed, "." as the decimal point), "+M" monthly, "+Y" yearly; "+W..." is
// shown as one week but never advances; "^" before a code marks a past
// occurrence that a later one replaced. Letters ignore case.

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "store/calendar_writes.h"

// The kind of step of a code; None for a code without a next date.
enum class RecurrenceStep { None, Days, Monthly, Yearly };
struct Recurrence {
    RecurrenceStep step = RecurrenceStep::None;
    double days = 0;  // Days: the step in days (always > 0)
};
// A step of 0 or less, or anything after "+" that is neither a number nor
// "M" or "Y", gives None.
Recurrence Parse_recurrence(const QString& code);

// The date k periods after d (k >= 1). Monthly: the same day of the k-th
// later month that has it (31 January, then 31 March); yearly: the same date
// k years later, 29 February giving 28 February. The time of day stays.
// series_day (yearly only): the day of the month the series keeps when d is
// that day cut to the end of a shorter month (a series of 29 February that
// stands on 28 February comes back on the 29th in a leap year); 0: d's day.
QDateTime Recurrence_advance(const Recurrence& r, const QDateTime& d, qint64 k, int series_day = 0);

// The next occurrence of a row due now: the first expiry of the series that
// is not before now, with the reminder advanced by as many periods (a Null
// reminder stays Null); monthly, by as many months as the expiry moved.
// nullopt without an expiry or a next date.
struct Occurrence {
    QDateTime expiry;
    QDateTime remind;
};
// The series days of the two dates are those of Recurrence_advance; a monthly
// reminder cut to a short month's end goes back to its series day after it.
std::optional<Occurrence> Next_occurrence(const QString& code, const QDateTime& expiry, const QDateTime& remind,
                                          const QDateTime& now, int expiry_series_day = 0, int remind_series_day = 0);

// Adds "\r\n- " + title to the notice unless that whole line is there
// already (lines compared whole, ignoring case). True when it was added.
bool Add_notice_title(QString& notice, const QString& title);
// The same notice built line by line: each title once, found at once among
// the lines already there, so that a check that finds tens of thousands of
// newly due items (a first opening, an import) tells them without waiting.
class Notice_lines {
public:
    bool Add(const QString& title);
    const QString& Text() const { return text_; }

private:
    QString text_;
    QSet<QString> lines_;  // the lines added, case-folded
};
// The text of the notice shown for the collected lines.
QString Notice_text(const QString& notice);

// The moment of a day at a time of day. A time the clocks skip that day
// (the change to summer time) is taken as that long after the day's start:
// 02:30 on a day whose clocks go from 02:00 to 03:00 is 03:30. A day and a
// time always give a moment, so a date moved to such a day is never lost.
QDateTime Local_date_time(const QDate& day, const QTime& time);

// The expiry moved to today's date with its own time of day.
QDateTime Expiry_moved_to_today(const QDateTime& expiry, const QDate& today);

// The dates of the row's next occurrence as of now; nullopt for a row whose
// code is not a "+" code or has no next date. A yearly series keeps the day
// of its first occurrence (29 February in the leap years), and so does a
// monthly reminder; an occurrence that stands short of that day keeps it
// for the ones after it (CalendarNextDates::expiry_series, remind_series).
std::optional<CalendarNextDates> Next_occurrence_of(const CalendarOccurrenceRow& row, const QDateTime& now);
// Stores the code in the item's item_id when the item has an expiry and the
// code a next date; otherwise stores nothing and says nothing.
void Store_recurrence_code(qint64 item_nr, const QString& code);

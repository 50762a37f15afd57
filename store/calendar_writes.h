#pragma once
// The calendar's writes of several steps, each in one transaction: the move
// of a list's items to new dates, the record of the due items that the check
// has told and the advance of a recurring item to its next occurrence. The
// rules that choose the dates stay with the calendar and are handed in.

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>
#include <vector>

#include "store/calendar_rows.h"

// ---- Moving items to new dates ---------------------------------------------------------

// A listed item as the move reads it.
struct CalendarListedItem {
    qint64 item_nr = 0;
    QString mark;
    QDateTime expiry, remind;  // invalid: Null
};
// The dates an item moves to; clear_notified announces it again.
struct CalendarNewDates {
    QDateTime expiry, remind;
    bool clear_notified = false;
};
// Writes the dates that `move` gives each item that still exists (nullopt:
// the item keeps its dates). Returns the items written.
int Calendar_move_items(const std::vector<qint64>& item_nrs,
                        const std::function<std::optional<CalendarNewDates>(const CalendarListedItem&)>& move);

// ---- Due items and recurrence -------------------------------------------------------

// The dates of a recurring row's next occurrence; a text, when given, is
// stored in place of its date (a time of day the clocks skip on that day).
struct CalendarNextDates {
    QDateTime expiry, remind;
    QString expiry_text, remind_text;
    // The days of the month the new occurrence keeps for the ones after it
    // (Calendar_keep_series_days); invalid: none.
    QDate expiry_series, remind_series;
};
using CalendarNextOccurrence = std::function<std::optional<CalendarNextDates>(const CalendarOccurrenceRow&)>;

// Inserts the row's next occurrence with its code and the days it keeps,
// then retires the row ("^" before its code), or deletes it when its first
// retired occurrence exists already.
void Calendar_advance_occurrence(const CalendarOccurrenceRow& row, const QString& code, const CalendarNextDates& next);

// What the due check has done: the untold items are marked notified at now,
// and each recurring item that still exists moves on to the occurrence that
// `next` gives (nothing for nullopt).
void Calendar_record_due_items(const std::vector<qint64>& untold, const std::vector<qint64>& recurring,
                               const QDateTime& now, const CalendarNextOccurrence& next);

#pragma once
// The calendar's rules that need no window: the text of a list line, the
// date formats of the lines and of the date fields, the busy-day counts of
// the month view and the day strip, the free and occupied day searches, the
// cells of the month view, and the save's validation and notification rules.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "store/calendar_rows.h"

// ---- List lines ------------------------------------------------------------------

// A line of the calendar's lists: the visible text cut after 255 characters
// and padded to 255, then the item number in 8 digits (263 characters).
inline constexpr int kCalendarVisibleWidth = 255;
inline constexpr int kCalendarLineWidth = 263;
QString Calendar_list_line(const QString& visible_text, qint64 item_nr);
// The item number of a line: the numeric value of its last 8 characters (0
// for an empty or short text).
qint64 Calendar_line_item_nr(const QString& line);
// The visible part of a line (its first 255 characters, trailing blanks removed).
QString Calendar_line_visible_text(const QString& line);

// The three lists.
enum class CalendarList { Day, Today, Expired };
// "calendar", "today", "expired"; anything else gives nullopt.
std::optional<CalendarList> Calendar_list_by_name(const QString& name);

// True when the locale writes times on the 12-hour clock (its text of 23:00
// on 1 January 2001 ends in "m", as in "PM").
bool Calendar_twelve_hour_clock();
// A date as the lists show it. format_name "time only": the time alone (an
// empty text at 00:00 when blank_midnight); otherwise the locale's short date,
// followed by a blank and the time unless the time is 00:00. Seconds are
// dropped; the time is on the locale's clock.
QString Format_calendar_date(const QDateTime& date, const QString& format_name, bool blank_midnight);

// The date prefix of a row in a list: empty, or dates with " (R) ", " (r) "
// or " (R ...) " markers, ending in a blank. day is the day the list shows
// (today for the today list); invalid dates are Null.
QString Calendar_date_prefix(CalendarList list, const QDateTime& expiry, const QDateTime& remind, const QDate& day,
                             const QDateTime& now);
// "[mark / id] ", "[mark] ", "[id] " or ""; always "" without the full layout.
// A mark "Sticky_Note" (any case) or of blanks only counts as none.
QString Calendar_bracket_part(const QString& mark, const QString& item_id, bool full_layout);

// The date-and-time fields' display: the short-date pattern with a 24-hour
// or 12-hour time, and the fields' width in twips by that and the font size.
struct CalendarPickerFormat {
    QString pattern;
    int width = 1900;
};
CalendarPickerFormat Calendar_picker_format(bool twelve_hour, double font_size);

// Height of one list line in twips: font size x 242 / 10, halves to even.
int Calendar_list_line_height(double font_size);

// ---- Month view, strip and busy days ---------------------------------------------------

// The first of the 42 cells of the month view for a month and a first day of
// the week (1 = Sunday ... 7 = Saturday). A month that begins on the first
// weekday shows the last week of the previous month in its first row.
QDate Calendar_first_cell(int year, int month, int first_weekday);

// The busy days: one count per strip day (today + 0 .. 39), the days before
// today, the days from today + 40 on, and the bold days inside the cells.
struct CalendarBusyCounts {
    std::array<int, 40> strip{};
    int expired = 0;
    int more = 0;
    std::vector<QDate> bold;  // days between the first and the last cell, each once
};
// From the number of dates of each day (the item store's busy days, each
// day once): days without a valid date count nowhere.
CalendarBusyCounts Count_busy_days(const std::vector<CalendarDayCount>& days, const QDate& today,
                                   const QDate& first_cell, const QDate& last_cell);
// The strip label's background by its index 1 .. 40 (packed colours): today
// light green, Saturdays and Sundays light grey, other days light cyan.
long Calendar_strip_color(int index, const QDate& today);

// The day after the run of consecutive expiry days that starts at or touches
// the day (next), or before it (previous). days: the expiry days after the
// day in ascending order (next) or before it in descending order (previous).
QDate Calendar_next_free_day(const QDate& day, const std::vector<QDate>& later_days);
QDate Calendar_previous_free_day(const QDate& day, const std::vector<QDate>& earlier_days);

// ---- Saving ---------------------------------------------------------------------------

// The message of a failed validation, or "" when the fields may be saved.
// The title is the trimmed title; a reminder later than the expiry fails
// only when both are given.
QString Calendar_validation_message(const QString& title, const QDateTime& expiry, const QDateTime& remind);

// The notification time a new item (or a replaced duplicate whose expiry
// changes) gets: now when its expiry has come, else Null; Null without expiry.
QDateTime Calendar_notified_on_insert(const QDateTime& expiry, const QDateTime& now);
// The notification time after an edit: Null when the expiry or the reminder
// lies after now (the item will be announced again); otherwise, with an
// expiry, the stored time or now when there was none; without an expiry the
// stored time stays.
QDateTime Calendar_notified_on_update(const QDateTime& expiry, const QDateTime& remind,
                                      const QDateTime& stored_notified, const QDateTime& now);

// The name in words of a recurrence code: "+1" "1 day", "+7" "7 days", "+M"
// "1 month", "+W..." "1 week", "+Y" "1 year"; "" for any other code.
QString Recurrence_name(const QString& code);

#pragma once
// The text of the printed calendar: a header, then one line per item date of
// the range (an expiry line "(E)" and, for a reminder apart from the expiry,
// a reminder line "(R)"), ordered by date and time to the minute, expiries
// first, then category and title, each followed by the item's content
// wrapped to 70 characters and indented by 7 blanks.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

#include "store/calendar_rows.h"

// "MMM-dd hh:mm" for a date of the present year, else "yyyy-MMM-dd hh:mm".
QString Format_print_calendar_date(const QDateTime& d, const QDateTime& now);
// Breaks the text into lines of at most width characters, each indented;
// a line ends at a line break, else after the last blank or point that fits.
QString Wrap_text_lines(const QString& text, int width, int indentation);
// The report of the days first .. last from the rows the store returns for them.
QString Print_calendar_text(const QDate& first, const QDate& last, const QDateTime& now,
                            const std::vector<CalendarPrintRow>& expiries,
                            const std::vector<CalendarPrintRow>& reminders);
// Writes the report of the range to a new file of the private temporary
// folder, opens it in the text editor, and returns its path.
QString Print_calendar_range(const QDate& first, const QDate& last);

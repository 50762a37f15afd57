#pragma once
// Date texts of the database layer (db_dates.cpp), shared by db.cpp and jet_sql.cpp.
// Dates are kept as local text "YYYY-MM-DD HH:MM:SS"; the parsers below work
// on UTF-8 bytes so the SQL functions need no QString per row.

#include <QByteArray>
#include <QDateTime>

namespace platform::dates {

struct Parts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
};

// "YYYY-MM-DD", "YYYY/MM/DD" (any single non-digit separator), optionally
// followed by " hh:mm[:ss]". Surrounding blanks are allowed.
bool parseStored(const char* text, qsizetype size, Parts& out);

// What the Jet date functions accept: the stored forms above, a short date
// day-month-year or month-day-year in the order of the current locale (2- or
// 4-digit year, any single non-digit separator), optionally with a time
// (" hh:mm[:ss]" with an optional AM/PM), or a time alone (on 1899-12-30).
bool parseJet(const char* text, qsizetype size, Parts& out);

// An OLE date number (days since 1899-12-30, the fraction is the time of day).
bool fromSerial(double serial, Parts& out);

// "YYYY-MM-DD HH:MM:SS"
QByteArray toStored(const Parts& p);

QDateTime toDateTime(const Parts& p);

// Whether the times of the current locale carry a morning/afternoon
// designator (AM/PM, or the language's own words for them): its times are
// on the 12-hour clock.
bool twelveHourClock();

// The local moment of time on day. A time that the local clocks skip (the
// hour a daylight-saving change leaves out) is the moment as long after the
// day's start: a date, never no date, so that writing it back keeps one.
QDateTime localDateTime(const QDate& day, const QTime& time);

}  // namespace platform::dates

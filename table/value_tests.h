#pragma once
// The tests of typed values that the table window makes: is a text a number,
// is it a date (in the user's day/month/year order, with an optional time).

#include <QDateTime>
#include <QString>

#include "store/item_rows.h"

// A number as a user types one: optional blanks and sign, digits with one
// decimal point or comma, an optional exponent ("12", "-3.5", "1e3").
bool Is_numeric_text(const QString& text);
// The number of such a text (0 when it is none).
double Numeric_value(const QString& text);

// Reads a date typed in the locale's order of day, month and year
// ("31/12/1999", "31.12.99", "31/12/1999 23:59", "31/12/1999 11:59:00 PM")
// or as "yyyy-mm-dd [hh:mm[:ss]]". False when the text is no date.
bool Text_to_date(const QString& text, QDateTime& date);
inline bool Is_date_text(const QString& text) {
    QDateTime d;
    return Text_to_date(text, d);
}

/*
 * Decides whether typed text is a number or a date and converts it. Both tests match the whole
 * text against a pattern first, so trailing characters make it fail. Dates then go through field
 * order, century and AM/PM steps before Qt checks the calendar.
 */
#include "table/value_tests.h"

#include <QRegularExpression>

#include "store/utilities.h"

bool Is_numeric_text(const QString& text) {
    static const QRegularExpression number(
        QStringLiteral(R"(^\s*[+-]?(\d+([.,]\d*)?|[.,]\d+)([eEdD][+-]?\d+)?\s*$)"));
    return number.match(text).hasMatch();
}

double Numeric_value(const QString& text) {
    if (!Is_numeric_text(text)) return 0;
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.replace(QLatin1Char('d'), QLatin1Char('e'));
    t.replace(QLatin1Char('D'), QLatin1Char('e'));
    return t.toDouble();
}

bool Text_to_date(const QString& text, QDateTime& date) {
    static const QRegularExpression iso(
        QStringLiteral(R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    static const QRegularExpression local(QStringLiteral(
        R"(^\s*(\d{1,4})[/.\-](\d{1,2})[/.\-](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([aApP][mM])?)?\s*$)"));
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    QString ampm;
    // ISO goes first because the local pattern also accepts dashes and, in day-first order, would
    // take 1999 as the day. A missing time yields zeros, so midnight.
    if (const auto r = iso.match(text); r.hasMatch()) {
        y = r.captured(1).toInt();
        m = r.captured(2).toInt();
        d = r.captured(3).toInt();
        hh = r.captured(4).toInt();
        mm = r.captured(5).toInt();
        ss = r.captured(6).toInt();
    } else if (const auto r2 = local.match(text); r2.hasMatch()) {
        const int a = r2.captured(1).toInt(), b = r2.captured(2).toInt(), c = r2.captured(3).toInt();
        const QString order = Short_date_pattern();
        if (order.startsWith(QLatin1String("yy"))) {
            y = a; m = b; d = c;
        } else if (order.startsWith(QLatin1String("MM"))) {
            m = a; d = b; y = c;
        } else {
            d = a; m = b; y = c;
        }
        // The typed length decides: "29" gives 2029, "30" gives 1930, "0099" stays 99.
        if (r2.captured(order.startsWith(QLatin1String("yy")) ? 1 : 3).size() <= 2) y += y < 30 ? 2000 : 1900;
        hh = r2.captured(4).toInt();
        mm = r2.captured(5).toInt();
        ss = r2.captured(6).toInt();
        ampm = r2.captured(7).toLower();
    } else {
        return false;
    }
    if (!ampm.isEmpty()) {
        if (hh < 1 || hh > 12) return false;
        if (ampm == QLatin1String("pm") && hh != 12) hh += 12;
        if (ampm == QLatin1String("am") && hh == 12) hh = 0;
    }
    const QDate day(y, m, d);
    const QTime time(hh, mm, ss);
    // Rejects 31 February or 24:00, leaving the caller's date untouched.
    if (!day.isValid() || !time.isValid()) return false;
    date = QDateTime(day, time);
    return true;
}

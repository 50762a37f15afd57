// Date texts of the database layer: the stored form, the forms the Jet date
// functions accept, OLE date numbers. They work on UTF-8 bytes, so the SQL
// functions need no QString per row.
#include "platform/db_dates.h"

#include <QDate>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace platform {

namespace dates {

namespace {

// Text is read through a Cursor that moves forward over a byte range, and the parsers fill a Parts
// field by field. parseJet tries parseStored first when the text starts with four digits, then
// falls back to the day and month order of the locale; both end in parseOptionalTime, which
// insists that nothing is left over. fromSerial fills the same Parts from a number, and toStored
// and toDateTime turn Parts into text or a QDateTime. A parser may have written part of its result
// before it fails, so out counts only when true comes back.
inline bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
inline char asciiLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : static_cast<char>(c); }

// 0: day-month-year, 1: month-day-year, 2: year-month-day
int localeDateOrder() {
    // Only the order of the first d, M and y in the pattern matters: "M/d/yy" gives 1, "dd.MM.yy"
    // gives 0, "yyyy-MM-dd" gives 2.
    const QString f = QLocale().dateFormat(QLocale::ShortFormat);
    qsizetype d = f.indexOf(QLatin1Char('d'));
    qsizetype m = f.indexOf(QLatin1Char('M'));
    qsizetype y = f.indexOf(QLatin1Char('y'));
    if (y >= 0 && (d < 0 || y < d) && (m < 0 || y < m)) return 2;
    if (m >= 0 && d >= 0 && m < d) return 1;
    return 0;
}

struct Cursor {
    const char* p;
    const char* e;
    bool atEnd() const { return p >= e; }
    char peek() const { return p < e ? *p : '\0'; }
    void skipBlanks() {
        while (p < e && (*p == ' ' || *p == '\t')) ++p;
    }
    // Reads 1..maxDigits digits; returns the count read.
    int number(int maxDigits, int& value) {
        int n = 0;
        value = 0;
        while (p < e && n < maxDigits && isDigit(static_cast<unsigned char>(*p))) {
            value = value * 10 + (*p - '0');
            ++p;
            ++n;
        }
        // With maxDigits 4, "20245" stops after 2024 and returns 0, so a longer number is refused
        // rather than split. The cursor has moved by then; a caller that wants another try must
        // restore it.
        if (n == maxDigits && p < e && isDigit(static_cast<unsigned char>(*p))) return 0;  // too long
        return n;
    }
    // Any non-digit counts, even a letter or a blank, but just one: in "5. 3. 2024" the blank
    // after the dot makes the next number() return 0.
    bool nonDigitSeparator() {
        if (p >= e || isDigit(static_cast<unsigned char>(*p))) return false;
        // one character, possibly multi-byte
        ++p;
        while (p < e && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) ++p;
        return true;
    }
};

// The upper limit keeps the year at the four digits toStored writes; QDate refuses days such as
// 2023-02-29.
bool validDate(int y, int m, int d) { return y >= 100 && y <= 9999 && QDate::isValid(y, m, d); }

// " hh:mm[:ss]" with an optional AM/PM when allowAmPm.
bool parseTime(Cursor& c, Parts& out, bool allowAmPm) {
    int h, mi, s = 0;
    if (c.number(2, h) == 0) return false;
    if (c.peek() != ':') return false;
    ++c.p;
    // Minutes and seconds need exactly two digits: "9:05" passes, "9:5" does not.
    if (c.number(2, mi) != 2) return false;
    if (c.peek() == ':') {
        ++c.p;
        if (c.number(2, s) != 2) return false;
    }
    c.skipBlanks();
    if (allowAmPm && !c.atEnd()) {
        char a = asciiLower(static_cast<unsigned char>(*c.p));
        if (a == 'a' || a == 'p') {
            ++c.p;
            if (!c.atEnd() && asciiLower(static_cast<unsigned char>(*c.p)) == 'm') ++c.p;
            // The hour is checked before it is converted, so "13:00 PM" and "0:15 AM" fail. 12:30
            // AM becomes 0:30, 12:30 PM stays 12:30, and 1:05 p becomes 13:05, as the m is
            // optional.
            if (h < 1 || h > 12) return false;
            if (a == 'a' && h == 12) h = 0;
            if (a == 'p' && h != 12) h += 12;
            c.skipBlanks();
        }
    }
    if (h > 23 || mi > 59 || s > 59) return false;
    out.hour = h;
    out.minute = mi;
    out.second = s;
    return true;
}

bool parseOptionalTime(Cursor& c, Parts& out, bool allowAmPm) {
    // A date without a time means midnight, whatever out held before.
    out.hour = out.minute = out.second = 0;
    if (c.atEnd()) return true;
    if (*c.p != ' ' && *c.p != 'T' && *c.p != '\t') return false;
    ++c.p;
    c.skipBlanks();
    if (c.atEnd()) return true;
    if (!parseTime(c, out, allowAmPm)) return false;
    c.skipBlanks();
    return c.atEnd();
}

Cursor trimmed(const char* text, qsizetype size) {
    Cursor c{text, text + size};
    c.skipBlanks();
    while (c.e > c.p && (c.e[-1] == ' ' || c.e[-1] == '\t')) --c.e;
    return c;
}

}  // namespace

// The year needs all four digits, month and day one or two, so "2024-3-5" is accepted. Empty text
// fails at the year.
bool parseStored(const char* text, qsizetype size, Parts& out) {
    if (!text) return false;
    Cursor c = trimmed(text, size);
    int y, m, d;
    if (c.number(4, y) != 4) return false;
    if (!c.nonDigitSeparator()) return false;
    if (c.number(2, m) == 0) return false;
    if (!c.nonDigitSeparator()) return false;
    if (c.number(2, d) == 0) return false;
    if (!validDate(y, m, d)) return false;
    out.year = y;
    out.month = m;
    out.day = d;
    return parseOptionalTime(c, out, false);
}

bool parseJet(const char* text, qsizetype size, Parts& out) {
    if (!text) return false;
    Cursor c = trimmed(text, size);
    if (c.atEnd()) return false;
    // Kept so that each attempt can begin again at the first digit.
    Cursor start = c;
    int n1;
    int len1 = c.number(4, n1);
    if (len1 == 0) return false;
    if (c.peek() == ':') {  // a time alone
        c = start;
        out.year = 1899;
        out.month = 12;
        out.day = 30;
        if (!parseTime(c, out, true)) return false;
        c.skipBlanks();
        return c.atEnd();
    }
    // "2024-03-05 2:30 PM" fails as a stored form because of the PM, then passes below, where
    // AM/PM is allowed.
    if (len1 == 4) {
        c = start;
        if (parseStored(c.p, c.e - c.p, out)) return true;
        c = start;
        c.number(4, n1);
    }
    int n2, n3;
    if (!c.nonDigitSeparator()) return false;
    int len2 = c.number(4, n2);
    if (len2 == 0) return false;
    if (!c.nonDigitSeparator()) return false;
    int len3 = c.number(4, n3);
    if (len3 == 0) return false;
    int y, m, d, lenY;
    // Three or four leading digits can only be a year, so the locale is asked only for shorter
    // ones.
    int order = len1 >= 3 ? 2 : localeDateOrder();
    if (order == 2) {
        y = n1, m = n2, d = n3, lenY = len1;
    } else if (order == 1) {
        m = n1, d = n2, y = n3, lenY = len3;
    } else {
        d = n1, m = n2, y = n3, lenY = len3;
    }
    if (order != 2 && (len1 > 2 || len2 > 2)) return false;
    // The count of digits decides, not the value: "29" becomes 2029 and "30" becomes 1930, while
    // "0029" stays 29 and validDate refuses it.
    if (lenY <= 2) y += y < 30 ? 2000 : 1900;
    if (!validDate(y, m, d)) return false;
    out.year = y;
    out.month = m;
    out.day = d;
    return parseOptionalTime(c, out, true);
}

bool fromSerial(double serial, Parts& out) {
    if (!std::isfinite(serial) || serial < -657434.0 || serial > 2958466.0) return false;
    double whole = std::trunc(serial);
    // The fraction counts forward from midnight even for negative numbers: -1.25 is 1899-12-29
    // 06:00, not a quarter day before it.
    double frac = std::fabs(serial - whole);
    qint64 secs = std::llround(frac * 86400.0);
    qint64 days = static_cast<qint64>(whole);
    if (secs >= 86400) {
        secs -= 86400;
        days += serial < 0 ? -1 : 1;
    }
    QDate date = QDate(1899, 12, 30).addDays(days);
    if (!date.isValid()) return false;
    out.year = date.year();
    out.month = date.month();
    out.day = date.day();
    out.hour = static_cast<int>(secs / 3600);
    out.minute = static_cast<int>(secs / 60 % 60);
    out.second = static_cast<int>(secs % 60);
    return true;
}

QByteArray toStored(const Parts& p) {
    char buf[32];
    // Zero padding gives each field a fixed width, so comparing stored texts as text also orders
    // them by time.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                  p.minute, p.second);
    return QByteArray(buf);
}

QDateTime localDateTime(const QDate& day, const QTime& time) {
    const QDateTime d(day, time);
    // If the clocks jump from 02:00 to 03:00 and Qt reports 02:30 as invalid, the result is two
    // and a half hours after midnight, 03:30. An invalid day or time still gives an invalid
    // result.
    if (!d.isValid() && day.isValid() && time.isValid())
        return day.startOfDay().addMSecs(time.msecsSinceStartOfDay());
    return d;
}

// A stored time that the local clocks skip was written in another zone, or
// by another program.
QDateTime toDateTime(const Parts& p) {
    return localDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second));
}

bool twelveHourClock() {
    const QString f = QLocale().timeFormat(QLocale::ShortFormat);
    bool quoted = false;
    for (QChar c : f) {
        // Text in quotes is literal, so an a inside it is no designator. A doubled quote flips the
        // flag twice and changes nothing.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('a') || c == QLatin1Char('A'))) return true;
    }
    return false;
}

}  // namespace dates

}  // namespace platform

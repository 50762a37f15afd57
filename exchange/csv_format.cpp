#include "exchange/csv_format.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <QStringDecoder>

#include "platform/db.h"

void Append_csv_value(QByteArray& out, const char* utf8, qsizetype size) {
    out += '"';
    const char* p = utf8;
    const char* end = utf8 + size;
    while (p < end) {
        const char* q = static_cast<const char*>(memchr(p, '"', static_cast<size_t>(end - p)));
        if (!q) {
            out.append(p, end - p);
            break;
        }
        out.append(p, q - p + 1);
        out += '"';
        p = q + 1;
    }
    out += "\",";
}

namespace {

// Code page 1252 at 0x80..0x9F; the rest is Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }
bool isLineEnd(QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); }

}  // namespace

QString Decode_csv_bytes(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF")) view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) return text;
    text.clear();
    text.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        text += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
    }
    return text;
}

QList<Csv_line> Read_csv_lines(const QString& text) {
    QList<Csv_line> lines;
    Csv_line line;
    const QChar* p = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    lines.reserve(text.size() / 128 + 1);
    line.reserve(16);
    auto endLine = [&] {
        if (!(line.size() == 1 && line.front().text.isEmpty() && !line.front().quoted)) lines.append(std::move(line));
        line = Csv_line();
        line.reserve(16);
    };
    auto skipLineEnd = [&] {
        if (i < n && p[i] == QLatin1Char('\r')) ++i;
        if (i < n && p[i] == QLatin1Char('\n')) ++i;
    };
    while (i < n) {
        while (i < n && isBlank(p[i])) ++i;
        Csv_value v;
        if (i < n && p[i] == QLatin1Char('"')) {
            v.quoted = true;
            ++i;
            qsizetype start = i;
            for (;;) {
                if (i >= n) {
                    v.text += QStringView(p + start, i - start);
                    break;
                }
                if (p[i] != QLatin1Char('"')) {
                    ++i;
                    continue;
                }
                if (i + 1 < n && p[i + 1] == QLatin1Char('"')) {
                    v.text += QStringView(p + start, i - start + 1);
                    i += 2;
                    start = i;
                    continue;
                }
                qsizetype k = i + 1;
                while (k < n && isBlank(p[k])) ++k;
                if (k >= n || p[k] == QLatin1Char(',') || isLineEnd(p[k])) {
                    v.text += QStringView(p + start, i - start);
                    i = k;
                    break;
                }
                ++i;  // a lone quote inside the value
            }
        } else {
            const qsizetype start = i;
            while (i < n && p[i] != QLatin1Char(',') && !isLineEnd(p[i])) ++i;
            qsizetype end = i;
            while (end > start && isBlank(p[end - 1])) --end;
            v.text = QString(p + start, end - start);
        }
        line.append(std::move(v));
        if (i >= n) break;
        if (p[i] == QLatin1Char(',')) {
            ++i;
            if (i >= n) {
                line.append(Csv_value{});
                break;
            }
            // The value after the comma that closes a line is empty.
            qsizetype k = i;
            while (k < n && isBlank(p[k])) ++k;
            if (k < n && isLineEnd(p[k])) {
                line.append(Csv_value{});
                i = k;
                skipLineEnd();
                endLine();
            }
            continue;
        }
        skipLineEnd();
        endLine();
    }
    if (!line.isEmpty()) endLine();
    return lines;
}

QString Replace_doubled_quotes(const QString& text) {
    QString result;
    bool inside = false;
    qsizetype copy = 0;
    qsizetype i = text.indexOf(QLatin1Char('"'));
    while (i >= 0) {
        if (!inside) {
            inside = true;
            i = text.indexOf(QLatin1Char('"'), i + 1);
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
            result += QStringView(text).mid(copy, i - copy);
            result += QStringLiteral("&quot;");
            copy = i + 2;
            i = text.indexOf(QLatin1Char('"'), i + 2);
        } else {
            inside = false;
            i = text.indexOf(QLatin1Char('"'), i + 1);
        }
    }
    result += QStringView(text).mid(copy);
    return result;
}

bool Is_csv_number(const QString& text) {
    // Plain digits, the common case, without the locale's parser.
    if (!text.isEmpty() && text.size() < 19 &&
        std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }))
        return true;
    const QString t = text.trimmed();
    if (t.isEmpty() || !std::any_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) return false;
    bool ok = false;
    QLocale::c().toDouble(t, &ok);
    if (ok) return true;
    QLocale().toDouble(t, &ok);
    return ok;
}

QDateTime Csv_date(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 6 || !t.at(0).isDigit()) return {};
    QDateTime d = platform::storedToDateTime(t);
    if (d.isValid()) return d;
    d = QDateTime::fromString(t, Qt::ISODate);
    if (d.isValid()) return d;
    for (const QLocale& locale : {QLocale(), QLocale::system()}) {
        const QString date_format = locale.dateFormat(QLocale::ShortFormat);
        for (const QString& time_format :
             {locale.timeFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat),
              QStringLiteral("HH:mm:ss"), QStringLiteral("H:mm:ss")}) {
            d = locale.toDateTime(t, date_format + QLatin1Char(' ') + time_format);
            if (d.isValid()) return d;
        }
        const QDate day = locale.toDate(t, date_format);
        if (day.isValid()) return QDateTime(day, QTime(0, 0));
        const QDate long_year = locale.toDate(t, QString(date_format).replace(QStringLiteral("yy"), QStringLiteral("yyyy")));
        if (long_year.isValid() && !date_format.contains(QStringLiteral("yyyy"))) return QDateTime(long_year, QTime(0, 0));
    }
    return {};
}

#include "exchange/csv_format.h"

#include <QLocale>
#include <algorithm>
#include <cstring>
#include <optional>
#include <QStringDecoder>

#include "platform/db.h"
#include "platform/db_dates.h"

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

}  // namespace

namespace {
// Text saved as UTF-16 ("Unicode" in many programs) starts with its byte-order
// mark; such a file is read as that text.
std::optional<QStringDecoder::Encoding> utf16Mark(QByteArrayView bytes) {
    if (bytes.startsWith("\xFF\xFE")) return QStringDecoder::Utf16LE;
    if (bytes.startsWith("\xFE\xFF")) return QStringDecoder::Utf16BE;
    return std::nullopt;
}
// The bytes less a last UTF-8 character that the end of the head cut short
// (its lead byte and fewer continuation bytes than the lead asks for).
QByteArrayView withoutCutCharacter(QByteArrayView head) {
    qsizetype lead = head.size();
    while (lead > 0 && head.size() - lead < 4 && (static_cast<unsigned char>(head[lead - 1]) & 0xC0) == 0x80) --lead;
    if (lead == 0) return head;
    const auto b = static_cast<unsigned char>(head[lead - 1]);
    const qsizetype wanted = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    return head.size() - (lead - 1) < wanted ? head.first(lead - 1) : head;
}
}  // namespace

bool Is_csv_binary(QByteArrayView head) {
    if (utf16Mark(head)) return false;
    const auto zeros = std::count(head.begin(), head.end(), '\0');
    if (zeros == 0) return false;
    // Text with a stray zero byte (a value that held one) is still text; a
    // database, a picture or an archive has many, or bytes that are no UTF-8.
    return zeros * 16 > head.size() || !withoutCutCharacter(head).isValidUtf8();
}

QString Decode_csv_bytes(const QByteArray& bytes) {
    QByteArrayView view(bytes);
    if (const auto utf16 = utf16Mark(view)) {
        QStringDecoder decoder(*utf16, QStringDecoder::Flag::Stateless);
        return decoder.decode(view.sliced(2));
    }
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

namespace {
// Valid UTF-8: plain ASCII is skipped eight bytes at a time, and every run
// of other bytes is checked alone (an ASCII byte never belongs to a longer
// sequence, so the text is valid when every run is).
bool validUtf8(QByteArrayView text) {
    const char* p = text.data();
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        quint64 word;
        if (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ull) == 0)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(p[i]) < 0x80) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && static_cast<unsigned char>(p[end]) >= 0x80) ++end;
        if (!QByteArrayView(p + i, end - i).isValidUtf8()) return false;
        i = end;
    }
    return true;
}
}  // namespace

QChar Csv_other_separator(QByteArrayView utf8) {
    qsizetype i = 0;
    const qsizetype n = utf8.size();
    while (i < n && (utf8[i] == '\r' || utf8[i] == '\n' || utf8[i] == ' ')) ++i;
    qsizetype commas = 0, semicolons = 0, tabs = 0;
    for (; i < n && utf8[i] != '\r' && utf8[i] != '\n'; ++i) {
        if (utf8[i] == ',') ++commas;
        else if (utf8[i] == ';') ++semicolons;
        else if (utf8[i] == '\t') ++tabs;
    }
    if (semicolons <= commas && tabs <= commas) return {};
    return semicolons >= tabs ? QLatin1Char(';') : QLatin1Char('\t');
}

QByteArrayView Csv_utf8_of(const QByteArray& bytes, QByteArray& storage) {
    QByteArrayView view(bytes);
    if (utf16Mark(view)) {
        storage = Decode_csv_bytes(bytes).toUtf8();
        return storage;
    }
    // The mark, and a second one after it, which the decoder of the whole
    // text (Decode_csv_bytes) leaves out too.
    for (int marks = 0; marks < 2 && view.startsWith("\xEF\xBB\xBF"); ++marks) view = view.sliced(3);
    if (validUtf8(view)) return view;
    storage = Decode_csv_bytes(bytes).toUtf8();
    return storage;
}

namespace {
bool isBlankByte(char c) { return c == ' ' || c == '\t'; }
bool isLineEndByte(char c) { return c == '\r' || c == '\n'; }

// Whether a line of p[from, to) after the first begins as a record does: an
// item number (digits, quoted or not), a comma, and the commas of the values
// that come before a record's content (so that a content line such as
// "10,000 euros saved" is not taken for one).
bool holdsRecordStart(const char* p, qsizetype from, qsizetype to) {
    constexpr int kCommasBeforeContent = 7;
    for (qsizetype i = from; i < to; ++i) {
        if (p[i] != '\n') continue;
        qsizetype k = i + 1;
        while (k < to && isBlankByte(p[k])) ++k;
        const bool quoted = k < to && p[k] == '"';
        if (quoted) ++k;
        const qsizetype digits = k;
        while (k < to && p[k] >= '0' && p[k] <= '9') ++k;
        if (k == digits) continue;
        if (quoted) {
            if (k >= to || p[k] != '"') continue;
            ++k;
        }
        while (k < to && isBlankByte(p[k])) ++k;
        if (k >= to || p[k] != ',') continue;
        int commas = 0;
        for (; k < to && p[k] != '\n' && commas < kCommasBeforeContent; ++k) commas += p[k] == ',';
        if (commas >= kCommasBeforeContent) return true;
    }
    return false;
}
}  // namespace

void Csv_utf8_reader::readValue(Csv_utf8_value& v) {
    const char* p = p_;
    const qsizetype n = n_;
    qsizetype& i = i_;
    v.joined.clear();
    v.text = {};
    v.quoted = false;
    if (i < n && p[i] == '"') {
        v.quoted = true;
        const qsizetype opening = i;
        ++i;
        qsizetype start = i;
        // The value's pieces: one is a view, more are joined.
        int pieces = 0;
        auto piece = [&](qsizetype from, qsizetype size) {
            if (pieces++ == 0) {
                v.text = QByteArrayView(p + from, size);
                return;
            }
            if (pieces == 2) v.joined = v.text.toByteArray();
            v.joined.append(p + from, size);
            v.text = v.joined;
        };
        for (;;) {
            if (i >= n) {
                piece(start, i - start);
                // The quote never closes: when the lines it took hold
                // records, the file is damaged there, not merely cut short.
                if (unclosed_line_ == 0 && holdsRecordStart(p, opening, n))
                    unclosed_line_ = 1 + std::count(p, p + opening, '\n');
                break;
            }
            const void* quote = std::memchr(p + i, '"', static_cast<size_t>(n - i));
            if (!quote) {
                i = n;
                continue;
            }
            i = static_cast<const char*>(quote) - p;
            if (i + 1 < n && p[i + 1] == '"') {
                piece(start, i - start + 1);
                i += 2;
                start = i;
                continue;
            }
            qsizetype k = i + 1;
            while (k < n && isBlankByte(p[k])) ++k;
            if (k >= n || p[k] == ',' || isLineEndByte(p[k])) {
                piece(start, i - start);
                i = k;
                break;
            }
            ++i;  // a lone quote inside the value
        }
    } else {
        const qsizetype start = i;
        while (i < n && p[i] != ',' && !isLineEndByte(p[i])) ++i;
        qsizetype end = i;
        while (end > start && isBlankByte(p[end - 1])) --end;
        v.text = QByteArrayView(p + start, end - start);
    }
}

void Csv_utf8_reader::readLine(std::vector<Csv_utf8_value>& line) {
    const char* p = p_;
    const qsizetype n = n_;
    qsizetype& i = i_;
    size_t count = 0;
    auto add = [&]() -> Csv_utf8_value& {
        if (count == line.size()) line.emplace_back();
        return line[count++];
    };
    auto addEmpty = [&] {
        Csv_utf8_value& v = add();
        v.text = {};
        v.quoted = false;
        v.joined.clear();
    };
    auto skipLineEnd = [&] {
        if (i < n && p[i] == '\r') ++i;
        if (i < n && p[i] == '\n') ++i;
    };
    for (;;) {
        while (i < n && isBlankByte(p[i])) ++i;
        readValue(add());
        if (i >= n) break;
        if (p[i] == ',') {
            ++i;
            if (i >= n) {
                addEmpty();
                break;
            }
            // The value after the comma that closes a line is empty.
            qsizetype k = i;
            while (k < n && isBlankByte(p[k])) ++k;
            if (k < n && isLineEndByte(p[k])) {
                addEmpty();
                i = k;
                skipLineEnd();
                break;
            }
            continue;
        }
        skipLineEnd();
        break;
    }
    line.resize(count);
}

bool Csv_utf8_reader::next(std::vector<Csv_utf8_value>& line) {
    while (i_ < n_) {
        readLine(line);
        if (!(line.size() == 1 && line.front().text.isEmpty() && !line.front().quoted)) return true;
    }
    line.clear();
    return false;
}

QList<Csv_line> Read_csv_lines(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    Csv_utf8_reader reader(utf8);
    std::vector<Csv_utf8_value> line;
    QList<Csv_line> lines;
    while (reader.next(line)) {
        Csv_line l;
        l.reserve(static_cast<qsizetype>(line.size()));
        for (const Csv_utf8_value& v : line) l.append(Csv_value{QString::fromUtf8(v.text), v.quoted});
        lines.append(std::move(l));
    }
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

namespace {

// The dates the database holds are of the years 100 to 9999; the readings
// below accept others ("0016-03-01" as an ISO date), which would be stored
// as text that no longer reads as a date.
QDateTime storable(const QDateTime& d) {
    const int year = d.date().year();
    return year >= 100 && year <= 9999 ? d : QDateTime();
}

QDateTime anyDate(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() < 6 || !t.at(0).isDigit()) return {};
    QDateTime d = platform::storedToDateTime(t);
    if (d.isValid()) return d;
    d = QDateTime::fromString(t, Qt::ISODate);
    if (d.isValid()) return d;
    // The short date of the regional settings as the database's date
    // functions read it: day and month in the regional order, with or
    // without leading zeros, any separator, a year of two digits in 1930 to
    // 2029, an optional time. (The locale's own reading of "yy" puts every
    // two-digit year in the 1900s, and wants the leading zeros.)
    {
        const QByteArray u = t.toUtf8();
        platform::dates::Parts p;
        if (platform::dates::parseJet(u.constData(), u.size(), p)) {
            d = platform::dates::toDateTime(p);
            if (d.isValid()) return d;
        }
    }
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

}  // namespace

QDateTime Csv_date(const QString& text) { return storable(anyDate(text)); }

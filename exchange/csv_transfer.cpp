#include "exchange/csv_transfer.h"

#include <QSaveFile>

#include <cmath>
#include <vector>

#include "exchange/csv_format.h"
#include "platform/db.h"
#include "store/exchange_rows.h"
#include "store/numbers.h"

namespace {

constexpr qint64 kProgressEvery = 2000;
constexpr qsizetype kFlushBytes = 1 << 20;

[[noreturn]] void fileFailure(const QSaveFile& file) {
    throw platform::Error(platform::kErrDiskFull, file.errorString());
}

// A stored date in the export's form; stored dates already have it.
QByteArray exportDate(const char* value, int size) {
    if (size == 19) return QByteArray(value, size);
    const QDateTime d = platform::storedToDateTime(QString::fromUtf8(value, size));
    if (!d.isValid()) return QByteArray(value, size);
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
}

}  // namespace

qint64 Write_recordset_csv(platform::Database& db, const QString& path, const Csv_progress& progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fileFailure(file);
    QByteArray out;
    out.reserve(kFlushBytes + 65536);
    std::vector<bool> is_date;
    qint64 count = 0;
    auto flush = [&] {
        if (file.write(out) != out.size()) fileFailure(file);
        out.clear();
    };
    Walk_all_item_rows(
        db,
        [&](const QList<QByteArray>& names) {
            for (const QByteArray& name : names) {
                Append_csv_value(out, name);
                is_date.push_back(name.startsWith("date_"));
            }
            out += "\r\n";
        },
        [&](const char* const* values, const int* sizes) {
            for (size_t i = 0; i < is_date.size(); ++i) {
                if (!values[i]) out += "\"\",";
                else if (is_date[i]) Append_csv_value(out, exportDate(values[i], sizes[i]));
                else Append_csv_value(out, values[i], sizes[i]);
            }
            out += "\r\n";
            ++count;
            if (out.size() >= kFlushBytes) flush();
            if (progress && count % kProgressEvery == 0) progress(count);
            return true;
        });
    flush();
    if (!file.commit()) fileFailure(file);
    return count;
}

namespace {

constexpr int kFields = 12;

bool startsRecord(const QString& v) {
    return !v.isEmpty() && Is_csv_number(v) && !v.contains(QLatin1Char('-'));
}

// The item number a record starts with: a whole number from 1 to the
// largest Long, digits only (blanks and a plus sign around them allowed).
// 0 for anything else ("1.5", "1e300", "99999999999999999999"): a number
// the counter of new items could not go on from.
qint64 itemNumber(const QString& v) {
    QStringView t = QStringView(v).trimmed();
    if (t.startsWith(QLatin1Char('+'))) t = t.sliced(1);
    if (t.isEmpty() || t.size() > 10) return 0;
    qint64 n = 0;
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
        n = n * 10 + (c.unicode() - '0');
    }
    return n <= kLongMax ? n : 0;
}

// A collection must be a name: not blank, not a number. A category must not
// be blank; a numeric category is a name the program's own export holds.
bool unusableCollection(const QString& v) { return v.trimmed().isEmpty() || Is_csv_number(v); }
bool unusableCategory(const QString& v) { return v.trimmed().isEmpty(); }

// A date as stored ("" when the value is no date); the export's form is kept as it is.
QString storedDate(const QString& v) {
    if (v.isEmpty()) return {};
    if (v.size() == 19 && v.at(4) == QLatin1Char('-') && platform::storedToDateTime(v).isValid()) return v;
    const QDateTime d = Csv_date(v);
    return d.isValid() ? platform::dateTimeToStored(d) : QString();
}

// The stream of values of the lines, as the old files are read.
struct Stream {
    const QList<Csv_line>& lines;
    qsizetype line = 0;
    qsizetype index = 0;
    bool atEnd() const { return line >= lines.size(); }
    QString next() {
        const Csv_value& v = lines[line][index];
        if (++index >= lines[line].size()) {
            ++line;
            index = 0;
        }
        return v.quoted ? v.text : Replace_doubled_quotes(v.text);
    }
};

bool wellFormed(const Csv_line& l) {
    if (l.size() == kFields + 1) return l.back().text.isEmpty() && !l.back().quoted;
    return l.size() == kFields;
}

}  // namespace

Csv_import_result Import_csv_text(platform::Database& db, const QString& text, const Csv_format_question& question,
                                  const Csv_progress& progress) {
    const QList<Csv_line> lines = Read_csv_lines(text);
    Csv_import_result r;
    QString last_item_id;
    bool format_error = false;
    qint64 handled = 0;
    platform::Transaction transaction(db);
    Item_inserter inserter(db);

    // Writes one record; false when the user ended the import at the question.
    auto store = [&](const QString& start, qint64 item_nr, const QStringList& f) -> bool {
        if (format_error) {
            if (!question(last_item_id)) return false;
            format_error = false;
        }
        const QString dates[4] = {storedDate(f[7]), storedDate(f[8]), storedDate(f[9]), storedDate(f[10])};
        const QStringView fields[11] = {f[0], f[1], f[2], f[3], f[4], f[5], f[6], dates[0], dates[1], dates[2], dates[3]};
        if (inserter.insert(item_nr, fields)) ++r.imported;
        else ++r.duplicates;
        last_item_id = start;
        if (progress && ++handled % kProgressEvery == 0) progress(handled);
        return true;
    };

    Stream s{lines};
    while (!s.atEnd()) {
        // A well-formed line is taken field by field.
        if (s.index == 0 && wellFormed(lines[s.line]) && startsRecord(lines[s.line][0].text)) {
            const Csv_line& l = lines[s.line];
            ++s.line;
            const qint64 item_nr = itemNumber(l[0].text);
            if (item_nr == 0 || unusableCollection(l[1].text) || unusableCategory(l[2].text)) {
                format_error = true;
                ++r.dropped;
                continue;
            }
            QStringList f;
            f.reserve(kFields - 1);
            for (int i = 1; i < kFields; ++i) f << l[i].text;
            if (!store(l[0].text, item_nr, f)) break;
            continue;
        }
        const QString v = s.next();
        if (!startsRecord(v)) continue;
        const qint64 item_nr = itemNumber(v);
        if (item_nr == 0) {
            format_error = true;
            ++r.dropped;
            continue;
        }
        // The forgiving reading of a damaged record.
        QStringList f;
        bool ended = false;
        auto read = [&](QString& out) {
            if (s.atEnd()) {
                r.incomplete = true;
                ended = true;
                return false;
            }
            out = s.next();
            return true;
        };
        QString collection, cat, mark, id, seq, title, content, x, remind, notified, ref;
        if (!read(collection)) break;
        if (unusableCollection(collection)) {
            format_error = true;
            ++r.dropped;
            continue;
        }
        if (!read(cat)) break;
        if (unusableCategory(cat)) {
            format_error = true;
            ++r.dropped;
            continue;
        }
        if (!read(mark) || !read(id) || !read(seq) || !read(title)) break;
        while (title.trimmed().isEmpty())
            if (!read(title)) break;
        if (ended || !read(content) || !read(x)) break;
        while (!Csv_date(x).isValid() && !x.isEmpty()) {
            content += x;
            if (!read(x)) break;
        }
        if (ended || !read(remind) || !read(notified) || !read(ref)) break;
        f << collection << cat << mark << id << seq << title << content << x << remind << notified << ref;
        if (!store(v, item_nr, f)) break;
    }
    transaction.commit();
    return r;
}

#include "exchange/csv_transfer.h"

#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <vector>

#include "exchange/csv_format.h"
#include "platform/db.h"
#include "store/exchange_rows.h"
#include "store/numbers.h"

namespace {

constexpr qint64 kProgressEvery = 2000;
// Values read without a record between two reports: a large file that holds
// few records or none (a log, a table of another program) is read for
// seconds, and the program answers meanwhile.
constexpr qint64 kProgressEveryValues = 1 << 16;
// The page cache of an import: measured on 100,000 items, 32 MB keeps the
// indexes' pages in memory; a cache of the whole file was no faster (its
// memory has to be faulted in).
constexpr qint64 kImportCacheLimit = qint64(32) << 20;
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

// The export reads the items as they stand when it starts, in one read
// transaction; the program's own work on the session (the lock, the due-item
// check) waits meanwhile. Its end commits: a read changes nothing.
class Reading {
public:
    explicit Reading(platform::Database& db) : db_(db) { db_.beginReadTrans(); }
    ~Reading() {
        try {
            db_.commitTrans();
        } catch (...) {
            try {
                db_.rollbackTrans();
            } catch (...) {
            }
        }
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    platform::Database& db_;
};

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
    const Reading reading(db);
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

// Whether the text has the stored form "yyyy-MM-dd HH:mm:ss" character for
// character. The database compares dates as this text, so a date in another
// form (an ISO date with its "T", written by other programs) would sort after
// the same day's other times and fall due only at the next day.
bool hasStoredForm(const QString& v) {
    if (v.size() != 19) return false;
    for (qsizetype i = 0; i < 19; ++i) {
        const QChar c = v.at(i);
        const char wanted = i == 4 || i == 7 ? '-' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (wanted == '0' ? !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) : c != QLatin1Char(wanted)) return false;
    }
    return true;
}

// A date as stored ("" when the value is no date); the export's form is kept as it is.
QString storedDate(const QString& v) {
    if (v.isEmpty()) return {};
    if (hasStoredForm(v) && platform::storedToDateTime(v).isValid()) return v;
    const QDateTime d = Csv_date(v);
    return d.isValid() ? platform::dateTimeToStored(d) : QString();
}

// The stream of values of the lines, as the old files are read, one line in
// memory at a time.
struct Stream {
    explicit Stream(QByteArrayView utf8) : reader(utf8) {}
    Csv_utf8_reader reader;
    std::vector<Csv_utf8_value> line;
    size_t index = 0;
    bool loaded = false;
    bool ended = false;
    bool atEnd() {
        if (!loaded) {
            ended = !reader.next(line);
            index = 0;
            loaded = true;
        }
        return ended;
    }
    // The rest of the line is taken (the line was one record).
    void takeLine() { loaded = false; }
    QString next() {
        const Csv_utf8_value& v = line[index];
        const QString text = QString::fromUtf8(v.text);
        if (++index >= line.size()) loaded = false;
        return v.quoted ? text : Replace_doubled_quotes(text);
    }
};

bool wellFormed(const std::vector<Csv_utf8_value>& l) {
    if (l.size() == kFields + 1) return l.back().text.isEmpty() && !l.back().quoted;
    return l.size() == kFields;
}

Csv_import_result Import_csv_utf8(platform::Database& db, QByteArrayView utf8, const Csv_format_question& question,
                                  const Csv_progress& progress) {
    Csv_import_result r;
    QString last_item_id;
    bool format_error = false;
    qint64 handled = 0;
    // The rows, their indexes and what they displace stay in memory until the commit.
    Larger_page_cache cache(db, std::min<qint64>(2 * utf8.size(), kImportCacheLimit));
    platform::Transaction transaction(db);
    Item_inserter inserter(db);

    // Before a record is written: the format question when a record was
    // dropped; false when the user ends the import there.
    auto may_store = [&] {
        if (!format_error) return true;
        if (!question(last_item_id)) return false;
        format_error = false;
        return true;
    };
    // A record that cannot be written is dropped and reported by the
    // question before the next record is added.
    auto drop = [&] {
        format_error = true;
        ++r.dropped;
    };
    // A record read whole whose value does not fit its field: the question
    // names it, unless an earlier dropped record is still to be asked about.
    auto dropTooLong = [&](const QString& start) {
        if (!format_error) last_item_id = start;
        drop();
    };
    auto stored = [&](bool added, const QString& start) {
        if (added) ++r.imported;
        else ++r.duplicates;
        last_item_id = start;
        if (progress && ++handled % kProgressEvery == 0) progress(handled);
    };

    Stream s(utf8);
    QByteArray converted_dates[4];
    qint64 steps = 0;
    while (!s.atEnd()) {
        if (progress && ++steps % kProgressEveryValues == 0) progress(handled);
        // A well-formed line is taken field by field, its values as they are.
        if (s.index == 0 && wellFormed(s.line)) {
            const std::vector<Csv_utf8_value>& l = s.line;
            const QString start = QString::fromUtf8(l[0].text);
            if (startsRecord(start)) {
                s.takeLine();
                const qint64 item_nr = itemNumber(start);
                if (item_nr == 0 || unusableCollection(QString::fromUtf8(l[1].text)) ||
                    unusableCategory(QString::fromUtf8(l[2].text))) {
                    drop();
                    continue;
                }
                Item_field_values fields;
                for (int i = 0; i < 7; ++i) fields[i] = l[i + 1].text;
                for (int i = 0; i < 4; ++i) {
                    const QByteArrayView value = l[i + 8].text;
                    const QString date = storedDate(QString::fromUtf8(value));
                    if (date.size() == value.size() && QLatin1String(value.data(), value.size()) == date) {
                        fields[7 + i] = value;  // already stored as it is written
                    } else {
                        converted_dates[i] = date.toUtf8();
                        fields[7 + i] = converted_dates[i];
                    }
                }
                if (!Item_fields_fit(fields)) {
                    dropTooLong(start);
                    continue;
                }
                if (!may_store()) break;
                stored(inserter.insert(item_nr, fields), start);
                continue;
            }
        }
        const QString v = s.next();
        if (!startsRecord(v)) continue;
        const qint64 item_nr = itemNumber(v);
        if (item_nr == 0) {
            drop();
            continue;
        }
        // The forgiving reading of a damaged record.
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
            drop();
            continue;
        }
        if (!read(cat)) break;
        if (unusableCategory(cat)) {
            drop();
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
        const QString texts[11] = {collection, cat,     mark,          id,           seq,          title,
                                   content,    storedDate(x), storedDate(remind), storedDate(notified), storedDate(ref)};
        QByteArray values[11];
        Item_field_values fields;
        for (int i = 0; i < 11; ++i) fields[i] = values[i] = texts[i].toUtf8();
        if (!Item_fields_fit(fields)) {
            dropTooLong(v);
            continue;
        }
        if (!may_store()) break;
        stored(inserter.insert(item_nr, fields), v);
    }
    if (const qsizetype line = s.reader.unclosedQuoteLine()) {
        // The records after the quote were read as one value: nothing is
        // kept (the transaction is left uncommitted), the user is told where.
        Csv_import_result damaged;
        damaged.unclosed_quote_line = line;
        return damaged;
    }
    transaction.commit();
    return r;
}

}  // namespace

Csv_import_result Import_csv_text(platform::Database& db, const QString& text, const Csv_format_question& question,
                                  const Csv_progress& progress) {
    return Import_csv_utf8(db, text.toUtf8(), question, progress);
}

Csv_import_result Import_csv_bytes(platform::Database& db, const QByteArray& bytes, const Csv_format_question& question,
                                   const Csv_progress& progress) {
    QByteArray storage;
    return Import_csv_utf8(db, Csv_utf8_of(bytes, storage), question, progress);
}

/*
 * Reads, writes and orders the rows of the repos table over the session connection.
 * Table_item_numbers yields item numbers, and Table_rows_by_numbers loads the rows for such
 * numbers in chunks. A save goes through Save_new_table_record or Save_edited_table_record, which
 * write the record and then call Renumber_category, all in one transaction. The order inside a
 * category lives in seq, a zero-padded text; the renumbering functions read the whole order first
 * and afterwards write just the rows whose text differs. The bulk renames leave seq alone.
 */
#include "store/table_rows.h"

#include <algorithm>
#include <vector>

#include "platform/db.h"
#include "platform/db_rows.h"
#include "store/exchange_rows.h"
#include "store/session.h"
#include "store/text_rules.h"

using store_detail::Session_db;

namespace {

// item_nr must stay first: readRow takes it by index 0 and the other fields by name.
const QString kRowFields = QStringLiteral(
    "item_nr, collection, cat, mark, item_id, seq, date_ref, item_title, item_content, date_expiry, date_remind");

// Expects rs to stand on a row, so callers test eof() first.
TableRow readRow(const platform::Recordset& rs) {
    TableRow r;
    r.item_nr = rs.value(0).toLongLong();
    r.collection = rs.text(QStringLiteral("collection"));
    r.cat = rs.text(QStringLiteral("cat"));
    r.mark = rs.text(QStringLiteral("mark"));
    r.item_id = rs.text(QStringLiteral("item_id"));
    r.seq = rs.text(QStringLiteral("seq"));
    r.date_ref = rs.dateTime(QStringLiteral("date_ref"));
    r.title = rs.text(QStringLiteral("item_title"));
    r.content = rs.text(QStringLiteral("item_content"));
    r.date_expiry = rs.dateTime(QStringLiteral("date_expiry"));
    r.date_remind = rs.dateTime(QStringLiteral("date_remind"));
    return r;
}

// Gives the stored form of a date, or a null variant for no date. A value that does not convert to
// a valid QDateTime counts as no date too, so it is never stored as text.
QVariant dateValue(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return QVariant();
    const QDateTime d = v.toDateTime();
    return d.isValid() ? QVariant(platform::dateTimeToStored(d)) : QVariant();
}

QVariant textValue(const QString& s) { return s; }

}  // namespace

QVector<qint64> Table_item_numbers(const QString& sql, const QVariantList& params) {
    // Read as the engine yields them: the grid's other columns in the query
    // are never turned into values.
    QVector<qint64> out;
    platform::forEachRow(Session_db(), sql, params, [&](const platform::RowView& row) { out.push_back(row.integer(0)); });
    return out;
}

qint64 Table_count(const QString& sql, const QVariantList& params) {
    return Session_db().scalar(sql, params).toLongLong();
}

QHash<qint64, TableRow> Table_rows_by_numbers(const QVector<qint64>& numbers) {
    QHash<qint64, TableRow> out;
    // Bounds how many values one statement binds: 950 numbers run as three queries of 400, 400 and
    // 150. An empty list runs none. The result is keyed by number, so the order of the list is
    // lost and a number given twice yields one entry.
    constexpr int kChunk = 400;
    for (int start = 0; start < numbers.size(); start += kChunk) {
        const int n = std::min<int>(kChunk, numbers.size() - start);
        QString marks;
        QVariantList params;
        for (int i = 0; i < n; ++i) {
            marks += i ? QStringLiteral(",?") : QStringLiteral("?");
            params << numbers[start + i];
        }
        auto rs = Session_db().openRecordset(
            QStringLiteral("select ") + kRowFields + QStringLiteral(" from repos where item_nr in (") + marks + ')',
            params);
        for (; !rs->eof(); rs->moveNext()) {
            TableRow r = readRow(*rs);
            out.insert(r.item_nr, r);
        }
    }
    return out;
}

bool Table_row(qint64 item_nr, TableRow& row) {
    auto rs = Session_db().openRecordset(QStringLiteral("select ") + kRowFields + QStringLiteral(" from repos where item_nr=?"),
                                         {item_nr});
    // The caller's row keeps its former content when the item is not found.
    if (rs->eof()) return false;
    row = readRow(*rs);
    return true;
}

QStringList Item_ids_of_collection(const QString& collection) {
    auto rs = Session_db().openRecordset(
        QStringLiteral("select distinct item_id from repos where collection=? and item_id is not null"), {collection});
    QStringList out;
    for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("item_id"));
    return out;
}

qint64 Count_items_in_category(const QString& collection, const QString& cat) {
    return Session_db()
        .scalar(QStringLiteral("select count(*) from repos where collection=? and cat=?"), {collection, cat})
        .toLongLong();
}

// In SQL a plain comparison with a Null item_id never matches, so coalesce makes such rows
// comparable. Among several duplicates the lowest item_nr wins, which keeps the answer stable.
qint64 Find_duplicate_item(const QString& collection, const QString& cat, const QString& title,
                           const QString& item_id) {
    const QVariant v = Session_db().scalar(
        QStringLiteral("select item_nr from repos where collection=? and cat=? and item_title=? and "
                       "coalesce(item_id,'')=? order by item_nr limit 1"),
        {collection, cat, title, item_id});
    return v.isNull() ? 0 : v.toLongLong();
}

// Does not set seq: the row gets its position from a later Renumber_category, as in
// Save_new_table_record. Of the record's flags just write_date_ref and write_expiry_and_reminder
// count here; the text fields are written whatever their flags say.
qint64 Insert_table_item(const TableRecord& r) {
    platform::Database& db = Session_db();
    const bool dates = r.write_expiry_and_reminder;
    db.execute(QStringLiteral("insert into repos (collection, cat, mark, item_id, item_title, item_content, "
                              "date_notified, date_ref, date_remind, date_expiry) values (?,?,?,?,?,?,NULL,?,?,?)"),
               {textValue(r.collection), textValue(r.cat), textValue(r.mark), textValue(r.item_id),
                textValue(r.title), textValue(r.content), r.write_date_ref ? dateValue(r.date_ref) : QVariant(),
                dates ? dateValue(r.date_remind) : QVariant(), dates ? dateValue(r.date_expiry) : QVariant()});
    return db.lastInsertId();
}

// Builds one update statement from the fields whose flags are set. The stored dates are read
// first, because they show whether the row exists and whether date_notified has to be cleared.
bool Update_table_item(qint64 item_nr, const TableRecord& r, bool replace, const QDateTime& now) {
    platform::Database& db = Session_db();
    auto old = db.openRecordset(
        QStringLiteral("select date_ref, date_expiry, date_remind, date_notified from repos where item_nr=?"),
        {item_nr});
    if (old->eof()) return false;
    QStringList sets;
    QVariantList p;
    // Adds a marker and its value together, so that sets and p stay in step for binding by
    // position. field becomes part of the statement text and must be a column name.
    const auto set = [&](bool write, const char* field, const QVariant& value) {
        if (!write) return;
        sets << QLatin1String(field) + QStringLiteral("=?");
        p << value;
    };
    set(r.write_collection, "collection", textValue(r.collection));
    set(r.write_cat, "cat", textValue(r.cat));
    set(r.write_mark, "mark", textValue(r.mark));
    set(r.write_item_id, "item_id", textValue(r.item_id));
    set(r.write_title, "item_title", textValue(r.title));
    set(r.write_content, "item_content", textValue(r.content));
    // With replace, a record without a valid reference date leaves the stored one alone. In an
    // edit with write_date_ref set, the same null is written and clears it.
    const QVariant ref = dateValue(r.date_ref);
    set(r.write_date_ref && !(replace && ref.isNull()), "date_ref", ref);
    bool announce_again = replace;
    if (r.write_expiry_and_reminder) {
        const QVariant exp = dateValue(r.date_expiry), rem = dateValue(r.date_remind);
        // Compares the date as it reads back from its stored form. With now at 10:00 and a stored
        // expiry of 09:00, a new 12:00 returns true, while a new 09:30 returns false because it is
        // already past. A stored 12:00 that is written again returns false because nothing moved,
        // and so does a cleared date.
        auto movedPastNow = [&](const QVariant& stored, const QString& field) {
            if (stored.isNull()) return false;
            const QDateTime d = platform::storedToDateTime(stored.toString());
            return d.isValid() && d > now && d != old->dateTime(field);
        };
        if (!r.keep_expiry) {
            set(true, "date_expiry", exp);
            if (movedPastNow(exp, QStringLiteral("date_expiry"))) announce_again = true;
        }
        if (!r.keep_remind) {
            set(true, "date_remind", rem);
            if (movedPastNow(rem, QStringLiteral("date_remind"))) announce_again = true;
        }
    }
    // This entry has no marker, so p gets no value for it. It is enough to make the update run
    // even when no field is written.
    if (announce_again) sets << QStringLiteral("date_notified=NULL");
    // movedPastNow needed the old row until here; it is let go before the same row is written.
    old.reset();
    if (sets.isEmpty()) return true;  // nothing changed: the row stays as stored
    // Goes last, because the marker of the where part follows those of the set list.
    p << item_nr;
    db.execute(QStringLiteral("update repos set ") + sets.join(QStringLiteral(", ")) +
                   QStringLiteral(" where item_nr=?"),
               p);
    return true;
}

bool Delete_table_item(qint64 item_nr) {
    return Session_db().execute(QStringLiteral("delete from repos where item_nr=?"), {item_nr}) > 0;
}

// Walks the category in its present order and counts a number for each row. Moving D after A in A,
// B, C, D keeps A at 001, reserves 002 for D and gives B 003 and C 004. The moved item's old place
// still uses up a number, so the positions give the order but may have gaps.
void Renumber_category(const QString& collection, const QString& cat, qint64 after_item, qint64 moved_item) {
    platform::Database& db = Session_db();
    platform::Transaction t(db);
    auto rs = db.openRecordset(
        QStringLiteral("select item_nr, seq from repos where collection=? and cat=? order by collection, cat, seq, "
                       "item_title"),
        {collection, cat});
    // Nothing has been written yet, so there is nothing to commit.
    if (rs->eof()) return;
    auto text = [](qint64 n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    qint64 counter = 0, slot = 0;
    // Changes are collected while the recordset is open and written once it is closed, since seq
    // is part of the sort order being read.
    QVector<QPair<qint64, QString>> writes;
    // The moved item's position as stored: a row already at its place is
    // not rewritten (a row is written whole, a content of megabytes too).
    QVariant moved_seq;
    for (; !rs->eof(); rs->moveNext()) {
        ++counter;
        const qint64 nr = rs->value(0).toLongLong();
        // An item whose seq is Null, or which is not in this category, leaves moved_seq unset.
        // That differs from any position text, so the item is written below if it has a slot.
        if (nr == moved_item && !rs->isNull(QStringLiteral("seq"))) moved_seq = rs->text(QStringLiteral("seq"));
        if (nr != moved_item && (rs->isNull(QStringLiteral("seq")) || rs->text(QStringLiteral("seq")) != text(counter)))
            writes.push_back({nr, text(counter)});
        // Keeps the next number free for the moved item. When after_item is not among the rows,
        // slot stays 0 and the moved item keeps the seq it has.
        if (nr == after_item) {
            ++counter;
            slot = counter;
        }
    }
    rs.reset();
    for (const auto& w : writes)
        db.execute(QStringLiteral("update repos set seq=? where item_nr=?"), {w.second, w.first});
    if (slot != 0 && moved_seq != QVariant(text(slot)))
        db.execute(QStringLiteral("update repos set seq=? where item_nr=?"), {text(slot), moved_item});
    t.commit();
}

qint64 Convert_old_journal_rows(const QString& collection,
                                const std::function<bool(const QString& title, QDateTime& date)>& date_of) {
    platform::Database& db = Session_db();
    platform::Transaction t(db);
    struct Conversion {
        qint64 item_nr;
        QDateTime date;
        QString title, content;
    };
    QVector<Conversion> conversions;
    {
        // The inner block closes the recordset before the updates start, as they set the very
        // column the query filters on. A converted row has a date_ref and is not selected by a
        // later call.
        auto rs = db.openRecordset(
            QStringLiteral("select item_nr, item_title, item_content from repos where collection=? and date_ref is "
                           "null order by item_nr"),
            {collection});
        for (; !rs->eof(); rs->moveNext()) {
            QDateTime date;
            // The date is stored without a further check, so date_of must set it whenever it
            // returns true. The old title is not kept.
            if (!date_of(rs->text(QStringLiteral("item_title")), date)) continue;
            const QString content = rs->text(QStringLiteral("item_content"));
            // A content of 255 characters moves wholly into the title. With 256, the title takes
            // the first 255 and the content still holds all 256.
            conversions.push_back({rs->value(0).toLongLong(), date, content.left(255),
                                   content.size() <= 255 ? QString() : content});
        }
    }
    for (const Conversion& c : conversions)
        db.execute(QStringLiteral("update repos set date_ref=?, item_title=?, item_content=? where item_nr=?"),
                   {platform::dateTimeToStored(c.date), c.title, c.content, c.item_nr});
    t.commit();
    return conversions.size();
}

qint64 Save_new_table_record(const TableRecord& record, qint64 duplicate, qint64 after_item, const QDateTime& now) {
    platform::Transaction t(Session_db());
    qint64 saved = 0;
    // If the duplicate has been deleted in the meantime, Update_table_item returns false and the
    // record is inserted as a new row. An overwritten duplicate keeps its item_nr.
    if (duplicate != 0 && Update_table_item(duplicate, record, true, now)) saved = duplicate;
    else saved = Insert_table_item(record);
    // Runs after the write because it needs the saved item's number. It opens a transaction of its
    // own inside this one, so Transaction has to allow nesting.
    Renumber_category(record.collection, record.cat, after_item, saved);
    t.commit();
    return saved;
}

qint64 Save_edited_table_record(qint64 item_nr, const TableRecord& record, qint64 after_item, const QDateTime& now) {
    platform::Transaction t(Session_db());
    // On false the update has written nothing, so there is nothing to commit.
    if (!Update_table_item(item_nr, record, false, now)) return 0;
    // The record's collection and cat choose the category even when their write flags are false,
    // so they must be filled in either way. A category that the item has left is not renumbered.
    Renumber_category(record.collection, record.cat, after_item, item_nr);
    t.commit();
    return item_nr;
}

// ---- Positions, replacements, deletion and lookups ------------------------

QString Position_text(qint64 n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); }

namespace {

struct SeqRow {
    qint64 item_nr = 0;
    QString seq;
    // Tells a Null seq from a stored text, so that Drop_item_before writes a position for it.
    bool seq_null = false;
};

// Reads all rows into memory, so the recordset is gone when the caller starts to update. The query
// needs item_nr as its first column and a column named seq.
QVector<SeqRow> seqRows(const QString& sql, const QVariantList& params) {
    auto rs = Session_db().openRecordset(sql, params);
    QVector<SeqRow> out;
    for (; !rs->eof(); rs->moveNext())
        out.push_back({rs->value(0).toLongLong(), rs->text(QStringLiteral("seq")), rs->isNull(QStringLiteral("seq"))});
    return out;
}

// The page cache of a transaction that rewrites many rows.
constexpr qint64 kWriteCache = qint64(64) << 20;

// Writes each item's new position (item_nr, position), in the order of the
// numbers (the order of the table on disk). Each row is rewritten whole,
// long contents included: the caller's transaction holds a page cache as
// large as what the writes touch.
void Write_positions(std::vector<std::pair<qint64, qint64>>& changes) {
    platform::Database& db = Session_db();
    // Pairs compare by item_nr first, which gives the order wanted here. The caller's own vector
    // is reordered.
    std::sort(changes.begin(), changes.end());
    for (const auto& [item_nr, position] : changes)
        db.execute(QStringLiteral("update repos set seq=? where item_nr=?"), {Position_text(position), item_nr});
}

// Renumbers the rows the query returns (item_nr, seq) from 1, in one
// transaction: reads the order in one pass, then writes the rows whose
// position text changes. A sort of a whole collection of 100,000 items then
// takes about two seconds instead of ten.
qint64 Renumber_in_order(const QString& order_sql, const QVariantList& params) {
    platform::Database& db = Session_db();
    platform::Transaction t(db);
    Larger_page_cache cache(db, kWriteCache);
    std::vector<std::pair<qint64, qint64>> changes;
    qint64 counter = 0;
    platform::forEachRow(db, order_sql, params, [&](const platform::RowView& row) {
        // Rows that turn out unchanged are counted too, otherwise the numbers after them would be
        // too low.
        ++counter;
        const QByteArray text = Position_text(counter).toLatin1();
        // A position text is all digits, the same bytes in Latin-1 and UTF-8, so the stored bytes
        // can be compared directly. The return goes on to the next row.
        if (!row.isNull(1) && row.utf8(1).compare(text, Qt::CaseInsensitive) == 0) return;
        changes.push_back({row.integer(0), counter});
    });
    // The writes start once the query has been read to its end, so they cannot disturb it.
    Write_positions(changes);
    t.commit();
    return static_cast<qint64>(changes.size());
}

}  // namespace

bool Drop_item_before(const QString& collection, const QString& cat, qint64 target_item, qint64 dragged_item) {
    platform::Database& db = Session_db();
    platform::Transaction t(db);
    Larger_page_cache cache(db, kWriteCache);
    const QVector<SeqRow> rows = seqRows(
        QStringLiteral("select item_nr, seq from repos where collection=? and cat=? order by collection, cat, seq, "
                       "item_title"),
        {collection, cat});
    if (rows.isEmpty()) return false;
    // The dragged item may come from another category, so rows cannot tell whether it exists.
    if (db.scalar(QStringLiteral("select count(*) from repos where item_nr=?"), {dragged_item}).toLongLong() == 0)
        return false;
    qint64 counter = 0, place = 0;
    std::vector<std::pair<qint64, qint64>> changes;
    // Dragging D before B in A, B, C, D keeps A at 001, sets place to 2 and gives B 003 and C 004;
    // D is passed over here and written as 002 below. The dragged item's old row uses up a number
    // as well: dragging A before C gives B 002, A 003, C 004 and D 005.
    for (const SeqRow& r : rows) {
        ++counter;
        if (r.item_nr == target_item) {
            place = counter;
            ++counter;
        }
        if (r.item_nr == dragged_item) continue;
        const QString text = Position_text(counter);
        if (!r.seq_null && r.seq.compare(text, Qt::CaseInsensitive) == 0) continue;
        changes.push_back({r.item_nr, counter});
    }
    Write_positions(changes);
    if (place != 0)
        db.execute(QStringLiteral("update repos set seq=?, cat=?, collection=? where item_nr=?"),
                   {Position_text(place), cat, collection, dragged_item});
    t.commit();
    return place != 0;
}


qint64 Sort_category_items(const QString& collection, const QString& cat) {
    return Renumber_in_order(
        QStringLiteral("select item_nr, seq from repos where collection=? and cat=? order by item_title, item_content"),
        {collection, cat});
}

// The counter does not restart with a category: with two items in each of two categories, the
// first holds 001 and 002, the second 003 and 004.
qint64 Sort_all_category_items(const QString& collection) {
    return Renumber_in_order(
        QStringLiteral("select item_nr, seq from repos where collection=? order by cat, item_title, item_content"),
        {collection});
}

// The items keep their seq. When new_collection already has items in the same category, positions
// can coincide; Renumber_category takes equal positions in title order.
qint64 Replace_collection_everywhere(const QString& old_collection, const QString& new_collection) {
    platform::Transaction t(Session_db());
    // Every row is rewritten whole, long contents included.
    Larger_page_cache cache(Session_db(), kWriteCache);
    const qint64 n = Session_db().execute(QStringLiteral("update repos set collection=? where collection=?"),
                                          {new_collection, old_collection});
    t.commit();
    return n;
}

qint64 Replace_category_in_collection(const QString& collection, const QString& old_cat, const QString& new_cat) {
    platform::Transaction t(Session_db());
    // Every row is rewritten whole, long contents included.
    Larger_page_cache cache(Session_db(), kWriteCache);
    // Values are bound by position: the new name for the set part comes first, then the pair that
    // selects the rows.
    const qint64 n = Session_db().execute(QStringLiteral("update repos set cat=? where collection=? and cat=?"),
                                          {new_cat, collection, old_cat});
    t.commit();
    return n;
}

qint64 Replace_collection_of_category(const QString& old_collection, const QString& cat,
                                      const QString& new_collection) {
    platform::Transaction t(Session_db());
    // Every row is rewritten whole, long contents included.
    Larger_page_cache cache(Session_db(), kWriteCache);
    const qint64 n = Session_db().execute(
        QStringLiteral("update repos set collection=? where collection=? and cat=?"), {new_collection, old_collection, cat});
    t.commit();
    return n;
}

// Splits the list as Table_rows_by_numbers does, but in one transaction, so the chunks take effect
// together. A number listed twice counts once, even across chunks, because its row is already gone
// the second time.
qint64 Delete_table_items(const QVector<qint64>& numbers) {
    platform::Database& db = Session_db();
    platform::Transaction t(db);
    qint64 n = 0;
    constexpr int kChunk = 400;
    for (int start = 0; start < numbers.size(); start += kChunk) {
        const int count = std::min<int>(kChunk, numbers.size() - start);
        QString marks;
        QVariantList params;
        for (int i = 0; i < count; ++i) {
            marks += i ? QStringLiteral(",?") : QStringLiteral("?");
            params << numbers[start + i];
        }
        n += db.execute(QStringLiteral("delete from repos where item_nr in (") + marks + ')', params);
    }
    t.commit();
    return n;
}

namespace {
// In SQL, distinct returns Null as a value of its own; it is dropped here.
QStringList firstColumn(const QString& sql, const QVariantList& params) {
    auto rs = Session_db().openRecordset(sql, params);
    QStringList out;
    for (; !rs->eof(); rs->moveNext())
        if (!rs->value(0).isNull()) out << rs->value(0).toString();
    return out;
}
}  // namespace

QStringList Categories_for_lookup(const QString& collection, bool all) {
    if (all) return firstColumn(QStringLiteral("select distinct cat from repos order by cat"), {});
    return firstColumn(QStringLiteral("select distinct cat from repos where collection=? order by cat"), {collection});
}

QStringList Collections_for_lookup() {
    return firstColumn(QStringLiteral("select distinct collection from repos order by collection"), {});
}

bool Update_table_cell(qint64 item_nr, int column, const QString& value) {
    // The index is the grid column. Null pointers mark the columns that cannot be written here, 0
    // and 6. The field name in the statement comes from this table alone, while the value is
    // bound.
    static const char* const kFields[] = {nullptr, "collection", "cat", "mark", "item_id", "seq",
                                          nullptr, "item_title", "item_content"};
    // The range test must come first: kFields has nine entries, so a column of 9 would read past
    // its end.
    if (column < 1 || column > 8 || !kFields[column]) return false;
    // A seq passed in is stored as given, without padding and without renumbering the category.
    return Session_db().execute(QStringLiteral("update repos set ") + QLatin1String(kFields[column]) +
                                    QStringLiteral("=? where item_nr=?"),
                                {value, item_nr}) > 0;
}

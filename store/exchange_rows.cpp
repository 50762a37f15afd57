/*
 * Walks, looks up and inserts rows of the repos table, and reads or removes rows of map_params and
 * cat_seq, on the database that the caller passes in. The walkers hand each row to a callback as
 * views into the running statement, while Read_sync_rows copies them into values that last.
 * Item_inserter keeps one prepared statement for many rows, and Larger_page_cache changes SQLite's
 * cache size for as long as the object lives. The inserter stores empty fields as Null, so the key
 * lookup's category and title and the deletes treat Null and empty text alike.
 */
#include "store/exchange_rows.h"

#include <vector>

#include "store/item_rows.h"
#include "store/text_rules.h"

namespace {

constexpr int kPrefixTitleLength = 255;

// Tells a found row by a value that is not Null, so the query must select something that cannot be
// Null, such as the constant 1.
bool anyRow(platform::Database& db, const QString& sql, const QVariantList& params) {
    return !db.scalar(sql, params).isNull();
}

}  // namespace

void Walk_sync_rows(platform::Database& db, const std::function<void(const Sync_row_view&)>& row) {
    platform::Statement s(db,
                          "select item_nr, collection, cat, item_title, item_content, mark, item_id, date_ref "
                          "from repos");
    // One view object serves all rows, and its texts point into the statement's current row. A
    // callback that keeps anything must copy it before it returns.
    Sync_row_view v;
    while (s.next()) {
        v.item_nr = s.int64(0);
        v.collection = s.text(1);
        v.cat = s.text(2);
        v.title = s.text(3);
        v.content = s.text(4);
        v.mark = s.text(5);
        v.item_id = s.text(6);
        v.date_ref = s.text(7);
        row(v);
    }
}

std::vector<Sync_row> Read_sync_rows(platform::Database& db) {
    std::vector<Sync_row> rows;
    // The collection, category and title are decoded to QString; content, mark, item id and
    // reference date stay as the stored bytes.
    Walk_sync_rows(db, [&](const Sync_row_view& r) {
        rows.push_back({r.item_nr, QString::fromUtf8(r.collection), QString::fromUtf8(r.cat), QString::fromUtf8(r.title),
                        r.content.toByteArray(), r.mark.toByteArray(), r.item_id.toByteArray(), r.date_ref.toByteArray()});
    });
    return rows;
}

std::unique_ptr<platform::Recordset> Open_item_row(platform::Database& db, qint64 item_nr) {
    return db.openRecordset(QStringLiteral("select * from repos where item_nr=?"), {item_nr});
}

std::unique_ptr<platform::Recordset> Open_sync_key_rows(platform::Database& db, const QString& collection,
                                                        const QString& category, const QString& title) {
    QString sql = QStringLiteral("select * from repos where collection=?");
    QVariantList params{collection};
    // In SQL a comparison with = is not true for a Null, so an empty category has to ask for Null
    // and '' by name. The empty title below is handled in the same way.
    if (category.isEmpty()) {
        sql += QStringLiteral(" and (cat is null or cat='')");
    } else {
        sql += QStringLiteral(" and cat=?");
        params << category;
    }
    if (title.isEmpty()) {
        sql += QStringLiteral(" and (item_title is null or item_title='')");
    } else if (title.size() == kPrefixTitleLength) {
        // A title of exactly 255 characters is taken as the possible start of a longer one, so a
        // stored title of 300 characters that begins with it is found too. A title of 254 or 256
        // characters must match whole.
        sql += QStringLiteral(" and item_title like ?");
        params << store_detail::Like_pattern_literal(title) + QLatin1Char('*');
    } else {
        sql += QStringLiteral(" and item_title=?");
        params << title;
    }
    return db.openRecordset(sql, params);
}

// Gives the column names once, then each row's values in the same order, so the callback can find
// a column by its position in the header.
void Walk_all_item_rows(platform::Database& db, const std::function<void(const QList<QByteArray>& names)>& header,
                        const std::function<bool(const char* const* values, const int* sizes)>& row) {
    platform::Statement s(db, "select * from repos");
    const int n = s.columnCount();
    QList<QByteArray> names;
    for (int i = 0; i < n; ++i) names << s.columnName(i);
    header(names);
    std::vector<const char*> values(n);
    std::vector<int> sizes(n);
    while (s.next()) {
        for (int i = 0; i < n; ++i) {
            if (s.isNull(i)) {
                // A null pointer marks a Null, since size 0 alone could also be an empty text.
                values[i] = nullptr;
                sizes[i] = 0;
            } else {
                const QByteArrayView v = s.text(i);
                values[i] = v.data();
                sizes[i] = static_cast<int>(v.size());
            }
        }
        // The callback ends the walk early by returning false. The pointers it got are good only
        // until the next step of the statement.
        if (!row(values.data(), sizes.data())) return;
    }
}

// With "or ignore", SQLite skips a row that would break a uniqueness rule, such as a key already
// taken, instead of raising an error and stopping the caller's run.
Item_inserter::Item_inserter(platform::Database& db)
    : stmt_(db,
            "insert or ignore into repos (item_nr, collection, cat, mark, item_id, seq, "
            "item_title, item_content, date_expiry, date_remind, date_notified, date_ref) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

bool Item_fields_fit(const Item_field_values& fields) {
    struct Limit {
        int index;  // in fields
        int characters;
    };
    // The index follows the inserter's column list without item_nr: collection is 0, cat 1, and so
    // on to item_title at 5. A change to that list must be carried over here.
    static constexpr Limit kLimits[] = {{5, kTitleFieldLength}};
    for (const Limit& l : kLimits) {
        const QByteArrayView v = fields[l.index];
        // A UTF-8 text has at least as many bytes as characters.
        if (v.size() > l.characters && QString::fromUtf8(v).size() > l.characters) return false;
    }
    return true;
}

bool Item_inserter::insert(qint64 item_nr, const Item_field_values& fields) {
    // Checked before anything is bound, so a title that is too long throws without running the
    // statement.
    if (!Item_fields_fit(fields)) throw platform::Error(kErrFieldTooSmall, kFieldTooSmallText);
    stmt_.bindInt64(1, item_nr);
    // The values are read by the run below, before the caller's views go.
    for (int i = 0; i < 11; ++i) {
        // Field i goes to parameter i + 2, because parameter 1 is item_nr: field 0 is bound to 2
        // and field 10 to 12. Each parameter is bound on every call, so no value of the previous
        // row stays in the reused statement.
        if (fields[i].isEmpty())
            stmt_.bindNull(i + 2);
        else
            stmt_.bindText(i + 2, fields[i]);
    }
    return stmt_.run();
}

Larger_page_cache::Larger_page_cache(platform::Database& db, qint64 bytes) : db_(db) {
    // Kept with its sign, so that the destructor gives back the same setting in the same unit.
    before_ = db.scalar(QStringLiteral("PRAGMA cache_size"));
    const qint64 before = before_.toLongLong();
    // A positive size counts pages, a negative one KiB.
    const qint64 before_kib = before < 0 ? -before : before * db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong() / 1024;
    const qint64 kib = bytes / 1024;
    // The cache is only ever raised. A setting of 500 pages of 4096 bytes counts as 2000 KiB, so a
    // request for 64 MiB (65536 KiB) sets -65536, while one for 1 MiB changes nothing.
    if (kib > before_kib) db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}

Larger_page_cache::~Larger_page_cache() {
    // An exception leaving a destructor would end the program, so a failure to restore the size is
    // swallowed. The database must still be there when this object goes.
    try {
        db_.execute(QStringLiteral("PRAGMA cache_size = %1").arg(before_.toLongLong()));
    } catch (...) {
    }
}

QStringList Map_param_colcats(platform::Database& db) {
    QStringList out;
    auto rs = db.openRecordset(QStringLiteral("select colcat from map_params"));
    for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("colcat"));
    return out;
}

// The query has no order by, so callers cannot rely on the sequence of the pairs.
QList<QPair<QString, QString>> Category_order_rows(platform::Database& db) {
    QList<QPair<QString, QString>> out;
    auto rs = db.openRecordset(QStringLiteral("select collection, cat from cat_seq"));
    for (; !rs->eof(); rs->moveNext())
        out.append({rs->text(QStringLiteral("collection")), rs->text(QStringLiteral("cat"))});
    return out;
}

bool Item_nr_exists(platform::Database& db, qint64 item_nr) {
    return anyRow(db, QStringLiteral("select 1 from repos where item_nr=?"), {item_nr});
}

// Reads the table once, so later changes to it are not seen. Names are case-folded here and in the
// lookups, which makes the tests ignore case.
Categories_with_items::Categories_with_items(platform::Database& db) {
    auto rs = db.openRecordset(QStringLiteral("select distinct collection, cat from repos"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString collection = rs->text(QStringLiteral("collection")).toCaseFolded();
        const QString cat = rs->text(QStringLiteral("cat"));
        collections_.insert(collection);
        // The whole text is kept beside its elements, so a category is found both by its full
        // stored name and by any one of its parts.
        categories_.insert({collection, cat.toCaseFolded()});
        for (const QString& element : Category_elements(cat))
            categories_.insert({collection, element.toCaseFolded()});
    }
}

bool Categories_with_items::Collection_has_items(const QString& collection) const {
    return collections_.contains(collection.toCaseFolded());
}

bool Categories_with_items::Category_has_items(const QString& collection, const QString& category) const {
    const QString c = collection.toCaseFolded();
    // The name is tried as given first, then without its outer blanks.
    return categories_.contains({c, category.toCaseFolded()}) ||
           categories_.contains({c, Trim_blanks(category).toCaseFolded()});
}

// A Null name is read as the empty one, and removed with it.
void Delete_map_params_of(platform::Database& db, const QString& colcat) {
    if (colcat.isEmpty()) db.execute(QStringLiteral("delete from map_params where colcat is null or colcat=''"));
    else db.execute(QStringLiteral("delete from map_params where colcat=?"), {colcat});
}

void Delete_category_order(platform::Database& db, const QString& collection, const QString& category) {
    const QString of_collection =
        collection.isEmpty() ? QStringLiteral("(collection is null or collection='')") : QStringLiteral("collection=?");
    // Each list must match the placeholders in the text: an empty collection adds none, so with
    // the category "Work" just one value is bound. The collection's placeholder comes first, and
    // so does its value.
    const QVariantList params = collection.isEmpty() ? QVariantList{} : QVariantList{collection};
    if (category.isEmpty())
        db.execute(QStringLiteral("delete from cat_seq where ") + of_collection + QStringLiteral(" and (cat is null or cat='')"),
                   params);
    else
        db.execute(QStringLiteral("delete from cat_seq where ") + of_collection + QStringLiteral(" and cat=?"),
                   params + QVariantList{category});
}

#include "store/exchange_rows.h"

#include <sqlite3.h>

#include <vector>

#include "store/item_rows.h"
#include "store/text_rules.h"

namespace {

constexpr int kPrefixTitleLength = 255;

bool anyRow(platform::Database& db, const QString& sql, const QVariantList& params) {
    return !db.scalar(sql, params).isNull();
}

}  // namespace

void Walk_sync_rows(platform::Database& db, const std::function<void(const Sync_row_view&)>& row) {
    sqlite3* h = db.handle();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(h,
                                "select item_nr, collection, cat, item_title, item_content, mark, item_id, date_ref "
                                "from repos",
                                -1, &s, nullptr);
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{s};
    if (rc != SQLITE_OK) throw platform::Error(platform::kErrSql, QString::fromUtf8(sqlite3_errmsg(h)));
    const auto view = [&](int i) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return p ? QByteArrayView(p, sqlite3_column_bytes(s, i)) : QByteArrayView();
    };
    Sync_row_view v;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        v.item_nr = sqlite3_column_int64(s, 0);
        v.collection = view(1);
        v.cat = view(2);
        v.title = view(3);
        v.content = view(4);
        v.mark = view(5);
        v.item_id = view(6);
        v.date_ref = view(7);
        row(v);
    }
    if (rc != SQLITE_DONE) throw platform::Error(platform::kErrGeneral, QString::fromUtf8(sqlite3_errmsg(h)));
}

std::vector<Sync_row> Read_sync_rows(platform::Database& db) {
    std::vector<Sync_row> rows;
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
    if (category.isEmpty()) {
        sql += QStringLiteral(" and (cat is null or cat='')");
    } else {
        sql += QStringLiteral(" and cat=?");
        params << category;
    }
    if (title.isEmpty()) {
        sql += QStringLiteral(" and (item_title is null or item_title='')");
    } else if (title.size() == kPrefixTitleLength) {
        sql += QStringLiteral(" and item_title like ?");
        params << store_detail::Like_pattern_literal(title) + QLatin1Char('*');
    } else {
        sql += QStringLiteral(" and item_title=?");
        params << title;
    }
    return db.openRecordset(sql, params);
}

void Walk_all_item_rows(platform::Database& db, const std::function<void(const QList<QByteArray>& names)>& header,
                        const std::function<bool(const char* const* values, const int* sizes)>& row) {
    sqlite3* h = db.handle();
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(h, "select * from repos", -1, &s, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(s);
        throw platform::Error(platform::kErrSql, QString::fromUtf8(sqlite3_errmsg(h)));
    }
    struct Finalize {
        sqlite3_stmt* s;
        ~Finalize() { sqlite3_finalize(s); }
    } finalize{s};
    const int n = sqlite3_column_count(s);
    QList<QByteArray> names;
    for (int i = 0; i < n; ++i) names << QByteArray(sqlite3_column_name(s, i));
    header(names);
    std::vector<const char*> values(n);
    std::vector<int> sizes(n);
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            if (sqlite3_column_type(s, i) == SQLITE_NULL) {
                values[i] = nullptr;
                sizes[i] = 0;
            } else {
                values[i] = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                sizes[i] = sqlite3_column_bytes(s, i);
            }
        }
        if (!row(values.data(), sizes.data())) return;
    }
    if (rc != SQLITE_DONE) throw platform::Error(platform::kErrGeneral, QString::fromUtf8(sqlite3_errmsg(h)));
}

Item_inserter::Item_inserter(platform::Database& db) : db_(db) {
    sqlite3* h = db.handle();
    const int rc = sqlite3_prepare_v2(h,
                                      "insert or ignore into repos (item_nr, collection, cat, mark, item_id, seq, "
                                      "item_title, item_content, date_expiry, date_remind, date_notified, date_ref) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                      -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw platform::Error(platform::kErrSql, QString::fromUtf8(sqlite3_errmsg(h)));
    }
}

Item_inserter::~Item_inserter() { sqlite3_finalize(stmt_); }

bool Item_fields_fit(const Item_field_values& fields) {
    struct Limit {
        int index;  // in fields
        int characters;
    };
    static constexpr Limit kLimits[] = {{5, kTitleFieldLength}};
    for (const Limit& l : kLimits) {
        const QByteArrayView v = fields[l.index];
        // A UTF-8 text has at least as many bytes as characters.
        if (v.size() > l.characters && QString::fromUtf8(v).size() > l.characters) return false;
    }
    return true;
}

bool Item_inserter::insert(qint64 item_nr, const Item_field_values& fields) {
    if (!Item_fields_fit(fields)) throw platform::Error(kErrFieldTooSmall, kFieldTooSmallText);
    sqlite3_reset(stmt_);
    sqlite3_bind_int64(stmt_, 1, item_nr);
    // The values are read by the step below, before the caller's views go.
    for (int i = 0; i < 11; ++i) {
        if (fields[i].isEmpty())
            sqlite3_bind_null(stmt_, i + 2);
        else
            sqlite3_bind_text(stmt_, i + 2, fields[i].data(), static_cast<int>(fields[i].size()), SQLITE_STATIC);
    }
    return step();
}

bool Item_inserter::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db_.handle()));
        sqlite3_reset(stmt_);
        const int primary = rc & 0xFF;
        throw platform::Error(primary == SQLITE_FULL || primary == SQLITE_IOERR ? platform::kErrDiskFull
                                                                                 : platform::kErrGeneral,
                              message);
    }
    const bool added = sqlite3_changes(db_.handle()) > 0;
    sqlite3_clear_bindings(stmt_);
    return added;
}

Larger_page_cache::Larger_page_cache(platform::Database& db, qint64 bytes) : db_(db) {
    before_ = db.scalar(QStringLiteral("PRAGMA cache_size"));
    const qint64 before = before_.toLongLong();
    // A positive size counts pages, a negative one KiB.
    const qint64 before_kib = before < 0 ? -before : before * db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong() / 1024;
    const qint64 kib = bytes / 1024;
    if (kib > before_kib) db.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
}

Larger_page_cache::~Larger_page_cache() {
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

Categories_with_items::Categories_with_items(platform::Database& db) {
    auto rs = db.openRecordset(QStringLiteral("select distinct collection, cat from repos"));
    for (; !rs->eof(); rs->moveNext()) {
        const QString collection = rs->text(QStringLiteral("collection")).toCaseFolded();
        const QString cat = rs->text(QStringLiteral("cat"));
        collections_.insert(collection);
        categories_.insert({collection, cat.toCaseFolded()});
        for (const QString& element : store_detail::Category_elements(cat))
            categories_.insert({collection, element.toCaseFolded()});
    }
}

bool Categories_with_items::Collection_has_items(const QString& collection) const {
    return collections_.contains(collection.toCaseFolded());
}

bool Categories_with_items::Category_has_items(const QString& collection, const QString& category) const {
    const QString c = collection.toCaseFolded();
    return categories_.contains({c, category.toCaseFolded()}) ||
           categories_.contains({c, store_detail::Trim_blanks(category).toCaseFolded()});
}

// A Null name is read as the empty one, and removed with it.
void Delete_map_params_of(platform::Database& db, const QString& colcat) {
    if (colcat.isEmpty()) db.execute(QStringLiteral("delete from map_params where colcat is null or colcat=''"));
    else db.execute(QStringLiteral("delete from map_params where colcat=?"), {colcat});
}

void Delete_category_order(platform::Database& db, const QString& collection, const QString& category) {
    const QString of_collection =
        collection.isEmpty() ? QStringLiteral("(collection is null or collection='')") : QStringLiteral("collection=?");
    const QVariantList params = collection.isEmpty() ? QVariantList{} : QVariantList{collection};
    if (category.isEmpty())
        db.execute(QStringLiteral("delete from cat_seq where ") + of_collection + QStringLiteral(" and (cat is null or cat='')"),
                   params);
    else
        db.execute(QStringLiteral("delete from cat_seq where ") + of_collection + QStringLiteral(" and cat=?"),
                   params + QVariantList{category});
}

#include "store/storm_rows.h"

#include "platform/db.h"
#include "store/item_rows.h"
#include "store/text_rules.h"

using store_detail::Session_db;

std::vector<StormSourceRow> Read_storm_rows(const QString& sql, bool categories, int max_rows) {
    std::vector<StormSourceRow> rows;
    auto rs = Session_db().openRecordset(sql);
    // A field named here but missing from the query raises, as reading it would.
    if (categories) {
        if (rs->fieldIndex(QStringLiteral("cat")) < 0) rs->value(QStringLiteral("cat"));
    } else {
        for (const char* f : {"item_nr", "item_title", "item_content", "cat"})
            if (rs->fieldIndex(QLatin1String(f)) < 0) rs->value(QLatin1String(f));
    }
    while (!rs->eof()) {
        StormSourceRow r;
        if (categories) {
            r.cat = rs->text(QStringLiteral("cat"));
            r.title = r.cat;
        } else {
            r.item_nr = rs->value(QStringLiteral("item_nr")).toLongLong();
            r.title = rs->text(QStringLiteral("item_title"));
            r.content = rs->text(QStringLiteral("item_content"));
            r.cat = rs->text(QStringLiteral("cat"));
        }
        rs->moveNext();
        if (r.title.compare(Heading_text(r.cat), Qt::CaseInsensitive) == 0 || r.title == kPlaceholderTitle) continue;
        rows.push_back(std::move(r));
        if (static_cast<int>(rows.size()) >= max_rows) break;
    }
    return rows;
}

std::optional<StormItem> Read_storm_item(qint64 item_nr) {
    auto rs = Session_db().openRecordset(QStringLiteral("select * from repos where item_nr=?"), {item_nr});
    if (rs->eof()) return std::nullopt;
    StormItem item;
    item.item_nr = item_nr;
    item.collection = rs->text(QStringLiteral("collection"));
    item.cat = rs->text(QStringLiteral("cat"));
    item.title = rs->text(QStringLiteral("item_title"));
    item.content = rs->text(QStringLiteral("item_content"));
    return item;
}

qint64 Delete_storm_item(qint64 item_nr) {
    return Session_db().execute(QStringLiteral("delete from repos where item_nr=?"), {item_nr});
}

qint64 Insert_storm_item(const QString& collection, const QString& category, const QString& title) {
    auto& db = Session_db();
    db.execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"),
               {collection, category, title});
    const QVariant nr = db.scalar(
        QStringLiteral("select item_nr from repos where collection=? and cat=? and item_title=? order by item_nr desc"),
        {collection, category, title});
    return nr.isNull() ? 0 : nr.toLongLong();
}

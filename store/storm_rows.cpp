#include "store/storm_rows.h"

#include "platform/db.h"
#include "platform/db_rows.h"
#include "store/item_rows.h"
#include "store/text_rules.h"

using store_detail::Session_db;

namespace {
// Thrown from the row reader to end the reading once enough rows are taken.
struct EnoughRows {};
}  // namespace

std::vector<StormSourceRow> Read_storm_rows(const QString& sql, bool categories, int max_rows) {
    // Only the fields a tag needs are read, one row at a time, and the reading
    // stops at max_rows: over a collection of 100,000 items with long contents
    // the engine reads a hundred rows, not the whole collection. A field the
    // query lacks raises the engine's error, as reading it would. The query
    // ends on a line of its own, so that a closing comment keeps to itself.
    QString inner = sql.trimmed();
    while (inner.endsWith(QLatin1Char(';'))) inner = inner.chopped(1).trimmed();
    const QString fields = categories ? QStringLiteral("cat") : QStringLiteral("item_nr, item_title, item_content, cat");
    std::vector<StormSourceRow> rows;
    if (max_rows <= 0) return rows;
    try {
        platform::forEachRow(Session_db(), QStringLiteral("select ") + fields + QStringLiteral(" from (") + inner + QStringLiteral("\n)"),
                             {}, [&](const platform::RowView& v) {
                                 StormSourceRow r;
                                 if (categories) {
                                     r.cat = QString::fromUtf8(v.utf8(0));
                                     r.title = r.cat;
                                 } else {
                                     r.item_nr = v.integer(0);
                                     r.title = QString::fromUtf8(v.utf8(1));
                                     r.content = QString::fromUtf8(v.utf8(2));
                                     r.cat = QString::fromUtf8(v.utf8(3));
                                 }
                                 if (r.title.compare(Heading_text(r.cat), Qt::CaseInsensitive) == 0 ||
                                     r.title == kPlaceholderTitle)
                                     return;
                                 rows.push_back(std::move(r));
                                 if (static_cast<int>(rows.size()) >= max_rows) throw EnoughRows{};
                             });
    } catch (const EnoughRows&) {
    }
    return rows;
}

std::optional<StormItem> Read_storm_item(qint64 item_nr) {
    // The four fields shown, straight from the engine's row: a random item
    // window reads one at each change of its item.
    std::optional<StormItem> item;
    platform::forEachRow(Session_db(),
                         QStringLiteral("select collection, cat, item_title, item_content from repos where item_nr=?"),
                         {item_nr}, [&](const platform::RowView& r) {
                             if (item) return;
                             item = StormItem{item_nr, QString::fromUtf8(r.utf8(0)), QString::fromUtf8(r.utf8(1)),
                                              QString::fromUtf8(r.utf8(2)), QString::fromUtf8(r.utf8(3))};
                         });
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

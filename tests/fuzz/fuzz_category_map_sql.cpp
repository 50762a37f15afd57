// The SQL of a category map: a collection, a category and a title, one per
// line. The statement built from them finds the row that holds exactly them.
#include "platform/db.h"
#include "platform/error.h"
#include "tagmap/tag_rules.h"
#include "tests/fuzz/fuzz_target.h"
#include "tests/support/world.h"

ZEDOZADA_FUZZ_TARGET(category_map_sql) {
    static std::unique_ptr<platform::Database> db = [] {
        const QString path = fuzz::world().makeItemStore(fuzz::workFolder() + QStringLiteral("/maps.zuk"));
        auto opened = platform::Database::open(path);
        opened->execute(QStringLiteral("pragma synchronous = off"));  // speed: the file is thrown away
        return opened;
    }();
    const QStringList p = fuzz::parts(data, size, 3);
    for (const QString& part : p)
        if (part.contains(QChar(0))) return 0;  // a statement's text ends at a NUL
    db->execute(QStringLiteral("delete from repos"));
    db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values (?, ?, ?)"), {p[0], p[1], p[2]});
    const QString sql = tag_rules::Items_with_title_sql(p[0], p[1], p[2]);
    qint64 found = -1;
    try {
        found = db->scalar(QStringLiteral("select count(*) from (") + sql + QLatin1Char(')')).toLongLong();
    } catch (const platform::Error& e) {
        fuzz::fail("category_map_sql", sql + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
    ZEDOZADA_FUZZ_CHECK(found == 1, QStringLiteral("%1 rows for ").arg(found) + sql);
    return 0;
}

// The query of a category map's items: the statement the map reads with its
// values bound, and the text it hands to other views with the values
// embedded, select the same rows whatever the names hold.
#include <gtest/gtest.h>

#include "store/session.h"
#include "store/tagmap_rows.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

namespace {

QList<qint64> itemNumbers(platform::Recordset& rs) {
    QList<qint64> out;
    for (; !rs.eof(); rs.moveNext()) out << rs.value(QStringLiteral("item_nr")).toLongLong();
    return out;
}

TEST(TagMapQuery, BoundAndTextFormsSelectTheSameRowsForHostileNames) {
    testsupport::World world;
    const QStringList names = {"It's", "50% off", "a_b", "*", "?x", "[tag]", "a*b", "''", "O'Neil, It's", ""};
    std::vector<testsupport::ItemRow> rows;
    // Each name in two collections that differ by a quote, beside decoys a
    // wildcard or a lost quote would match.
    for (const char* collection : {"Bob's", "Bob''s", "Bobs"}) {
        for (const QString& cat : names) rows.push_back({.collection = collection, .cat = cat, .title = "t " + cat});
        for (const char* decoy : {"Its", "50 off", "50%% off", "axb", "x", "tag", "t", "ab", "axxb", "'", "a"})
            rows.push_back({.collection = collection, .cat = decoy, .title = "decoy"});
    }
    const QString store = world.makeItemStore(QStringLiteral("items.zuk"), rows);
    auto session = testviews::Open_session(store);
    platform::Database& db = *GLB_db;

    for (const QString& cat : names) {
        SCOPED_TRACE(cat.toStdString());
        const QString order = Map_item_order_clause(MapItemOrder::Position);
        const CategoryMapQuery query = Category_map_query(QStringLiteral("Bob's"), cat, order);
        auto bound = db.openRecordset(QStringLiteral("select * from repos ") + query.where, query.params);
        auto text = db.openRecordset(query.Text());
        const QList<qint64> selected = itemNumbers(*bound);
        EXPECT_EQ(itemNumbers(*text), selected);
        EXPECT_FALSE(selected.isEmpty());
        // The map's own reading selects them too.
        QList<qint64> read;
        for (const MapItemRow& r : Read_category_map_rows(QStringLiteral("Bob's"), cat, MapItemOrder::Position))
            read << r.item_nr;
        EXPECT_EQ(read, selected);
    }
}

}  // namespace

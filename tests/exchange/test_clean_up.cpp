// The database clean-up on a fixture: which parameter and category-order
// rows go, which stay, the limit of one run, and a failure that removes
// nothing.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>

#include "exchange/clean_up.h"
#include "platform/db.h"
#include "store/collections.h"
#include "tests/frame/fake_views.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

class CleanUp : public ::testing::Test {
protected:
    void SetUp() override {
        testviews::Fill_collections();
        path = world.makeItemStore(QStringLiteral("clean.zuk"),
                                   {{.collection = "Agenda", .cat = "Work", .title = "a", .itemNr = 10},
                                    {.collection = "Agenda", .cat = "Home, Garden", .title = "b", .itemNr = 11},
                                    {.collection = "Books", .cat = "Novels", .title = "c", .itemNr = 12},
                                    {.collection = "Books", .cat = "\u00c4rzte , Poetry ", .title = "d", .itemNr = 13}});
        db = platform::Database::open(path);
    }
    void mapParam(const QString& colcat, const QString& param = QStringLiteral("#x")) {
        db->execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, ?, '1')"), {colcat, param});
    }
    void catSeq(const QVariant& collection, const QVariant& cat) {
        db->execute(QStringLiteral("insert into cat_seq (collection, cat, seq) values (?, ?, 1)"), {collection, cat});
    }
    QStringList left(const QString& sql) {
        QStringList out;
        auto rs = db->openRecordset(sql);
        for (; !rs->eof(); rs->moveNext()) out << rs->text(0 < rs->fieldCount() ? rs->fieldName(0) : QString());
        return out;
    }
    QStringList mapsLeft() { return left(QStringLiteral("select distinct colcat from map_params order by colcat")); }
    QStringList ordersLeft() {
        return left(QStringLiteral("select collection || ':' || ifnull(cat, '<null>') as x from cat_seq order by x"));
    }

    World world;
    QString path;
    std::unique_ptr<platform::Database> db;
};

TEST_F(CleanUp, RemovesTheRowsOfGoneItemsAndMapsAndKeepsTheRest) {
    mapParam(QStringLiteral("10"));                  // sticky note of an item that exists
    mapParam(QStringLiteral("99"));                  // sticky note of a deleted item
    mapParam(QStringLiteral("99"), QStringLiteral("#y"));
    mapParam(QStringLiteral("Top map"));
    mapParam(QStringLiteral("Agenda"));              // collection map with items
    mapParam(QStringLiteral("Money"));               // collection map without items
    mapParam(QStringLiteral("Nonsense"));            // no collection of that name
    mapParam(QStringLiteral("agenda: work"));        // category map, other letter case
    mapParam(QStringLiteral("Agenda: Garden"));      // listed by the multi-category item
    mapParam(QStringLiteral("Agenda: Gone"));        // category without items
    mapParam(QStringLiteral("Books: O'Neil"));       // a quote in the name
    mapParam(QStringLiteral("Books: \u00e4rzte"));    // an element of a multi-category item, other case
    mapParam(QStringLiteral("Books: poetry"));       // the last element, blank after it
    catSeq(QStringLiteral("Agenda"), QStringLiteral("Work"));
    catSeq(QStringLiteral("Agenda"), QStringLiteral("Home"));
    catSeq(QStringLiteral("Agenda"), QStringLiteral("Gone"));
    catSeq(QStringLiteral("Books"), QVariant());     // empty category, collection with items
    catSeq(QStringLiteral("Money"), QStringLiteral(""));  // empty category, collection without items
    catSeq(QStringLiteral("Money"), QVariant());

    EXPECT_EQ(Clean_up_database_rows(*db), 9);
    EXPECT_EQ(mapsLeft(), (QStringList{"10", "Agenda", "Agenda: Garden", "agenda: work", "Books: poetry",
                                       QStringLiteral("Books: \u00e4rzte"), "Top map"}));
    EXPECT_EQ(ordersLeft(), (QStringList{"Agenda:Home", "Agenda:Work", "Books:<null>"}));
    EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
}

// Rows damaged by another program (a Null map name, a Null collection or
// category) belong to no map and go in one run: the next run finds nothing
// to queue, and a queue of them never stands in the way of the real ones.
TEST_F(CleanUp, RowsWithoutANameGoInOneRun) {
    db->execute(QStringLiteral("insert into map_params (colcat, param, value) values (null, '#x', '1')"));
    mapParam(QString(""));
    mapParam(QStringLiteral("Agenda"));
    catSeq(QVariant(), QVariant());
    catSeq(QVariant(), QStringLiteral("Work"));
    catSeq(QStringLiteral("Agenda"), QStringLiteral("Work"));
    EXPECT_GT(Clean_up_database_rows(*db, {}), 0);
    EXPECT_EQ(left(QStringLiteral("select ifnull(colcat, '<null>') from map_params")), QStringList{"Agenda"});
    EXPECT_EQ(ordersLeft(), QStringList{"Agenda:Work"});
    EXPECT_EQ(Clean_up_database_rows(*db, {}), 0);
}

TEST_F(CleanUp, AFullQueueLeavesTheCategoryOrdersForTheNextRun) {
    {
        platform::Transaction t(*db);
        for (int i = 0; i < kCleanUpQueueLimit; ++i) mapParam(QStringLiteral("Agenda: Gone %1").arg(i));
        mapParam(QStringLiteral("Agenda: Gone last"));
        t.commit();
    }
    catSeq(QStringLiteral("Agenda"), QStringLiteral("Gone"));
    EXPECT_EQ(Clean_up_database_rows(*db), kCleanUpQueueLimit);
    EXPECT_EQ(mapsLeft(), (QStringList{"Agenda: Gone last"}));
    EXPECT_EQ(ordersLeft(), (QStringList{"Agenda:Gone"}));
    EXPECT_EQ(Clean_up_database_rows(*db), 2);
    EXPECT_TRUE(mapsLeft().isEmpty());
    EXPECT_TRUE(ordersLeft().isEmpty());
}

TEST_F(CleanUp, TheItemsAreReadOnceHoweverManyMapsAreExamined) {
    {
        platform::Transaction t(*db);
        for (int i = 0; i < 500; ++i) {
            mapParam(QStringLiteral("Agenda: Gone %1").arg(i));
            catSeq(QStringLiteral("Books"), QStringLiteral("Gone %1").arg(i));
        }
        t.commit();
    }
    int item_reads = 0;
    sqlite3_trace_v2(
        db->handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* count, void* stmt, void*) {
            const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(stmt));
            if (sql && std::strstr(sql, "from repos")) ++*static_cast<int*>(count);
            return 0;
        },
        &item_reads);
    EXPECT_EQ(Clean_up_database_rows(*db), 1000);
    sqlite3_trace_v2(db->handle(), 0, nullptr, nullptr);
    EXPECT_LE(item_reads, 2);
    EXPECT_TRUE(ordersLeft().isEmpty());
}

TEST_F(CleanUp, AFailureRemovesNothing) {
    mapParam(QStringLiteral("Money"));
    mapParam(QStringLiteral("Agenda: Gone"));
    int steps = 0;
    EXPECT_THROW(Clean_up_database_rows(*db,
                                        [&] {
                                            if (++steps == 2) throw platform::Error(platform::kErrGeneral, "broken");
                                        }),
                 platform::Error);
    EXPECT_EQ(mapsLeft(), (QStringList{"Agenda: Gone", "Money"}));
}

}  // namespace

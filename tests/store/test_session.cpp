// The session, SQL quoting and the three parameter stores.
#include <gtest/gtest.h>

#include <QFile>

#include "platform/db.h"
#include "store/session.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

// Checks how text is quoted for SQL, then how the session and its parameter stores behave against
// a real item store. The fixture builds a store of three items and opens it as the session, which
// the tests reach through the globals GLB_db, GLB_db_open and GLB_rs. Tests write through the
// store functions and count rows with direct SQL, so a duplicate or a lost row shows even when the
// getter returns the right value. Several tests close the session midway and check which calls
// then stay quiet and which throw.
struct Escape {
    const char* text;
    bool like;
    const char* expected;
};

TEST(SqlEscape, QuotesAndLikeBrackets) {
    const Escape cases[] = {
        {"", false, ""},          {"O'Brien", false, "O''Brien"}, {"''", false, "''''"},
        {"???", true, "[?][?][?]"}, {"*", true, "[*]"},           {"?*", true, "?*"},
        {"???", false, "???"},    {"***", false, "***"},          {"it's ?", true, "it''s ?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Sql_escape(QString::fromUtf8(c.text), c.like), QString::fromUtf8(c.expected)) << c.text;
    EXPECT_EQ(Like_literal(QStringLiteral("a*b?c#d[e'f")), QStringLiteral("a[*]b[?]c[#]d[[]e''f"));
}

class SessionTest : public ::testing::Test {
protected:
    // The titles are chosen for the quoting test: one made of wildcards, one of the same length
    // that those wildcards would match, and one with a quote.
    void SetUp() override {
        path = world.makeItemStore(QStringLiteral("items.zuk"),
                                   {{.collection = "Agenda", .cat = "Work", .title = "???"},
                                    {.collection = "Agenda", .cat = "Work", .title = "abc"},
                                    {.collection = "Agenda", .cat = "Home", .title = "it's"}});
        world.openSession(path);
    }
    // Goes straight to GLB_db, so it can be used only while the connection exists, even if
    // GLB_db_open is 0.
    qint64 rows(const QString& sql, const QVariantList& params = {}) {
        return GLB_db->scalar(sql, params).toLongLong();
    }
    World world;
    // Kept so that a test can open the same store a second time.
    QString path;
};

TEST_F(SessionTest, QuotedValuesAreStoredAndMatchedAsTyped) {
    GLB_db->execute(QStringLiteral("insert into repos (collection, item_title) values ('Misc', '") +
                    Sql_escape(QStringLiteral("?")) + QStringLiteral("')"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from repos where item_title='?'")), 1);
    // In a LIKE pattern the bracket form makes "???" find only itself, not "?" nor "abc".
    EXPECT_EQ(rows(QStringLiteral("select count(*) from repos where item_title like '") +
                   Sql_escape(QStringLiteral("???"), true) + QStringLiteral("' and item_title='?\?\?'")),
              1);
    // Without the extra title condition this count proves the brackets work: as plain wildcards
    // the pattern would match "abc" too and give 2.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from repos where item_title like '") +
                   Sql_escape(QStringLiteral("???"), true) + QStringLiteral("'")),
              1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from repos where item_title='") + Sql_escape(QStringLiteral("it's")) +
                   QStringLiteral("'")),
              1);
}

TEST_F(SessionTest, GeneralParamsKeepCaseRuleAndComparePathsExactly) {
    // A parameter that was never set reads as empty text and does not throw.
    EXPECT_EQ(Get_general_param(QStringLiteral("never")), QString());
    Set_general_param(QStringLiteral("opt"), QStringLiteral("y"));
    // The name matches whatever its case, and a value that differs from the stored one only in
    // case is not written, so "y" stays. "Z" below is a real change and replaces it in the same
    // row.
    Set_general_param(QStringLiteral("OPT"), QStringLiteral("Y"));
    EXPECT_EQ(Get_general_param(QStringLiteral("opt")), QStringLiteral("y"));
    Set_general_param(QStringLiteral("opt"), QStringLiteral("Z"));
    EXPECT_EQ(Get_general_param(QStringLiteral("opt")), QStringLiteral("Z"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from gen_params")), 1);

    // For a path, case alone is a difference that counts: a.zuk and A.zuk can be two files, so the
    // second call must replace the first value.
    Set_general_param(QStringLiteral("file"), QStringLiteral("/home/me/a.zuk"));
    Set_general_param(QStringLiteral("file"), QStringLiteral("/home/me/A.zuk"));
    EXPECT_EQ(Get_general_param(QStringLiteral("file")), QStringLiteral("/home/me/A.zuk"));
}

// Setting a duplicated key changes only the row that reading returns. The second row keeps its
// value, so the new one is read back from the first.
TEST_F(SessionTest, GeneralParamsReadAndUpdateTheFirstOfDuplicateRows) {
    GLB_db->execute(QStringLiteral("insert into gen_params (param, value) values ('k', 'first'), ('k', 'second')"));
    EXPECT_EQ(Get_general_param(QStringLiteral("k")), QStringLiteral("first"));
    Set_general_param(QStringLiteral("k"), QStringLiteral("new"));
    EXPECT_EQ(Get_general_param(QStringLiteral("k")), QStringLiteral("new"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from gen_params where value='second'")), 1);
}

TEST_F(SessionTest, SetGeneralParamWritesNothingWhileTheSessionIsClosed) {
    // Only the flag is cleared and the connection stays, so the count below can still look into
    // the table.
    GLB_db_open = 0;
    EXPECT_NO_THROW(Set_general_param(QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from gen_params")), 0);
    Close_session();
    EXPECT_NO_THROW(Set_general_param(QStringLiteral("k"), QStringLiteral("v")));
    // Reading without a session is an error, unlike writing, which is silently skipped.
    EXPECT_THROW(Get_general_param(QStringLiteral("k")), platform::Error);
}

// Opening over an open session closes it first; a file that does not open
// leaves no session. What listens to the closing hears it while the
// connection is still open, once per closing.
TEST_F(SessionTest, OpenAndCloseSession) {
    // Static, so that the listener can be a lambda without captures and the counters outlive the
    // test body.
    static int told = 0, told_open = 0;
    On_session_closing([] {
        ++told;
        if (GLB_db && GLB_db->isOpen()) ++told_open;
    });
    const quint64 closings = GLB_session_closings;
    // The fixture opened its session before the listener was added, so the closing caused by this
    // second opening is the first one counted.
    world.openSession(path);
    EXPECT_EQ(GLB_session_closings, closings + 1);
    EXPECT_EQ(GLB_db_open, -1);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from repos")), 3);

    const QString damaged = world.path(QStringLiteral("damaged.zuk"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    EXPECT_THROW(world.openSession(damaged), std::exception);
    EXPECT_EQ(GLB_db, nullptr);
    EXPECT_EQ(GLB_db_open, 0);
    // One closing from reopening the store and one from trying the damaged file; the old session
    // was closed, with its connection still open, before the new file failed.
    EXPECT_EQ(told, 2);
    EXPECT_EQ(told_open, 2);
    Close_session();
    // Close_session tells its listeners even when no session is open.
    EXPECT_EQ(told, 3);
}

TEST_F(SessionTest, MapParamsAddOnceAndDeleteEveryRowOfTheKey) {
    const QString map = QStringLiteral("Agenda: Work");
    Set_map_param(map, QStringLiteral("#top"), QStringLiteral("120"));
    Set_map_param(map, QStringLiteral("#top"), QStringLiteral("120"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from map_params")), 1);
    EXPECT_EQ(Get_map_param(map, QStringLiteral("#top")), QStringLiteral("120"));
    EXPECT_EQ(Get_map_param(QStringLiteral("Agenda: Home"), QStringLiteral("#top")), QString());

    // Inserted directly to get a second row for the same key, since the repeated call above added
    // none. The deletion must take both rows and match "#TOP" with "#top".
    GLB_db->execute(QStringLiteral("insert into map_params (colcat, param, value) values (?, '#top', '99')"), {map});
    Delete_map_param(map, QStringLiteral("#TOP"));
    EXPECT_EQ(rows(QStringLiteral("select count(*) from map_params")), 0);

    // With no session, both writing and deleting map parameters do nothing and do not throw.
    Close_session();
    EXPECT_NO_THROW(Set_map_param(map, QStringLiteral("#top"), QStringLiteral("1")));
    EXPECT_NO_THROW(Delete_map_param(map, QStringLiteral("#top")));
}

TEST_F(SessionTest, SharedRecordsetCountsAndStandsOnTheFirstRow) {
    EXPECT_EQ(Open_shared_recordset(QStringLiteral("select * from repos where cat='none'")), 0);
    EXPECT_TRUE(GLB_rs->eof());
    EXPECT_EQ(Open_shared_recordset(QStringLiteral("select * from repos where cat='Work' order by item_title")), 2);
    EXPECT_EQ(GLB_rs->text(QStringLiteral("item_title")), QStringLiteral("???"));
}

// These values live in the settings file, not in the item store, so no session is opened.
TEST(Registry, MissingKeyReadsEmptyAndValuesPersist) {
    World world;
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("never_written")), QString());
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), QStringLiteral("/data/x.zuk"));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), QStringLiteral("/data/x.zuk"));
    // A second Settings object on the same file must see the value, which shows it is not held
    // only by the world's own object.
    platform::Settings again(world.settings->fileName());
    EXPECT_EQ(again.value(QStringLiteral("last_db_file")), QStringLiteral("/data/x.zuk"));
}

}  // namespace

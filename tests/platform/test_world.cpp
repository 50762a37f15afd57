// The test world itself: item stores from rows, and the environment it sets.
#include <QFileInfo>
#include <gtest/gtest.h>

#include "platform/db.h"
#include "platform/error.h"
#include "platform/settings.h"
#include "tests/support/world.h"

using testsupport::ItemRow;

TEST(World, AnItemStoreHoldsTheRowsAsGiven) {
    testsupport::World w;
    // A date may be given as a QDateTime or as text, and both read back in the same form. Only the
    // second row brings its own number, so the first and third show what the counter does before
    // and after it.
    const QString file = w.makeItemStore(
        "items.zuk",
        {
            {.collection = "Agenda", .cat = "Misc", .title = "dentist", .seq = "001",
             .dateExpiry = QDateTime(QDate(2026, 3, 2), QTime(14, 30))},
            {.collection = "Books", .cat = "Novels", .title = "it's \"quoted\"", .content = "line1\r\nline2",
             .dateRemind = QString("2026-01-31 08:00:00"), .itemNr = 40},
            {.collection = "pad", .title = "-"},
        });
    EXPECT_EQ(file, w.path("items.zuk"));
    auto db = platform::Database::open(file);
    // Sorted by number the rows come as 1, 40, 41, the order they were given in, and the checks
    // step through them with moveNext.
    auto rs = db->openRecordset("select * from repos order by item_nr");
    ASSERT_EQ(rs->recordCount(), 3);
    EXPECT_EQ(rs->value("item_nr").toLongLong(), 1);  // the counter chose
    EXPECT_EQ(rs->text("date_expiry"), "2026-03-02 14:30:00");
    EXPECT_TRUE(rs->isNull("mark"));  // left out: Null, not ""
    EXPECT_TRUE(rs->isNull("item_content"));
    EXPECT_TRUE(rs->isNull("date_remind"));
    rs->moveNext();
    EXPECT_EQ(rs->value("item_nr").toLongLong(), 40);
    EXPECT_EQ(rs->text("item_title"), "it's \"quoted\"");
    EXPECT_EQ(rs->text("item_content"), "line1\r\nline2");
    EXPECT_EQ(rs->text("date_remind"), "2026-01-31 08:00:00");
    rs->moveNext();
    EXPECT_EQ(rs->value("item_nr").toLongLong(), 41);  // after the highest number given
    EXPECT_EQ(rs->text("collection"), "pad");
}

TEST(World, AProtectedItemStoreNeedsItsPassword) {
    testsupport::World w;
    // A full path works as well as a bare name, here in a subfolder the test does not make itself.
    const QString file = w.makeItemStore(w.path("sub/locked.zuk"), {{.collection = "Agenda", .title = "x"}}, "s3cret");
    EXPECT_THROW(platform::Database::open(file), platform::Error);
    EXPECT_EQ(platform::Database::open(file, "s3cret")->scalar("select count(*) from repos").toLongLong(), 1);
}

TEST(World, TheEnvironmentIsTheWorldsAndComesBackAfterwards) {
    // Read before the world exists, because the world replaces HOME while it lives.
    const QByteArray home = qgetenv("HOME");
    {
        // The inner block ends the world's life before the last check, since HOME comes back only
        // when the world is destroyed.
        testsupport::World w;
        EXPECT_EQ(qgetenv("HOME"), QFile::encodeName(w.home()));
        EXPECT_EQ(qgetenv("ZEDOZADA_HOME"), QFile::encodeName(w.programFolder()));
        EXPECT_EQ(qgetenv("TZ"), "UTC");
        EXPECT_TRUE(QFileInfo(w.programFolder()).isDir());
        EXPECT_EQ(platform::settings().fileName(), platform::Settings::defaultFile());
        // Day 1 and month 3 differ, so a default locale that puts the month first would fail here.
        EXPECT_EQ(QLocale().toString(QDate(2026, 3, 1), QLocale::ShortFormat), "01/03/2026");  // day first
    }
    EXPECT_EQ(qgetenv("HOME"), home);
}

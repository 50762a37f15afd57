// Opening a database named through a link: the file the link points to is
// the one that is compacted, backed up and written; the link stays a link.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "frame/commands.h"
#include "platform/db.h"
#include "startup/command_line.h"
#include "startup/hooks.h"
#include "startup/opening.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"
#include "tests/startup/opening_support.h"
#include "tests/support/world.h"

using testsupport::ItemRow;
using testsupport::World;

TEST(OpeningLinks, ALinkedDatabaseIsCompactedAndWrittenWhereTheLinkPoints) {
    World world;
    GLB_product_short_name = QStringLiteral("Bruvo");
    testsupport::Install_quiet_start_hooks();
    QDir().mkpath(world.path("kept"));
    QDir().mkpath(world.path("data"));
    std::vector<ItemRow> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({.collection = "Agenda", .cat = "Work", .title = QStringLiteral("item %1").arg(i),
                        .content = QString(3000, QChar(u'a' + i % 26))});
    const QString real = world.makeItemStore(world.path("kept/mine's [1].zuk"), rows);
    {
        auto db = platform::Database::open(real);
        db->execute(QStringLiteral("delete from repos where item_nr % 2 = 0"));  // room for the compaction to give back
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('date_last_cleanup', ?)"),
                    {Date_text(world.clock->current)});
    }
    const qint64 before = QFileInfo(real).size();
    // Twice through the same link, as at every start; the second finds the
    // backup of the first.
    const QString link = world.path("data/link.zuk");
    ASSERT_TRUE(QFile::link(real, link));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        Glb_comando = link;
        EXPECT_EQ(Expected_database(link, QDir::currentPath(), {}, {}), real);
        ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
        EXPECT_EQ(world.dialogs->messages(), QStringList());
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
        EXPECT_LT(QFileInfo(real).size(), before);  // compacted in its own place
        EXPECT_TRUE(QFileInfo(real + ".old").isFile());
        EXPECT_FALSE(QFileInfo(real + ".old").isSymLink());
        EXPECT_FALSE(QFileInfo::exists(link + ".old"));
        // What the user writes reaches the file the link points to.
        GLB_db->execute(QStringLiteral("update repos set item_title = ? where item_nr = 1"),
                        {QStringLiteral("typed %1").arg(start)});
        Close_session();
        auto check = platform::Database::open(real);
        EXPECT_EQ(check->scalar(QStringLiteral("select item_title from repos where item_nr = 1")).toString(),
                  QStringLiteral("typed %1").arg(start));
        EXPECT_EQ(check->scalar(QStringLiteral("select count(*) from repos")).toInt(), 150);
    }
}

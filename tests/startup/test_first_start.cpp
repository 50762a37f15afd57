// A new user's first start where the settings file cannot be written (a
// home that is full, read-only or taken by a file of that name): the database
// still opens with its tip of the day, and the user is told once that the
// program's settings are not kept.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "frame/commands.h"
#include "frame/view_registry.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "shell/main_window.h"
#include "shell/tips.h"
#include "startup/hooks.h"
#include "startup/opening.h"
#include "store/globals.h"
#include "store/session.h"
#include "tests/support/world.h"

using testsupport::World;

namespace {

const QString kNotSaved = QStringLiteral("The settings cannot be saved in the file ");

class FirstStart : public ::testing::Test {
protected:
    void SetUp() override {
        GLB_product_short_name = QStringLiteral("Bruvo");
        GLB_product_title = QStringLiteral("Veltrano Zedozada Information Manager");
        Install_command(CommandId::OpenAllStickyNotes, [] {});
        Install_command(CommandId::UserManual, [] {});
        Install_command(CommandId::Tips, [] { Show_tips_window(); });
        // The tips the program comes with, copied into the program folder as at a first start.
        QDir().mkpath(world.programFolder());
        ASSERT_TRUE(QFile::copy(Built_in_tips_path(), Tips_database_path()));
    }
    void TearDown() override {
        Unload_single_view(ViewKind::Tip);
        Close_session();
    }

    // The settings file lies in a folder that cannot be made: a file of
    // that name stands where the folder would be.
    void settingsCannotBeSaved() {
        QFile blocker(world.path(QStringLiteral("config-taken")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        platform::Services s = platform::services();
        s.settings = std::make_shared<platform::Settings>(world.path(QStringLiteral("config-taken/zedozada/zedozada.conf")));
        platform::install(s);
    }
    QStringList settingsMessages() const {
        QStringList out;
        for (const QString& m : world.dialogs->messages())
            if (m.startsWith(kNotSaved)) out << m;
        return out;
    }

    World world;
};

TEST_F(FirstStart, SettingsThatCannotBeSavedLeaveTheDatabaseOpenWithItsTip) {
    settingsCannotBeSaved();
    const QString db = world.makeItemStore(QStringLiteral("first.zuk"), {{.collection = "Agenda", .title = "one"}});
    Glb_comando = db;
    world.dialogs->answerMessage(platform::Answer::Ok);

    ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
    EXPECT_EQ(GLB_db_path, db);
    EXPECT_NE(GLB_db_open, 0);
    ASSERT_NE(Main_window(), nullptr);
    EXPECT_TRUE(Main_window()->isVisible());
    f_tip* tip = Tips_window();
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(tip->lab_tip_title->text().isEmpty());

    // Told once, with the file, and nothing else was asked.
    ASSERT_EQ(settingsMessages().size(), 1) << world.dialogs->messages().join(" | ").toStdString();
    EXPECT_TRUE(settingsMessages().first().contains(QStringLiteral("config-taken/zedozada/zedozada.conf")));
    EXPECT_EQ(world.dialogs->prompts.size(), 1u);

    // Further tips show without a further message.
    const QString first = tip->lab_tip_title->text();
    QTest::mouseClick(tip->b_next, Qt::LeftButton);
    EXPECT_NE(tip->lab_tip_title->text(), first);
    EXPECT_EQ(world.dialogs->prompts.size(), 1u);
}

// With no database named or remembered, the one the user picks in the file
// dialog opens, though it cannot be remembered for the next start.
TEST_F(FirstStart, SettingsThatCannotBeSavedStillOpenTheDatabasePickedInTheDialog) {
    settingsCannotBeSaved();
    const QString db = world.makeItemStore(QStringLiteral("picked.zuk"), {{.collection = "Agenda", .title = "one"}});
    Glb_comando.clear();
    world.dialogs->answerOpenFile(db);
    world.dialogs->answerMessage(platform::Answer::Ok);

    ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
    EXPECT_EQ(GLB_db_path, db);
    ASSERT_NE(Main_window(), nullptr);
    EXPECT_TRUE(Main_window()->isVisible());
    EXPECT_EQ(settingsMessages().size(), 1) << world.dialogs->messages().join(" | ").toStdString();
    int dialogs = 0;
    for (const auto& p : world.dialogs->prompts) dialogs += p.kind == QLatin1String("open");
    EXPECT_EQ(dialogs, 1);
}

}  // namespace

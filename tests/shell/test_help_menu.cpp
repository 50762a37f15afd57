// The general menu's Help entries and the tips window inside the main window,
// with the program's texts, tips and help wired in.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "frame/item_running.h"
#include "frame/text_window.h"
#include "platform/db.h"
#include "shell/help_window.h"
#include "shell/program_texts.h"
#include "shell/tips.h"
#include "tests/support/main_window_world.h"

namespace {

class HelpMenu : public testsupport::MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Install_texts_tips_and_help_hooks();
        openStore();
    }
    void TearDown() override {
        Unload_single_view(ViewKind::Tip);
        MainWindowWorld::TearDown();
    }
};

TEST_F(HelpMenu, TheTextsOpenInTheTextWindow) {
    Run_menu_entry(QStringLiteral("m_about_this_program"));
    ASSERT_NE(Text_window(), nullptr);
    EXPECT_EQ(Text_window()->windowTitle(), QStringLiteral("Bruvo - About this program"));
    // Its icon is the main window's; it is a window of its own, not a view.
    EXPECT_TRUE(Text_window()->isWindow());
    EXPECT_EQ(Text_window()->windowIcon().cacheKey(), main()->windowIcon().cacheKey());

    Run_menu_entry(QStringLiteral("m_release_notes"));
    EXPECT_EQ(Text_window()->windowTitle(), QStringLiteral("Bruvo - Version history"));
    Run_menu_entry(QStringLiteral("m_hot_keys"));
    EXPECT_EQ(Text_window()->windowTitle(), QStringLiteral("Bruvo - Hot keys"));

    // Closing all views leaves it open.
    Close_all_windows();
    EXPECT_NE(Text_window(), nullptr);

    Run_menu_entry(QStringLiteral("m_user_manual"));
    ASSERT_NE(Current_help_window(), nullptr);
    EXPECT_EQ(Current_help_window()->Current_page(), QStringLiteral("index.html"));
}

TEST_F(HelpMenu, TheTipsWindowIsAChildOfTheMainWindow) {
    // The opening of the database showed it (show_tips_on_startup is not "N"); there were no tips yet.
    ASSERT_NE(Tips_window(), nullptr);
    EXPECT_EQ(Tips_window()->lab_tip_title->text(), QStringLiteral("No tips available"));
    Unload_single_view(ViewKind::Tip);

    const QString path = Tips_database_path();
    platform::Database::createItemStore(path);
    {
        auto db = platform::Database::open(path);
        db->execute(QStringLiteral("create table tips (tip_nr integer, tip_title text, tip_content text, help_nr integer)"));
        db->execute(QStringLiteral("insert into tips values (1, 'One', 'first', 2)"));
    }
    Run_menu_entry(QStringLiteral("m_tips"));
    f_tip* tip = Tips_window();
    ASSERT_NE(tip, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(tip->window());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), main()->client);
    EXPECT_TRUE(sub->isVisible());
    EXPECT_EQ(sub->windowTitle(), QStringLiteral("Tip of the day"));
    EXPECT_EQ(tip->lab_tip_title->text(), QStringLiteral("One"));
    // No minimise or maximise button, and a fixed size.
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(sub->minimumSize(), sub->maximumSize());

    // Its close box stores the start-up choice.
    tip->c_show_on_startup->setChecked(false);
    sub->close();
    EXPECT_TRUE(QTest::qWaitFor([] { return Tips_window() == nullptr; }, 2000));
    EXPECT_EQ(Get_general_param(QStringLiteral("show_tips_on_startup")), QStringLiteral("N"));
}

TEST_F(HelpMenu, TheMakersAddressIsASetting) {
    world.dialogs->answerMessage(platform::Answer::Ok);
    Run_menu_entry(QStringLiteral("m_web_site"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("No web site address is set.")});
    EXPECT_TRUE(world.shell->calls.empty());

    Scrivi_parametro_in_registro(QString::fromLatin1(kPublisherWebAddressSetting), QStringLiteral("www.example.org"));
    Run_menu_entry(QStringLiteral("m_web_site"));
    ASSERT_EQ(world.shell->calls.size(), 1u);
    EXPECT_EQ(world.shell->calls[0].target, QStringLiteral("https://www.example.org"));
}

}  // namespace

// The end of the program and the database switch.
#include <QDir>
#include <QFile>

#include "platform/paths.h"
#include "platform/forms.h"
#include "startup/program_lock.h"
#include "startup/shutdown.h"
#include "store/commands.h"
#include "store/screen_geometry.h"
#include "store/viewer_services.h"
#include "tests/startup/main_window_world.h"
#include "tests/startup/password_script.h"

using testsupport::MainWindowWorld;
using testsupport::PasswordScript;

namespace {

class Shutdown : public MainWindowWorld {
protected:
    void touch(const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString param(const char* key) const { return Get_general_param(QString::fromLatin1(key)); }
    // Runs the switch as its timer does, once the command has returned.
    void runSwitch() {
        ASSERT_TRUE(Main_hidden_form().Timer1->isActive());
        ASSERT_TRUE(QTest::qWaitFor([] { return !Main_hidden_form().Timer1->isActive(); }));
    }
};

TEST_F(Shutdown, TheEndRemovesTheTemporaryFilesAndSavesThePlace) {
    openStore();
    const QString folder = platform::programFolder();
    touch(folder + QStringLiteral("/buff.tmp"));
    QDir().mkpath(folder + QStringLiteral("/tmp"));
    touch(folder + QStringLiteral("/tmp/a.txt"));
    touch(folder + QStringLiteral("/tmp/b.txt"));
    touch(platform::privateTempFolder() + QStringLiteral("/TMP.txt"));
    platform::setWindowTwips(main(), {600, 300, 9000, 6000});
    GLB_viewer_flag_b = true;
    End_program();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/buff.tmp")));
    EXPECT_FALSE(QDir(folder + QStringLiteral("/tmp")).exists());
    EXPECT_FALSE(QFile::exists(platform::privateTempFolder() + QStringLiteral("/TMP.txt")));
    EXPECT_EQ(param("mdiform_left"), QStringLiteral("600"));
    EXPECT_EQ(param("mdiform_top"), QStringLiteral("300"));
    EXPECT_EQ(param("mdiform_width"), QStringLiteral("9000"));
    EXPECT_EQ(param("mdiform_height"), QStringLiteral("6000"));
    EXPECT_FALSE(GLB_viewer_flag_b);
}

TEST_F(Shutdown, AFolderThatCannotBeEmptiedStaysAndTheProgramStillEnds) {
    openStore();
    const QString tmp = platform::programFolder() + QStringLiteral("/tmp");
    QDir().mkpath(tmp + QStringLiteral("/kept"));
    touch(tmp + QStringLiteral("/a.txt"));
    End_program();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_FALSE(QFile::exists(tmp + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QDir(tmp).exists());
}

TEST_F(Shutdown, AMinimisedMainWindowKeepsItsStoredPlace) {
    openStore({{"mdiform_left", "1500"}});
    platform::setWindowState(main(), platform::WindowState::Minimized);
    platform::setWindowTwips(main(), {4500, 300, 9000, 6000});
    Save_main_window_position();
    EXPECT_EQ(param("mdiform_left"), QStringLiteral("1500"));
}

TEST_F(Shutdown, AMaximisedMainWindowStoresItsMaximisedPlace) {
    openStore();
    platform::setWindowState(main(), platform::WindowState::Maximized);
    ASSERT_TRUE(QTest::qWaitFor([this] { return platform::windowState(main()) == platform::WindowState::Maximized; }));
    Save_main_window_position();
    EXPECT_EQ(param("mdiform_width").toDouble(), Form_width(main()));
    EXPECT_EQ(param("mdiform_height").toDouble(), Form_height(main()));
}

TEST_F(Shutdown, TheEndClosesTheViewsFirstAndAViewMayKeepTheProgramOpen) {
    openStore();
    testsupport::Register_child_views(views);
    Open_table_view(7);
    auto* table = static_cast<testsupport::ChildView*>(views.last(ViewKind::Table));
    table->refuse_to_close = true;
    End_program();
    EXPECT_EQ(startup_hooks::ended_count, 0) << "the user went on working";
    table->refuse_to_close = false;
    End_program();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_FALSE(GLB_table_loaded[7]);
    EXPECT_FALSE(table->saved_without_asking);
}

TEST_F(Shutdown, CtrlQSavesThePlaceAndEnds) {
    openStore();
    platform::setWindowTwips(main(), {900, 450, 9000, 6000});
    QTest::keyClick(menu(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_EQ(param("mdiform_left"), QStringLiteral("900"));
}

TEST_F(Shutdown, SwitchingToAnotherDatabase) {
    const QString first = store(QStringLiteral("first.zuk"));
    const QString second = store(QStringLiteral("second.zuk"));
    open(first);
    testsupport::Register_child_views(views);
    Open_table_view(7);
    Open_tag_map(QStringLiteral("Books"));
    // The old window is marked: a new one may come at the same address.
    MDIForm1* before = main();
    before->setProperty("before_the_switch", true);
    world.dialogs->answerOpenFile(second);
    choose(menu()->m_change_database);
    EXPECT_EQ(Menu_form(), nullptr) << "the command unloads the menu form";
    EXPECT_EQ(main(), before) << "the switch waits for the command to return";
    runSwitch();
    EXPECT_EQ(world.dialogs->prompts.back().kind, QStringLiteral("open"));
    EXPECT_EQ(GLB_db_path, second);
    ASSERT_NE(main(), nullptr);
    EXPECT_FALSE(main()->property("before_the_switch").toBool()) << "a new main window";
    EXPECT_TRUE(main()->isVisible());
    EXPECT_TRUE(main()->windowTitle().startsWith(QStringLiteral("Bruvo (second) ")));
    ASSERT_NE(menu(), nullptr);
    EXPECT_TRUE(menu()->Timer1->isActive());
    EXPECT_FALSE(GLB_table_loaded[7]);
    EXPECT_EQ(Count_open_tag_maps(), 0);
    EXPECT_FALSE(GLB_switching_database);
    EXPECT_FALSE(GLB_main_window_reload);
    EXPECT_EQ(startup_hooks::ended_count, 0);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), second);
}

TEST_F(Shutdown, ASwitchToAProtectedDatabaseAsksForItsPassword) {
    const QString first = store(QStringLiteral("first.zuk"), {}, QStringLiteral("one1"));
    const QString second = store(QStringLiteral("second.zuk"), {}, QStringLiteral("two2"));
    open(first, QStringLiteral("one1"));
    world.dialogs->answerOpenFile(second);
    world.dialogs->answerMessage(platform::Answer::Ok);  // in case a failed try is reported
    PasswordScript script;
    script.enter(QStringLiteral("two2"));
    Change_database();
    runSwitch();
    EXPECT_EQ(script.seen.size(), 1u) << "the first try without password, then the password window";
    EXPECT_EQ(GLB_password, QStringLiteral("two2"));
    EXPECT_EQ(GLB_db_path, second);
    ASSERT_NE(main(), nullptr);
}

TEST_F(Shutdown, CancellingTheChoiceEndsTheProgram) {
    openStore();
    world.dialogs->answerOpenFile(QString());
    Change_database();
    runSwitch();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_EQ(Main_window(), nullptr) << "the main window is not shown again";
}

TEST_F(Shutdown, NoTickActsWhileTheNextDatabaseOpens) {
    const QString second = store(QStringLiteral("second.zuk"));
    openStore({{"lock_interval", "1"}});
    bool ticked_while_switching = false;
    // The opening of the next database runs while the switch is under way.
    world.dialogs->answerOpenFile(second);
    Install_command(CommandId::UserManual, [&] {
        GLB_idle_seconds = 5;
        One_second_tick();
        ticked_while_switching = GLB_switching_database && GLB_idle_seconds == 5;
    });
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), world.path(QStringLiteral("missing.zuk")));
    Change_database();
    runSwitch();
    EXPECT_TRUE(ticked_while_switching);
    EXPECT_FALSE(GLB_switching_database);
}

TEST_F(Shutdown, AViewThatStaysOpenStopsTheSwitch) {
    openStore();
    testsupport::Register_child_views(views);
    Open_table_view(7);
    static_cast<testsupport::ChildView*>(views.last(ViewKind::Table))->refuse_to_close = true;
    const QString path = GLB_db_path;
    Change_database();
    runSwitch();
    EXPECT_EQ(GLB_db_path, path);
    EXPECT_TRUE(GLB_db_open);
    ASSERT_NE(menu(), nullptr) << "the menu form comes back";
    EXPECT_TRUE(menu()->Timer1->isActive());
    EXPECT_FALSE(GLB_switching_database);
    EXPECT_FALSE(GLB_main_window_reload);
    static_cast<testsupport::ChildView*>(views.last(ViewKind::Table))->refuse_to_close = false;
}

}  // namespace

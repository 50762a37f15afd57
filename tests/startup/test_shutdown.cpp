// The end of the program and the database switch.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

#include "frame/commands.h"
#include "frame/progress_window.h"
#include "frame/screen_geometry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "startup/program_lock.h"
#include "startup/program_start.h"
#include "startup/shutdown.h"
#include "tests/startup/password_script.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/main_window_world.h"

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
    const QString mine = platform::privateTempFolder();
    touch(mine + QStringLiteral("/TMP.txt"));
    platform::setWindowTwips(main(), {600, 300, 9000, 6000});
    GLB_viewer_flag_b = true;
    End_program();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/buff.tmp")));
    EXPECT_FALSE(QDir(folder + QStringLiteral("/tmp")).exists());
    EXPECT_FALSE(QFileInfo::exists(mine));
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

// Another running instance of the program, in a process of its own (this
// test program run again): it makes its private temporary folder as the
// program's start does, writes there as the exports and the viewer do, and
// runs until it is killed.
class OtherInstance {
public:
    OtherInstance() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDOZADA_OTHER_INSTANCE"), QStringLiteral("1"));
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=OtherInstance.WritesItsTemporaryFilesAndRuns")});
        QByteArray out;
        while (files.size() < 2 && process_.waitForReadyRead(20000)) {
            out += process_.readAllStandardOutput();
            files.clear();
            for (const QByteArray& line : out.split('\n'))
                if (line.startsWith("FILE ")) files << QString::fromUtf8(line.mid(5));
        }
    }
    ~OtherInstance() { crash(); }
    // The instance dies without its end (a crash, a kill).
    void crash() {
        process_.kill();
        process_.waitForFinished();
    }
    QStringList files;  // the files it wrote in its private folder

private:
    QProcess process_;
};

TEST(OtherInstance, WritesItsTemporaryFilesAndRuns) {
    if (qEnvironmentVariableIsEmpty("ZEDOZADA_OTHER_INSTANCE")) GTEST_SKIP() << "run by the tests of two instances";
    const QString mine = platform::privateTempFolder();
    QDir().mkpath(mine + QStringLiteral("/temp"));
    for (const QString& f : {mine + QStringLiteral("/TMP.ab12Cd.txt"), mine + QStringLiteral("/temp/tmp_pic-x1.jpg")}) {
        QFile file(f);
        if (!file.open(QIODevice::WriteOnly) || file.write("the other instance's text\n") < 0) std::_Exit(3);
        file.close();
        std::printf("FILE %s\n", f.toUtf8().constData());
    }
    std::fflush(stdout);
    for (;;) ::pause();
}

// Home, program and temporary folders whose names hold blanks, quotes and
// pattern letters.
void useOddFolders(const testsupport::World& world, const QString& last_word = QStringLiteral("home")) {
    const QString odd = world.path(QStringLiteral("it's \"my\" [1] *? ") + last_word);
    QDir().mkpath(odd + QStringLiteral("/tmp"));
    qputenv("ZEDOZADA_HOME", QFile::encodeName(odd + QStringLiteral("/prog")));
    qputenv("TMPDIR", QFile::encodeName(odd + QStringLiteral("/tmp")));
}

TEST_F(Shutdown, TheEndOfOneInstanceLeavesTheTemporaryFilesOfAnotherOneStillRunning) {
    useOddFolders(world);
    openStore();
    OtherInstance other;
    ASSERT_EQ(other.files.size(), 2);
    Load_image_viewer_settings();  // this instance's start makes its folder
    const QString mine = platform::privateTempFolder();
    touch(mine + QStringLiteral("/TMP.zz99Yx.txt"));

    End_program();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    for (const QString& f : other.files) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(mine));

    // A further start and end while the other instance runs leave it alone too.
    Load_image_viewer_settings();
    Remove_temporary_files();
    for (const QString& f : other.files) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();

    // Once it has died, the next end removes what it left.
    other.crash();
    Remove_temporary_files();
    for (const QString& f : other.files) EXPECT_FALSE(QFileInfo::exists(QFileInfo(f).path())) << f.toStdString();
}

TEST_F(Shutdown, TheFoldersOfInstancesThatDiedGoAtTheNextStartOrEnd) {
    for (const bool at_start : {true, false}) {
        SCOPED_TRACE(at_start ? "at the start" : "at the end");
        useOddFolders(world, at_start ? QStringLiteral("start") : QStringLiteral("end"));
        QStringList left;
        {
            OtherInstance crashed;
            ASSERT_EQ(crashed.files.size(), 2);
            left = crashed.files;
        }
        // A folder named like a run of process 1, which runs but is not this
        // program: process ids are reused, the name alone proves nothing.
        const QString parent = QFileInfo(QFileInfo(left.first()).path()).path();
        const QString reused = parent + QStringLiteral("/run-1-Ab3dEf");
        QDir().mkpath(reused);
        touch(reused + QStringLiteral("/TMP.old.txt"));
        for (const QString& f : left) ASSERT_TRUE(QFileInfo::exists(f));

        if (at_start) {
            Load_image_viewer_settings();
        } else {
            Remove_temporary_files();
        }
        for (const QString& f : left) EXPECT_FALSE(QFileInfo::exists(QFileInfo(f).path())) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(reused));
        // The program folder's "tmp" is there, empty, after the start, and
        // gone after the end.
        const QDir shared_tmp(platform::programFolder() + QStringLiteral("/tmp"));
        EXPECT_EQ(shared_tmp.exists(), at_start);
        if (at_start) {
            EXPECT_TRUE(shared_tmp.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        }
        Remove_temporary_files();
    }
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

// The file dialog of a switch may give the open database itself, or a file
// whose name holds blanks, quotes and pattern letters: each opens with its
// items, and a protected one asks for its password once.
TEST_F(Shutdown, SwitchingToTheSameFileOrToANameWithPatternLetters) {
    const QString odd = store(QStringLiteral("it's \"my\" [notes] *? 100%_x.zuk"), {}, QStringLiteral("two2"));
    {
        auto db = platform::Database::open(odd, QStringLiteral("two2"));
        db->execute(QStringLiteral("insert into repos (collection, cat, item_title) values ('Agenda', 'Work', 'odd item')"));
    }
    const QString first = store(QStringLiteral("first.zuk"), {}, QStringLiteral("one1"));
    open(first, QStringLiteral("one1"));
    const qint64 first_items = GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong();
    for (const auto& [path, password] : {std::pair{first, QStringLiteral("one1")}, std::pair{odd, QStringLiteral("two2")},
                                         std::pair{odd, QStringLiteral("two2")}}) {
        SCOPED_TRACE(path.toStdString());
        world.dialogs->prompts.clear();
        world.dialogs->answerOpenFile(path);
        PasswordScript script;
        script.enter(password);
        Change_database();
        runSwitch();
        EXPECT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(world.dialogs->messages(), QStringList());
        EXPECT_EQ(GLB_db_path, path);
        EXPECT_EQ(GLB_password, password);
        ASSERT_NE(main(), nullptr);
        EXPECT_TRUE(main()->isVisible());
        EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), path);
        EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong(),
                  path == odd ? 2 : first_items);
        EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    }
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
    Install_command(CommandId::OpenAllStickyNotes, [&] {
        GLB_idle_seconds = 5;
        One_second_tick();
        ticked_while_switching = GLB_switching_database && GLB_idle_seconds == 5;
    });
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

// A single window without an open flag of its own (the synchronisation
// window, whose run goes on; the tips) that refuses to close stays known:
// the next "close all", end or switch asks it again, and opening it again
// brings it forward instead of making a second one.
TEST_F(Shutdown, AWindowThatRefusedToCloseIsStillTheOneTheCommandsSee) {
    openStore();
    testsupport::Register_child_views(views);
    for (ViewKind kind : {ViewKind::Sync, ViewKind::Tip}) {
        SCOPED_TRACE(Form_name(kind).toStdString());
        auto* v = static_cast<testsupport::ChildView*>(Show_single_view(kind));
        ASSERT_NE(v, nullptr);
        v->refuse_to_close = true;
        End_program();
        EXPECT_EQ(startup_hooks::ended_count, 0);
        EXPECT_EQ(Single_view(kind), v);
        EXPECT_EQ(Show_single_view(kind), v);
        const int refusals = v->refusals;
        Close_all_windows();
        EXPECT_EQ(v->refusals, refusals + 1);  // asked again, and it refused again
        EXPECT_EQ(Single_view(kind), v);
        v->refuse_to_close = false;
        Close_all_windows();
        EXPECT_EQ(Single_view(kind), nullptr);
    }
}

// Another program deletes the open database's file, or puts another file in
// its place, while the program runs: the engine refuses the writes to the
// file it holds, and the end would drop the only copy of the user's items.
// The end writes them again, where the file was when that name is free, else
// beside the other program's file, which stays untouched; the end's own
// writes (the main window's place) land in the copy, and the user is told
// once where the items are.
class ShutdownFileGone : public Shutdown {
protected:
    void openUsersStore(const QString& folder = {}) {
        std::vector<testsupport::ItemRow> rows;
        for (int i = 1; i <= 200; ++i)
            rows.push_back({.collection = i % 2 ? QStringLiteral("Agenda") : QStringLiteral("Books"),
                            .cat = QStringLiteral("Work 'Q1' [x]"),
                            .title = QStringLiteral("item %1 * ? %").arg(i),
                            .content = QString(5000, QLatin1Char('a' + i % 26))});
        path_ = store(folder + QStringLiteral("my notes [1].zuk"), {{"mdiform_left", "1500"}}, kPassword, rows);
        open(path_, kPassword);
        platform::setWindowTwips(main(), {900, 450, 9000, 6000});
    }
    void expectKeptIn(const QString& kept) {
        ASSERT_EQ(startup_hooks::ended_count, 1);
        EXPECT_EQ(world.dialogs->messages(),
                  QStringList{QStringLiteral("Database 'my notes [1].zuk' was deleted or replaced by another program "
                                             "while it was open. Its items have been written again to '") +
                              kept + QStringLiteral("'.")});
        Close_session();
        auto db = platform::Database::open(kept, kPassword);
        EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos where cat = 'Work ''Q1'' [x]'")).toInt(), 200);
        EXPECT_EQ(db->scalar(QStringLiteral("select value from gen_params where param='mdiform_left'")).toString(),
                  QStringLiteral("900"));
    }
    const QString kPassword = QStringLiteral("pw 'x'");
    QString path_;
};

TEST_F(ShutdownFileGone, ADeletedFileIsWrittenAgainWhereItWas) {
    openUsersStore();
    ASSERT_TRUE(QFile::remove(path_));
    world.dialogs->answerMessage(platform::Answer::Ok);
    End_program();
    expectKeptIn(path_);
}

TEST_F(ShutdownFileGone, AReplacedFileStaysAndTheItemsGoBesideIt) {
    openUsersStore();
    const QString other = store(QStringLiteral("other.zuk"));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path_).constData()), 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(menu(), Qt::Key_Q, Qt::ControlModifier);
    const QString kept = QFileInfo(path_).absolutePath() + QStringLiteral("/my notes [1] recovered.zuk");
    expectKeptIn(kept);
    // The next start opens the user's items, not the other program's file.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), kept);
    auto db = platform::Database::open(path_);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 1);
}

// The items cannot be written again (a full disk): the program stays open
// with them and says so; once there is room, the end writes them.
TEST_F(ShutdownFileGone, ItemsThatCannotBeWrittenAgainKeepTheProgramOpen) {
    openUsersStore();
    ASSERT_TRUE(QFile::remove(path_));
    world.dialogs->answerMessage(platform::Answer::Ok);
    {
        const testsupport::FileSizeLimit full_disk(64 * 1024);
        End_program();
    }
    EXPECT_EQ(startup_hooks::ended_count, 0);
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().front().contains(QStringLiteral("could not be written again")))
        << world.dialogs->messages().front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path_));
    ASSERT_NE(Main_window(), nullptr);
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    End_program();
    expectKeptIn(path_);
}

TEST_F(ShutdownFileGone, TheSwitchWritesTheItemsOfADeletedFileAgainFirst) {
    openUsersStore();
    const QString second = store(QStringLiteral("second.zuk"));
    ASSERT_TRUE(QFile::remove(path_));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerOpenFile(second);
    Change_database();
    runSwitch();
    EXPECT_EQ(GLB_db_path, second);
    EXPECT_EQ(startup_hooks::ended_count, 0);
    startup_hooks::ended_count = 1;  // the check below reads the file as after an end
    expectKeptIn(path_);
}

// Within the session: the file is written again as soon as the program
// notices, once, so that the saves that follow go to the items' file rather
// than each failing with the engine's "read-only" error.
class ShutdownFileGoneInSession : public ShutdownFileGone {
protected:
    // A save of a command, through the guard as from a button.
    bool save(const QString& title) {
        return platform::guarded([&] {
            GLB_db->execute(QStringLiteral("update repos set item_title = ? where item_nr = 1"), {title});
        });
    }
    void expectOneMessageAndLaterSavesKept(const QString& kept, const QString& note = {}) {
        QTRY_COMPARE(world.dialogs->messages().size(), 1);
        EXPECT_EQ(world.dialogs->messages(),
                  QStringList{QStringLiteral("Database 'my notes [1].zuk' was deleted or replaced by another program "
                                             "while it was open. Its items have been written again to '") +
                              kept + QStringLiteral("'.") + note});
        EXPECT_EQ(GLB_db_path, kept);
        EXPECT_TRUE(main()->windowTitle().contains(QFileInfo(kept).completeBaseName())) << main()->windowTitle().toStdString();
        EXPECT_TRUE(save(QStringLiteral("saved 'after' * ?")));
        EXPECT_TRUE(save(QStringLiteral("saved again")));
        One_second_tick();
        EXPECT_EQ(world.dialogs->messages().size(), 1) << "told once";
        EXPECT_EQ(startup_hooks::ended_count, 0);
        Close_session();
        auto db = platform::Database::open(kept, kPassword);
        EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos where cat = 'Work ''Q1'' [x]'")).toInt(), 200);
        EXPECT_EQ(db->scalar(QStringLiteral("select item_title from repos where item_nr = 1")).toString(),
                  QStringLiteral("saved again"));
    }
};

TEST_F(ShutdownFileGoneInSession, TheTickWritesADeletedFileAgainBeforeTheNextSave) {
    openUsersStore();
    ASSERT_TRUE(QFile::remove(path_));
    world.dialogs->answerMessage(platform::Answer::Ok);
    One_second_tick();
    expectOneMessageAndLaterSavesKept(path_);
}

TEST_F(ShutdownFileGoneInSession, AKeyWritesAReplacedFileAgainBesideItBeforeItsCommand) {
    openUsersStore();
    const QString other = store(QStringLiteral("other.zuk"));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path_).constData()), 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    QTest::keyClick(main(), Qt::Key_F3);
    // Told once the keys pause (the user may be typing on).
    world.clock->advanceMs(2000);
    QTRY_COMPARE(world.dialogs->messages().size(), 1);
    expectOneMessageAndLaterSavesKept(QFileInfo(path_).absolutePath() + QStringLiteral("/my notes [1] recovered.zuk"));
    EXPECT_EQ(platform::Database::open(path_)->scalar(QStringLiteral("select count(*) from repos")).toInt(), 1);
}

// The user types on in a view when the file is found gone: the items are
// written again at once, and the message waits until the keys pause, so no
// key typed meanwhile goes into it. A command that needs the file (the end)
// tells it first.
class ShutdownFileGoneTyping : public ShutdownFileGoneInSession {
protected:
    QLineEdit* typingBox() {
        auto* box = new QLineEdit;
        main()->client->addSubWindow(box)->show();
        box->setFocus();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main()));
        return box;
    }
    // Keys typed 100 ms apart, each through the window as the user types.
    void typeSlowly(QLineEdit* box, const QString& text) {
        for (QChar c : text) {
            QTest::keyClick(box, c.toLatin1());
            world.clock->advanceMs(100);
            QCoreApplication::processEvents();
        }
    }
    const QString kKept = QStringLiteral("Database 'my notes [1].zuk' was deleted or replaced by another program "
                                         "while it was open. Its items have been written again to '");
};

TEST_F(ShutdownFileGoneTyping, TheMessageWaitsForAPauseInTheTyping) {
    openUsersStore();
    QLineEdit* box = typingBox();
    ASSERT_TRUE(QFile::remove(path_));
    typeSlowly(box, QStringLiteral("the quick "));
    One_second_tick();
    typeSlowly(box, QStringLiteral("brown fox"));
    EXPECT_EQ(box->text(), QStringLiteral("the quick brown fox"));
    EXPECT_TRUE(world.dialogs->messages().isEmpty()) << "told in the middle of the typing";
    EXPECT_EQ(GLB_db_path, path_) << "the items are written at once";
    EXPECT_TRUE(QFileInfo::exists(path_));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.clock->advanceMs(1600);
    QTRY_COMPARE(world.dialogs->messages(), QStringList{kKept + path_ + QStringLiteral("'.")});
    expectOneMessageAndLaterSavesKept(path_);
}

TEST_F(ShutdownFileGoneTyping, AnEndDuringTheTypingTellsFirst) {
    openUsersStore();
    QLineEdit* box = typingBox();
    ASSERT_TRUE(QFile::remove(path_));
    typeSlowly(box, QStringLiteral("ab"));
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    world.dialogs->answerMessage(platform::Answer::Ok);
    End_program();
    EXPECT_EQ(world.dialogs->messages(), QStringList{kKept + path_ + QStringLiteral("'.")});
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

// The real message box comes up just as the user types on: the keys of
// that moment, a blank and Enter among them, do not answer it; they reach
// the box typed in once the user, after a pause, answers it.
TEST_F(ShutdownFileGoneTyping, KeysTypedAsTheMessageComesUpDoNotAnswerIt) {
    openUsersStore();
    QLineEdit* box = typingBox();
    box->setText(QStringLiteral("x"));
    ASSERT_TRUE(QFile::remove(path_));
    auto fake = platform::services().dialogs;
    platform::services().dialogs = std::make_shared<platform::QtDialogs>();
    QStringList seen;
    QTimer answer;
    answer.setInterval(10);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!message) return;
        answer.stop();
        seen << message->text();
        for (QChar c : QStringLiteral("ab c"))
            QTest::keyClick(message, c.toLatin1());
        QTest::keyClick(message, Qt::Key_Return);
        QCoreApplication::processEvents();
        seen << (QApplication::activeModalWidget() == message ? QStringLiteral("still up") : QStringLiteral("gone"));
        world.clock->advanceMs(2000);
        QTest::keyClick(message, Qt::Key_Return);
    });
    answer.start();
    One_second_tick();
    QTRY_COMPARE(seen.size(), 2);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);
    platform::services().dialogs = fake;
    EXPECT_EQ(seen, (QStringList{kKept + path_ + QStringLiteral("'."), QStringLiteral("still up")}));
    QTRY_COMPARE(box->text(), QStringLiteral("xab c"));
}

// Moved away (renamed in a file manager): the name is free, so the items are
// written again there; the moved file stays as it was.
TEST_F(ShutdownFileGoneInSession, AFileMovedAwayIsWrittenAgainAtItsName) {
    openUsersStore();
    One_second_tick();
    const QString moved = QFileInfo(path_).absolutePath() + QStringLiteral("/moved away.zuk");
    ASSERT_EQ(::rename(QFile::encodeName(path_).constData(), QFile::encodeName(moved).constData()), 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    One_second_tick();
    expectOneMessageAndLaterSavesKept(path_);
    EXPECT_EQ(platform::Database::open(moved, kPassword)->scalar(QStringLiteral("select count(*) from repos")).toInt(),
              200);
}

// The file's folder renamed (or its disk taken out): the name cannot take
// the items again, but they are whole in the moved file. The user is told
// once, saves say they could not be made, and the program ends.
TEST_F(ShutdownFileGoneInSession, AFolderMovedAwayWithTheFileLetsTheProgramEnd) {
    openUsersStore(QStringLiteral("sub 'a' [1]/"));
    One_second_tick();
    const QString folder = QFileInfo(path_).absolutePath();
    ASSERT_EQ(::rename(QFile::encodeName(folder).constData(), QFile::encodeName(folder + " moved").constData()), 0);
    world.dialogs->answerMessage(platform::Answer::Ok);
    One_second_tick();
    One_second_tick();
    QTRY_COMPARE(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().front().startsWith(
        QStringLiteral("Database 'my notes [1].zuk' was moved away by another program while it was open")))
        << world.dialogs->messages().front().toStdString();
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(save(QStringLiteral("lost")));
    world.dialogs->answerMessage(platform::Answer::Ok);
    End_program();
    EXPECT_EQ(startup_hooks::ended_count, 1);
    EXPECT_FALSE(QFileInfo::exists(path_));
    Close_session();
    auto db = platform::Database::open(folder + QStringLiteral(" moved/my notes [1].zuk"), kPassword);
    EXPECT_EQ(db->scalar(QStringLiteral("select count(*) from repos where cat = 'Work ''Q1'' [x]'")).toInt(), 200);
}

// A long run that lets the program answer between its steps (its progress
// window up) keeps its connection: the tick waits for its end.
TEST_F(ShutdownFileGoneInSession, ALongRunKeepsItsConnectionUntilItEnds) {
    openUsersStore();
    ASSERT_TRUE(QFile::remove(path_));
    Show_please_wait(QStringLiteral("Exporting"));
    auto rows = GLB_db->openRecordset(QStringLiteral("select item_nr from repos order by item_nr"));
    int read = 0;
    for (; !rows->eof(); rows->moveNext()) {
        if (++read == 100) One_second_tick();
        EXPECT_EQ(rows->value(0).toInt(), read);
    }
    EXPECT_EQ(read, 200);
    EXPECT_TRUE(world.dialogs->messages().isEmpty());
    rows.reset();
    Unload_please_wait();
    world.dialogs->answerMessage(platform::Answer::Ok);
    One_second_tick();
    expectOneMessageAndLaterSavesKept(path_);
}

// A save that meets the file before the program noticed: no engine error;
// the items are written again once the command has ended, and the message
// says that this change must be made again.
TEST_F(ShutdownFileGoneInSession, ASaveThatMeetsTheLostFileIsToldInTheMessageThatFollows) {
    openUsersStore();
    ASSERT_TRUE(QFile::remove(path_));
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(save(QStringLiteral("lost")));
    QTRY_COMPARE(world.dialogs->messages().size(), 1);
    expectOneMessageAndLaterSavesKept(path_, QStringLiteral("\nThe change being saved when this was found could not be "
                                                            "saved: please make it again."));
}

// The items cannot be written again (a full disk): told once, not at each
// tick or save; the end tries again.
TEST_F(ShutdownFileGoneInSession, ItemsThatCannotBeWrittenAgainAreToldOnce) {
    openUsersStore();
    ASSERT_TRUE(QFile::remove(path_));
    world.dialogs->answerMessage(platform::Answer::Ok);
    {
        const testsupport::FileSizeLimit full_disk(64 * 1024);
        One_second_tick();
        One_second_tick();
    }
    QTRY_COMPARE(world.dialogs->messages().size(), 1);
    EXPECT_TRUE(world.dialogs->messages().front().contains(QStringLiteral("could not be written again")));
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(save(QStringLiteral("lost")));
    ASSERT_EQ(world.dialogs->messages().size(), 2);
    EXPECT_EQ(world.dialogs->messages().back(),
              QStringLiteral("Database 'my notes [1].zuk' was deleted or replaced by another program while it was "
                             "open, so this change could not be saved."));
    world.dialogs->prompts.clear();
    world.dialogs->answerMessage(platform::Answer::Ok);
    End_program();
    expectKeptIn(path_);
}

}  // namespace

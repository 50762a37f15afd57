// The database commands: rename, save as and the new password, each with its
// questions and its failure roads (file in use, a name or folder that cannot
// be written, a full disk, a wrong password). After every failure the
// database is whole and open.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db.h"
#include "platform/error.h"
#include "platform/services.h"
#include "platform/settings.h"
#include "startup/database_commands.h"
#include "shell/preference_commands.h"
#include "startup/program_lock.h"
#include "startup/shutdown.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/main_window_world.h"
#include "tests/startup/password_script.h"

using platform::Answer;
using testsupport::MainWindowWorld;
using testsupport::PasswordScript;

namespace {

using testsupport::FileSizeLimit;

class DatabaseCommands : public MainWindowWorld {
protected:
    void SetUp() override {
        MainWindowWorld::SetUp();
        Install_command_handlers();
    }
    void TearDown() override {
        Main_hidden_form().Timer1->setEnabled(false);
        MainWindowWorld::TearDown();
    }
    // A store of a few hundred items (about 300 KB) in its own folder.
    QString bigStore(const QString& name, const QString& password = {}) {
        QDir().mkpath(world.path(QStringLiteral("data")));
        std::vector<testsupport::ItemRow> rows;
        for (int i = 0; i < 300; ++i)
            rows.push_back({.collection = "Agenda", .cat = "Work", .title = QStringLiteral("item %1").arg(i),
                            .content = QString(800, QChar(u'a' + i % 26))});
        return store(QStringLiteral("data/") + name, {}, password, rows);
    }
    qint64 items() { return GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong(); }
    static qint64 itemsIn(const QString& path, const QString& password = {}) {
        auto db = platform::Database::open(path, password);
        return db->scalar(QStringLiteral("select count(*) from repos")).toLongLong();
    }
    // Waits until the database switch has opened a database again.
    void waitForSwitch() {
        QTRY_VERIFY_WITH_TIMEOUT(!GLB_switching_database && Main_window() && GLB_db_open && Menu_form(), 5000);
    }
    QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QStringList messages() const { return world.dialogs->messages(); }
    // The general menu's "Rename database": it runs once the menu's handler
    // has returned, as the event loop takes it up.
    void renameFromMenu() {
        Run_menu_entry(QStringLiteral("m_rename"));
        QCoreApplication::processEvents();
    }
};

// ---- Rename ----------------------------------------------------------------------

// Makes a folder (not empty) once the window it watches hides: another
// program taking the name a rename wants, after the main window has gone.
struct FolderMadeOnHide : QObject {
    QString folder;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) QDir().mkpath(folder + QStringLiteral("/inside"));
        return false;
    }
};

TEST_F(DatabaseCommands, RenameRefusesEqualSlashedAndExistingNames) {
    const QString path = bigStore(QStringLiteral("main.zuk"));
    QFile(world.path(QStringLiteral("data/taken.zuk"))).open(QIODevice::WriteOnly);
    struct Case {
        const char* name;
        const char* refusal;
    };
    for (const Case& c : {Case{"MAIN.ZUK", "New name is equal to the current one."},
                          Case{"main.zuk", "New name is equal to the current one."},
                          Case{"sub/new.zuk", "The new name cannot contain \"/\"."},
                          Case{"taken.zuk", "File named \"taken.zuk\" already exists."},
                          Case{"other.zuk", ""}})
        EXPECT_EQ(Rename_refusal(path, QString::fromLatin1(c.name)), QString::fromLatin1(c.refusal)) << c.name;
    // The collection-rename file moves with the database: its new name must be free.
    QFile(world.path(QStringLiteral("data/main.dat"))).open(QIODevice::WriteOnly);
    QFile(world.path(QStringLiteral("data/other.dat"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(Rename_refusal(path, QStringLiteral("other.zuk")), QStringLiteral("File named \"other.dat\" already exists."));
    // A name taken in another folder is not looked at.
    EXPECT_EQ(Rename_refusal(path, QStringLiteral("elsewhere.zuk")), QString());
}

TEST_F(DatabaseCommands, RenameAsksAgainAfterARefusalAndAnEmptyAnswerChangesNothing) {
    open(bigStore(QStringLiteral("main.zuk")));
    const QString path = GLB_db_path;
    world.dialogs->answerInput(QStringLiteral("Main.zuk"));
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerInput(QString());
    renameFromMenu();
    EXPECT_EQ(messages(), QStringList{QStringLiteral("New name is equal to the current one.")});
    const auto& first = world.dialogs->prompts.front();
    EXPECT_EQ(first.title, QStringLiteral("Renaming the current database"));
    EXPECT_EQ(first.text, QStringLiteral("New name?"));
    EXPECT_EQ(first.defaultValue, QStringLiteral("main.zuk"));
    EXPECT_EQ(GLB_db_path, path);
    EXPECT_TRUE(GLB_db_open);
    EXPECT_FALSE(GLB_switching_database);
    EXPECT_FALSE(Main_hidden_form().Timer1->enabled());
}

// Settings that cannot be saved (a file stands where their folder would be):
// the rename goes through and the user hears of the settings once, not from
// the rename and again from the opening after it.
TEST_F(DatabaseCommands, RenameWithSettingsThatCannotBeSavedTellsItOnce) {
    open(bigStore(QStringLiteral("main.zuk")));
    QFile blocker(world.path(QStringLiteral("config-taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    platform::Services s = platform::services();
    s.settings = std::make_shared<platform::Settings>(world.path(QStringLiteral("config-taken/zedozada/zedozada.conf")));
    platform::install(s);
    world.dialogs->answerInput(QStringLiteral("renamed.zuk"));
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_rename"));
    QCoreApplication::processEvents();
    waitForSwitch();
    EXPECT_EQ(GLB_db_path, world.path(QStringLiteral("data/renamed.zuk")));
    EXPECT_EQ(items(), 300);
    ASSERT_EQ(messages().size(), 1) << messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages().first().startsWith(QStringLiteral("The settings cannot be saved in the file ")));
}

TEST_F(DatabaseCommands, RenameReopensUnderTheNewNameWithItsRenameFileAndAsksThePassword) {
    open(bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw")), QStringLiteral("pw"));
    QFile dat(world.path(QStringLiteral("data/main.dat")));
    ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
    dat.write("x01=Garden\r\n");
    dat.close();
    testsupport::Register_child_views(views);
    Show_single_view(ViewKind::Pad);
    PasswordScript passwords;
    passwords.enter(QStringLiteral("pw"));
    world.dialogs->answerInput(QStringLiteral("renamed.zuk"));
    Run_menu_entry(QStringLiteral("m_rename"));
    // The menu's handler returns before the rename asks or closes anything:
    // the menu form it closes is not under its feet.
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_NE(Menu_form(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(GLB_pad_open);
    const QString renamed = world.path(QStringLiteral("data/renamed.zuk"));
    // The new name is remembered as soon as the file has it, before the switch.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), renamed);
    waitForSwitch();
    EXPECT_EQ(GLB_db_path, renamed);
    EXPECT_FALSE(QFileInfo::exists(world.path(QStringLiteral("data/main.zuk"))));
    EXPECT_TRUE(QFileInfo::exists(world.path(QStringLiteral("data/renamed.dat"))));
    EXPECT_EQ(GLB_coll_name[19], QStringLiteral("Garden"));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), renamed);
    EXPECT_EQ(items(), 300);
    ASSERT_EQ(passwords.seen.size(), 1u);  // asked as at any opening, no file dialog
    EXPECT_TRUE(world.dialogs->allAnswered());
}

TEST_F(DatabaseCommands, RenameOfAFileHeldElsewhereReopensTheOldName) {
    open(bigStore(QStringLiteral("main.zuk")));
    const QString path = GLB_db_path;
    auto other = platform::Database::open(path);  // another program's connection
    world.dialogs->answerInput(QStringLiteral("renamed.zuk"));
    world.dialogs->answerMessage(Answer::Ok);
    renameFromMenu();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("Error 3045 - "))) << messages().front().toStdString();
    other.reset();
    waitForSwitch();
    EXPECT_EQ(GLB_db_path, path);
    EXPECT_FALSE(QFileInfo::exists(world.path(QStringLiteral("data/renamed.zuk"))));
    EXPECT_EQ(items(), 300);
}

TEST_F(DatabaseCommands, RenameThatTheFileSystemRefusesReopensTheOldName) {
    open(bigStore(QStringLiteral("main.zuk")));
    const QString path = GLB_db_path;
    // Once the main window has gone, another program makes a folder (not
    // empty) of the new name: the file system refuses the rename.
    const QString taken = world.path(QStringLiteral("data/taken.zuk"));
    FolderMadeOnHide on_hide;
    on_hide.folder = taken;
    Main_window()->installEventFilter(&on_hide);
    world.dialogs->answerInput(QStringLiteral("taken.zuk"));
    world.dialogs->answerMessage(Answer::Ok);
    renameFromMenu();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("Error "))) << messages().front().toStdString();
    waitForSwitch();
    EXPECT_EQ(GLB_db_path, path);
    EXPECT_EQ(items(), 300);
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
}

TEST_F(DatabaseCommands, RenameOfAFileAnotherProgramReplacedLeavesThatFileAndReopensTheItems) {
    open(bigStore(QStringLiteral("main.zuk")));
    const QString path = GLB_db_path;
    const QString other = store(QStringLiteral("data/other.zuk"));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    world.dialogs->answerInput(QStringLiteral("renamed.zuk"));
    world.dialogs->answerMessage(Answer::Ok);
    renameFromMenu();
    waitForSwitch();
    const QString kept = world.path(QStringLiteral("data/main recovered.zuk"));
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().endsWith(QStringLiteral("written again to '") + kept + QStringLiteral("'.")))
        << messages().front().toStdString();
    EXPECT_EQ(GLB_db_path, kept);
    EXPECT_EQ(items(), 300);
    EXPECT_FALSE(QFileInfo::exists(world.path(QStringLiteral("data/renamed.zuk"))));
    EXPECT_EQ(itemsIn(path), 1) << "the other program's file keeps its name and rows";
}

// The password is changed on the user's items, written again first, never on
// the file another program put in their place.
TEST_F(DatabaseCommands, NewPasswordOnAFileAnotherProgramReplacedProtectsTheItemsNotThatFile) {
    open(bigStore(QStringLiteral("main.zuk")));
    const QString path = GLB_db_path;
    const QString other = store(QStringLiteral("data/other.zuk"));
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    PasswordScript passwords;
    passwords.enter(QStringLiteral("Secret")).enter(QStringLiteral("Secret"));
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_change_password"));
    const QString kept = world.path(QStringLiteral("data/main recovered.zuk"));
    ASSERT_EQ(messages().size(), 2);
    EXPECT_TRUE(messages().front().endsWith(QStringLiteral("written again to '") + kept + QStringLiteral("'.")))
        << messages().front().toStdString();
    EXPECT_EQ(GLB_db_path, kept);
    EXPECT_EQ(items(), 300);
    EXPECT_EQ(itemsIn(path), 1) << "the other program's file keeps its rows, without a password";
    GLB_db.reset();
    Close_session();
    EXPECT_EQ(itemsIn(kept, QStringLiteral("Secret")), 300);
}

// ---- A database named by a link ---------------------------------------------------

// The user keeps a link to the database (on the desktop, in a synchronised
// folder): the link's name is the database's name for them, shown, renamed and
// remembered; the file it points to keeps its name, its items and its rename
// file.
class LinkedDatabase : public DatabaseCommands, public ::testing::WithParamInterface<bool> {
protected:
    // kept/main.zuk (protected, 300 items, with its rename file) and
    // desk/link.zuk pointing to it, by a relative or an absolute target.
    void SetUp() override {
        DatabaseCommands::SetUp();
        QDir().mkpath(world.path(QStringLiteral("kept")));
        QDir().mkpath(world.path(QStringLiteral("desk")));
        std::vector<testsupport::ItemRow> rows;
        for (int i = 0; i < 300; ++i)
            rows.push_back({.collection = "Agenda", .cat = "Work", .title = QStringLiteral("item %1").arg(i)});
        real = store(QStringLiteral("kept/main.zuk"), {}, QStringLiteral("pw"), rows);
        QFile dat(world.path(QStringLiteral("kept/main.dat")));
        ASSERT_TRUE(dat.open(QIODevice::WriteOnly));
        dat.write("x01=Garden\r\n");
        dat.close();
        link = world.path(QStringLiteral("desk/link.zuk"));
        const QString target = GetParam() ? real : QStringLiteral("../kept/main.zuk");
        ASSERT_TRUE(QFile::link(target, link));
        PasswordScript passwords;
        passwords.enter(QStringLiteral("pw"));
        Glb_comando = link;
        ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
        ASSERT_EQ(passwords.seen.size(), 1u);
        EXPECT_EQ(passwords.seen.front().database, link);
        ASSERT_EQ(GLB_db_path, real);
    }
    QString real, link;
};

INSTANTIATE_TEST_SUITE_P(RelativeAndAbsoluteTargets, LinkedDatabase, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Absolute" : "Relative"; });

TEST_P(LinkedDatabase, RenameRenamesTheLinkThatStillPointsToTheSameFile) {
    EXPECT_TRUE(Main_window()->windowTitle().contains(QStringLiteral("(link)")))
        << Main_window()->windowTitle().toStdString();
    PasswordScript passwords;
    passwords.enter(QStringLiteral("pw"));
    world.dialogs->answerInput(QStringLiteral("renamed.zuk"));
    renameFromMenu();
    ASSERT_FALSE(world.dialogs->prompts.empty());
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, QStringLiteral("link.zuk"));
    waitForSwitch();
    EXPECT_EQ(messages(), QStringList());
    const QString renamed = world.path(QStringLiteral("desk/renamed.zuk"));
    // On disk: the link has the new name and leads to the same file, which
    // keeps its name, its rename file and every item.
    EXPECT_EQ(filesIn(world.path(QStringLiteral("desk"))), QStringList{QStringLiteral("renamed.zuk")});
    ASSERT_TRUE(QFileInfo(renamed).isSymLink());
    EXPECT_EQ(QFileInfo(renamed).symLinkTarget(), real);
    EXPECT_EQ(QFileInfo(renamed).canonicalFilePath(), real);
    EXPECT_FALSE(QFileInfo(real).isSymLink());
    EXPECT_TRUE(QFileInfo(real).isFile());
    EXPECT_TRUE(QFileInfo::exists(world.path(QStringLiteral("kept/main.dat"))));
    // Reopened through the renamed link, which is remembered for the next start.
    ASSERT_EQ(passwords.seen.size(), 1u);
    EXPECT_EQ(passwords.seen.front().database, renamed);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), renamed);
    EXPECT_EQ(GLB_db_path, real);
    EXPECT_EQ(items(), 300);
    EXPECT_EQ(GLB_coll_name[19], QStringLiteral("Garden"));
    EXPECT_TRUE(Main_window()->windowTitle().contains(QStringLiteral("(renamed)")))
        << Main_window()->windowTitle().toStdString();
    Close_session();
    EXPECT_EQ(itemsIn(renamed, QStringLiteral("pw")), 300);
}

TEST_P(LinkedDatabase, RenameThatFailsLeavesTheLinkAndTheFileAsTheyWere) {
    // Once the main window has gone, another program makes a folder (not
    // empty) of the new name: the file system refuses the rename.
    FolderMadeOnHide on_hide;
    on_hide.folder = world.path(QStringLiteral("desk/taken.zuk"));
    Main_window()->installEventFilter(&on_hide);
    PasswordScript passwords;
    passwords.enter(QStringLiteral("pw"));
    world.dialogs->answerInput(QStringLiteral("taken.zuk"));
    world.dialogs->answerMessage(Answer::Ok);
    renameFromMenu();
    waitForSwitch();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("Error "))) << messages().front().toStdString();
    EXPECT_EQ(filesIn(world.path(QStringLiteral("desk"))), QStringList{QStringLiteral("link.zuk")});
    EXPECT_EQ(QFileInfo(link).canonicalFilePath(), real);
    EXPECT_EQ(GLB_db_path, real);
    EXPECT_EQ(items(), 300);
    EXPECT_EQ(passwords.seen.front().database, link);
}

// A copy saved from a database opened through a link starts from the link's
// folder; the link itself is the open database; a link chosen as the copy's
// name is replaced by the copy, and the file it pointed to is left whole.
TEST_P(LinkedDatabase, SaveAsStartsAtTheLinkAndNeverWritesBehindAnotherLink) {
    const QString other = store(QStringLiteral("kept/other.zuk"));
    const QString other_link = world.path(QStringLiteral("desk/other.zuk"));
    ASSERT_TRUE(QFile::link(other, other_link));
    world.dialogs->answerSaveFile(link);
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerSaveFile(other_link);
    Run_menu_entry(QStringLiteral("m_save_as"));
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, link);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Destination file is equal to original file.")});
    EXPECT_FALSE(QFileInfo(other_link).isSymLink());
    EXPECT_EQ(itemsIn(other_link, QStringLiteral("pw")), 300);
    EXPECT_EQ(itemsIn(other), 1);
    EXPECT_EQ(QFileInfo(link).canonicalFilePath(), real);
    EXPECT_EQ(items(), 300);
}

// ---- Save as ---------------------------------------------------------------------

TEST_F(DatabaseCommands, SaveAsRefusesTheOpenFileThenWritesACopyWithTheSameKey) {
    open(bigStore(QStringLiteral("main.zuk"), QStringLiteral("key")), QStringLiteral("key"));
    const QString copy = world.path(QStringLiteral("data/copy.zuk"));
    world.dialogs->answerSaveFile(GLB_db_path);
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerSaveFile(copy);
    Run_menu_entry(QStringLiteral("m_save_as"));
    EXPECT_EQ(messages(), QStringList{QStringLiteral("Destination file is equal to original file.")});
    EXPECT_EQ(world.dialogs->prompts.front().defaultValue, GLB_db_path);
    EXPECT_EQ(itemsIn(copy, QStringLiteral("key")), 300);
    EXPECT_THROW(itemsIn(copy), platform::Error);
    // The program works on on the file it opened.
    EXPECT_EQ(GLB_db->path(), world.path(QStringLiteral("data/main.zuk")));
    EXPECT_EQ(items(), 300);
    // Nothing is left beside the copy.
    EXPECT_EQ(filesIn(world.path(QStringLiteral("data"))),
              (QStringList{QStringLiteral("copy.zuk"), QStringLiteral("main.zuk"), QStringLiteral("main.zuk.old")}));
    // Cancel ends the command.
    world.dialogs->answerSaveFile(QString());
    Save_database_as();
}

TEST_F(DatabaseCommands, SaveAsReplacesAnExistingFileButNotOneInUse) {
    open(bigStore(QStringLiteral("main.zuk")));
    const QString target = world.makeItemStore(QStringLiteral("data/old.zuk"), {{.collection = "Agenda", .title = "x"}});
    world.dialogs->answerSaveFile(target);
    Save_database_as();
    EXPECT_EQ(itemsIn(target), 300);

    auto holder = platform::Database::open(target);
    world.dialogs->answerSaveFile(target);
    world.dialogs->answerMessage(Answer::Ok);
    Save_database_as();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("Error 3045 - ")));
    EXPECT_EQ(holder->integrityCheck(), QStringLiteral("ok"));
}

TEST_F(DatabaseCommands, SaveAsIntoAFolderThatCannotBeWrittenOrOntoAFullDisk) {
    open(bigStore(QStringLiteral("main.zuk")));
    QFile file(world.path(QStringLiteral("data/plain")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QStringList before = filesIn(world.path(QStringLiteral("data")));
    // No folder there: a file stands in its place.
    world.dialogs->answerSaveFile(world.path(QStringLiteral("data/plain/copy.zuk")));
    world.dialogs->answerMessage(Answer::Ok);
    Save_database_as();
    // The disk fills up while the copy is written.
    const QString copy = world.path(QStringLiteral("data/copy.zuk"));
    world.dialogs->answerSaveFile(copy);
    world.dialogs->answerMessage(Answer::Ok);
    {
        FileSizeLimit full(64 * 1024);
        Save_database_as();
    }
    ASSERT_EQ(messages().size(), 2);
    for (const QString& m : messages()) EXPECT_TRUE(m.startsWith(QStringLiteral("Error "))) << m.toStdString();
    EXPECT_EQ(filesIn(world.path(QStringLiteral("data"))), before);
    EXPECT_EQ(items(), 300);
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
}

// ---- New password ---------------------------------------------------------------------

TEST_F(DatabaseCommands, NewPasswordOnADatabaseWithoutOneProtectsTheFileAndEveryBackup) {
    open(bigStore(QStringLiteral("main.zuk")));
    const QString path = GLB_db_path;
    // An older backup under a password the file no longer has cannot be
    // written again: it goes, and the message names it.
    platform::Database::copyWithPassword(path, path + QStringLiteral(".old.old"), {}, QStringLiteral("Earlier"));
    ASSERT_TRUE(platform::Database::isPlainFile(path + QStringLiteral(".old")));
    PasswordScript passwords;
    passwords.enter(QStringLiteral("Secret")).enter(QStringLiteral("Secret"));
    world.dialogs->answerMessage(Answer::Ok);
    Run_menu_entry(QStringLiteral("m_change_password"));
    ASSERT_EQ(passwords.seen.size(), 2u);  // no question for the current password
    EXPECT_EQ(passwords.seen[0].caption, QStringLiteral("Enter new password"));
    EXPECT_EQ(passwords.seen[1].caption, QStringLiteral("Repeat new password"));
    EXPECT_EQ(GLB_password, QStringLiteral("Secret"));
    EXPECT_TRUE(GLB_db_open);
    EXPECT_EQ(items(), 300);
    EXPECT_THROW(itemsIn(path), platform::Error);
    GLB_db.reset();
    Close_session();
    EXPECT_EQ(itemsIn(path, QStringLiteral("Secret")), 300);
    // The copy taken before the change holds the file as it was, under the
    // new password; the opening's plain backup moved one step down and was
    // written again under it; the one under another password is gone.
    for (const QString& backup : {path + QStringLiteral(".old"), path + QStringLiteral(".old.old")}) {
        SCOPED_TRACE(backup.toStdString());
        EXPECT_FALSE(platform::Database::isPlainFile(backup));
        EXPECT_EQ(itemsIn(backup, QStringLiteral("Secret")), 300);
    }
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".old.old.old")));
    EXPECT_EQ(messages(), QStringList{QStringLiteral(
                              "The database password has been changed. The backup copies of the database were "
                              "written again with the new password.\nThese backup copies could not be opened with "
                              "the old password and were removed: main.zuk.old.old.old")});
    // Nothing but the database and its backups is left in the folder.
    EXPECT_EQ(filesIn(world.path(QStringLiteral("data"))),
              (QStringList{QStringLiteral("main.zuk"), QStringLiteral("main.zuk.old"), QStringLiteral("main.zuk.old.old")}));
}

// A password given to a plain database: from the moment the file has taken
// it, no plain copy of its items stands beside it. The backups moved one
// step down, each under the password with the age it had.
TEST_F(DatabaseCommands, ANewPasswordOnAPlainFileNeverStandsBesideAPlainCopy) {
    const QString folder = world.path(QStringLiteral("data"));
    open(bigStore(QStringLiteral("main.zuk")));
    const QString path = GLB_db_path;
    const QStringList suffixes = {QStringLiteral(".old"), QStringLiteral(".old.old"), QStringLiteral(".old.old.old")};
    QList<qint64> ages;  // of ".old", ".old.old" before the change
    for (int i = 0; i < 3; ++i) {
        const QString backup = path + suffixes[i];
        if (i > 0) platform::Database::compact(path, backup, {});
        QFile f(backup);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QDateTime written = QDateTime::currentDateTime().addDays(-1 - i);
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
        ages << written.toSecsSinceEpoch();
    }
    QStringList plain_beside;  // plain files seen once the database is protected
    database_commands_module::change_password = [&](const QString& file, const QString& from, const QString& to,
                                                    const QByteArray& salt, const std::function<void()>& before) {
        platform::Database::changePassword(file, from, to, salt, before);
        for (const QString& name : filesIn(folder))
            if (platform::Database::isPlainFile(folder + QLatin1Char('/') + name)) plain_beside << name;
    };
    PasswordScript passwords;
    passwords.enter(QStringLiteral("Secret")).enter(QStringLiteral("Secret"));
    world.dialogs->answerMessage(Answer::Ok);
    Change_database_password();
    EXPECT_EQ(plain_beside, QStringList());
    EXPECT_EQ(messages(), QStringList{QStringLiteral("The database password has been changed. The backup copies of the "
                                                     "database were written again with the new password.")});
    EXPECT_EQ(GLB_password, QStringLiteral("Secret"));
    EXPECT_EQ(items(), 300);
    Close_session();
    EXPECT_EQ(filesIn(folder), (QStringList{QStringLiteral("main.zuk"), QStringLiteral("main.zuk.old"),
                                            QStringLiteral("main.zuk.old.old"), QStringLiteral("main.zuk.old.old.old")}));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(suffixes[i].toStdString());
        const QString backup = path + suffixes[i];
        EXPECT_FALSE(platform::Database::isPlainFile(backup));
        EXPECT_EQ(itemsIn(backup, QStringLiteral("Secret")), 300);
        if (i > 0) {
            EXPECT_EQ(QFileInfo(backup).lastModified().toSecsSinceEpoch(), ages[i - 1]);
        }
    }
}

TEST_F(DatabaseCommands, NewPasswordAsksTheCurrentOneExactlyAndTheRepeatExactly) {
    open(bigStore(QStringLiteral("main.zuk"), QStringLiteral("Old")), QStringLiteral("Old"));
    const QString path = GLB_db_path;
    PasswordScript passwords;
    passwords.enter(QStringLiteral("old"))  // wrong: letter case counts
        .enter(QStringLiteral("Old"))
        .enter(QStringLiteral("New"))
        .enter(QStringLiteral("new"))  // differs only in case
        .enter(QStringLiteral("New"))
        .enter(QStringLiteral("New"));
    for (int i = 0; i < 3; ++i) world.dialogs->answerMessage(Answer::Ok);
    Change_database_password();
    EXPECT_EQ(messages().mid(0, 2), (QStringList{QStringLiteral("wrong password"),
                                                 QStringLiteral("The repated password is different than the previous one.")}));
    ASSERT_EQ(passwords.seen.size(), 6u);
    EXPECT_EQ(passwords.seen[0].caption, QStringLiteral("Enter current password"));
    EXPECT_EQ(passwords.seen[4].caption, QStringLiteral("Enter new password"));
    EXPECT_EQ(GLB_password, QStringLiteral("New"));
    EXPECT_EQ(items(), 300);
    Close_session();
    EXPECT_EQ(itemsIn(path, QStringLiteral("New")), 300);
    EXPECT_EQ(itemsIn(path + QStringLiteral(".old"), QStringLiteral("New")), 300);
    EXPECT_EQ(itemsIn(path + QStringLiteral(".old.old"), QStringLiteral("New")), 300);
}

TEST_F(DatabaseCommands, CancelAtAnyQuestionChangesNothing) {
    const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw"));
    open(path, QStringLiteral("pw"));
    for (int cancel_at = 0; cancel_at < 3; ++cancel_at) {
        PasswordScript passwords;
        const QString answers[] = {QStringLiteral("pw"), QStringLiteral("n1")};
        for (int i = 0; i < cancel_at; ++i) passwords.enter(answers[i]);
        passwords.cancel();
        Change_database_password();
        EXPECT_EQ(GLB_password, QStringLiteral("pw")) << cancel_at;
    }
    // The opening's backup is all there is: no copy was taken for a change.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".old.old")));
    Close_session();
    EXPECT_EQ(itemsIn(path, QStringLiteral("pw")), 300);
}

TEST_F(DatabaseCommands, AnEmptyNewPasswordRemovesItFromTheFileAndEveryBackupAndSaysSo) {
    const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw"));
    open(path, QStringLiteral("pw"));
    // A backup from days before, under the password.
    platform::Database::compact(path, path + QStringLiteral(".old.old"), QStringLiteral("pw"));
    const QDateTime days_ago = QDateTime::currentDateTime().addDays(-3);
    {
        QFile f(path + QStringLiteral(".old.old"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(days_ago, QFileDevice::FileModificationTime));
    }
    PasswordScript passwords;
    passwords.enter(QStringLiteral("pw")).enter(QString()).enter(QString());
    world.dialogs->answerMessage(Answer::Ok);
    Change_database_password();
    EXPECT_EQ(GLB_password, QString());
    EXPECT_TRUE(GLB_db_open);
    EXPECT_EQ(messages(), QStringList{QStringLiteral("The database password has been removed. The backup copies of the "
                                                     "database were written again without a password.")});
    Close_session();
    EXPECT_EQ(itemsIn(path), 300);
    // No copy is left that only the removed password opens.
    for (const QString& suffix : {QStringLiteral(".old"), QStringLiteral(".old.old"), QStringLiteral(".old.old.old")}) {
        SCOPED_TRACE(suffix.toStdString());
        EXPECT_TRUE(platform::Database::isPlainFile(path + suffix));
        EXPECT_EQ(itemsIn(path + suffix), 300);
    }
    // Written again, each backup keeps its age.
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".old.old.old")).lastModified().toSecsSinceEpoch(), days_ago.toSecsSinceEpoch());
    EXPECT_EQ(filesIn(world.path(QStringLiteral("data"))),
              (QStringList{QStringLiteral("main.zuk"), QStringLiteral("main.zuk.old"), QStringLiteral("main.zuk.old.old"),
                           QStringLiteral("main.zuk.old.old.old")}));
}

TEST_F(DatabaseCommands, ANewPasswordWritesTheOlderBackupsAsNewCopiesNeverInPlace) {
    const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("Old"));
    open(path, QStringLiteral("Old"));
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(path + QStringLiteral(".old")).constData(), &before), 0);
    PasswordScript passwords;
    passwords.enter(QStringLiteral("Old")).enter(QStringLiteral("New")).enter(QStringLiteral("New"));
    world.dialogs->answerMessage(Answer::Ok);
    Change_database_password();
    EXPECT_EQ(GLB_password, QStringLiteral("New"));
    Close_session();
    // The opening's backup moved one step down: a new file under the new
    // password, with the time of the copy it replaces.
    const QString moved = path + QStringLiteral(".old.old");
    struct stat after;
    ASSERT_EQ(::stat(QFile::encodeName(moved).constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(itemsIn(moved, QStringLiteral("New")), 300);
    EXPECT_THROW(itemsIn(moved, QStringLiteral("Old")), platform::Error);
    EXPECT_EQ(filesIn(world.path(QStringLiteral("data"))),
              (QStringList{QStringLiteral("main.zuk"), QStringLiteral("main.zuk.old"), QStringLiteral("main.zuk.old.old")}));
}

TEST_F(DatabaseCommands, NewPasswordOnAFileHeldElsewhereReopensWithTheOldKeyAndSaysSo) {
    const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw"));
    open(path, QStringLiteral("pw"));
    auto other = platform::Database::open(path, QStringLiteral("pw"));
    PasswordScript passwords;
    passwords.enter(QStringLiteral("pw")).enter(QStringLiteral("x")).enter(QStringLiteral("x"));
    world.dialogs->answerMessage(Answer::Ok);
    Change_database_password();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("The database password has not been changed.")));
    EXPECT_TRUE(messages().front().contains(QStringLiteral("Error 3045 - ")));
    EXPECT_EQ(GLB_password, QStringLiteral("pw"));
    EXPECT_TRUE(GLB_db_open);
    EXPECT_EQ(items(), 300);
    other.reset();
    Close_session();
    EXPECT_EQ(itemsIn(path, QStringLiteral("pw")), 300);
    // The backup taken for the change keeps the password the file kept.
    EXPECT_EQ(itemsIn(path + QStringLiteral(".old"), QStringLiteral("pw")), 300);
}

// The engine changed the password, then its check of the file could not be
// finished (another program opened the file in between): the file opens
// with the new password only, so the message says it was changed, the lock
// asks for the new one and every backup is under it too.
TEST_F(DatabaseCommands, AChangeWhoseCheckFailsAfterwardsIsToldAsTheChangeItIs) {
    const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw"));
    platform::Database::copyWithPassword(path, path + QStringLiteral(".old"), QStringLiteral("pw"), QStringLiteral("pw"),
                                         platform::Database::keySalt(path));
    open(path, QStringLiteral("pw"));
    std::unique_ptr<platform::Database> other;
    database_commands_module::change_password = [&](const QString& file, const QString& from, const QString& to,
                                                    const QByteArray& salt, const std::function<void()>& before) {
        platform::Database::changePassword(file, from, to, salt, before);
        other = platform::Database::open(file, to);
        throw platform::Error(platform::kErrFileInUse, QStringLiteral("File already in use"));
    };
    PasswordScript passwords;
    passwords.enter(QStringLiteral("pw")).enter(QStringLiteral("new")).enter(QStringLiteral("new"));
    world.dialogs->answerMessage(Answer::Ok);
    Change_database_password();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("The database password has been changed.")))
        << messages().front().toStdString();
    EXPECT_FALSE(messages().front().contains(QStringLiteral("has not been changed")));
    EXPECT_EQ(GLB_password, QStringLiteral("new"));
    EXPECT_TRUE(GLB_db_open);
    EXPECT_EQ(items(), 300);
    other.reset();
    Close_session();
    EXPECT_EQ(itemsIn(path, QStringLiteral("new")), 300);
    EXPECT_THROW(itemsIn(path, QStringLiteral("pw")), platform::Error);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".old")));
    for (const QString& backup : {path + QStringLiteral(".old"), path + QStringLiteral(".old.old"),
                                  path + QStringLiteral(".old.old.old")}) {
        SCOPED_TRACE(backup.toStdString());
        if (QFileInfo::exists(backup)) { EXPECT_EQ(itemsIn(backup, QStringLiteral("new")), 300); }
    }
}

// A change that fails while another program keeps even readers out: the
// file keeps the old password, and so does the backup written for the change
// (under the new one), which the next opening would otherwise remove.
TEST_F(DatabaseCommands, AFailedChangeThatCannotReopenLeavesTheBackupUnderTheOldPassword) {
    const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw"));
    open(path, QStringLiteral("pw"));
    std::unique_ptr<platform::Database> other;
    database_commands_module::change_password = [&](const QString& file, const QString&, const QString&,
                                                    const QByteArray&, const std::function<void()>&) {
        other = platform::Database::open(file, QStringLiteral("pw"));
        other->execute(QStringLiteral("BEGIN EXCLUSIVE"));
        throw platform::Error(platform::kErrFileInUse, QStringLiteral("File already in use"));
    };
    PasswordScript passwords;
    passwords.enter(QStringLiteral("pw")).enter(QStringLiteral("new")).enter(QStringLiteral("new"));
    world.dialogs->answerMessage(Answer::Ok);
    Change_database_password();
    ASSERT_FALSE(messages().isEmpty());
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("The database could not be opened again.")))
        << messages().front().toStdString();
    other->execute(QStringLiteral("ROLLBACK"));
    other.reset();
    Close_session();
    EXPECT_EQ(itemsIn(path, QStringLiteral("pw")), 300);
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral(".old")));
    EXPECT_EQ(itemsIn(path + QStringLiteral(".old"), QStringLiteral("pw")), 300);
}

TEST_F(DatabaseCommands, NewPasswordIsNotSetWhenTheBackupCannotBeWritten) {
    const QString path = bigStore(QStringLiteral("main.zuk"));
    open(path);
    const QStringList before = filesIn(world.path(QStringLiteral("data")));
    PasswordScript passwords;
    passwords.enter(QStringLiteral("x")).enter(QStringLiteral("x"));
    world.dialogs->answerMessage(Answer::Ok);
    {
        FileSizeLimit full(64 * 1024);
        Change_database_password();
    }
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("The database password has not been changed")));
    EXPECT_EQ(GLB_password, QString());
    EXPECT_EQ(items(), 300);
    EXPECT_EQ(filesIn(world.path(QStringLiteral("data"))), before);
    Close_session();
    EXPECT_EQ(itemsIn(path), 300);
}

// Passwords as people type them: quotes, blanks inside, letters beyond ASCII,
// SQL that must stay text, a thousand characters. After each change the file
// opens with exactly the password typed, and with nothing shorter or longer;
// the lock and the next opening take it; taking it away and giving it back
// (a new copy of the file each time) keeps it exact too.
TEST_F(DatabaseCommands, OddPasswordsProtectTheFileExactlyAsTyped) {
    const QString long_one = [] {
        QString s;
        for (int i = 0; i < 1000; ++i) s += QChar(u"aé€ 'x\"7"[i % 8]);
        return QStringLiteral("L") + s + QStringLiteral("Z");
    }();
    const QStringList odd = {QStringLiteral("it's \"quoted\""), QStringLiteral("two words  inside"),
                             QStringLiteral("pässwörd€日本"), QStringLiteral("x'); drop table repos; --"),
                             QStringLiteral("%_*?[]"), long_one};
    // Letters beyond ASCII cannot be sent as key presses here: they go in as
    // an input method commits them, then Enter.
    const auto typed = [](const QString& text) {
        return [text](f_password& w) {
            w.t_password->insert(text);
            QTest::keyClick(w.t_password, Qt::Key_Return);
        };
    };
    for (const QString& pw : odd) {
        SCOPED_TRACE(pw.left(30).toStdString());
        const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw"));
        open(path, QStringLiteral("pw"));
        // From one password to another, then away, then back.
        for (const auto& [from, to] : {std::pair{QStringLiteral("pw"), pw}, std::pair{pw, QString()},
                                       std::pair{QString(), pw}}) {
            world.dialogs->prompts.clear();
            PasswordScript passwords;
            if (!from.isEmpty()) passwords.then(typed(from));
            passwords.then(typed(to)).then(typed(to));
            world.dialogs->answerMessage(Answer::Ok);
            Change_database_password();
            ASSERT_EQ(messages().size(), 1);
            EXPECT_TRUE(messages().front().startsWith(to.isEmpty() ? QStringLiteral("The database password has been removed.")
                                                                   : QStringLiteral("The database password has been changed.")))
                << messages().front().toStdString();
            EXPECT_EQ(GLB_password, to);
            EXPECT_EQ(items(), 300);
        }
        // The lock asks for it.
        world.dialogs->prompts.clear();
        {
            PasswordScript passwords;
            passwords.then(typed(pw));
            Lock_the_program();
            EXPECT_EQ(passwords.seen.size(), 1u);
        }
        EXPECT_TRUE(messages().isEmpty()) << messages().join(QLatin1Char('|')).toStdString();
        const QString shown_path = GLB_db_path;
        Close_session();
        EXPECT_EQ(itemsIn(path, pw), 300);
        EXPECT_EQ(itemsIn(path + QStringLiteral(".old"), pw), 300);
        for (const QString& near : {pw.left(pw.size() - 1), pw + QLatin1Char(' '), pw.toUpper(), QString()}) {
            if (near == pw) continue;
            EXPECT_THROW(itemsIn(path, near), platform::Error) << near.left(30).toStdString();
        }
        // The next start asks for it once.
        Main_window()->Timer1->setEnabled(false);
        {
            PasswordScript passwords;
            passwords.then(typed(pw));
            GLB_password.clear();
            Glb_comando = path;
            ASSERT_EQ(Open_database_and_main_window(true), Opening_result::Opened);
        }
        EXPECT_EQ(GLB_password, pw);
        EXPECT_EQ(items(), 300);
        Main_window()->Timer1->setEnabled(false);
        if (Menu_form()) Menu_form()->Timer1->setEnabled(false);
        Close_session();
        main_window_module::reset();
        (void)shown_path;
        for (const QString& f : filesIn(world.path(QStringLiteral("data"))))
            QFile::remove(world.path(QStringLiteral("data/") + f));
    }
}

// The auto-lock may come while the password change waits for an answer: it
// asks for the password the database has, never for one only typed so far.
TEST_F(DatabaseCommands, ALockDuringThePasswordChangeAsksForThePasswordTheDatabaseHas) {
    for (const char* at : {"Enter current password", "Enter new password", "Repeat new password"}) {
        SCOPED_TRACE(at);
        const QString path = bigStore(QStringLiteral("main.zuk"), QStringLiteral("pw"));
        open(path, QStringLiteral("pw"));
        PasswordScript passwords;
        const QString caption = QString::fromLatin1(at);
        // The window stands open when the lock comes; after the unlock the
        // user answers it.
        auto lockHere = [caption](f_password& w) {
            EXPECT_EQ(w.windowTitle(), caption);
            QTimer::singleShot(0, [] { Lock_the_program(); });
        };
        const QStringList answers = {QStringLiteral("pw"), QStringLiteral("new"), QStringLiteral("new")};
        const QStringList captions = {QStringLiteral("Enter current password"), QStringLiteral("Enter new password"),
                                      QStringLiteral("Repeat new password")};
        for (int i = 0; i < 3; ++i) {
            if (captions[i] == caption) {
                passwords.then(lockHere);
                passwords.enter(QStringLiteral("pw"));  // the lock's question
            }
            passwords.enter(answers[i]);
        }
        world.dialogs->answerMessage(Answer::Ok);
        Change_database_password();
        EXPECT_FALSE(messages().contains(QStringLiteral("Invalid password.")));
        EXPECT_EQ(startup_hooks::ended_count, 0);
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().front().startsWith(QStringLiteral("The database password has been changed.")));
        EXPECT_EQ(GLB_password, QStringLiteral("new"));
        // The question open at the lock came back and was answered.
        ASSERT_EQ(passwords.seen.size(), 5u);
        for (size_t i = 0; i < passwords.seen.size(); ++i)
            if (passwords.seen[i].caption.startsWith(QStringLiteral("Bruvo - "))) {
                EXPECT_EQ(passwords.seen[i + 1].caption, caption);
            }
        Close_session();
        EXPECT_EQ(itemsIn(path, QStringLiteral("new")), 300);
        Main_window()->Timer1->setEnabled(false);
        if (Menu_form()) Menu_form()->Timer1->setEnabled(false);
        main_window_module::reset();
        world.dialogs->prompts.clear();
        for (const QString& f : filesIn(world.path(QStringLiteral("data"))))
            QFile::remove(world.path(QStringLiteral("data/") + f));
    }
}

}  // namespace

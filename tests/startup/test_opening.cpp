// Opening a database: the choice of the file, the password, the backups,
// the compaction, the schema, the session, the main window and the
// start-of-session duties.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QMdiArea>
#include <QToolBar>

#include "frame/commands.h"
#include "frame/progress_window.h"
#include "frame/viewer_services.h"
#include "platform/db.h"
#include "platform/db_rows.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "startup/head_start.h"
#include "startup/hooks.h"
#include "startup/opening.h"
#include "startup/preferences.h"
#include "store/collections.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/trace.h"
#include "store/utilities.h"
#include "tests/startup/opening_support.h"
#include "tests/startup/password_script.h"
#include "tests/support/waits.h"
#include "tests/support/startup_hooks_double.h"
#include "tests/support/world.h"

using testsupport::ItemRow;
using testsupport::PasswordScript;
using testsupport::World;

namespace {

// The part of the message after the file's name, beginning with the quote that closes it. Tests
// put "Database '" and the name in front.
const QString kInUseMessageEnd =
    QStringLiteral("' is already open by another instance of this program or by another program.\n"
                   "Press OK to continue, Cancel to quit.");

// Runs the real opening in a test world where the hooks and commands it calls only write a line
// into log. A test prepares files, settings and scripted answers, calls open() and then checks the
// result, the dialogs shown and the order of the lines in log.
class Opening : public ::testing::Test {
protected:
    void SetUp() override {
        GLB_product_short_name = QStringLiteral("Bruvo");
        GLB_product_title = QStringLiteral("Veltrano Zedozada Information Manager");
        testsupport::StartupHooksDouble& h = testsupport::Startup_hooks_double();
        // The flag is logged as a number, so a call with true reads "check_expired 1".
        h.on_check_expired_items = [this](bool& open) { log << QStringLiteral("check_expired %1").arg(open); };
        h.on_clean_up_database = [this] { log << QStringLiteral("clean_up"); };
        h.on_new_map_session = [this] { log << QStringLiteral("new_map_session"); };
        // Also notes whether the main window was visible at the moment of the call, which lets a
        // test prove that the map opens after the window shows and not before.
        h.on_open_topic = [this](const QString& map) {
            const bool shown = Main_window() && Main_window()->isVisible();
            log << QStringLiteral("open_topic ") + map + (shown ? QStringLiteral(" (window shown)") : QString());
        };
        h.on_open_start_maps = [this](bool tell) { log << QStringLiteral("start_maps %1").arg(tell); };
        Install_command(CommandId::OpenAllStickyNotes, [this] { log << QStringLiteral("sticky_notes"); });
        Install_command(CommandId::Tips, [this] { log << QStringLiteral("tips"); });
        Install_command(CommandId::UserManual, [this] { log << QStringLiteral("help_finder"); });
    }
    // A connection left open at the end of the program outlives the engine's
    // own tables.
    void TearDown() override { Close_session(); }

    // With no rows given, the database gets one item titled "one" in category Work of Agenda, so
    // this helper does not make a database without items.
    QString store(const QString& name, const std::vector<ItemRow>& rows = {}, const QString& password = {}) {
        return world.makeItemStore(name, rows.empty() ? std::vector<ItemRow>{{.collection = "Agenda", .cat = "Work", .title = "one"}} : rows,
                                   password);
    }
    // Writes through a connection of its own that closes on return; left open, it would make the
    // next opening find the file in use. It is a plain insert and does not look for an existing
    // value.
    void setParam(const QString& db, const QString& key, const QString& value, const QString& password = {}) {
        auto c = platform::Database::open(db, password);
        c->execute(QStringLiteral("insert into gen_params (param, value) values (?, ?)"), {key, value});
    }
    Opening_result open(bool use_command_line = true) { return Open_database_and_main_window(use_command_line); }
    // The path each file dialog started from, in the order the dialogs came; messages are left
    // out.
    QStringList opens() const {
        QStringList out;
        for (const auto& p : world.dialogs->prompts)
            if (p.kind == QLatin1String("open")) out << p.defaultValue;
        return out;
    }

    World world;
    // The hook and command calls in the order they came. Tests that open several times clear it
    // between the rounds, or look only at what matters to them.
    QStringList log;
};

// ---- Choosing the database -------------------------------------------------

TEST_F(Opening, CommandLineWithMapNameOpensThatDatabaseAndMapWithoutRememberingIt) {
    const QString db = store(QStringLiteral("cmd line.zuk"));
    // The blanks around the path and the map must go while the one inside "cmd line.zuk" stays.
    // The bar separates the database from the map to open.
    Glb_comando = QStringLiteral(" ") + db + QStringLiteral(" | Agenda: Work ");
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_EQ(GLB_db_path, db);
    EXPECT_EQ(GLB_db_open, -1);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    // A database named on the command line is for this start only, so the setting for the next
    // start stays empty.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), QString());
    EXPECT_TRUE(log.contains(QStringLiteral("open_topic Agenda: Work (window shown)"))) << log.join(" | ").toStdString();
    ASSERT_NE(Main_window(), nullptr);
    // The title is made of the short product name, the file's name without its suffix, and the
    // world's clock, day before month: 1 March 2026.
    EXPECT_EQ(Main_window()->windowTitle(), QStringLiteral("Bruvo (cmd line) 01/03/2026 09:00"));
}

TEST_F(Opening, MissingCommandLinePathFallsBackToTheRememberedDatabaseAndKeepsTheMap) {
    const QString db = store(QStringLiteral("remembered.zuk"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), db);
    // Only the path before the bar is given up when the file is missing; the map after it is still
    // opened, now in the remembered database.
    Glb_comando = world.path(QStringLiteral("gone.zuk")) + QStringLiteral("|Agenda: Home");
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_EQ(GLB_db_path, db);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_TRUE(log.contains(QStringLiteral("open_topic Agenda: Home (window shown)")));
}

TEST_F(Opening, RememberedDatabaseOpensAtStartButASwitchOffersTheDialog) {
    const QString db = store(QStringLiteral("remembered.zuk"));
    const QString other = store(QStringLiteral("other.wux"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), db);
    ASSERT_EQ(open(true), Opening_result::Opened);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(GLB_db_path, db);

    // The first session has to be closed before the second opening, as a switch of database does.
    // The false passed below means that the command line is not consulted.
    Close_session();
    world.dialogs->answerOpenFile(other);
    ASSERT_EQ(open(false), Opening_result::Opened);
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    const auto& dialog = world.dialogs->prompts[0];
    EXPECT_EQ(dialog.title, QStringLiteral("Select database file"));
    EXPECT_EQ(dialog.text, QStringLiteral("Database (*.mdb;*.zuk;*.wux;*.vek);;Backup copies (*.old)"));
    EXPECT_EQ(dialog.defaultValue, db);  // pre-filled with the remembered database
    EXPECT_EQ(GLB_db_path, other);
    // Unlike a path from the command line, a choice made in the dialog replaces the remembered
    // database.
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), other);
}

TEST_F(Opening, DeletedRememberedDatabaseOpensHelpThenTheDialogInTheDataFolder) {
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), world.path(QStringLiteral("deleted.zuk")));
    const QString chosen = store(QStringLiteral("chosen.mdb"));
    // Without a data folder the dialog starts in the home folder, never in a
    // folder that is not there.
    for (const bool data_folder : {false, true}) {
        SCOPED_TRACE(data_folder);
        // The folder is made in the second round and stays, so the round without it has to come
        // first.
        if (data_folder) { ASSERT_TRUE(QDir().mkpath(platform::dataFolder())); }
        log.clear();
        world.dialogs->prompts.clear();
        // The round before remembered the chosen file, so the path of the deleted one is stored
        // again; otherwise the second round would open without a dialog.
        Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), world.path(QStringLiteral("deleted.zuk")));
        world.dialogs->answerOpenFile(chosen);
        ASSERT_EQ(open(), Opening_result::Opened);
        // The help comes before everything else in the log, thus before the dialog's choice leads
        // to a session.
        EXPECT_EQ(log.first(), QStringLiteral("help_finder"));
        EXPECT_EQ(opens(), QStringList{data_folder ? platform::dataFolder() : world.home()});
        EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), chosen);
        Close_session();
    }
}

TEST_F(Opening, CancelledDialogEndsTheProgramAndStartSaysSo) {
    // One cancelled dialog for each of the two ways in: open() here and start_or_restart() below.
    world.dialogs->answerOpenFile(QString());
    world.dialogs->answerOpenFile(QString());
    EXPECT_EQ(open(), Opening_result::Program_ended);
    EXPECT_EQ(GLB_db_open, 0);
    EXPECT_EQ(Main_window(), nullptr);
    start_or_restart(true);  // the same road through the program's entry
    // A single end is counted over both cancelled openings. The plain opening reports its outcome
    // by the result it returns.
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

TEST_F(Opening, ChosenFileThatDoesNotExistIsReportedAndTheChoiceStartsAgain) {
    const QString db = store(QStringLiteral("real.zuk"));
    // The dialog gives back a name that was typed and has no file. After the message the choice
    // starts over, so a second dialog answer is needed.
    world.dialogs->answerOpenFile(world.path(QStringLiteral("typed name.zuk")));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerOpenFile(db);
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("File not found")});
    EXPECT_EQ(GLB_db_path, db);
}

TEST_F(Opening, RenamedDatabaseIsTakenFromThePendingPathAndRemembered) {
    const QString db = store(QStringLiteral("renamed.zuk"));
    // The pending path is taken ahead of the remembered one and without a dialog, even though
    // open(false) would otherwise offer one. It is emptied once used, so it does not decide a
    // later opening as well.
    GLB_pending_db_path = db;
    ASSERT_EQ(open(false), Opening_result::Opened);
    EXPECT_TRUE(GLB_pending_db_path.isEmpty());
    EXPECT_EQ(GLB_db_path, db);
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), db);
    EXPECT_TRUE(world.dialogs->prompts.empty());
}

// ---- The password ------------------------------------------------------------

TEST_F(Opening, ProtectedDatabaseIsTriedSilentlyThenAsksForThePassword) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("Open Sesame 12345"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), db);
    testsupport::ProgressShows progress;
    // Starts at a value no count can have, so the test fails if the password window never came up.
    int shown_before_asked = -1;
    PasswordScript script;
    script.then([&](f_password& w) {
        shown_before_asked = progress.count;
        // The blanks typed around the password are dropped, while those inside it stay:
        // GLB_password below holds the words without the outer blanks.
        QTest::keyClicks(w.t_password, QStringLiteral("  Open Sesame 12345  "));
        QTest::keyClick(w.t_password, Qt::Key_Return);
    });
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_TRUE(world.dialogs->prompts.empty());  // no message on the silent try
    // The silent try must not show the progress window, because the password question would follow
    // it at once. The count is therefore read inside the script, when the password window is
    // already up.
    EXPECT_EQ(shown_before_asked, 0);             // nor a window flashing up
    EXPECT_GE(progress.count, 1);                 // the opening with the password shows it
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].caption, QStringLiteral("Bruvo - Enter the database password or select another database"));
    EXPECT_EQ(script.seen[0].database, db);
    EXPECT_EQ(GLB_password, QStringLiteral("Open Sesame 12345"));
    EXPECT_TRUE(GLB_db->hasPassword());
}

TEST_F(Opening, WrongPasswordsEndTheProgramAtTheThirdFailureCountingTheSilentTry) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("right"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), db);
    PasswordScript script;
    // With the silent try as the first failure, "wrong" is the second and "Right" the third, which
    // ends the program. "Right" differs from the password only in its capital, so it also shows
    // that case matters.
    script.enter(QStringLiteral("wrong")).enter(QStringLiteral("Right"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerMessage(platform::Answer::Ok);
    const long derived = platform::Database::keyDerivations();
    EXPECT_EQ(open(), Opening_result::Program_ended);
    EXPECT_EQ(script.seen.size(), 2u);
    // Deriving a key is slow on purpose, so each typed password may cost one derivation and no
    // more. The silent try without a password adds none: two typed passwords, two derivations.
    EXPECT_EQ(platform::Database::keyDerivations(), derived + 2);  // each password tried once
    const QStringList messages = world.dialogs->messages();
    ASSERT_EQ(messages.size(), 2);
    for (const QString& m : messages) EXPECT_TRUE(m.startsWith(QStringLiteral("error 3031 - "))) << m.toStdString();
    EXPECT_EQ(GLB_db_open, 0);
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".tmp")));
}

TEST_F(Opening, WithoutSkipLoginAWrongPasswordOffersTheSameDatabaseAgain) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("right"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), db);
    // With this setting the silent try is left out, so the password window comes first. That is
    // why a wrong and a right password are enough here without the failures running out.
    Scrivi_parametro_in_registro(QStringLiteral("skip_login"), QStringLiteral("n"));
    PasswordScript script;
    script.enter(QStringLiteral("wrong")).enter(QStringLiteral("right"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    // After the error the file dialog comes before the next password window, filled in with the
    // same database; choosing it again leads to the second password.
    world.dialogs->answerOpenFile(db);
    ASSERT_EQ(open(), Opening_result::Opened);
    ASSERT_EQ(world.dialogs->prompts.size(), 2u);
    EXPECT_TRUE(world.dialogs->prompts[0].text.startsWith(QStringLiteral("error 3031 - ")));
    EXPECT_EQ(world.dialogs->prompts[1].kind, QStringLiteral("open"));
    EXPECT_EQ(world.dialogs->prompts[1].defaultValue, db);
    EXPECT_EQ(script.seen.size(), 2u);
}

TEST_F(Opening, EmptyPasswordForAProtectedDatabaseSaysMissingPassword) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("right"));
    Glb_comando = db;
    Scrivi_parametro_in_registro(QStringLiteral("skip_login"), QStringLiteral("N"));
    PasswordScript script;
    // An empty entry for a protected file gets its own message instead of error 3031, and the
    // password window then comes a second time.
    script.enter(QString()).enter(QStringLiteral("right"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Missing password.")});
}

TEST_F(Opening, ChangeDatabaseInThePasswordWindowChoosesAndRemembersAnotherFile) {
    const QString secret = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("right"));
    const QString plain = store(QStringLiteral("plain.zuk"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), secret);
    PasswordScript script;
    // The first window is left by its change of database. The second belongs to the file chosen in
    // the dialog, which has no password, so an empty entry opens it.
    script.changeDatabase().enter(QString());
    world.dialogs->answerOpenFile(plain);
    ASSERT_EQ(open(), Opening_result::Opened);
    // The dialog reached from the password window starts at the protected file that was being
    // opened.
    EXPECT_EQ(opens(), QStringList{secret});
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_db_file")), plain);
    EXPECT_EQ(GLB_db_path, plain);
    EXPECT_FALSE(GLB_db->hasPassword());
}

TEST_F(Opening, APasswordThatReadsLikeTheChangeDatabaseCodeIsAnOrdinaryPassword) {
    const QString code = QStringLiteral("~zihkxt ujrsykzq~");
    const QString db = store(QStringLiteral("odd.zuk"), {}, code);
    Glb_comando = db;
    PasswordScript script;
    // The text is this database's own password, so it has to open the file. The empty list of
    // prompts shows that it was not taken as a wish to change the database, which would bring up
    // the file dialog.
    script.enter(code);
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(GLB_password, code);
}

TEST_F(Opening, CancelInThePasswordWindowEndsTheProgramUnlessTheViewerPanelIsOpen) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("right"));
    Glb_comando = db;
    {
        // Each script lives in a block of its own, so the first is gone before the second opening
        // asks for a password.
        PasswordScript script;
        script.cancel();
        EXPECT_EQ(open(), Opening_result::Program_ended);
    }
    // With the viewer's panel open there is still something running, so the same cancel reports
    // No_database and the program goes on.
    GLB_main_panel_open = true;
    {
        PasswordScript script;
        script.cancel();
        EXPECT_EQ(open(), Opening_result::No_database);
    }
    EXPECT_EQ(GLB_db_open, 0);
    EXPECT_EQ(Main_window(), nullptr);
}

TEST_F(Opening, ThePasswordIsNeverWrittenToTheTraceOrTheSettings) {
    const QString password = QStringLiteral("Xq7-unique-pw");
    const QString db = store(QStringLiteral("secret.zuk"), {}, password);
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), db);
    // The trace has to be on before the opening, since the places that could leak a password are
    // the steps of the opening itself.
    GLB_trace = true;
    PasswordScript script;
    script.enter(QStringLiteral("wrong-one")).enter(password);
    world.dialogs->answerMessage(platform::Answer::Ok);
    ASSERT_EQ(open(), Opening_result::Opened);
    QFile trace(Trace_file_path());
    ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(trace.readAll());
    // These lines must be present first: in an empty or cut trace the check for missing passwords
    // would pass without proving anything. They cover the skipped dialog, the failed try, the
    // asking, the compaction and the opened database.
    for (const QString& line : {QStringLiteral("password dialog skipped"), QStringLiteral("start_or_restart error=3031"),
                                QStringLiteral("start_or_restart calling password dialog"),
                                QStringLiteral("start_or_restart starting CompactDatabase"),
                                QStringLiteral("start_or_restart database opened")})
        EXPECT_TRUE(text.contains(line)) << line.toStdString();
    EXPECT_FALSE(text.contains(password));
    // What was typed by mistake is kept out as well, as it may be close to the real password or
    // belong to something else.
    EXPECT_FALSE(text.contains(QStringLiteral("wrong-one")));
    QFile settings(world.settings->fileName());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QString::fromUtf8(settings.readAll()).contains(password));
    for (const QString& m : world.dialogs->messages()) EXPECT_FALSE(m.contains(QStringLiteral("wrong-one")));
}

// ---- Compaction and backups --------------------------------------------------

// Items "item 0" and on of one category, each with a long content.
std::vector<ItemRow> longItems(int count, int content_length) {
    // The length of the content sets the size of the file: 400 items of 2000 letters come to
    // 800,000 letters, enough for a deletion to leave a clear gap.
    std::vector<ItemRow> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({.collection = "Agenda", .cat = "Work", .title = QStringLiteral("item %1").arg(i),
                        .content = QString(content_length, QLatin1Char('x'))});
    return rows;
}

TEST_F(Opening, CompactionShrinksTheFileAndRemovesAStaleCopy) {
    const QString db = store(QStringLiteral("big.zuk"), longItems(400, 2000));
    {
        auto c = platform::Database::open(db);
        // Deleting rows only marks their pages as free inside the file, so it keeps its size until
        // it is compacted. Items 1 to 10 stay. The block closes this connection before the opening
        // needs the file for itself.
        c->execute(QStringLiteral("delete from repos where item_nr > 10"));
    }
    // Stands for a compaction that was cut off. The opening must neither take this file for its
    // own copy nor stumble over it.
    QFile stale(db + QStringLiteral(".tmp"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left over by a broken compaction");
    stale.close();
    const qint64 before = QFileInfo(db).size();
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    // Ten of 400 items stay, a fortieth of the content, so a quarter of the old size leaves ample
    // room for the tables and indexes.
    EXPECT_LT(QFileInfo(db).size(), before / 4);
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".tmp")));
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 10);
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    EXPECT_FALSE(GLB_compaction_failed);
}

// ---- The compaction begun with the program ---------------------------------

// The working copies beside a database ("<name>.<letters>.tmp").
QStringList workingCopies(const QString& db) {
    // Names are compared as plain text and not with a name filter, because the tests use databases
    // with brackets and stars in their names. Searching for ".tmp" anywhere after the name also
    // finds a file that belongs to a copy, such as its journal.
    const QFileInfo info(db);
    QStringList found;
    for (const QString& name : info.absoluteDir().entryList(QDir::Files))
        if (name.startsWith(info.fileName() + QLatin1Char('.')) && name.contains(QLatin1String(".tmp")))
            found << name;
    return found;
}

QByteArray bytesOf(const QString& path) {
    // A file that cannot be read gives an empty array, so comparing it with the content of a real
    // database fails.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether the file's lock could be taken now (nobody holds it).
bool lockFree(const QString& db) {
    // A flock lock belongs to the opened file and not to the process, so a fresh descriptor meets
    // a lock held elsewhere in this same program. LOCK_NB answers at once instead of waiting, and
    // closing the descriptor gives back the lock taken for the test. A missing file counts as not
    // free.
    const int fd = ::open(QFile::encodeName(db).constData(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0) ::close(fd);
    return free;
}

TEST_F(Opening, TheCopyBegunWithTheProgramTakesTheFilesPlaceOnceTheOpeningHasCheckedIt) {
    // The quote, the brackets and the star have a meaning in SQL text or in file patterns, so a
    // name put unescaped into either would break the copy or the clearing away.
    const QString db = store(QStringLiteral("it's [big] *.zuk"), longItems(400, 2000));
    {
        auto c = platform::Database::open(db);
        c->execute(QStringLiteral("delete from repos where item_nr > 10"));
    }
    // Taken before the head start, as this is the content the backup has to show at the end.
    const QByteArray before = bytesOf(db);
    Begin_head_start(db, {}, false);
    // The copy is written beside the file while the program starts.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !workingCopies(db).isEmpty(); }, 5000));
    // The opening asks for the same file and without a password, which are the conditions for
    // using the copy already begun.
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_LT(QFileInfo(db).size(), before.size() / 4);
    EXPECT_EQ(workingCopies(db), QStringList());
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 10);
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    EXPECT_FALSE(GLB_compaction_failed);
    // The backup holds the file before the compaction although the copy was begun earlier than the
    // opening.
    EXPECT_EQ(bytesOf(db + QStringLiteral(".old")), before);  // the backup is the file as it was
}

// Whatever the head start meets that the opening would not compact at once,
// it leaves no copy, no lock and the file as it was: the opening then does
// the work itself and says what it says without one.
TEST_F(Opening, AHeadStartThatIsNotTakenLeavesTheFileAsItWasAndUnlocked) {
    // Makes a database that is worth compacting: 295 of its 300 items are deleted, so a copy
    // wrongly put in its place would change its bytes. The connection closes on return, which
    // leaves the file free for the head start.
    const auto plain = [&](const QString& name) {
        const QString db = store(name, longItems(300, 3000));
        auto c = platform::Database::open(db);
        c->execute(QStringLiteral("delete from repos where item_nr > 5"));
        return db;
    };
    const QString foreign = world.path(QStringLiteral("foreign.zuk"));
    platform::Database::createItemStore(foreign);
    // The file stays a sound SQLite database but lacks a table this program needs, so it has to be
    // told apart by its tables.
    platform::Database::open(foreign)->execute(QStringLiteral("drop table map_params"));
    const QString damaged = world.path(QStringLiteral("damaged.zuk"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The 15 letters and the zero byte are the 16 bytes with which an SQLite file begins; 4080
        // bytes of 0xff bring it to 4096. It passes a look at its first bytes and fails only when
        // it is read further. The zero is added apart because the text literal would end at it.
        f.write(QByteArray("SQLite format 3") + QByteArray(1, '\0') + QByteArray(4080, '\xff'));
    }
    struct Case {
        const char* what;
        QString db;
        // Does what an opening would do and returns whether it could use the head start. For each
        // case here the answer has to be false.
        std::function<bool(const QString&)> taken;  // what the opening asks
        std::unique_ptr<platform::Database> other;  // another program's connection
    };
    // Filled one by one because the connection in Case can only be moved, and an initialiser list
    // would have to copy it.
    std::vector<Case> cases;
    // The head start is taken only if it was begun for this very file and password. An empty
    // holder then means that it has no finished copy to hand over.
    cases.push_back({"protected", store(QStringLiteral("secret.zuk"), {}, QStringLiteral("pw")),
                     [](const QString& db) { return Head_start_begun_for(db, {}) && Take_head_start().holder; }, {}});
    cases.push_back({"another program's database", foreign,
                     [](const QString& db) { return Head_start_begun_for(db, {}) && Take_head_start().holder; }, {}});
    cases.push_back({"damaged", damaged,
                     [](const QString& db) { return Head_start_begun_for(db, {}) && Take_head_start().holder; }, {}});
    {
        const QString db = plain(QStringLiteral("shared.zuk"));
        // The connection is kept in the case, so the file is in use during the whole head start
        // and is let go only when the loop resets it.
        cases.push_back({"open elsewhere", db,
                         [](const QString& db) { return Head_start_begun_for(db, {}) && Take_head_start().holder; },
                         platform::Database::open(db)});
    }
    cases.push_back({"another file chosen", plain(QStringLiteral("a.zuk")),
                     [&](const QString&) { return Head_start_begun_for(plain(QStringLiteral("b.zuk")), {}); }, {}});
    // The head start was begun without a password, so it does not fit an opening of the same file
    // with one.
    cases.push_back({"a password given", plain(QStringLiteral("c.zuk")),
                     [](const QString& db) { return Head_start_begun_for(db, QStringLiteral("pw")); }, {}});
    // The program ends or changes its mind without asking about the copy; ending the head start
    // alone has to clear everything away.
    cases.push_back({"never asked for", plain(QStringLiteral("d.zuk")),
                     [](const QString&) {
                         End_head_start();
                         return false;
                     },
                     {}});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray before = bytesOf(c.db);
        Begin_head_start(c.db, {}, false);
        EXPECT_FALSE(c.taken(c.db));
        // The other program's connection is closed before the checks, so that a lock found
        // afterwards can only come from the head start.
        c.other.reset();
        EXPECT_EQ(workingCopies(c.db), QStringList());
        EXPECT_EQ(bytesOf(c.db), before);
        EXPECT_TRUE(lockFree(c.db));
        // Ends what a case may have left running, so that the next one starts without a head
        // start. In the last case this is the second call in a row.
        End_head_start();
    }
}

QString oldSchemaStore(World& world, const QString& name) {
    const QString path = world.path(name);
    // Starts from a current database and replaces only the items table, so that all the other
    // tables are as the program expects. The new table has eleven fields and no date_ref, and
    // dropping the old one took its indexes along.
    platform::Database::createItemStore(path);
    auto c = platform::Database::open(path);
    c->executeScript(QStringLiteral(
        "drop table repos;"
        "create table repos (item_nr INTEGER PRIMARY KEY AUTOINCREMENT, collection TEXT COLLATE NOCASE, "
        "cat TEXT COLLATE NOCASE, mark TEXT COLLATE NOCASE, item_id TEXT COLLATE NOCASE, seq TEXT, "
        "item_title TEXT COLLATE NOCASE, item_content TEXT COLLATE NOCASE, date_expiry DATETIME, "
        "date_remind DATETIME, date_notified DATETIME);"
        "insert into repos (collection, cat, item_title) values ('Agenda', 'Work', 'old item')"));
    return path;
}

TEST_F(Opening, AnOldDatabaseGetsDateRefAsItsTwelfthFieldAndItsBackupIsTheFileBefore) {
    const QString db = oldSchemaStore(world, QStringLiteral("old.mdb"));
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    const QStringList fields = GLB_db->fieldNames(QStringLiteral("repos"));
    ASSERT_EQ(fields.size(), 12);
    // The field is added at the end, at index 11, so the eleven older fields keep their places.
    EXPECT_EQ(fields[11], QStringLiteral("date_ref"));
    auto backup = platform::Database::open(db + QStringLiteral(".old"));
    // Eleven fields in the backup prove that it was made before the schema step and can still
    // serve as the old database.
    EXPECT_EQ(backup->fieldNames(QStringLiteral("repos")).size(), 11);
    EXPECT_EQ(backup->scalar(QStringLiteral("select item_title from repos")).toString(), QStringLiteral("old item"));
    // The look-ups of the start and of the views go through the indexes made
    // now: the sticky notes, the items referring to a map, a table's search.
    const struct {
        const char* statement;
        // The text the query plan has to contain. "COVERING INDEX" asks for more than the use of
        // an index: the table itself is not read for this search.
        const char* index;
    } lookups[] = {
        {"select item_nr from repos where mark=? order by item_nr", "INDEX repos_mark"},
        {"select item_content from repos where (item_content glob '*> *') = 1 and item_content like ? "
         "order by item_nr",
         "INDEX repos_references"},
        {"Select item_nr from repos left join cat_seq on repos.collection=cat_seq.collection and "
         "repos.cat=cat_seq.cat where 1=1 and (repos.item_title like ?) order by repos.collection, cat_seq.seq, "
         "repos.cat, repos.seq, item_title, date_expiry",
         "COVERING INDEX repos_table_order"},
    };
    for (const auto& lookup : lookups) {
        QString plan;
        // Asks SQLite how it would run the statement without running it. Each of the three
        // statements has one placeholder, so one value is bound.
        auto rs = GLB_db->openRecordset(QStringLiteral("explain query plan ") + QString::fromLatin1(lookup.statement),
                                        {QStringLiteral("*x*")});
        // A plan may have several rows, for instance one for each joined table, so their texts are
        // gathered before the search.
        for (; !rs->eof(); rs->moveNext()) plan += rs->text(QStringLiteral("detail")) + QLatin1Char('\n');
        EXPECT_TRUE(plan.contains(QLatin1String(lookup.index))) << plan.toStdString();
    }
}

TEST_F(Opening, AProtectedStartDerivesTheKeyOnceAndOnlyTheSessionHasTheLargeCache) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("pw"));
    Glb_comando = db;
    // The password is already known, as after an earlier session, so the silent try succeeds and
    // no password window needs a script.
    GLB_password = QStringLiteral("pw");
    // The flag only labels the round. The first round finds no backup and makes one; the second
    // finds that one still fresh.
    for (const bool backup_due : {true, false}) {
        SCOPED_TRACE(backup_due ? "backup due" : "backup fresh");
        Close_session();
        const long before = platform::Database::keyDerivations();
        ASSERT_EQ(open(), Opening_result::Opened);
        // Compaction, backup and session share one derived key. A second derivation would add its
        // whole delay to each protected start.
        EXPECT_EQ(platform::Database::keyDerivations(), before + 1);
        EXPECT_TRUE(GLB_db->hasPassword());
        // SQLite reads a negative cache size as an amount in KiB and a positive one as a number of
        // pages, hence the minus sign.
        EXPECT_EQ(GLB_db->scalar(QStringLiteral("pragma cache_size")).toLongLong(), -platform::kSessionCacheKiB);
        EXPECT_TRUE(QFileInfo::exists(db + QStringLiteral(".old")));
    }
}

TEST_F(Opening, DatabaseInUseElsewhereOffersToContinueWithoutCompactionOrToQuit) {
    // The old layout makes a skipped schema step visible: the table must still have its eleven
    // fields after the opening.
    const QString db = oldSchemaStore(world, QStringLiteral("shared.mdb"));
    Glb_comando = db;
    setParam(db, QStringLiteral("date_last_cleanup"), Date_text(world.clock->current));  // no write at the open
    // Stays open through both openings below, so each of them finds the file in use.
    auto other = platform::Database::open(db);  // another program's connection
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();

    world.dialogs->answerMessage(platform::Answer::Cancel);
    EXPECT_EQ(open(), Opening_result::Program_ended);
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].text, QStringLiteral("Database 'shared.mdb") + kInUseMessageEnd);
    EXPECT_EQ(world.dialogs->prompts[0].buttons, platform::Buttons::OkCancel);
    // The wait window must not be left standing when the user quits at the question.
    EXPECT_EQ(Please_wait_window(), nullptr);

    // The file is still in use, so the same question comes again; this time OK leads to a session
    // on the file as it is.
    world.dialogs->answerMessage(platform::Answer::Ok);
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_TRUE(GLB_compaction_failed);
    // Neither compacted nor changed: the schema step is skipped too.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Equal bytes exclude a compaction, a schema change and even a date written at the start,
    // which is why the clean-up date was set to today.
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_EQ(GLB_db->fieldNames(QStringLiteral("repos")).size(), 11);
    EXPECT_TRUE(QFileInfo::exists(db + QStringLiteral(".old")));  // the backup of the uncompacted file
}

TEST_F(Opening, AProtectedDatabaseInUseElsewhereIsFoundBeforeAnyKeyIsTried) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("right"));
    // The other connection keeps the protected file in use for both rounds, with the right
    // password and with none.
    auto other = platform::Database::open(db, QStringLiteral("right"));
    // The silent try with the password, and without it: no password window
    // comes before the question.
    for (const QString& password : {QStringLiteral("right"), QString()}) {
        SCOPED_TRACE(password.toStdString());
        world.dialogs->prompts.clear();
        Glb_comando = db;
        GLB_password = password;
        world.dialogs->answerMessage(platform::Answer::Cancel);
        // A script without steps: no password window is expected, since the question about the
        // other program comes first.
        PasswordScript none;
        EXPECT_EQ(open(), Opening_result::Program_ended);
        // Just the one message in each round. A password tried earlier would have added an error
        // about it in the round without one.
        EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Database 'secret.zuk") + kInUseMessageEnd});
    }
}

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& written) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // The bytes have to reach the file before its time is set; written out later, at the closing,
    // they would put the current time in its place.
    f.flush();
    ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing file reads as a text no test writes, so it is not mistaken for an empty file or
    // for an expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

TEST_F(Opening, BackupsRotateOnlyWhenTheNewestIsTwelveHoursOld) {
    struct Case {
        int hours;
        bool rotates;
    };
    // The two cases stand on either side of the twelve hours. Only the age of the newest backup
    // differs in what matters: at 11 hours nothing moves, at 13 all three places shift.
    for (const Case c : {Case{11, false}, Case{13, true}}) {
        SCOPED_TRACE(c.hours);
        const QString db = store(QStringLiteral("rotate%1.zuk").arg(c.hours));
        // Counted back from the world's clock, which the opening uses as the present, and not from
        // the time of the test run.
        const QDateTime written = world.clock->current.addSecs(-3600 * c.hours);
        writeFile(db + QStringLiteral(".old"), "newest", written);
        writeFile(db + QStringLiteral(".old.old"), "previous", written.addDays(-1));
        writeFile(db + QStringLiteral(".old.old.old"), "oldest", written.addDays(-2));
        Close_session();
        Glb_comando = db;
        ASSERT_EQ(open(), Opening_result::Opened);
        if (c.rotates) {
            // Each backup moves one place back: "previous" takes the last place, "newest" the
            // middle one, and "oldest" is dropped. The first place gets a copy of the database
            // itself, so it is opened and checked below.
            EXPECT_EQ(readFile(db + QStringLiteral(".old.old.old")), QByteArray("previous"));
            EXPECT_EQ(readFile(db + QStringLiteral(".old.old")), QByteArray("newest"));
            auto copy = platform::Database::open(db + QStringLiteral(".old"));
            EXPECT_EQ(copy->scalar(QStringLiteral("select item_title from repos")).toString(), QStringLiteral("one"));
            EXPECT_EQ(copy->integrityCheck(), QStringLiteral("ok"));
        } else {
            EXPECT_EQ(readFile(db + QStringLiteral(".old")), QByteArray("newest"));
            EXPECT_EQ(readFile(db + QStringLiteral(".old.old")), QByteArray("previous"));
            EXPECT_EQ(readFile(db + QStringLiteral(".old.old.old")), QByteArray("oldest"));
        }
    }
}

// This process's descriptors on a deleted file named path: a replaced
// database whose room the file system cannot have back while they stay open.
int openDeletedFilesNamed(const QString& path) {
    // Linux adds " (deleted)" to the link of a descriptor whose file has been removed or replaced,
    // so this text picks out the old database and not the one now under its name.
    const QByteArray deleted = QFile::encodeName(path) + " (deleted)";
    int n = 0;
    // The links of such files point at names that no longer exist, and QDir lists broken links
    // only with the System filter.
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const QByteArray link = QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd);
        const ssize_t len = ::readlink(link.constData(), target, sizeof target);
        // readlink puts no zero at the end, so the length it returns bounds the text. The
        // descriptor used for listing the folder may already be closed here; its link then fails
        // with -1 and is passed over.
        if (len > 0 && QByteArray(target, static_cast<int>(len)) == deleted) ++n;
    }
    return n;
}

TEST_F(Opening, TheFileAsItWasBeforeTheCompactionIsLetGoOnceTheSessionIsOpen) {
    const QString db = store(QStringLiteral("let go.zuk"), longItems(300, 3000));
    // No backup due: nothing but this program keeps the file as it was.
    writeFile(db + QStringLiteral(".old"), "newest", world.clock->current);
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &before), 0);
    // The second start works on the copy the first one put in place, so it shows that the
    // replacing and the letting go also work for such a file.
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        Close_session();
        Glb_comando = db;
        ASSERT_EQ(open(), Opening_result::Opened);
        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &after), 0);
        // The copy is written while the old file still exists, so the two cannot share an inode
        // number. A different number therefore proves the replacement.
        EXPECT_NE(after.st_ino, before.st_ino);  // replaced by its compacted copy
        before = after;
        // The old file may be let go a little after the opening returns, so the count is tried
        // again for a while instead of being read once.
        QTRY_COMPARE(openDeletedFilesNamed(db), 0);
        EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 300);
        EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(readFile(db + QStringLiteral(".old")), QByteArray("newest"));
    }
}

TEST_F(Opening, ProtectedBackupsKeepThePassword) {
    const QString db = store(QStringLiteral("secret.zuk"), {}, QStringLiteral("right"));
    Glb_comando = db;
    Scrivi_parametro_in_registro(QStringLiteral("skip_login"), QStringLiteral("N"));
    PasswordScript script;
    script.enter(QStringLiteral("right"));
    ASSERT_EQ(open(), Opening_result::Opened);
    // A backup readable without the password would give away what the database protects, so the
    // copy must not be a plain file.
    EXPECT_FALSE(platform::Database::isPlainFile(db + QStringLiteral(".old")));
    EXPECT_EQ(platform::Database::open(db + QStringLiteral(".old"), QStringLiteral("right"))->integrityCheck(),
              QStringLiteral("ok"));
}

// ---- Errors ------------------------------------------------------------------

TEST_F(Opening, ADamagedFileIsReportedAtOnceAndTheDialogOffersItAgain) {
    const QString junk = world.path(QStringLiteral("junk.zuk"));
    // The bytes do not even begin like a database, so the file fails at once, and no password
    // window is scripted because none should come.
    writeFile(junk, QByteArray(1000, 'j'), world.clock->current);
    Glb_comando = junk;
    world.dialogs->answerMessage(platform::Answer::Ok);  // the error
    world.dialogs->answerOpenFile(QString());
    EXPECT_EQ(open(), Opening_result::Program_ended);
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("error 3343 - The file 'junk.zuk' is not a database of this program or is damaged.")});
    // The dialog starts at the damaged file, so the user sees which one failed and can pick
    // another nearby.
    EXPECT_EQ(opens(), QStringList{junk});
    EXPECT_EQ(readFile(junk), QByteArray(1000, 'j'));
    // No backup is made of a file that cannot be opened: it would push a good one out of its
    // place.
    EXPECT_FALSE(QFileInfo::exists(junk + QStringLiteral(".old")));
}

TEST_F(Opening, AnyOtherErrorClosesTheConnectionBeforeTheDialogOffersTheFileAgain) {
    const QString db = store(QStringLiteral("no params.zuk"));
    {
        auto c = platform::Database::open(db);
        // The file stays a readable database, so it gets past the first checks, and the opening
        // fails only later for want of this table. By then a connection exists that has to be
        // closed.
        c->execute(QStringLiteral("drop table gen_params"));
    }
    Glb_comando = db;
    PasswordScript script;
    script.enter(QString());  // the second try asks: the silent one was used
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerOpenFile(db);  // the same file again
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerOpenFile(QString());
    EXPECT_EQ(open(), Opening_result::Program_ended);
    const QStringList messages = world.dialogs->messages();
    ASSERT_EQ(messages.size(), 2);
    // The second try compacts again: nothing of the first one held the file.
    for (const QString& m : messages) {
        EXPECT_TRUE(m.startsWith(QStringLiteral("error "))) << m.toStdString();
        // A connection left over from the first try would make the second one report the file as
        // open elsewhere.
        EXPECT_FALSE(m.contains(QStringLiteral("already open")));
    }
    EXPECT_EQ(GLB_db_open, 0);
    EXPECT_EQ(GLB_db, nullptr);
}

// ---- The session -------------------------------------------------------------

TEST_F(Opening, StartOfSessionDutiesRunInOrderAfterTheMainWindowShows) {
    const QString db = store(QStringLiteral("duties.zuk"));
    setParam(db, QStringLiteral("global_search_auto_start"), QStringLiteral("y"));
    setParam(db, QStringLiteral("sound_path_startup"), world.path(QStringLiteral("start.wav")));
    // Stored as the decimal text 65280, which stands for pure green. Green is the middle byte, so
    // the test does not depend on the order of red and blue.
    setParam(db, QStringLiteral("back_color"), QString::number(0x00FF00));
    testsupport::Startup_hooks_double().on_play_sound_file = [this](const QString& wav, bool wait) { log << QStringLiteral("sound %1 %2").arg(QFileInfo(wav).fileName()).arg(wait); };
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    // The whole list is compared, so an extra, missing or misplaced duty fails the test. The
    // clean-up is in it because the new database has no date of an earlier one, and the start maps
    // because of the parameter set above; the 0 after the sound means that the start does not wait
    // for it.
    EXPECT_EQ(log, (QStringList{"new_map_session", "clean_up", "check_expired 1", "sound start.wav 0", "start_maps 0",
                                "sticky_notes", "tips"}));
    MDIForm1* w = Main_window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(GLB_mdi_loaded);
    EXPECT_EQ(w->client->background().color(), QColor(0, 255, 0));
    ASSERT_NE(Menu_form(), nullptr);
    EXPECT_EQ(Menu_form()->parentWidget(), w);
    EXPECT_TRUE(Menu_form()->Timer1->isActive());
    EXPECT_EQ(Menu_form()->Timer1->interval(), 1000);
    EXPECT_TRUE(w->Toolbar1->isHidden());  // show_toolbar is not "Y"
    EXPECT_EQ(Please_wait_window(), nullptr);
    // The collections are counted from 1, so the first one is at index 1.
    EXPECT_EQ(GLB_coll_name[1], QStringLiteral("Agenda"));
    EXPECT_EQ(Get_general_param(QStringLiteral("date_last_cleanup")), QStringLiteral("2026/03/01"));
}

TEST_F(Opening, TheMainWindowIsOnTheScreenBeforeTheDueItemNotice) {
    const QString db = store(QStringLiteral("painted.zuk"));
    setParam(db, QStringLiteral("back_color"), QString::number(0x00FF00));
    // Dated today, so that no clean-up comes between the window and the notice.
    setParam(db, QStringLiteral("date_last_cleanup"), Date_text(world.clock->current));
    // What the screen shows where the main window's background is, when the
    // due items are told.
    QColor shown;
    testsupport::Startup_hooks_double().on_check_expired_items = [&shown](bool&) {
        MDIForm1* w = Main_window();
        // Leaving early keeps the colour invalid, and an invalid colour does not equal the green
        // expected below, so a missing window fails the test.
        if (!w) return;
        const QPoint centre = w->client->mapToGlobal(w->client->rect().center());
        // Takes one pixel from the screen and not from the widget, which would paint itself on
        // request. Only a window that has really been drawn shows its green there.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0, centre.x(), centre.y(), 1, 1).toImage();
        if (!screen.isNull()) shown = screen.pixelColor(0, 0);
    };
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_EQ(shown, QColor(0, 255, 0));
}

TEST_F(Opening, TipsAndToolbarFollowTheirPreferences) {
    const QString db = store(QStringLiteral("prefs.zuk"));
    setParam(db, QStringLiteral("show_tips_on_startup"), QStringLiteral("n"));
    setParam(db, QStringLiteral("show_toolbar"), QStringLiteral("Y"));
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    EXPECT_FALSE(log.contains(QStringLiteral("tips")));
    // This database does not ask for the start search, so the start maps are not opened, unlike in
    // the test of the duties above.
    EXPECT_FALSE(log.contains(QStringLiteral("start_maps 0")));
    EXPECT_FALSE(Main_window()->Toolbar1->isHidden());
}

TEST_F(Opening, CleanUpRunsWhenThirtyDaysHavePassed) {
    struct Case {
        QString stored;
        bool cleans;
    };
    const QDateTime now = world.clock->current;
    // With the clock at 2026/03/01, 29 days back is 2026/01/31 and too recent, 30 days back is
    // 2026/01/30 and due. A missing or unreadable date counts as due, a date in the future does
    // not.
    const Case cases[] = {
        {QString(), true},
        {Date_text(now.addDays(-29)), false},
        {Date_text(now.addDays(-30)), true},
        {QStringLiteral("not a date"), true},
        {Date_text(now.addDays(3)), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString db = store(QStringLiteral("clean%1.zuk").arg(n++));
        if (!c.stored.isEmpty()) setParam(db, QStringLiteral("date_last_cleanup"), c.stored);
        Close_session();
        log.clear();
        Glb_comando = db;
        ASSERT_EQ(open(), Opening_result::Opened);
        EXPECT_EQ(log.contains(QStringLiteral("clean_up")), c.cleans);
        // A clean-up writes today's date, also over a text that is no date; without one the stored
        // value stays as it was.
        EXPECT_EQ(Get_general_param(QStringLiteral("date_last_cleanup")), c.cleans ? Date_text(now) : c.stored);
    }
}

TEST_F(Opening, AFailedCleanUpKeepsTheDateSoTheNextOpeningTriesAgain) {
    const QString stored = Date_text(world.clock->current.addDays(-40));
    // The error must not stop the opening. The date is 40 days old, so the clean-up is due and is
    // really called.
    testsupport::Startup_hooks_double().on_clean_up_database = [] { throw platform::Error(3008, QStringLiteral("locked")); };
    const QString db = store(QStringLiteral("cleanfail.zuk"));
    setParam(db, QStringLiteral("date_last_cleanup"), stored);
    Close_session();
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    // The date may be written only after the clean-up has succeeded; written before, it would put
    // the next try off by thirty days.
    EXPECT_EQ(Get_general_param(QStringLiteral("date_last_cleanup")), stored);
}

TEST_F(Opening, StartSoundSetting) {
    const QString applause = world.programFolder() + QStringLiteral("/applause.wav");
    // The content is no playable sound. The test only needs the file to exist, as the world's
    // sound device just records the paths.
    writeFile(applause, "RIFF", world.clock->current);
    struct Case {
        QString stored;
        QString sounds;
        QStringList played;
        QString after;
    };
    // With nothing stored, the applause in the program folder is played and its path stored. NONE
    // is a choice of the user and is kept. In the last case the path is stored although the sounds
    // are off.
    const Case cases[] = {
        {QString(), QString(), {applause}, applause},
        {QStringLiteral("NONE"), QString(), {}, QStringLiteral("NONE")},
        {QString(), QStringLiteral("n"), {}, applause},  // sounds off: stored, not played
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const QString db = store(QStringLiteral("sound%1.zuk").arg(n++));
        if (!c.stored.isEmpty()) setParam(db, QStringLiteral("sound_path_startup"), c.stored);
        if (!c.sounds.isEmpty()) setParam(db, QStringLiteral("sounds"), c.sounds);
        Close_session();
        world.sound->played.clear();
        Glb_comando = db;
        ASSERT_EQ(open(), Opening_result::Opened);
        EXPECT_EQ(world.sound->played, c.played);
        EXPECT_EQ(Get_general_param(QStringLiteral("sound_path_startup")), c.after);
    }
}

// The main window is built while the compaction runs, at the place the
// file being opened remembers: after a switch it stands where the second
// file says, and there is never a second one.
TEST_F(Opening, EachOpeningShowsOneMainWindowAtThePlaceItsFileRemembers) {
    // The places are in twips, 15 to a pixel at 96 dots per inch, and each number is a multiple of
    // 15: 8010 is 534 pixels. So nothing is lost in the way to pixels and back, and the values can
    // be compared exactly.
    const struct {
        const char* file;
        const char* left;
        const char* top;
        const char* width;
        const char* height;
    } files[] = {{"first.zuk", "1500", "900", "8010", "6000"}, {"second 'b' [2] *?.zuk", "600", "300", "9000", "7200"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.file);
        const QString db = store(QString::fromUtf8(f.file));
        for (const auto& [key, value] : {std::pair{"mdiform_left", f.left}, std::pair{"mdiform_top", f.top},
                                         std::pair{"mdiform_width", f.width}, std::pair{"mdiform_height", f.height}})
            setParam(db, QString::fromLatin1(key), QString::fromLatin1(value));
        if (Main_window()) {
            // The database switch takes the main window down first.
            GLB_main_window_reload = true;
            // With the reload flag set, closing takes the window down for a new one and does not
            // end the program.
            Main_window()->close();
            // The window goes away only as events are handled, after close() has returned. Opening
            // before that would meet the old window.
            ASSERT_TRUE(QTest::qWaitFor([] { return Main_window() == nullptr; }));
            Close_session();
        }
        Glb_comando = db;
        ASSERT_EQ(open(), Opening_result::Opened);
        // The window's place can be relied on once the window system has really shown it, so the
        // measuring waits for that.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main_window()));
        const platform::TwipsRect place = platform::windowTwips(Main_window());
        EXPECT_DOUBLE_EQ(place.left, QString::fromLatin1(f.left).toDouble());
        EXPECT_DOUBLE_EQ(place.top, QString::fromLatin1(f.top).toDouble());
        EXPECT_DOUBLE_EQ(place.width, QString::fromLatin1(f.width).toDouble());
        EXPECT_DOUBLE_EQ(place.height, QString::fromLatin1(f.height).toDouble());
        // Counted among all top-level windows, because Main_window() names one at most and would
        // not show a second one left over from the building ahead or from the switch.
        int main_windows = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<MDIForm1*>(w)) ++main_windows;
        EXPECT_EQ(main_windows, 1);
        EXPECT_TRUE(Main_window()->windowTitle().contains(QFileInfo(db).completeBaseName()));
    }
}

TEST_F(Opening, ClosingTheMainWindowEndsTheProgramUnlessItIsRebuilt) {
    const QString db = store(QStringLiteral("close.zuk"));
    Glb_comando = db;
    ASSERT_EQ(open(), Opening_result::Opened);
    GLB_main_window_reload = true;
    Main_window()->close();
    EXPECT_EQ(startup_hooks::ended_count, 0);
    // The flag holds for one closing and is cleared by it; left set, it would keep the next
    // closing from ending the program.
    EXPECT_FALSE(GLB_main_window_reload);
    EXPECT_FALSE(GLB_mdi_loaded);
    EXPECT_TRUE(QTest::qWaitFor([] { return Main_window() == nullptr; }));

    Close_session();
    ASSERT_EQ(open(), Opening_result::Opened);
    // The same window is now closed without the flag, and this is the one closing that ends the
    // program.
    Main_window()->close();
    EXPECT_EQ(startup_hooks::ended_count, 1);
}

}  // namespace

// Opening and the database commands under faults: damaged and foreign files,
// a journal left by a crash, a full disk, a lock held by another start,
// working files left by a kill, names that read like patterns; and runs that
// kill the opening, the password commands, the rename and the save-as at
// random moments, then check that the database and a backup are whole.
//
// The killed runs start this program again as a child (OpeningKillChild.Run,
// skipped unless ZEDOZADA_FAULT_CHILD names the work). ZEDOZADA_FAULT_KILLS
// (kills per command, default 2) and ZEDOZADA_FAULT_ITEMS (items in the
// database, default 300) make a longer run; ZEDOZADA_FAULT_VERBOSE prints
// when each child was killed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sqlite3.h>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frame/commands.h"
#include "platform/db.h"
#include "startup/database_commands.h"
#include "startup/head_start.h"
#include "startup/hooks.h"
#include "startup/opening.h"
#include "startup/program_start.h"
#include "store/calendar_rows.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/table_rows.h"
#include "store/utilities.h"
#include "tests/startup/opening_support.h"
#include "tests/startup/password_script.h"
#include "tests/support/child_as_nobody.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/world.h"

using testsupport::ItemRow;
using testsupport::PasswordScript;
using testsupport::World;

namespace {

const QString kInUseMessageEnd =
    QStringLiteral("' is already open by another instance of this program or by another program.\n"
                   "Press OK to continue, Cancel to quit.");

QString dataFile(const QString& name) {
    return testsupport::testDataFolder() + QLatin1Char('/') + name;
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

void writeFile(const QString& path, const QByteArray& bytes, const QDateTime& written = {}) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.flush();
    if (written.isValid()) {
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
}

// Every file of a folder with its bytes.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    QMap<QString, QByteArray> files;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        files[name] = readFile(folder + QLatin1Char('/') + name);
    // QMap's keys come sorted as namesIn sorts them.
    return files;
}

QStringList namesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

using testsupport::FileSizeLimit;

// A line to the parent of a child run, at once.
void say(const char* text) {
    const ssize_t n = ::write(1, text, std::strlen(text));
    (void)n;
}


class OpeningFaults : public ::testing::Test {
protected:
    void SetUp() override {
        GLB_product_short_name = QStringLiteral("Bruvo");
        testsupport::Install_quiet_start_hooks();
        QDir().mkpath(folder());
    }
    void TearDown() override { Close_session(); }

    QString folder() const { return world.path(QStringLiteral("data")); }
    QString at(const QString& name) const { return folder() + QLatin1Char('/') + name; }
    // A file of tests/data (with its journal, when it has one) under a name of the folder.
    QString fixture(const QString& name, const QString& as) {
        EXPECT_TRUE(QFile::copy(dataFile(name), at(as))) << name.toStdString();
        if (QFileInfo::exists(dataFile(name + QStringLiteral("-journal")))) {
            EXPECT_TRUE(QFile::copy(dataFile(name + QStringLiteral("-journal")), at(as + QStringLiteral("-journal"))));
        }
        return at(as);
    }
    QString store(const QString& name, int items = 3, const QString& password = {}) {
        std::vector<ItemRow> rows;
        for (int i = 0; i < items; ++i)
            rows.push_back({.collection = "Agenda", .cat = "Work", .title = QStringLiteral("item %1").arg(i),
                            .content = QString(500, QChar(u'a' + i % 26))});
        const QString path = world.makeItemStore(at(name), rows, password);
        // No clean-up due: the opening writes nothing of its own.
        auto db = platform::Database::open(path, password);
        db->execute(QStringLiteral("insert into gen_params (param, value) values ('date_last_cleanup', ?)"),
                    {Date_text(world.clock->current)});
        return path;
    }
    // Three backups, the newest written 13 hours ago: a new one is due.
    void oldBackups(const QString& db) {
        const QDateTime written = world.clock->current.addSecs(-13 * 3600);
        writeFile(db + QStringLiteral(".old"), "newest", written);
        writeFile(db + QStringLiteral(".old.old"), "previous", written.addDays(-1));
        writeFile(db + QStringLiteral(".old.old.old"), "oldest", written.addDays(-2));
    }
    Opening_result open(const QString& command_line) {
        Glb_comando = command_line;
        world.dialogs->prompts.clear();
        return Open_database_and_main_window(true);
    }
    QStringList messages() const { return world.dialogs->messages(); }

    World world;
};

// ---- Damaged and foreign files -------------------------------------------------

TEST_F(OpeningFaults, AFileThatIsNoDatabaseOfOursIsRefusedAtOnceAndEveryBackupStaysHoweverOftenItIsOpened) {
    struct Case {
        const char* fixture;
        bool asks_password;  // could be a protected file
    };
    for (const Case& c : {Case{"broken-empty.zuk", false}, Case{"broken-truncated.zuk", false},
                          Case{"broken-foreign.zuk", false}, Case{"broken-zeros.zuk", false},
                          Case{"broken-random-pages.zuk", false},
                          Case{"broken-random.zuk", true}}) {
        SCOPED_TRACE(c.fixture);
        const QString name = QString::fromLatin1(c.fixture);
        const QString db = fixture(name, name);
        oldBackups(db);
        const auto before = snapshot(folder());
        for (int start = 0; start < 3; ++start) {
            SCOPED_TRACE(start);
            std::optional<PasswordScript> passwords;
            if (c.asks_password) {
                passwords.emplace();
                passwords->cancel();
            } else {
                world.dialogs->answerMessage(platform::Answer::Ok);
                world.dialogs->answerOpenFile(QString());
            }
            EXPECT_EQ(open(db), Opening_result::Program_ended);
            if (!c.asks_password) {
                EXPECT_EQ(messages(), QStringList{QStringLiteral("error 3343 - The file '") + name +
                                                  QStringLiteral("' is not a database of this program or is damaged.")});
            }
            EXPECT_EQ(snapshot(folder()), before);
        }
        for (const QString& f : namesIn(folder())) QFile::remove(at(f));
    }
}

// A name that is there but names no file to read: a pipe (which would wait
// for a writer for ever), a device, a link in a loop, a folder. Each is no
// database, said at once; nothing reads it, at the start nor at the opening.
TEST_F(OpeningFaults, ANameThatIsNoFileToReadIsNoDatabaseAndIsNeverRead) {
    const QString pipe = at(QStringLiteral("pipe.zuk"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString loop = at(QStringLiteral("loop.zuk"));
    ASSERT_TRUE(QFile::link(at(QStringLiteral("round.zuk")), loop));
    ASSERT_TRUE(QFile::link(loop, at(QStringLiteral("round.zuk"))));
    const QString folder = at(QStringLiteral("folder.zuk"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        QString path, name_said;
    };
    for (const Case& c : {Case{pipe, "pipe.zuk"}, Case{loop, "loop.zuk"}, Case{"/dev/zero", "zero"},
                          Case{folder, "folder.zuk"}}) {
        SCOPED_TRACE(c.path.toStdString());
        // The compaction begun with the program leaves it alone.
        Begin_head_start(c.path, {}, false);
        End_head_start();
        for (const bool remembered : {false, true}) {
            SCOPED_TRACE(remembered);
            Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), remembered ? c.path : QString());
            world.dialogs->answerMessage(platform::Answer::Ok);
            world.dialogs->answerOpenFile(QString());
            EXPECT_EQ(open(remembered ? QString() : c.path), Opening_result::Program_ended);
            EXPECT_EQ(messages(), QStringList{QStringLiteral("error 3343 - The file '") + c.name_said +
                                              QStringLiteral("' is not a database of this program or is damaged.")});
            EXPECT_EQ(world.dialogs->prompts.back().kind, QStringLiteral("open"));
        }
    }
    EXPECT_TRUE(QFileInfo(pipe).exists());
    EXPECT_EQ(namesIn(folder), QStringList());
}

TEST_F(OpeningFaults, AJournalLeftByACrashIsRolledBackWithoutAQuestion) {
    const QString db = fixture(QStringLiteral("broken-hot-journal.zuk"), QStringLiteral("crashed.zuk"));
    ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral("-journal")));
    ASSERT_EQ(open(db), Opening_result::Opened);
    EXPECT_EQ(messages(), QStringList());
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 200);
    EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos where item_title like 'item *'")).toInt(), 200);
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral("-journal")));
    EXPECT_FALSE(GLB_compaction_failed);
}

// ---- A full disk -----------------------------------------------------------------

TEST_F(OpeningFaults, AFullDiskSaysSoAtOnceAndTheFileCanStillBeUsedAsItIs) {
    const QString db = store(QStringLiteral("full.zuk"), 300);
    // A fresh backup: none is due.
    platform::Database::compact(db, db + QStringLiteral(".old"), {});
    const auto before = snapshot(folder());
    const qint64 limit = QFileInfo(db).size() / 2;
    for (const platform::Answer answer : {platform::Answer::Cancel, platform::Answer::Ok}) {
        SCOPED_TRACE(static_cast<int>(answer));
        world.dialogs->answerMessage(answer);
        Opening_result result;
        {
            FileSizeLimit full(static_cast<rlim_t>(limit));
            result = open(db);
        }
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Database 'full.zuk' could not be compacted: error 3035 - ")))
            << messages()[0].toStdString();
        EXPECT_TRUE(messages()[0].endsWith(QStringLiteral("\nPress OK to continue, Cancel to quit.")));
        EXPECT_EQ(world.dialogs->prompts[0].buttons, platform::Buttons::OkCancel);
        if (answer == platform::Answer::Cancel) {
            EXPECT_EQ(result, Opening_result::Program_ended);
            EXPECT_EQ(snapshot(folder()), before);
        } else {
            ASSERT_EQ(result, Opening_result::Opened);
            EXPECT_TRUE(GLB_compaction_failed);
            EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 300);
            EXPECT_EQ(namesIn(folder()), before.keys());
        }
    }
}

// ---- A damaged file -----------------------------------------------------------------

// A file whose pages the engine cannot read is said to be damaged, with the
// engine's error and the backups beside it, never taken for a full disk nor
// opened for work; the file dialog follows, where a backup can be chosen.
// The file and its backups stay as they were.
TEST_F(OpeningFaults, ADamagedFileIsToldAsDamagedWithItsBackupsAndTheDialogOffersThem) {
    // Pages of the items overwritten: some zeroed in the middle of the file,
    // or 64 random bytes at the head of the second.
    const auto damage = [](const QString& path, bool zeroes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray head = f.read(18);
        const int page = (static_cast<uchar>(head[16]) << 8) | static_cast<uchar>(head[17]);
        const qint64 pages = f.size() / page;
        ASSERT_GT(pages, 12);
        if (zeroes) {
            f.seek(pages / 2 * page);
            f.write(QByteArray(5 * page, '\0'));
        } else {
            QRandomGenerator random(62);
            QByteArray bytes(64, '\0');
            for (char& b : bytes) b = static_cast<char>(random.bounded(256));
            f.seek(page);
            f.write(bytes);
        }
    };
    struct Case {
        const char* name;
        bool zeroes;
        int backups;  // 0: none; 1: a fresh ".old" (none due); 3: three, a new one due
        const char* said;
    };
    const QString choose =
        QStringLiteral(".\nChoose one of them in the file dialog (files of type \"Backup copies\") to open it.");
    for (const Case& c : {Case{"zeroed.zuk", true, 0, "\nIt has no backup copy beside it."},
                          Case{"random.zuk", false, 0, "\nIt has no backup copy beside it."},
                          Case{"zeroed.zuk", true, 1, "\nIts backup copies: zeroed.zuk.old"},
                          Case{"random.zuk", false, 3,
                               "\nIts backup copies: random.zuk.old, random.zuk.old.old, random.zuk.old.old.old"}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(c.name)).arg(c.backups).toStdString());
        const QString name = QString::fromLatin1(c.name);
        const QString db = store(name, 300);
        if (c.backups == 1) platform::Database::compact(db, db + QStringLiteral(".old"), {});
        if (c.backups == 3) oldBackups(db);
        damage(db, c.zeroes);
        const auto before = snapshot(folder());
        world.dialogs->answerMessage(platform::Answer::Ok);
        world.dialogs->answerOpenFile(QString());
        EXPECT_EQ(open(db), Opening_result::Program_ended);
        ASSERT_EQ(messages().size(), 1);
        const QString said = messages()[0];
        EXPECT_TRUE(said.startsWith(QStringLiteral("Database '") + name + QStringLiteral("' is damaged: error ")))
            << said.toStdString();
        EXPECT_TRUE(said.endsWith(QString::fromLatin1(c.said) + (c.backups ? choose : QString()))) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("space"))) << said.toStdString();
        ASSERT_EQ(world.dialogs->prompts.size(), 2u);
        EXPECT_EQ(world.dialogs->prompts[0].buttons, platform::Buttons::Ok);
        EXPECT_EQ(world.dialogs->prompts[1].kind, QStringLiteral("open"));
        EXPECT_EQ(world.dialogs->prompts[1].defaultValue, db);
        EXPECT_EQ(snapshot(folder()), before);
        if (c.backups == 1) {
            // The backup chosen in the dialog opens with every item (the
            // password window asks, as after any choice in the dialog).
            PasswordScript passwords;
            passwords.enter(QString());
            world.dialogs->answerMessage(platform::Answer::Ok);
            world.dialogs->answerOpenFile(db + QStringLiteral(".old"));
            ASSERT_EQ(open(db), Opening_result::Opened);
            EXPECT_EQ(GLB_db_path, db + QStringLiteral(".old"));
            EXPECT_EQ(GLB_db->scalar(QStringLiteral("select count(*) from repos")).toInt(), 300);
            Close_session();
            EXPECT_EQ(readFile(db), before.value(name));
        }
        for (const QString& f : namesIn(folder())) QFile::remove(at(f));
    }
}

// ---- No permission -----------------------------------------------------------------
// The system lets root write anywhere: run as root, the opening runs in a
// child under the user "nobody", which owns neither the file nor the folder.

// The opening of ZEDOZADA_FAULT_DB with every message answered OK and the
// file dialog cancelled; prints each question ("<kind> <buttons> <text>",
// one line each, line breaks as "|") and the result.
TEST(UnwritableChild, Run) {
    const QString db = qEnvironmentVariable("ZEDOZADA_UNWRITABLE_DB");
    if (db.isEmpty()) GTEST_SKIP() << "run by OpeningFaults.AFileOrFolderThatCannotBeWrittenIsNotOfferedARoadThatFails";
    World world;
    testsupport::Install_quiet_start_hooks();
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerOpenFile(QString());
    Glb_comando = db;
    const Opening_result result = Open_database_and_main_window(true);
    QByteArray out;
    for (const auto& p : world.dialogs->prompts)
        out += p.kind.toUtf8() + ' ' + QByteArray::number(static_cast<int>(p.buttons)) + ' ' +
               QString(p.text).replace(QLatin1Char('\n'), QLatin1Char('|')).toUtf8() + '\n';
    out += "result " + QByteArray::number(static_cast<int>(result)) + '\n';
    say(out.constData());
    std::_Exit(0);
}

TEST_F(OpeningFaults, AFileOrFolderThatCannotBeWrittenIsNotOfferedARoadThatFails) {
    struct Case {
        const char* name;
        bool folder_read_only;
        const char* says;
    };
    // The way to the folder is open to every user; the folder, or the file,
    // is readable by all and writable by none but root.
    QFile::setPermissions(world.path(QString()), QFile::permissions(world.path(QString())) | QFile::ReadOther |
                                                    QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    for (const Case& c : {Case{"folder.zuk", true, "its folder cannot be written (Permission denied)"},
                          Case{"file.zuk", false, "the file cannot be written (Permission denied)"}}) {
        SCOPED_TRACE(c.name);
        const QString db = store(QString::fromLatin1(c.name), 30);
        oldBackups(db);  // a backup is due
        const QFile::Permissions read = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
        const QFile::Permissions open_folder = read | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
        ASSERT_TRUE(QFile::setPermissions(folder(), open_folder | (c.folder_read_only ? QFile::Permissions() : QFile::WriteOwner)));
        ASSERT_TRUE(QFile::setPermissions(
            db, read | (c.folder_read_only ? QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther : QFile::Permissions())));
        const auto files = snapshot(folder());

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDOZADA_UNWRITABLE_DB"), db);
        testsupport::Child_as_nobody as_nobody(child, env, world, {db});
        if (!as_nobody.unreachable.isEmpty()) GTEST_SKIP() << as_nobody.unreachable.toStdString();
        child.start(as_nobody.program, {QStringLiteral("--gtest_filter=UnwritableChild.Run")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
        QFile::setPermissions(folder(), open_folder | QFile::WriteOwner);
        // The reason at once, with OK alone; then the file dialog, whose Cancel ends the program.
        const QString said = QStringLiteral("message %1 Database '%2' cannot be opened here: %3.|Copy it to a folder "
                                            "where you can write, then open the copy.")
                                 .arg(static_cast<int>(platform::Buttons::Ok))
                                 .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.says));
        EXPECT_TRUE(lines.contains(said)) << lines.join(QLatin1Char('\n')).toStdString();
        const auto asked = [&lines](const QString& kind) {
            return std::count_if(lines.begin(), lines.end(), [&kind](const QString& l) { return l.startsWith(kind + QLatin1Char(' ')); });
        };
        EXPECT_EQ(asked(QStringLiteral("message")), 1) << lines.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(asked(QStringLiteral("open")), 1);
        EXPECT_TRUE(lines.contains(QStringLiteral("result %1").arg(static_cast<int>(Opening_result::Program_ended))));
        EXPECT_EQ(snapshot(folder()), files);
        QFile::setPermissions(db, read | QFile::WriteOwner);
        for (const QString& f : namesIn(folder())) QFile::remove(at(f));
    }
}

TEST_F(OpeningFaults, AFullDiskWithABackupDueIsNotOfferedToContinue) {
    const QString db = store(QStringLiteral("full.zuk"), 300);
    oldBackups(db);
    const auto before = snapshot(folder());
    world.dialogs->answerMessage(platform::Answer::Ok);
    world.dialogs->answerOpenFile(QString());
    Opening_result result;
    {
        FileSizeLimit full(static_cast<rlim_t>(QFileInfo(db).size() / 2));
        result = open(db);
    }
    EXPECT_EQ(result, Opening_result::Program_ended);
    ASSERT_EQ(world.dialogs->prompts.size(), 2u);
    EXPECT_TRUE(messages()[0].startsWith(QStringLiteral("Database 'full.zuk' could not be compacted: error 3035 - ")))
        << messages()[0].toStdString();
    EXPECT_TRUE(messages()[0].endsWith(
        QStringLiteral("\nIts backup copy cannot be written either. Free some space on the disk, then open it again.")));
    EXPECT_EQ(world.dialogs->prompts[0].buttons, platform::Buttons::Ok);
    // The file dialog offers the same file again.
    EXPECT_EQ(world.dialogs->prompts[1].kind, QStringLiteral("open"));
    EXPECT_EQ(world.dialogs->prompts[1].defaultValue, db);
    EXPECT_EQ(snapshot(folder()), before);
}

// ---- Two starts at once; what a kill left behind ------------------------------------

TEST_F(OpeningFaults, OnlyTheHolderOfTheLockTouchesTheFilesBesideTheDatabase) {
    const QString db = store(QStringLiteral("main.zuk"));
    const QStringList working = {"main.zuk.tmp",   "main.zuk.tmp-journal", "main.zuk.pwtmp", "main.zuk.pwtmp-journal",
                                 "main.zuk.k3j9x0.tmp", "main.zuk.k3j9x0.tmp-journal", "main.zuk.old.old.pwtmp"};
    const QStringList others = {"main.zuk.a.b.tmp", "main.zuk.Upper.tmp", "other.zuk.k3j9x0.tmp", "main.zuk.dat"};
    for (const QString& name : working + others) writeFile(at(name), "left over");
    const QStringList all = namesIn(folder());
    {
        // Another start holds the lock (it is compacting): nothing of its is touched.
        auto other = platform::Database::open(db, {}, platform::OpenMode{true, false});
        world.dialogs->answerMessage(platform::Answer::Cancel);
        EXPECT_EQ(open(db), Opening_result::Program_ended);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Database 'main.zuk") + kInUseMessageEnd});
        EXPECT_EQ(namesIn(folder()), all);
    }
    ASSERT_EQ(open(db), Opening_result::Opened);
    EXPECT_EQ(messages(), QStringList());
    QStringList kept = others;
    kept << QStringLiteral("main.zuk") << QStringLiteral("main.zuk.old");
    kept.sort();
    EXPECT_EQ(namesIn(folder()), kept);
}

// ---- Backups under another password; a journal beside a backup -------------------------

TEST_F(OpeningFaults, EveryBackupLeftOpensWithTheDatabasesPasswordAndNoJournalChangesSides) {
    for (const QString& password : {QString(), QStringLiteral("pw")}) {
        SCOPED_TRACE(password.toStdString());
        const QString db = store(QStringLiteral("main.zuk"), 30, password);
        // A whole backup, due.
        platform::Database::compact(db, db + QStringLiteral(".old"), password);
        {
            QFile f(db + QStringLiteral(".old"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(world.clock->current.addSecs(-13 * 3600), QFileDevice::FileModificationTime));
        }
        // A backup cut short while it was written, with its journal (plain).
        fixture(QStringLiteral("broken-hot-journal.zuk"), QStringLiteral("main.zuk.old.old"));
        ASSERT_TRUE(QFileInfo::exists(db + QStringLiteral(".old.old-journal")));
        // A backup under a password the database no longer has.
        platform::Database::copyWithPassword(db, db + QStringLiteral(".old.old.old"), password, QStringLiteral("Earlier"));

        world.dialogs->answerMessage(platform::Answer::Ok);
        GLB_password = password;  // the silent try has it
        ASSERT_EQ(open(db), Opening_result::Opened);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("These backup copies of the database could not be opened with "
                                                         "its password and were removed: main.zuk.old.old.old")});
        Close_session();
        // The backups rotated; the one cut short was rolled back first and
        // moved down whole, without a journal beside any of them.
        EXPECT_EQ(namesIn(folder()), (QStringList{QStringLiteral("main.zuk"), QStringLiteral("main.zuk.old"),
                                                  QStringLiteral("main.zuk.old.old"), QStringLiteral("main.zuk.old.old.old")}));
        for (const QString& suffix : {QStringLiteral(".old"), QStringLiteral(".old.old"), QStringLiteral(".old.old.old")}) {
            SCOPED_TRACE(suffix.toStdString());
            EXPECT_EQ(platform::Database::isPlainFile(db + suffix), password.isEmpty());
            auto backup = platform::Database::open(db + suffix, password);
            EXPECT_EQ(backup->integrityCheck(), QStringLiteral("ok"));
            EXPECT_EQ(backup->scalar(QStringLiteral("select count(*) from repos")).toInt(),
                      suffix == QLatin1String(".old.old.old") ? 200 : 30);
        }
        for (const QString& f : namesIn(folder())) QFile::remove(at(f));
    }
}

// ---- Another program with the file open ----------------------------------------------

// Another program on the database: the engine alone, no lock of this
// program's own. "write" holds a write transaction from the start; "idle"
// holds the file open and writes only when told. Either commits a row when
// a line comes on its input, and says whether the commit went through.
TEST(OtherProgramChild, Run) {
    const QByteArray mode = qgetenv("ZEDOZADA_OTHER_PROGRAM");
    if (mode.isEmpty()) GTEST_SKIP() << "run by OpeningFaults.AnotherProgramWithTheFileOpenKeepsItAndItsWork";
    sqlite3* c = nullptr;
    if (sqlite3_open_v2(qgetenv("ZEDOZADA_FAULT_DB").constData(), &c, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        std::_Exit(2);
    sqlite3_busy_timeout(c, 10000);
    QByteArray failure;
    auto run = [&](const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(c, sql, nullptr, nullptr, &error) != SQLITE_OK && failure.isEmpty())
            failure = QByteArray(sql) + ": " + (error ? error : "?");
        sqlite3_free(error);
    };
    const char* const insert = "insert into gen_params (param, value) values ('other_program', 'its work')";
    run("select count(*) from gen_params");
    if (mode == "write") {
        run("begin immediate");
        run(insert);
    }
    say("go\n");
    char line[64];
    if (!std::fgets(line, sizeof line, stdin)) std::_Exit(3);
    if (mode != "write") {
        run("begin immediate");
        run(insert);
    }
    run("commit");
    say(failure.isEmpty() ? "committed\n" : ("failed " + failure + "\n").constData());
    sqlite3_close(c);
    std::_Exit(0);
}

TEST_F(OpeningFaults, AnotherProgramWithTheFileOpenKeepsItAndItsWork) {
    struct Case {
        const char* mode;
        platform::Answer answer;
    };
    int n = 0;
    for (const Case& c : {Case{"write", platform::Answer::Cancel}, Case{"write", platform::Answer::Ok},
                          Case{"idle", platform::Answer::Cancel}, Case{"idle", platform::Answer::Ok}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QString::fromLatin1(c.mode)).arg(static_cast<int>(c.answer)).toStdString());
        const QString name = QStringLiteral("shared%1.zuk").arg(n++);
        const QString db = store(name, 30);
        const QByteArray bytes = readFile(db);
        QProcess other;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDOZADA_OTHER_PROGRAM"), QString::fromLatin1(c.mode));
        env.insert(QStringLiteral("ZEDOZADA_FAULT_DB"), db);
        other.setProcessEnvironment(env);
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OtherProgramChild.Run")});
        ASSERT_TRUE(other.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("go\n") && other.state() == QProcess::Running) {
            other.waitForReadyRead(100);
            out += other.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("go\n"));

        world.dialogs->answerMessage(c.answer);
        const Opening_result result = open(db);
        EXPECT_EQ(messages(), QStringList{QStringLiteral("Database '") + name + kInUseMessageEnd});
        if (c.answer == platform::Answer::Cancel) {
            EXPECT_EQ(result, Opening_result::Program_ended);
            EXPECT_EQ(readFile(db), bytes);
            // Nothing beside it but the other program's own journal.
            EXPECT_EQ(namesIn(folder()).filter(QStringLiteral("-journal")).size() + 1, namesIn(folder()).size());
        } else {
            ASSERT_EQ(result, Opening_result::Opened);
            EXPECT_TRUE(GLB_compaction_failed);
        }
        // The other program's work goes into the database, beside this program's session.
        other.write("commit\n");
        while (!out.contains("committed") && !out.contains("failed") && other.state() == QProcess::Running) {
            other.waitForReadyRead(100);
            out += other.readAllStandardOutput();
        }
        other.waitForFinished(10000);
        out += other.readAllStandardOutput();
        EXPECT_TRUE(out.contains("committed\n")) << out.toStdString();
        Close_session();
        auto check = platform::Database::open(db);
        EXPECT_EQ(check->integrityCheck(), QStringLiteral("ok"));
        EXPECT_EQ(check->scalar(QStringLiteral("select value from gen_params where param = 'other_program'")).toString(),
                  QStringLiteral("its work"));
        check.reset();
        for (const QString& f : namesIn(folder())) QFile::remove(at(f));
    }
}

// ---- Names -----------------------------------------------------------------------------

TEST_F(OpeningFaults, ARememberedNameIsANameNotAPattern) {
    const QString odd = store(QStringLiteral("a*b?[c].zuk"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), odd);
    ASSERT_EQ(open(QString()), Opening_result::Opened);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(GLB_db_path, odd);
    EXPECT_EQ(GLB_db->integrityCheck(), QStringLiteral("ok"));
    Close_session();

    // A gone name that reads as a pattern of another file is not taken for it.
    store(QStringLiteral("xy.zuk"));
    Scrivi_parametro_in_registro(QStringLiteral("last_db_file"), at(QStringLiteral("x?.zuk")));
    world.dialogs->answerOpenFile(QString());
    EXPECT_EQ(open(QString()), Opening_result::Program_ended);
    ASSERT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_EQ(world.dialogs->prompts[0].kind, QStringLiteral("open"));
}

// ---- Kills at random moments ----------------------------------------------------------

int envNumber(const char* name, int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok && n > 0 ? n : fallback;
}

const QString kOldPassword = QStringLiteral("Old");
const QString kNewPassword = QStringLiteral("New");

// The work of a child: "open", "add-password", "change-password",
// "remove-password", "rename", "save-as". It writes "go" once the database is
// about to be touched and "done" when the work is over.
struct ChildWork {
    QString name;
    QString password;  // of the database before the work
};

void PrintTo(const ChildWork& work, std::ostream* os) {
    *os << work.name.toStdString() << (work.password.isEmpty() ? "" : " (protected)");
}

const ChildWork kWorks[] = {
    {QStringLiteral("open"), QString()},
    {QStringLiteral("open"), kOldPassword},
    {QStringLiteral("add-password"), QString()},
    {QStringLiteral("change-password"), kOldPassword},
    {QStringLiteral("remove-password"), kOldPassword},
    {QStringLiteral("rename"), QString()},
    {QStringLiteral("save-as"), QString()},
};

// The database of the killed writes: dated items of one day and category,
// "item 0000" and on, their positions the reverse of their titles.
int writeItems() { return envNumber("ZEDOZADA_FAULT_ITEMS", 600); }
const QDateTime kDropDay(QDate(2026, 3, 9), QTime(10, 0));
QString writeTitle(int i) { return QStringLiteral("item %1").arg(i, 4, 10, QLatin1Char('0')); }
qint64 itemOf(int i) {
    return GLB_db->scalar(QStringLiteral("select item_nr from repos where item_title=?"), {writeTitle(i)}).toLongLong();
}

TEST(OpeningKillChild, Run) {
    const QString work = qEnvironmentVariable("ZEDOZADA_FAULT_CHILD");
    if (work.isEmpty()) GTEST_SKIP() << "run by the OpeningKills tests";
    const QString db = qEnvironmentVariable("ZEDOZADA_FAULT_DB");
    const QString password = qEnvironmentVariable("ZEDOZADA_FAULT_PASSWORD");
    World world;
    testsupport::Install_quiet_start_hooks();
    for (int i = 0; i < 4; ++i) world.dialogs->answerMessage(platform::Answer::Ok);
    if (work == QLatin1String("open")) {
        GLB_password = password;
        Glb_comando = db;
        say("go\n");
        Open_database_and_main_window(true);
    } else {
        world.openSession(db, password);
        GLB_db_path = db;
        GLB_password = password;
        PasswordScript passwords;
        if (work.endsWith(QLatin1String("-password"))) {
            if (!password.isEmpty()) passwords.enter(password);
            const QString next = work == QLatin1String("remove-password") ? QString() : kNewPassword;
            passwords.enter(next).enter(next);
            say("go\n");
            Change_database_password();
        } else if (work == QLatin1String("rename")) {
            world.dialogs->answerInput(QStringLiteral("renamed.zuk"));
            say("go\n");
            Rename_database();
        } else if (work == QLatin1String("save-as")) {
            world.dialogs->answerSaveFile(db + QStringLiteral(".copy"));
            say("go\n");
            Save_database_as();
        } else if (work == QLatin1String("calendar-drop")) {
            // The last item of the day's list dropped on the first one.
            const qint64 last = itemOf(0), first = itemOf(writeItems() - 1);
            say("go\n");
            Calendar_place_dragged_item(last, first, true, kDropDay.date(), QString(), std::nullopt, std::nullopt);
        } else if (work == QLatin1String("bulk-delete")) {
            QVector<qint64> evens;
            for (int i = 0; i < writeItems(); i += 2) evens << itemOf(i);
            say("go\n");
            Delete_table_items(evens);
        } else if (work == QLatin1String("sort")) {
            say("go\n");
            Sort_all_category_items(QStringLiteral("Agenda"));
        }
    }
    say("done\n");
    std::_Exit(0);
}

class OpeningKills : public OpeningFaults, public ::testing::WithParamInterface<ChildWork> {
protected:
    // Starts the child on the database; with kill_after_ms >= 0 kills it that
    // long after its "go". Returns whether it finished its work; after_go_ms:
    // the time from its "go" to its end.
    bool runChild(const ChildWork& work, const QString& db, int kill_after_ms, qint64* after_go_ms = nullptr) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZEDOZADA_FAULT_CHILD"), work.name);
        env.insert(QStringLiteral("ZEDOZADA_FAULT_DB"), db);
        env.insert(QStringLiteral("ZEDOZADA_FAULT_PASSWORD"), work.password);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=OpeningKillChild.Run")});
        EXPECT_TRUE(child.waitForStarted(10000));
        QByteArray out;
        while (!out.contains("go\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QElapsedTimer since_go;
        since_go.start();
        if (kill_after_ms >= 0) {
            QThread::usleep(static_cast<unsigned long>(kill_after_ms) * 1000);
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        }
        child.waitForFinished(60000);
        if (after_go_ms) *after_go_ms = since_go.elapsed();
        out += child.readAllStandardOutput();
        return out.contains("done\n");
    }

    // The database under one of its names, opened with whichever password
    // it has; its items counted. Returns the key that opened it.
    std::optional<QString> whole(const QString& path, int items) {
        const QStringList keys = platform::Database::isPlainFile(path) ? QStringList{QString()}
                                                                        : QStringList{kOldPassword, kNewPassword};
        for (const QString& key : keys) {
            try {
                auto db = platform::Database::open(path, key);
                if (db->integrityCheck() != QLatin1String("ok")) return std::nullopt;
                if (db->scalar(QStringLiteral("select count(*) from repos")).toInt() != items) return std::nullopt;
                return key;
            } catch (const platform::Error&) {
            }
        }
        return std::nullopt;
    }
};

TEST_P(OpeningKills, EveryKillLeavesAWholeDatabaseAndABackup) {
    const int kills = envNumber("ZEDOZADA_FAULT_KILLS", 2);
    const int items = envNumber("ZEDOZADA_FAULT_ITEMS", 300);
    const QString model = store(QStringLiteral("model.zuk"), items);
    QRandomGenerator random(20261214);
    int run = 0;
    const ChildWork& work = GetParam();
    {
        qint64 duration_ms = 0;
        for (int k = -1; k < kills; ++k) {
            SCOPED_TRACE(QStringLiteral("kill %1").arg(k).toStdString());
            const QString sub = QStringLiteral("run%1").arg(run++);
            QDir().mkpath(at(sub));
            const QString db = at(sub + QStringLiteral("/main.zuk"));
            platform::Database::copyWithPassword(model, db, {}, work.password);
            // Three whole backups, the newest due.
            for (int i = 0; i < 3; ++i) {
                const QString backup = db + QStringLiteral(".old").repeated(i + 1);
                platform::Database::copyWithPassword(model, backup, {}, work.password);
                QFile f(backup);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(world.clock->current.addSecs(-13 * 3600).addDays(-i),
                                          QFileDevice::FileModificationTime));
            }
            // The first run of each work is not killed: it measures the work
            // from its "go", within which every kill then falls.
            QElapsedTimer timer;
            timer.start();
            const int kill_after =
                k < 0 ? -1 : static_cast<int>(random.bounded(static_cast<quint32>(std::max<qint64>(duration_ms, 1))));
            qint64 work_ms = 0;
            const bool finished = runChild(work, db, kill_after, &work_ms);
            if (qEnvironmentVariableIsSet("ZEDOZADA_FAULT_VERBOSE"))
                std::fprintf(stderr, "%s: %s after %d ms (%lld ms from go)\n", qPrintable(work.name),
                             finished ? "finished" : "killed", kill_after, static_cast<long long>(work_ms));
            if (k < 0) {
                duration_ms = work_ms;
                ASSERT_TRUE(finished) << "the work did not finish without a kill";
            }
            // The database is whole under one of its names, with every item.
            const QString renamed = at(sub + QStringLiteral("/renamed.zuk"));
            const bool at_old = QFileInfo::exists(db), at_new = QFileInfo::exists(renamed);
            ASSERT_NE(at_old, at_new) << "the database must be under exactly one name";
            const QString now = at_old ? db : renamed;
            const auto key = whole(now, items);
            ASSERT_TRUE(key.has_value()) << "the database is not whole";
            // A database under a password has no plain copy beside it, at
            // whatever moment its work was killed; but the removal of the
            // password, whose plain copies are written while the file still
            // has it, at the user's asking.
            if (!key->isEmpty() && work.name != QLatin1String("remove-password")) {
                for (const QString& name : namesIn(at(sub))) {
                    EXPECT_FALSE(platform::Database::isPlainFile(at(sub + QLatin1Char('/') + name)))
                        << name.toStdString() << " is plain beside the protected database";
                }
            }
            // A whole backup is left.
            bool backup = false;
            for (const QString& suffix :
                 {QStringLiteral(".old"), QStringLiteral(".old.old"), QStringLiteral(".old.old.old")})
                backup = backup || whole(db + suffix, items).has_value() || whole(renamed + suffix, items).has_value();
            EXPECT_TRUE(backup) << "no whole backup";
            if (finished && work.name.endsWith(QLatin1String("-password"))) {
                // No backup is readable without the new password (or, once it is removed, only with the old one).
                const QString expected = work.name == QLatin1String("remove-password") ? QString() : kNewPassword;
                for (const QString& suffix : {QStringLiteral(".old"), QStringLiteral(".old.old")})
                    if (QFileInfo::exists(db + suffix)) {
                        EXPECT_EQ(whole(db + suffix, items), expected) << suffix.toStdString();
                    }
            }
            if (qEnvironmentVariableIsSet("ZEDOZADA_FAULT_VERBOSE"))
                std::fprintf(stderr, "  checked (%lld ms)\n", static_cast<long long>(timer.elapsed()));
            // The next opening removes what the kill left beside it.
            GLB_password = *key;
            world.dialogs->answerMessage(platform::Answer::Ok);
            ASSERT_EQ(open(now), Opening_result::Opened);
            // Nothing is said but the removal of a backup under a password
            // the database does not have (a change cut short).
            for (const QString& m : messages()) {
                EXPECT_TRUE(m.startsWith(QStringLiteral("These backup copies of the database could not be opened with "
                                                        "its password and were removed: ")))
                    << m.toStdString();
            }
            Close_session();
            // Every backup left opens with the database's password, and only with it.
            for (const QString& suffix : {QStringLiteral(".old"), QStringLiteral(".old.old"), QStringLiteral(".old.old.old")}) {
                if (!QFileInfo::exists(now + suffix)) continue;
                EXPECT_EQ(whole(now + suffix, items), key) << suffix.toStdString();
                EXPECT_EQ(platform::Database::isPlainFile(now + suffix), key->isEmpty()) << suffix.toStdString();
            }
            for (const QString& name : namesIn(at(sub)))
                if (!name.startsWith(QLatin1String("main.zuk.copy"))) {  // beside the copy, not the database
                    EXPECT_FALSE(name.endsWith(QLatin1String("tmp")) || name.endsWith(QLatin1String("-journal")))
                        << name.toStdString();
                }
            if (qEnvironmentVariableIsSet("ZEDOZADA_FAULT_VERBOSE"))
                std::fprintf(stderr, "  opened again (%lld ms)\n", static_cast<long long>(timer.elapsed()));
            QDir(at(sub)).removeRecursively();
        }
    }
}


// Writes of the views killed at random moments: each leaves the items
// either as they were or as the whole write made them.
class WriteKills : public OpeningKills {
protected:
    // Each item as "title seq", in title order; empty when the file is not whole.
    static QStringList items(const QString& path) {
        auto db = platform::Database::open(path);
        if (db->integrityCheck() != QLatin1String("ok")) return {};
        auto rs = db->openRecordset(QStringLiteral("select item_title, seq from repos order by item_title"));
        QStringList out;
        for (; !rs->eof(); rs->moveNext()) out << rs->text(QStringLiteral("item_title")) + QLatin1Char(' ') + rs->text(QStringLiteral("seq"));
        return out;
    }
};

TEST_P(WriteKills, AKilledWriteLeavesTheItemsAsBeforeOrAsAfter) {
    const int kills = envNumber("ZEDOZADA_FAULT_KILLS", 2);
    const int n = writeItems();
    const ChildWork& work = GetParam();
    std::vector<ItemRow> rows;
    QStringList before, after;
    for (int i = 0; i < n; ++i) {
        rows.push_back({.collection = "Agenda", .cat = "Work", .title = writeTitle(i),
                        .content = QString(200, QChar(u'a' + i % 26)), .seq = Position_text(n - i),
                        .dateExpiry = kDropDay});
        before << writeTitle(i) + QLatin1Char(' ') + Position_text(n - i);
        if (work.name == QLatin1String("calendar-drop"))
            after << writeTitle(i) + QLatin1Char(' ') + Position_text(i == 0 ? 1 : n - i + 1);
        else if (work.name == QLatin1String("sort"))
            after << writeTitle(i) + QLatin1Char(' ') + Position_text(i + 1);
        else if (i % 2 == 1)
            after << before.last();
    }
    const QString model = world.makeItemStore(at(QStringLiteral("writes.zuk")), rows);
    QRandomGenerator random(20261215);
    qint64 duration_ms = 0;
    for (int k = -1; k < kills; ++k) {
        SCOPED_TRACE(QStringLiteral("kill %1").arg(k).toStdString());
        const QString sub = QStringLiteral("write%1").arg(k + 1);
        QDir().mkpath(at(sub));
        const QString db = at(sub + QStringLiteral("/main.zuk"));
        platform::Database::copyWithPassword(model, db, {}, {});
        // The first run is not killed: it measures the work from its "go".
        qint64 work_ms = 0;
        const int kill_after =
            k < 0 ? -1 : static_cast<int>(random.bounded(static_cast<quint32>(std::max<qint64>(duration_ms, 1))));
        const bool finished = runChild(work, db, kill_after, &work_ms);
        if (qEnvironmentVariableIsSet("ZEDOZADA_FAULT_VERBOSE"))
            std::fprintf(stderr, "%s: %s after %d ms (%lld ms from go)\n", qPrintable(work.name),
                         finished ? "finished" : "killed", kill_after, static_cast<long long>(work_ms));
        if (k < 0) {
            duration_ms = work_ms;
            ASSERT_TRUE(finished) << "the work did not finish without a kill";
        }
        const QStringList now = items(db);
        EXPECT_TRUE(now == after || (!finished && now == before))
            << (finished ? "finished" : "killed") << ", " << now.size() << " items, first "
            << now.value(0).toStdString();
        QDir(at(sub)).removeRecursively();
    }
}

const ChildWork kWriteWorks[] = {
    {QStringLiteral("calendar-drop"), QString()},
    {QStringLiteral("bulk-delete"), QString()},
    {QStringLiteral("sort"), QString()},
};

INSTANTIATE_TEST_SUITE_P(Writes, WriteKills, ::testing::ValuesIn(kWriteWorks),
                         [](const ::testing::TestParamInfo<ChildWork>& info) {
                             QString name = info.param.name;
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

INSTANTIATE_TEST_SUITE_P(Works, OpeningKills, ::testing::ValuesIn(kWorks),
                         [](const ::testing::TestParamInfo<ChildWork>& info) {
                             QString name = info.param.name + (info.param.password.isEmpty() ? QString() : QStringLiteral("_protected"));
                             name.replace(QLatin1Char('-'), QLatin1Char('_'));
                             return name.toStdString();
                         });

}  // namespace

namespace {

TEST(CommandLineNames, BytesThatAreNoUtf8AreToldNotDropped) {
    struct Case {
        QByteArrayList arguments;
        const char* command_line;
        bool unreadable;
    };
    const Case cases[] = {
        {{}, "", false},
        {{"/home/u/my data/a.zuk"}, "/home/u/my data/a.zuk", false},
        {{"/home/u/my", "data/Ünïcode*?[x].zuk|Agenda"}, "/home/u/my data/Ünïcode*?[x].zuk|Agenda", false},
        {{"/home/u/caf\xe9.zuk"}, "", true},
        {{"ok.zuk", "\xff\xfe"}, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString unreadable = QStringLiteral("(left from before)");
        EXPECT_EQ(Command_line_of(c.arguments, unreadable), QString::fromUtf8(c.command_line));
        EXPECT_EQ(unreadable.isEmpty(), !c.unreadable);
        if (c.unreadable) {
            EXPECT_TRUE(unreadable.contains(QChar(0xFFFD))) << unreadable.toStdString();
        }
    }
}

}  // namespace

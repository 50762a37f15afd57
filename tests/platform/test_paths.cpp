// The program's folders and the first set-up of the program folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <latch>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/db.h"
#include "platform/paths.h"
#include "platform/run_folders.h"
#include "platform/services.h"
#include "tests/support/world.h"

using namespace platform;

namespace {

// Makes the parent folders first, because opening a file does not create them, and replaces the
// content of an existing file. A failed open ends this helper and marks the test as failed, but
// the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A file that is missing or cannot be opened reads as empty, so the tests compare with content
// that is not empty.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A resources folder of our own, so the test knows every file in it.
struct Resources {
    // The files are written before the program is pointed at the folder. One lies at the top and
    // one in a subfolder, so a copy that does not go into subfolders is noticed.
    explicit Resources(testsupport::World& w) : dir(w.path("res")) {
        writeFile(dir + "/default.wav", "RIFF-default");
        writeFile(dir + "/help/index.html", "<p>help</p>");
        setResourcesFolder(dir);
    }
    QString dir;
};

// The text of the error the set-up raises, "" when it raises none.
QString setUpError(QString* starter) {
    // *starter is set only when the set-up returns. When it throws, the caller's old value stays.
    try {
        *starter = setUpProgramFolder();
    } catch (const Error& e) {
        return e.description();
    }
    return {};
}

}  // namespace

// Each source of a folder is taken away in turn to show the next one in line. The order of the
// lines matters: a variable removed here stays removed for the rest of the test.
TEST(Paths, FoldersFollowTheEnvironment) {
    testsupport::World w;
    EXPECT_EQ(programFolder(), w.programFolder());
    EXPECT_EQ(dataFolder(), w.home() + "/Veltrano Data");
    // Without its own variable the program folder goes under XDG_DATA_HOME, and without that one,
    // below, under ".local/share" in the home folder.
    qunsetenv("ZEDOZADA_HOME");
    EXPECT_EQ(programFolder(), w.path("data/zedozada"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(programFolder(), w.home() + "/.local/share/zedozada");

    // An empty path clears a folder set earlier, so that the environment variable can be seen at
    // work.
    setResourcesFolder({});
    qputenv("ZEDOZADA_RESOURCES", QFile::encodeName(w.path("installed")));
    EXPECT_EQ(resourcesFolder(), w.path("installed"));
    qunsetenv("ZEDOZADA_RESOURCES");
    // With neither a set folder nor the variable, the resources of the source tree are used.
    EXPECT_EQ(resourcesFolder(), testsupport::sourceResourcesFolder());
    setResourcesFolder(w.path("mine"));
    EXPECT_EQ(resourcesFolder(), w.path("mine"));
}

TEST(Paths, FirstSetUpCopiesResourcesAndMakesAStarterItemStore) {
    testsupport::World w;
    Resources res(w);
    // Nothing exists at this path yet, which is what makes this a first set-up.
    const QString prog = w.path("fresh/zedozada");
    qputenv("ZEDOZADA_HOME", QFile::encodeName(prog));

    // The return value is the path of the starter database when one was made, and "" when none
    // was.
    const QString starter = setUpProgramFolder();
    EXPECT_EQ(starter, w.home() + "/Veltrano Data/" + kStarterDatabaseName);
    EXPECT_EQ(readFile(prog + "/default.wav"), "RIFF-default");
    EXPECT_EQ(readFile(prog + "/help/index.html"), "<p>help</p>");

    // Opening the file and finding its tables shows that it is a usable item store and not just an
    // empty file; it starts with no repos.
    auto db = Database::open(starter);
    for (const char* table : {"repos", "cat_seq", "gen_params", "map_params"}) EXPECT_TRUE(db->tableExists(table)) << table;
    EXPECT_EQ(db->scalar("select count(*) from repos").toLongLong(), 0);
}

TEST(Paths, AProgramFolderLeftEmptyStillGetsAStarterItemStoreWhenTheUserHasNone) {
    // An earlier start made the program folder and nothing else; no data folder.
    struct Case {
        // "" means nothing is remembered, "gone.zuk" is remembered but does not exist, and
        // "mine.zuk" is remembered and exists. Only the last keeps the starter from being made.
        const char* remembered;  // last_db_file
        bool made;
    };
    for (const Case& c : {Case{"", true}, Case{"gone.zuk", true}, Case{"mine.zuk", false}}) {
        SCOPED_TRACE(c.remembered);
        // A new world for each case, so a starter database made in one does not count in the next.
        testsupport::World w;
        Resources res(w);
        const QString prog = w.programFolder();
        // The two conditions the test rests on: the program folder is there but empty, and there
        // is no data folder.
        ASSERT_TRUE(QDir(prog).isEmpty());
        ASSERT_FALSE(QFileInfo::exists(dataFolder()));
        const QString mine = w.path("elsewhere/mine.zuk");
        QDir().mkpath(w.path("elsewhere"));
        // Made in all three cases, also where it is not remembered: a database lying somewhere on
        // disk does not count, only the one that last_db_file names.
        Database::createItemStore(mine);
        if (*c.remembered) settings().setValue("last_db_file", w.path("elsewhere/") + c.remembered);

        const QString starter = setUpProgramFolder();
        EXPECT_EQ(readFile(prog + "/default.wav"), "RIFF-default");
        if (c.made) {
            EXPECT_EQ(starter, w.home() + "/Veltrano Data/" + kStarterDatabaseName);
            EXPECT_EQ(Database::open(starter)->integrityCheck(), "ok");
        } else {
            EXPECT_EQ(starter, "");
            EXPECT_FALSE(QFileInfo::exists(dataFolder()));
        }
        // The next start finds it and makes nothing more.
        EXPECT_EQ(setUpProgramFolder(), "");
    }
}

TEST(Paths, LaterSetUpsOnlyAddMissingFilesAndNeverOverwrite) {
    testsupport::World w;
    Resources res(w);
    const QString prog = w.programFolder();  // exists already: not a first set-up
    // Differs from the resource of the same name, so an overwrite would be seen.
    writeFile(prog + "/default.wav", "the user's own sound");
    // The user works on a database of their own.
    QDir().mkpath(w.path("elsewhere"));
    Database::createItemStore(w.path("elsewhere/mine.zuk"));
    // Without a remembered database that exists, the set-up would make a starter, and the empty
    // result expected below would not hold.
    settings().setValue("last_db_file", w.path("elsewhere/mine.zuk"));

    EXPECT_EQ(setUpProgramFolder(), "");
    EXPECT_EQ(readFile(prog + "/default.wav"), "the user's own sound");
    EXPECT_EQ(readFile(prog + "/help/index.html"), "<p>help</p>");
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));

    // A resource that comes back after the user removed it; an edited copy stays.
    writeFile(prog + "/help/index.html", "edited");
    // A removed file counts as missing and is copied again at the next set-up, while the edited
    // help page beside it is kept.
    QFile::remove(prog + "/default.wav");
    EXPECT_EQ(setUpProgramFolder(), "");
    EXPECT_EQ(readFile(prog + "/default.wav"), "RIFF-default");
    EXPECT_EQ(readFile(prog + "/help/index.html"), "edited");
}

// The first set-up where a folder cannot be made: the user is told what is
// missing, and all that can be made still is.
TEST(Paths, AFolderThatCannotBeMadeIsToldAndTheStarterDatabaseIsMadeWhereItCanBe) {
    struct Case {
        // "program", "database" or "both"; the branches below choose by this word.
        const char* blocked;  // a file stands where this folder would go
        // With both folders blocked the message starts with the program folder, so that one is
        // told first.
        const char* told;     // the start of the message
        bool starter_made;
    };
    for (const Case& c : {Case{"program", "The program folder '", true},
                          Case{"database", "The database folder '", false},
                          Case{"both", "The program folder '", false}}) {
        SCOPED_TRACE(c.blocked);
        testsupport::World w;
        setResourcesFolder(w.path("res"));
        writeFile(w.path("res/default.wav"), "RIFF-default");
        const QString blocked = w.path("blocked-file");
        // No folder can be made below a plain file, whoever runs the test. Taking away write
        // permission would not stop a run as root.
        writeFile(blocked, "a file, not a folder");
        const QString which = QString::fromLatin1(c.blocked);
        // In the "database" case the program folder gets a path that can be made, so only the data
        // folder fails.
        if (which != QLatin1String("database")) qputenv("ZEDOZADA_HOME", QFile::encodeName(blocked + "/zedozada"));
        else qputenv("ZEDOZADA_HOME", QFile::encodeName(w.path("fresh/zedozada")));
        // Here the file stands at the data folder's own path and not above it.
        if (which != QLatin1String("program")) writeFile(dataFolder(), "a file where the database folder goes");

        QString starter;
        const QString told = setUpError(&starter);
        EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.told))) << told.toStdString();
        // The advice closes the message even where a starter database was made.
        EXPECT_TRUE(told.endsWith(QStringLiteral("Choose a database in the file dialog."))) << told.toStdString();
        if (which == QLatin1String("both")) {
            // One message names both folders, so the user does not learn of the second only after
            // mending the first.
            EXPECT_TRUE(told.contains(QStringLiteral("The database folder '") + dataFolder() + "' cannot be created"))
                << told.toStdString();
        }
        const QString expected = dataFolder() + "/" + kStarterDatabaseName;
        if (c.starter_made) {
            ASSERT_TRUE(QFileInfo(expected).isFile());
            // The error is raised after the starter is made, so the path is not returned and the
            // file is looked for where it should be.
            EXPECT_EQ(Database::open(expected)->integrityCheck(), "ok");
            // Told at every start while the program folder cannot be made;
            // the starter database is kept.
            EXPECT_FALSE(setUpError(&starter).isEmpty());
            EXPECT_TRUE(QFileInfo(expected).isFile());
        } else {
            EXPECT_FALSE(QFileInfo(expected).exists());
        }
        // A blocked data folder does not keep the resources from being copied into the program
        // folder.
        if (which == QLatin1String("database")) {
            EXPECT_EQ(readFile(w.path("fresh/zedozada/default.wav")), "RIFF-default");
        }
        // The resources folder is a setting of the whole process; cleared so that it does not
        // point into this world afterwards.
        setResourcesFolder({});
    }
}

TEST(Paths, AFirstSetUpKeepsAnExistingStarterFile) {
    testsupport::World w;
    Resources res(w);
    qputenv("ZEDOZADA_HOME", QFile::encodeName(w.path("fresh")));
    const QString existing = dataFolder() + "/" + kStarterDatabaseName;
    // This also makes the data folder, so only the program folder is new.
    writeFile(existing, "not a database, but the user's file");

    // Nothing was made, so the result is "". The file is not a database, and the set-up neither
    // complains about it nor replaces it.
    EXPECT_EQ(setUpProgramFolder(), "");
    EXPECT_EQ(readFile(existing), "not a database, but the user's file");
}

namespace {

// A folder counts as private when it is a real folder, belongs to the current user and gives no
// rights to anyone else.
void expectPrivate(const QString& dir) {
    struct stat st {};
    // lstat looks at the name itself and does not follow a link, so a link to a private folder
    // fails the S_ISDIR check.
    ASSERT_EQ(::lstat(QFile::encodeName(dir).constData(), &st), 0) << dir.toStdString();
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // The mask keeps the permission bits and drops the file type, which st_mode also holds.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

}  // namespace

TEST(Paths, ThePrivateTempFolderIsThisRunsOwnAndOursAlone) {
    testsupport::World w;  // TMPDIR is the world's tmp/
    // Two levels: a folder for the user, named by the user id, and within it one for each run,
    // named by the process id and a suffix.
    const QString usual = w.path("tmp/zedozada-") + QString::number(::geteuid());
    const QString mine = privateTempFolder();
    EXPECT_EQ(QFileInfo(mine).path(), usual);
    EXPECT_TRUE(QFileInfo(mine).fileName().startsWith(QStringLiteral("run-%1-").arg(::getpid())))
        << mine.toStdString();
    expectPrivate(usual);
    expectPrivate(mine);
    EXPECT_EQ(privateTempFolder(), mine);  // the same folder on every call

    // Left open to others: closed again.
    ::chmod(QFile::encodeName(usual).constData(), 0777);
    // The folder is already known by now, but the call still checks the parent and takes the
    // rights of others away again.
    EXPECT_EQ(privateTempFolder(), mine);
    expectPrivate(usual);

    // Removed under it (by hand): made anew.
    ASSERT_TRUE(QDir(mine).removeRecursively());
    // The new folder may have another name, so only its presence and its rights are checked.
    const QString again = privateTempFolder();
    EXPECT_NE(again, "");
    expectPrivate(again);
}

TEST(Paths, APrivateTempFolderNameTakenByALinkIsNotUsed) {
    testsupport::World w;
    QDir().mkpath(w.path("elsewhere"));
    const QString usual = w.path("tmp/zedozada-") + QString::number(::geteuid());
    // The link takes the name before the first call in this test, as another user of a shared
    // temporary folder could do.
    ASSERT_TRUE(QFile::link(w.path("elsewhere"), usual));

    const QString tmp = privateTempFolder();
    ASSERT_FALSE(tmp.isEmpty());
    // The folder must lie somewhere else altogether, not behind the link, and its parent must not
    // be a link either.
    EXPECT_FALSE(tmp.startsWith(usual + "/"));
    EXPECT_FALSE(QFileInfo(QFileInfo(tmp).path()).isSymLink());
    expectPrivate(tmp);
    EXPECT_EQ(privateTempFolder(), tmp);
    // Nothing was written through the link.
    EXPECT_TRUE(QDir(w.path("elsewhere")).isEmpty());
}

TEST(Paths, CleaningUpAfterEndedRunsNeverFollowsALink) {
    testsupport::World w;
    const QString precious = w.path("precious");
    QDir().mkpath(precious);
    writeFile(precious + "/letter.txt", "the user's own file");
    const QString parent = QFileInfo(privateTempFolder()).path();
    // A link named like a run folder, and an ended run holding a link.
    ASSERT_TRUE(QFile::link(precious, parent + "/run-1-Ab3dEf"));
    // Named like a run folder, "run-", a number and six characters, so that the clean-up takes it
    // for one.
    const QString ended = parent + "/run-2-Gh4iJk";
    QDir().mkpath(ended);
    // The removal goes through the folder's content, and here it must delete the link itself and
    // not go into the folder it points to.
    ASSERT_TRUE(QFile::link(precious, ended + "/pictures"));

    removePrivateTempFolders();
    EXPECT_EQ(readFile(precious + "/letter.txt"), "the user's own file");
    EXPECT_FALSE(QFileInfo::exists(ended));
}

TEST(RunFolders, ARunBeingMadeCountsAsRunningUntilItIsAnHourOld) {
    testsupport::World w;
    // Quotes, brackets and wildcards in the parent's name would upset code that used the path as a
    // pattern or in a command line.
    const QString parent = w.path("it's \"shared\" [1] *?");
    struct Case {
        const char* name;
        // How far back the folder's time is set. For one and the same name this alone decides
        // between running and ended.
        qint64 age_seconds;
        bool stays;
        // What removeEndedRunFolders should return: the number of runs it takes to be still going.
        int running;
    };
    // The name has to fit entirely: ".making-notes" and a suffix with "?" in it are left in place
    // however old they are, and do not count as running.
    const Case cases[] = {
        {".making-run-4242-Ab3dEf", 0, true, 1},         // being made now
        {".making-run-4242-Ab3dEf", 50 * 60, true, 1},   // slow, still within the hour
        {".making-run-4242-Ab3dEf", 2 * 3600, false, 0},  // its run died while making it
        {".making-notes", 2 * 3600, true, 0},             // not a run's: left alone
        {".making-run-4242-Ab3d?f", 2 * 3600, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " aged " + std::to_string(c.age_seconds));
        // Clears away the case before, which would otherwise add to the count.
        QDir(parent).removeRecursively();
        const QString folder = parent + "/" + c.name;
        // Written before the time is set, since adding a file to a folder renews the folder's own
        // time.
        writeFile(folder + "/TMP.txt", "being written");
        // Access time and modification time, both set to the same moment.
        const struct timespec then[2] = {{::time(nullptr) - c.age_seconds, 0}, {::time(nullptr) - c.age_seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), then, 0), 0);
        EXPECT_EQ(removeEndedRunFolders(parent), c.running);
        EXPECT_EQ(QFileInfo::exists(folder + "/TMP.txt"), c.stays);
    }
}

// When several threads ask for the folder for the first time at once, one must make it and the
// others must get that same one.
TEST(RunFolders, ThreadsAskingAtOnceGetOneFolder) {
    testsupport::World w;
    const QString parent = w.path("tmp/zedozada-") + QString::number(::geteuid());
    constexpr int kThreads = 8;
    // A race does not show at each try, so it is run twenty times.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Drops the folder of the round before, so the threads again find none and compete to make
        // it.
        removePrivateTempFolders();
        std::latch start(kThreads);
        // Sized beforehand, so each thread writes to its own element and no lock is needed.
        std::vector<QString> seen(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i] {
                // Holds each thread until all eight are here, so that the calls start close
                // together.
                start.arrive_and_wait();
                seen[i] = privateTempFolder();
            });
        // All threads have ended before seen is read.
        for (std::thread& t : threads) t.join();
        ASSERT_FALSE(seen[0].isEmpty());
        for (const QString& folder : seen) EXPECT_EQ(folder, seen[0]);
        // The threads' answers could agree while a spare folder was left behind, so the parent is
        // listed too. Hidden names are included because a folder still being made starts with a
        // dot.
        EXPECT_EQ(QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QFileInfo(seen[0]).fileName()});
    }
    removePrivateTempFolders();
}

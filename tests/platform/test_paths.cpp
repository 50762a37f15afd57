// The program's folders and the first set-up of the program folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db.h"
#include "platform/paths.h"
#include "tests/support/world.h"

using namespace platform;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A resources folder of our own, so the test knows every file in it.
struct Resources {
    explicit Resources(testsupport::World& w) : dir(w.path("res")) {
        writeFile(dir + "/default.wav", "RIFF-default");
        writeFile(dir + "/help/index.html", "<p>help</p>");
        setResourcesFolder(dir);
    }
    QString dir;
};

}  // namespace

TEST(Paths, FoldersFollowTheEnvironment) {
    testsupport::World w;
    EXPECT_EQ(programFolder(), w.programFolder());
    EXPECT_EQ(dataFolder(), w.home() + "/Veltrano Data");
    qunsetenv("ZEDOZADA_HOME");
    EXPECT_EQ(programFolder(), w.path("data/zedozada"));
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(programFolder(), w.home() + "/.local/share/zedozada");

    setResourcesFolder({});
    qputenv("ZEDOZADA_RESOURCES", QFile::encodeName(w.path("installed")));
    EXPECT_EQ(resourcesFolder(), w.path("installed"));
    qunsetenv("ZEDOZADA_RESOURCES");
    EXPECT_EQ(resourcesFolder(), QDir::cleanPath(ZEDOZADA_RESOURCES_DIR));
    setResourcesFolder(w.path("mine"));
    EXPECT_EQ(resourcesFolder(), w.path("mine"));
}

TEST(Paths, FirstSetUpCopiesResourcesAndMakesAStarterItemStore) {
    testsupport::World w;
    Resources res(w);
    const QString prog = w.path("fresh/zedozada");
    qputenv("ZEDOZADA_HOME", QFile::encodeName(prog));

    const QString starter = setUpProgramFolder();
    EXPECT_EQ(starter, w.home() + "/Veltrano Data/" + kStarterDatabaseName);
    EXPECT_EQ(readFile(prog + "/default.wav"), "RIFF-default");
    EXPECT_EQ(readFile(prog + "/help/index.html"), "<p>help</p>");

    auto db = Database::open(starter);
    for (const char* table : {"repos", "cat_seq", "gen_params", "map_params"}) EXPECT_TRUE(db->tableExists(table)) << table;
    EXPECT_EQ(db->scalar("select count(*) from repos").toLongLong(), 0);
}

TEST(Paths, LaterSetUpsOnlyAddMissingFilesAndNeverOverwrite) {
    testsupport::World w;
    Resources res(w);
    const QString prog = w.programFolder();  // exists already: not a first set-up
    writeFile(prog + "/default.wav", "the user's own sound");

    EXPECT_EQ(setUpProgramFolder(), "");
    EXPECT_EQ(readFile(prog + "/default.wav"), "the user's own sound");
    EXPECT_EQ(readFile(prog + "/help/index.html"), "<p>help</p>");
    EXPECT_FALSE(QFileInfo::exists(dataFolder()));

    // A resource that comes back after the user removed it; an edited copy stays.
    writeFile(prog + "/help/index.html", "edited");
    QFile::remove(prog + "/default.wav");
    EXPECT_EQ(setUpProgramFolder(), "");
    EXPECT_EQ(readFile(prog + "/default.wav"), "RIFF-default");
    EXPECT_EQ(readFile(prog + "/help/index.html"), "edited");
}

TEST(Paths, AFirstSetUpKeepsAnExistingStarterFile) {
    testsupport::World w;
    Resources res(w);
    qputenv("ZEDOZADA_HOME", QFile::encodeName(w.path("fresh")));
    const QString existing = dataFolder() + "/" + kStarterDatabaseName;
    writeFile(existing, "not a database, but the user's file");

    EXPECT_EQ(setUpProgramFolder(), "");
    EXPECT_EQ(readFile(existing), "not a database, but the user's file");
}

namespace {

void expectPrivate(const QString& dir) {
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(dir).constData(), &st), 0) << dir.toStdString();
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

}  // namespace

TEST(Paths, ThePrivateTempFolderIsOursAlone) {
    testsupport::World w;  // TMPDIR is the world's tmp/
    const QString usual = w.path("tmp/zedozada-") + QString::number(::geteuid());
    EXPECT_EQ(privateTempFolder(), usual);
    expectPrivate(usual);
    EXPECT_EQ(privateTempFolder(), usual);  // the same folder on every call

    // Left open to others: closed again.
    ::chmod(QFile::encodeName(usual).constData(), 0777);
    EXPECT_EQ(privateTempFolder(), usual);
    expectPrivate(usual);
}

TEST(Paths, APrivateTempFolderNameTakenByALinkIsNotUsed) {
    testsupport::World w;
    QDir().mkpath(w.path("elsewhere"));
    const QString usual = w.path("tmp/zedozada-") + QString::number(::geteuid());
    ASSERT_TRUE(QFile::link(w.path("elsewhere"), usual));

    const QString tmp = privateTempFolder();
    ASSERT_FALSE(tmp.isEmpty());
    EXPECT_NE(tmp, usual);
    EXPECT_FALSE(QFileInfo(tmp).isSymLink());
    expectPrivate(tmp);
    EXPECT_EQ(privateTempFolder(), tmp);
}

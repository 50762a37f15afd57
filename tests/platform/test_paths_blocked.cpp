// The first set-up of the program folder where a folder cannot be made: the
// user is told what is missing, and all that can be made still is.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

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

// The text of the error the set-up raises, "" when it raises none.
QString setUpError(QString* starter) {
    try {
        *starter = setUpProgramFolder();
    } catch (const Error& e) {
        return e.description();
    }
    return {};
}

}  // namespace

TEST(PathsBlocked, AFolderThatCannotBeMadeIsToldAndTheStarterDatabaseIsMadeWhereItCanBe) {
    struct Case {
        const char* blocked;  // a file stands where this folder would go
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
        writeFile(blocked, "a file, not a folder");
        const QString which = QString::fromLatin1(c.blocked);
        if (which != QLatin1String("database")) qputenv("ZEDOZADA_HOME", QFile::encodeName(blocked + "/zedozada"));
        else qputenv("ZEDOZADA_HOME", QFile::encodeName(w.path("fresh/zedozada")));
        if (which != QLatin1String("program")) writeFile(dataFolder(), "a file where the database folder goes");

        QString starter;
        const QString told = setUpError(&starter);
        EXPECT_TRUE(told.startsWith(QString::fromLatin1(c.told))) << told.toStdString();
        EXPECT_TRUE(told.endsWith(QStringLiteral("Choose a database in the file dialog."))) << told.toStdString();
        if (which == QLatin1String("both")) {
            EXPECT_TRUE(told.contains(QStringLiteral("The database folder '") + dataFolder() + "' cannot be created"))
                << told.toStdString();
        }
        const QString expected = dataFolder() + "/" + kStarterDatabaseName;
        if (c.starter_made) {
            ASSERT_TRUE(QFileInfo(expected).isFile());
            EXPECT_EQ(Database::open(expected)->integrityCheck(), "ok");
            // Told at every start while the program folder cannot be made;
            // the starter database is kept.
            EXPECT_FALSE(setUpError(&starter).isEmpty());
            EXPECT_TRUE(QFileInfo(expected).isFile());
        } else {
            EXPECT_FALSE(QFileInfo(expected).exists());
        }
        if (which == QLatin1String("database")) {
            EXPECT_EQ(readFile(w.path("fresh/zedozada/default.wav")), "RIFF-default");
        }
        setResourcesFolder({});
    }
}

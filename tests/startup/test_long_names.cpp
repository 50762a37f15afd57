// Database names near the file system's limits: a database whose name (or
// whole path) leaves no room for the files written beside it (its journal,
// its compacted copy, its backups) is refused with a message that says so,
// by the rename, the save-as and the opening, and the file stays as it was.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db.h"
#include "startup/database_commands.h"
#include "startup/database_file.h"
#include "shell/main_menu.h"
#include "shell/preference_commands.h"
#include "startup/shutdown.h"
#include "tests/support/main_window_world.h"

using platform::Answer;
using testsupport::MainWindowWorld;

namespace {

// A name of that many bytes, ending in ".zuk"; "é" counts two bytes.
QString nameOfBytes(int bytes, bool accented = false) {
    // Builds the name from bytes, not characters: the loop fills up to the wanted size and the
    // suffix goes on last. For nameOfBytes(229, true) there are 225 bytes to fill, which takes 112
    // accented letters and one 'n', so the name has only 117 characters.
    QString stem;
    // The four bytes of ".zuk" count from the start, so the returned name has the full size asked
    // for.
    int used = 4;
    while (used < bytes) {
        // An accented letter needs two free bytes; when a single byte is left the branch below
        // fills it, so the size is met exactly for odd numbers too.
        if (accented && bytes - used >= 2) {
            stem += QChar(0xe9);
            used += 2;
        } else {
            stem += QLatin1Char('n');
            used += 1;
        }
    }
    return stem + QStringLiteral(".zuk");
}

class LongNames : public MainWindowWorld {
protected:
    // The base class sets its world up first; the command handlers are installed on top, since the
    // tests reach the rename and the save-as through the menu entries.
    void SetUp() override {
        MainWindowWorld::SetUp();
        Install_command_handlers();
    }
    // The hidden form's timer is stopped before the base class takes the world down, so that it
    // does not fire into a half-removed world.
    void TearDown() override {
        Main_hidden_form().Timer1->setEnabled(false);
        MainWindowWorld::TearDown();
    }
    QString folder() const { return world.path(QStringLiteral("data")); }
    // Hidden files are listed too and the order is by name, so comparing two lists shows a
    // leftover of whatever name beside the database.
    QStringList filesIn(const QString& f) const {
        return QDir(f).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QStringList messages() const { return world.dialogs->messages(); }
    // Asks through the program's own connection, so a right count also shows that the connection
    // still works after a refusal.
    qint64 items() { return GLB_db->scalar(QStringLiteral("select count(*) from repos")).toLongLong(); }
};

TEST_F(LongNames, TheLongestNameThatLeavesRoomBesideItIsTakenOneByteMoreIsRefused) {
    const QString dir = folder() + QLatin1Char('/');
    struct Case {
        QString name;
        bool refused;
    };
    // Both limits keep 26 bytes free: 229 + 26 is the 255 a file name may have, and 486 + 26 is
    // the 512 of the path below. The accented names show that bytes are counted: the refused one
    // of 231 bytes has just 118 characters.
    for (const Case& c : {Case{nameOfBytes(229), false}, Case{nameOfBytes(230), true}, Case{nameOfBytes(229, true), false},
                          Case{nameOfBytes(231, true), true}, Case{nameOfBytes(255), true}, Case{nameOfBytes(300), true}}) {
        SCOPED_TRACE(c.name.toStdString());
        const QString reason = Long_name_reason(dir + c.name);
        EXPECT_EQ(!reason.isEmpty(), c.refused) << reason.toStdString();
        if (c.refused) {
            EXPECT_TRUE(reason.startsWith(QStringLiteral("its name is "))) << reason.toStdString();
        }
    }
    // A deep folder: the engine opens no path past 512 bytes, so a database
    // path of 486 bytes leaves room for its longest file beside it, 487 not.
    QString deep = folder();
    while (deep.toUtf8().size() < 480 - 201) deep += QLatin1Char('/') + QString(200, QLatin1Char('d'));
    // Brings the folder to exactly 480 bytes, the slash being one of them. The loop stops at 279
    // bytes or more, so this last folder name has at most 200 bytes and can be made.
    deep += QLatin1Char('/') + QString(480 - 1 - deep.toUtf8().size(), QLatin1Char('e'));
    ASSERT_TRUE(QDir().mkpath(deep));
    // The folder's 480 bytes and a slash make 481, which leaves five letters for the name. With so
    // short a name only the length of the path can be the reason for a refusal.
    const QString fits = deep + QLatin1Char('/') + QString(486 - 481, QLatin1Char('a'));
    ASSERT_EQ(fits.toUtf8().size(), 486);
    EXPECT_EQ(Long_name_reason(fits), QString());
    const QString reason = Long_name_reason(fits + QLatin1Char('a'));
    EXPECT_TRUE(reason.startsWith(QStringLiteral("its path is 487 bytes long"))) << reason.toStdString();
    EXPECT_EQ(Unwritable_reason(fits + QLatin1Char('a')), reason);
}

TEST_F(LongNames, RenameToANameWithoutRoomBesideItIsRefusedAndTheDatabaseStaysOpen) {
    QDir().mkpath(folder());
    open(store(QStringLiteral("data/main.zuk")));
    const QStringList before = filesIn(folder());
    const QString too_long = nameOfBytes(250);
    // The answers are used in the order of the questions: the long name, OK to the message, then
    // nothing at the repeated question, which ends the rename.
    world.dialogs->answerInput(too_long);
    world.dialogs->answerMessage(Answer::Ok);
    world.dialogs->answerInput(QString());
    Run_menu_entry(QStringLiteral("m_rename"));
    QCoreApplication::processEvents();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().startsWith(QStringLiteral("The new name is too long: its name is 250 bytes long")))
        << messages().front().toStdString();
    EXPECT_EQ(world.dialogs->prompts.size(), 3u);  // asked again
    EXPECT_EQ(filesIn(folder()), before);
    EXPECT_EQ(GLB_db_path, folder() + QStringLiteral("/main.zuk"));
    EXPECT_TRUE(GLB_db_open);
    EXPECT_FALSE(GLB_switching_database);
    EXPECT_EQ(items(), 1);
}

TEST_F(LongNames, SaveAsUnderANameWithoutRoomBesideItWritesNothingAndAsksAgain) {
    QDir().mkpath(folder());
    open(store(QStringLiteral("data/main.zuk")));
    const QStringList before = filesIn(folder());
    // A name of 240 bytes could be made on the disk but leaves no room beside it; one of 256 could
    // not be made at all. Both get the same kind of message.
    for (int bytes : {240, 256}) {
        SCOPED_TRACE(bytes);
        world.dialogs->answerSaveFile(folder() + QLatin1Char('/') + nameOfBytes(bytes));
        world.dialogs->answerMessage(Answer::Ok);
        world.dialogs->answerSaveFile(QString());
        Run_menu_entry(QStringLiteral("m_save_as"));
        EXPECT_EQ(filesIn(folder()), before);
    }
    // The messages of both rounds add up, so the first belongs to 240 bytes and the second to 256.
    ASSERT_EQ(messages().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(messages()[i].startsWith(QStringLiteral("The copy cannot be saved as \""))) << messages()[i].toStdString();
        EXPECT_TRUE(messages()[i].contains(QStringLiteral("its name is %1 bytes long").arg(i == 0 ? 240 : 256)));
    }
    // The longest name that leaves room is written.
    const QString longest = folder() + QLatin1Char('/') + nameOfBytes(229);
    // Only the file name is answered here, and the count of messages stays at two: the longest
    // name that fits goes through without a question.
    world.dialogs->answerSaveFile(longest);
    Run_menu_entry(QStringLiteral("m_save_as"));
    EXPECT_EQ(messages().size(), 2) << messages().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(platform::Database::open(longest)->integrityCheck(), QStringLiteral("ok"));
}

TEST_F(LongNames, OpeningADatabaseWithoutRoomBesideItSaysWhyAndLeavesTheFileAsItWas) {
    QDir().mkpath(folder());
    // Made under a short name, then given a long one by another program.
    const QString made = store(QStringLiteral("data/made.zuk"));
    // 245 bytes are within the file system's limit, so the rename on the disk works, yet they are
    // above the 229 that the program accepts.
    const QString db = folder() + QLatin1Char('/') + nameOfBytes(245);
    ASSERT_TRUE(QFile::rename(made, db));
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    world.dialogs->answerMessage(Answer::Ok);
    // The refusal leads back to the file dialog; leaving it without a choice ends the program.
    world.dialogs->answerOpenFile(QString());
    Glb_comando = db;
    EXPECT_EQ(Open_database_and_main_window(true), Opening_result::Program_ended);
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().front().contains(QStringLiteral("cannot be opened here: its name is 245 bytes long")))
        << messages().front().toStdString();
    // The one name in the list shows that no journal, compacted copy or backup was begun before
    // the refusal.
    EXPECT_EQ(filesIn(folder()), QStringList{nameOfBytes(245)});
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
}

}  // namespace

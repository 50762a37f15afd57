// Bulk renames of a folder's files and the file association against a test
// XDG folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "frame/folder_chooser.h"
#include "library/bulk_renames.h"
#include "library/file_association.h"
#include "library/file_renames.h"
#include "library/picture_deleting.h"
#include "platform/error.h"
#include "store/session.h"
#include "tests/library/trash.h"
#include "tests/support/world.h"
#include "viewer/viewer_state.h"

namespace {

class FileToolsTest : public ::testing::Test {
protected:
    testsupport::World world;
    QString Folder(const QStringList& names) {
        const QString f = world.path(QStringLiteral("files"));
        QDir().mkpath(f);
        for (const QString& n : names) QFile(f + "/" + n).open(QIODevice::WriteOnly);
        return f;
    }
    QStringList Names() { return Folder_file_names(world.path(QStringLiteral("files"))); }
    // Answers the folder window, when it comes, with OK on the folder it shows.
    void okTheFolderWindow(QTimer& timer) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&timer] {
            if (auto* w = qobject_cast<f_sel_dir*>(QApplication::activeModalWidget())) {
                timer.stop();
                w->b_ok->click();
            }
        });
        timer.start();
    }
};

TEST_F(FileToolsTest, PlansFollowTheRulesOfEachRename) {
    const QStringList names{"Holiday_a.jpg", "b.JPG", "c.gif", "doc.txt", "xxholiday.bmp"};
    struct Case {
        BulkRename kind;
        const char* text;
        std::vector<std::pair<QString, QString>> want;
    };
    const Case cases[] = {
        {BulkRename::AddString, "holiday", {{"b.JPG", "holidayb.JPG"}, {"c.gif", "holidayc.gif"}, {"doc.txt", "holidaydoc.txt"}}},
        {BulkRename::RemoveString, "x", {{"xxholiday.bmp", "holiday.bmp"}}},
        {BulkRename::Sequence, "hol", {{"b.JPG", "hol0001.JPG"}, {"c.gif", "hol0002.gif"}}},
        {BulkRename::Sequence, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto plan = Plan_bulk_rename(c.kind, names, QString::fromLatin1(c.text));
        ASSERT_EQ(plan.size(), c.want.size());
        for (size_t i = 0; i < plan.size(); ++i) {
            EXPECT_EQ(plan[i].from, c.want[i].first);
            EXPECT_EQ(plan[i].to, c.want[i].second);
        }
    }
}

TEST_F(FileToolsTest, RenamesNeverReplaceAFileAndReportWhatTheyLeft) {
    const QString f = Folder({"ab.jpg", "b.jpg", "ab"});
    const auto result = Do_bulk_rename(f, Plan_bulk_rename(BulkRename::RemoveString, Names(), QStringLiteral("a")));
    EXPECT_EQ(result.renamed, 1) << "\"ab\" becomes \"b\"";
    ASSERT_EQ(result.refused.size(), 1);
    EXPECT_TRUE(result.refused[0].startsWith(QStringLiteral("ab.jpg -> b.jpg: a file of that name exists")));
    EXPECT_EQ(Names(), (QStringList{"ab.jpg", "b", "b.jpg"}));
}

TEST_F(FileToolsTest, AddingAStringThroughTheFolderDialogCountsTheRenames) {
    const QString f = Folder({"HOLIDAY-one.jpg", "two.jpg"});
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), f + QStringLiteral("/two.jpg"));
    auto run = [&] {
        QTimer timer;
        okTheFolderWindow(timer);
        world.dialogs->answerInput(QStringLiteral("holiday-"));
        world.dialogs->answerMessage(platform::Answer::Ok);
        Add_string_to_file_names();
    };
    run();
    EXPECT_EQ(Names(), (QStringList{"HOLIDAY-one.jpg", "holiday-two.jpg"}));
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("1 files renamed."));
    EXPECT_EQ(world.dialogs->prompts[0].title, QStringLiteral("Adding string to names of files in a given directory"));
    EXPECT_TRUE(QFileInfo::exists(Parametro_da_registro(QStringLiteral("last_picture_file"))));
    run();
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("0 files renamed."));
}

// A file the rename would have taken but could not is never passed over
// without a word: the summary counts the skipped files and says why, for a
// new name that exists already and for a name in another system's encoding
// (not UTF-8), which cannot be renamed under the names the program reads.
// Only those the rename would have taken count (a sequence takes pictures
// only).
TEST_F(FileToolsTest, TheSummarySaysHowManyFilesWereSkippedAndWhy) {
    const QString f = Folder({"a.jpg", "notes.txt", "z.jpg", "trip 0002.jpg"});
    const QByteArray raw = QFile::encodeName(f);
    for (const QByteArray& name : {raw + "/b\xff.jpg", raw + "/c\xe9.JPG", raw + "/d\xe9.txt"}) {
        FILE* file = std::fopen(name.constData(), "w");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), f + QStringLiteral("/a.jpg"));
    QTimer timer;
    okTheFolderWindow(timer);
    world.dialogs->answerInput(QStringLiteral("trip "));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Rename_files_to_sequence();
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("1 files renamed.\n"
                                         "3 files skipped:\n"
                                         "z.jpg -> trip 0002.jpg: a file of that name exists\n"
                                         "b\ufffd.jpg: the name is not valid text (UTF-8)\n"
                                         "c\ufffd.JPG: the name is not valid text (UTF-8)")});
    EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral("/trip 0001.jpg")));
    EXPECT_TRUE(QFileInfo::exists(f + QStringLiteral("/z.jpg")));
    for (const QByteArray& name : {raw + "/b\xff.jpg", raw + "/c\xe9.JPG", raw + "/d\xe9.txt"}) {
        EXPECT_EQ(std::remove(name.constData()), 0) << "left under its own name";
    }
}

// A string that makes every new name longer than a file name may be: no file
// is touched, and the message names the count and a readable few of them,
// not thousands of lines taller than the screen.
TEST_F(FileToolsTest, NamesTooLongForTheDiskAreRefusedInAMessageThatFitsTheScreen) {
    QStringList names;
    for (int i = 0; i < 300; ++i) names << QStringLiteral("pic %1 [*?]'\"%_.jpg").arg(i, 3, 10, QLatin1Char('0'));
    const QString f = Folder(names);
    Scrivi_parametro_in_registro(QStringLiteral("last_picture_file"), f + QStringLiteral("/") + names[0]);
    QTimer timer;
    okTheFolderWindow(timer);
    world.dialogs->answerInput(QString(240, QLatin1Char('x')));
    world.dialogs->answerMessage(platform::Answer::Ok);
    Add_string_to_file_names();
    EXPECT_EQ(Names().size(), 300);
    EXPECT_TRUE(Names().contains(names[299])) << "every file keeps its name";
    const QStringList messages = world.dialogs->messages();
    ASSERT_EQ(messages.size(), 1) << "one summary";
    const QString summary = messages[0];
    EXPECT_TRUE(summary.startsWith(QStringLiteral("0 files renamed.\n300 files skipped:\n"))) << summary.left(200).toStdString();
    EXPECT_LE(summary.count(QLatin1Char('\n')), 25) << "a message of " << summary.count(QLatin1Char('\n')) << " lines";
    for (const QString& line : summary.split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 120) << "a line as wide as the screen: " << line.left(60).toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("pic 000"))) << "the first ones are named";
    EXPECT_TRUE(summary.contains(QStringLiteral("File name too long"))) << "with the cause";
    EXPECT_TRUE(summary.endsWith(QStringLiteral("and 280 more"))) << summary.right(100).toStdString();
}

TEST_F(FileToolsTest, ProbeFileNamesSkipExistingOnes) {
    const QString temp = world.path(QStringLiteral("temp"));
    QDir().mkpath(temp);
    qputenv("TEMP", QFile::encodeName(temp));
    QString folder, name;
    Unique_temp_file_name(QStringLiteral("jpg"), folder, name);
    EXPECT_EQ(folder, temp + QLatin1Char('/'));
    EXPECT_EQ(name, QStringLiteral("tmp0.jpg"));
    QFile(temp + "/tmp0.jpg").open(QIODevice::WriteOnly);
    QFile(temp + "/tmp1.jpg").open(QIODevice::WriteOnly);
    Unique_temp_file_name(QStringLiteral(".jpg"), folder, name);
    EXPECT_EQ(name, QStringLiteral("tmp2.jpg"));
    EXPECT_TRUE(QFileInfo::exists(temp + "/tmp1.jpg"));
    qunsetenv("TEMP");
}

TEST_F(FileToolsTest, ADesktopFileKeepsAProgramPathWithBlanksInOnePiece) {
    const QString text = Desktop_file_text(QStringLiteral("/opt/my apps/zedo\"zada"));
    EXPECT_TRUE(text.contains(QStringLiteral("Exec=\"/opt/my apps/zedo\\\\\"zada\" %f\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("image/jpeg;image/gif;image/bmp;application/x-zedozada-slide-show;")));
}

TEST_F(FileToolsTest, TheRegisteredProgramIsFoundAgainWhateverItsPathHolds) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) GTEST_SKIP() << "no xdg-mime";
    qputenv("XDG_DATA_DIRS", QFile::encodeName(world.path(QStringLiteral("nodata"))));
    // Read back as written, or the offer would be made again at every use.
    for (const char* path : {"/opt/my apps/zedozada", "/home/ann/100% \"sure\" $HOME `x` back\\slash/zedozada"}) {
        SCOPED_TRACE(path);
        Register_association(QStringLiteral(".jpg"), QStringLiteral("jpg file"), QString::fromUtf8(path));
        EXPECT_EQ(Find_associated_program(QStringLiteral("jpg")), QString::fromUtf8(path));
    }
    qunsetenv("XDG_DATA_DIRS");
}

TEST_F(FileToolsTest, OfferAssociatesOnceInTheUsersXdgFolders) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) GTEST_SKIP() << "no xdg-mime";
    // The world's XDG folders stand in for the user's.
    const QString data = QFile::decodeName(qgetenv("XDG_DATA_HOME"));
    ASSERT_TRUE(data.startsWith(world.root()));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(world.path(QStringLiteral("nodata"))));
    world.dialogs->answerMessage(platform::Answer::Yes);
    Offer_association(QStringLiteral("jpg"));
    ASSERT_EQ(world.dialogs->messages().size(), 1);
    EXPECT_EQ(world.dialogs->messages()[0], QStringLiteral("This program is not the default program to open 'jpg' files. "
                                                            "Do you want to associate it with 'jpg' files?"));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/applications/zedozada.desktop")));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/mime/packages/zedozada.xml")));
    EXPECT_EQ(Find_associated_program(QStringLiteral("jpg")), Program_path());
    Offer_association(QStringLiteral("jpg"));
    EXPECT_EQ(world.dialogs->messages().size(), 1) << "the second offer asks nothing";
    qunsetenv("XDG_DATA_DIRS");
}

// A deleted picture goes to the Trash with a note of where it came from,
// which file managers read to put it back: the path is percent-encoded
// there, so names with "%", an escape of their own or a line break are put
// back where they were.
TEST_F(FileToolsTest, TheTrashNotesWhereEachPictureCameFromAsFileManagersReadIt) {
    const QString folder = world.path(QStringLiteral("pics [2026] 100%"));
    QDir().mkpath(folder + QStringLiteral("/sub"));
    // The last is named as a slide-show file's relative line names it.
    for (const QString& name : {QStringLiteral("it's 100% done.jpg"), QStringLiteral("%41 literal.jpg"),
                                QStringLiteral("two\nlines.jpg"), QStringLiteral("plain.jpg"),
                                QStringLiteral("sub/../%42 up.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.toUtf8());
        f.close();
        Delete_picture_file(path);
        EXPECT_FALSE(QFileInfo::exists(path));
        const QString kept = trash_test::Trashed_copy_of(QDir::cleanPath(path));
        ASSERT_FALSE(kept.isEmpty()) << "no note names the path";
        EXPECT_EQ(trash_test::Bytes(kept), name.toUtf8());
        // The note keeps its three lines.
        const QFileInfo k(kept);
        const QByteArray note = trash_test::Bytes(k.dir().absoluteFilePath(QStringLiteral("../info/") + k.fileName() +
                                                                           QStringLiteral(".trashinfo")));
        EXPECT_EQ(note.count('\n'), 3) << note.toStdString();
    }
}


// When the desktop's Trash cannot take a picture, nothing else keeps it: it
// stays where it is, the error says why, and no copy lies in the viewer's
// temporary folder, which goes when the program ends.
TEST_F(FileToolsTest, APictureTheTrashCannotTakeStaysWhereItIs) {
    const QString data = world.path(QStringLiteral("data"));
    struct Case {
        const char* what;
        QString blocked;  // a file where the Trash needs a folder
        QString data_home;
        const char* why;
    };
    const Case cases[] = {
        {"data folder is a file", world.path(QStringLiteral("not-a-folder")), world.path(QStringLiteral("not-a-folder")),
         "/not-a-folder/Trash cannot be made"},
        {"Trash is a file", data + QStringLiteral("/Trash"), data, "/data/Trash cannot be made"},
        {"Trash has a file for its files", data + QStringLiteral("/Trash/files"), data, ""},
    };
    Ensure_temp_folder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir().mkpath(QFileInfo(c.blocked).absolutePath());
        ASSERT_TRUE(QFile(c.blocked).open(QIODevice::WriteOnly));
        qputenv("XDG_DATA_HOME", QFile::encodeName(c.data_home));
        const QString path = world.path(QStringLiteral("pics/x.jpg"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
        f.close();
        GLB_deleted_files.clear();
        try {
            Delete_picture_file(path);
            ADD_FAILURE() << "deleted";
        } catch (const platform::Error& e) {
            EXPECT_EQ(e.number(), 75);
            EXPECT_TRUE(e.description().startsWith(QStringLiteral("The Trash cannot take ") + path + QStringLiteral(": ")))
                << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QString::fromLatin1(c.why))) << e.description().toStdString();
            EXPECT_TRUE(e.description().endsWith(QStringLiteral(". The picture stays where it is.")));
        }
        EXPECT_EQ(trash_test::Bytes(path), QByteArray("picture"));
        EXPECT_TRUE(GLB_deleted_files.isEmpty());
        EXPECT_TRUE(QDir(GLB_tmp_pic).entryList(QDir::Files).isEmpty()) << "a copy in the temporary folder";
        QFile::remove(c.blocked);
    }
}

}  // namespace

// The preview box (read-only: typing brings the text back with a message),
// the editor and sticky note of the current item, and the links to a file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <cstdio>

#include "frame/folder_chooser.h"

#include "store/map_names.h"
#include "store/session.h"
#include "tests/support/cpu_timer.h"
#include "tests/tagmap/tagmap_world.h"

using namespace tagmap_test;

namespace {

class TagMapPreview : public TagMapTest {};

}  // namespace

TEST_F(TagMapPreview, TypingInThePreviewChangesNothing) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a", .content = "text"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->pan_pan, Qt::Key_F9);
    ASSERT_TRUE(w->fra_edit->isVisible());
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->Edit_box->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(w->Edit_box->toPlainText(), QStringLiteral("text"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Press F10 for editing."});

    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    QTest::keyClick(agenda->pan_pan, Qt::Key_F9);
    world.dialogs->answerMessage(platform::Answer::Ok);
    agenda->Edit_box->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("this item cannot be edited"));
}

TEST_F(TagMapPreview, StickyNoteOnACollectionMapIsRefused) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a"}});
    f_tagmap* agenda = Open(QStringLiteral("Agenda"));
    world.dialogs->answerMessage(platform::Answer::Ok);
    EXPECT_FALSE(agenda->m_sticky_note->isEnabled());
    agenda->m_sticky_note_Click();
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{"The content of this item cannot be edited (the item is a pointer to a category)."});
    EXPECT_FALSE(GLB_edit_as_sticky);
}

TEST_F(TagMapPreview, LinkToANewFileCreatesItAndStoresTheLink) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "doc", .content = "doc"},
                {.collection = "Agenda", .cat = "Work", .title = "other", .content = "some long content here"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    const QString path = QDir(world.root()).filePath(QStringLiteral("notes.txt"));
    const int doc = Tag_showing(w, QStringLiteral("doc"));
    ASSERT_NE(doc, 0);
    w->Select_tag(doc);
    world.dialogs->answerOpenFile(path);
    w->m_insert_link_to_a_file->trigger();  // content equal to the title: no question
    // The dialog takes a name that is not there yet.
    EXPECT_EQ(world.dialogs->prompts.back().kind, QStringLiteral("open or new"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()).trimmed(), QStringLiteral("Title of document ") + path);
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where item_title='doc'")).toString(),
              QStringLiteral("LINK=") + path);
    EXPECT_TRUE(w->pan[doc]->text().endsWith(QLatin1Char('^')));
    EXPECT_EQ(Get_general_param(QStringLiteral("last_link_path")), path);

    // Another tag with content asks first; an existing file is left as it is.
    w->Select_tag(Tag_showing(w, QStringLiteral("other")));
    world.dialogs->answerMessage(platform::Answer::Cancel);
    w->m_insert_link_to_a_file->trigger();
    EXPECT_EQ(world.dialogs->prompts.back().text,
              QStringLiteral("Do you want to replace the item's current content? (\"some long content here...\")"));
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where item_title='other'")).toString(),
              QStringLiteral("some long content here"));
}

// A file that cannot be made is told and the item keeps its content.
TEST_F(TagMapPreview, AFileThatCannotBeMadeIsToldAndNotLinked) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "doc", .content = "doc"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Select_tag(1);
    const QString nowhere = QDir(world.root()).filePath(QStringLiteral("no folder/new.txt"));
    world.dialogs->answerOpenFile(nowhere);
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->m_insert_link_to_a_file->trigger();
    EXPECT_EQ(world.dialogs->messages(), QStringList{QStringLiteral("Error 75 - Path/File access error: ") + nowhere});
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where item_title='doc'")).toString(),
              QStringLiteral("doc"));
}

// A name that is not UTF-8 reaches the program with a replacement character:
// making a file of that name would link a new empty file, not the one chosen.
TEST_F(TagMapPreview, AFileWhoseNameIsNoTextIsNotLinked) {
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "doc", .content = "doc"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Select_tag(1);
    const QByteArray raw = QFile::encodeName(world.root()) + "/caf\xe9 menu.txt";
    QFile chosen;
    ASSERT_TRUE(chosen.open(std::fopen(raw.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    chosen.close();
    const QString seen = QFile::decodeName(raw);
    ASSERT_FALSE(QFileInfo::exists(seen));
    world.dialogs->answerOpenFile(seen);
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->m_insert_link_to_a_file->trigger();
    EXPECT_EQ(world.dialogs->messages(),
              QStringList{QStringLiteral("The name of this file is not valid text (UTF-8), so it cannot be linked; "
                                         "rename it first: ") + seen});
    EXPECT_FALSE(QFileInfo::exists(seen)) << "no new file";
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where item_title='doc'")).toString(),
              QStringLiteral("doc"));
}

TEST_F(TagMapPreview, LinkToAFolderChosenInTheFolderChooser) {
    const QString folder = QDir(world.root()).filePath(QStringLiteral("docs"));
    QDir().mkpath(folder);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "papers"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    w->Select_tag(1);
    // The user goes to the folder in the chooser and presses OK.
    QTimer::singleShot(0, [folder] {
        auto* chooser = qobject_cast<f_sel_dir*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->Set_Dir1_path(folder);
        QTest::mouseClick(chooser->b_ok, Qt::LeftButton);
    });
    w->m_insert_link_to_directory->trigger();
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where item_title='papers'")).toString(),
              QStringLiteral("LINK=") + folder);
    EXPECT_TRUE(w->pan[1]->text().endsWith(QLatin1Char('^')));
}

// Contents pasted from web pages or typed in French hold no-break spaces;
// with right-to-left text and emoji they are shown, and come back after a
// stray key, exactly as stored.
TEST_F(TagMapPreview, ThePreviewShowsAndKeepsEveryCharacterOfTheContent) {
    const QString nbsp(QChar(0x00A0));
    const QString content = QStringLiteral("Prix") + nbsp + QStringLiteral(": 10") + nbsp +
                            QStringLiteral("\u20AC\r\n\u05E9\u05DC\u05D5\u05DD \U0001F600");
    const QString shown = QStringLiteral("Prix") + nbsp + QStringLiteral(": 10") + nbsp +
                          QStringLiteral("\u20AC\n\u05E9\u05DC\u05D5\u05DD \U0001F600");
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a", .content = content}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w->pan_pan, Qt::Key_F9);
    ASSERT_TRUE(w->fra_edit->isVisible());
    EXPECT_EQ(w->Edit_box->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), shown);
    world.dialogs->answerMessage(platform::Answer::Ok);
    w->Edit_box->insertPlainText(QStringLiteral("x"));
    EXPECT_EQ(world.dialogs->messages(), QStringList{"Press F10 for editing."});
    EXPECT_EQ(w->Edit_box->document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), shown);
    // Nothing was written.
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos")).toString(), content);
}

// A content of one line of a megabyte without a blank is previewed at once,
// and the next tag's words wrap at their blanks again.
TEST_F(TagMapPreview, ALineOfAMegabyteWithoutABlankIsPreviewedWithoutAWait) {
    const QString line = QStringLiteral("start ") + QString(1000000, QLatin1Char('a'));
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "a", .content = line},
                {.collection = "Agenda", .cat = "Work", .title = "b", .content = "some words"}});
    f_tagmap* w = Open(QStringLiteral("Agenda: Work"));
    ASSERT_NE(w, nullptr);
    testsupport::Cpu_timer t;
    t.start();
    w->Select_tag(Tag_showing(w, QStringLiteral("a")));
    QTest::keyClick(w->pan_pan, Qt::Key_F9);
    ASSERT_TRUE(w->fra_edit->isVisible());
    QApplication::processEvents();
    EXPECT_LT(t.elapsed(), 20000);
    EXPECT_EQ(w->Edit_box->toPlainText().size(), line.size());
    EXPECT_EQ(w->Edit_box->wordWrapMode(), QTextOption::WrapAnywhere);
    w->Select_tag(Tag_showing(w, QStringLiteral("b")));
    EXPECT_EQ(w->Edit_box->toPlainText(), QStringLiteral("some words"));
    EXPECT_EQ(w->Edit_box->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

// With the box on, the tags are as wide as the longest line of the contents
// (plain words or another script alike), and a content of twenty megabytes
// neither holds up the box nor the next layout: its lines count no further
// than the layout's cap and the box keeps the text it shows.
TEST_F(TagMapPreview, TagsFitTheLongestContentLineAndAHugeContentLaysOutAtOnce) {
    const QString latin = QStringLiteral("A line of plain words, wider than every title of this map");
    const QString hebrew = QStringLiteral("\u05E9\u05D5\u05E8\u05D4 \u05D0\u05E8\u05D5\u05DB\u05D4 "
                                          "\u05D1\u05E2\u05D1\u05E8\u05D9\u05EA \u05E9\u05D4\u05D9\u05D0 "
                                          "\u05E8\u05D7\u05D1\u05D4 \u05D9\u05D5\u05EA\u05E8 \u05DE\u05DB\u05DC "
                                          "\u05DB\u05D5\u05EA\u05E8\u05EA \u05DB\u05D0\u05DF \u05D5\u05E2\u05D5\u05D3");
    QString log;
    for (int i = 0; i < 200000; ++i)
        log += QStringLiteral("%1 a line of the log, one of two hundred thousand in twenty megabytes....\r\n")
                   .arg(i, 6, 10, QLatin1Char('0'));
    Open_store({{.collection = "Agenda", .cat = "Latin", .title = "a", .content = "x\r\n" + latin + "\r\ny"},
                {.collection = "Agenda", .cat = "Hebrew", .title = "b", .content = hebrew},
                {.collection = "Agenda", .cat = "Log", .title = "short", .content = "s"},
                {.collection = "Agenda", .cat = "Log", .title = "log", .content = log, .seq = "002"}});
    for (const QString& line : {latin, hebrew}) {
        SCOPED_TRACE(qPrintable(line.left(10)));
        f_tagmap* w = Open(line == latin ? QStringLiteral("Agenda: Latin") : QStringLiteral("Agenda: Hebrew"));
        ASSERT_NE(w, nullptr);
        const int before = w->pan[1]->width();
        QTest::keyClick(w->pan_pan, Qt::Key_F9);
        ASSERT_TRUE(w->fra_edit->isVisible());
        EXPECT_GT(w->pan[1]->width(), before);
        EXPECT_GE(w->pan[1]->width(), QFontMetrics(w->Tag_font()).horizontalAdvance(line));
    }

    f_tagmap* w = Open(QStringLiteral("Agenda: Log"));
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Titles(w), (QStringList{"~short", "~log"}));
    testsupport::Cpu_timer t;
    t.start();
    QTest::keyClick(w->pan_pan, Qt::Key_F9);
    ASSERT_TRUE(w->fra_edit->isVisible());
    EXPECT_EQ(w->Edit_box->toPlainText(), QStringLiteral("s"));
    QTest::keyClick(w->pan_pan, Qt::Key_2);
    EXPECT_EQ(Grid_shown(w).columns, 2);
    EXPECT_LT(t.elapsed(), 2500);
    // The huge content shows in full; laid out again, the map keeps it shown.
    QTest::keyClick(w->pan_pan, Qt::Key_Right);
    EXPECT_EQ(w->Edit_box->document()->blockCount(), 200001);
    t.restart();
    QTest::keyClick(w->pan_pan, Qt::Key_1);
    EXPECT_EQ(Grid_shown(w).columns, 1);
    EXPECT_EQ(w->Edit_box->document()->blockCount(), 200001);
    EXPECT_LT(t.elapsed(), 2500);
}

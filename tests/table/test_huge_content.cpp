// An item whose content runs to megabytes (a pasted log, a book) stays
// current in the table while the user edits its other fields: a save of the
// title must not wait for the content box to be filled again.
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/text_box.h"
#include "tests/table/table_world.h"

using namespace table_test;

namespace {

// About 20 MB of text in lines, as a log or a book is.
QString hugeContent() {
    QString line = QStringLiteral("line %1: the quick brown fox jumps over the lazy dog, again and again\r\n");
    QString text;
    text.reserve(20'500'000);
    for (int i = 0; text.size() < 20'000'000; ++i) text += line.arg(i, 6, 10, QLatin1Char('0'));
    return text;
}

// About 8 MB of words in one paragraph, without a line end (a text pasted
// from a page that had none, a log written on one line).
QString hugeParagraph() {
    const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog %1, ");
    QString text;
    text.reserve(8'100'000);
    for (int i = 0; text.size() < 8'000'000; ++i) text += words.arg(i);
    text.chop(2);
    return text + QLatin1Char('.');
}

class HugeContent : public TableTest {};

TEST_F(HugeContent, ATitleSaveKeepsTheContentBoxAndIsQuick) {
    // Blanks at both ends, which the save trims.
    const QString content = hugeContent();
    Open_store({{.collection = "Money", .cat = "Bank", .title = "log", .content = "  " + content + "  "},
                {.collection = "Money", .cat = "Bank", .title = "other", .content = "short"}});
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Title_shown(w), QStringLiteral("log"));
    // The user reads somewhere in the middle of the content.
    QScrollBar* bar = w->t_item_content->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();
    ASSERT_GT(place, 0);

    for (const QString& typed : {QStringLiteral(" 1"), QStringLiteral(" 2")}) {
        SCOPED_TRACE(typed.toStdString());
        w->t_item_title->setFocus();
        w->t_item_title->end(false);
        QElapsedTimer t;
        t.start();
        QTest::keyClicks(w->t_item_title, typed);
        Key(w, Qt::Key_F12);
        const qint64 ms = t.elapsed();
        EXPECT_EQ(Field(1, "item_title"), QStringLiteral("log") + (typed == QStringLiteral(" 1") ? typed : " 1 2"));
        EXPECT_EQ(Field(1, "item_content").size(), content.size());
        EXPECT_EQ(Mode_shown(w), QString());
        EXPECT_EQ(w->t_item_content->verticalScrollBar()->value(), place);  // still where the user was
        EXPECT_TRUE(w->t_item_content->document()->firstBlock().text().startsWith(QStringLiteral("line 000000")));
        EXPECT_LT(ms, 5000) << "the save of a title took " << ms << " ms";
    }
    // A change typed into the content itself is still saved whole.
    w->t_item_content->setFocus();
    w->t_item_content->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->t_item_content, QStringLiteral("end"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "item_content"), content + QStringLiteral("end"));
    // Another row shows its own content.
    Click_row(w, 1);
    EXPECT_EQ(w->t_item_content->toPlainText(), QStringLiteral("short"));
}

// The box used to lay the whole paragraph out before showing anything: a
// content of 8 MB held the window for tens of seconds, 20 MB for more than a
// minute, where the same text in lines opens at once.
TEST_F(HugeContent, OneHugeParagraphOpensQuicklyAndIsSavedAsItWas) {
    const QString content = hugeParagraph();
    Open_store({{.collection = "Money", .cat = "Bank", .title = "page", .content = content},
                {.collection = "Money", .cat = "Bank", .title = "short", .content = "short"}});
    QElapsedTimer t;
    t.start();
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    w->t_item_content->viewport()->repaint();
    QApplication::processEvents();
    const qint64 ms = t.elapsed();
    ASSERT_EQ(Title_shown(w), QStringLiteral("page"));
    EXPECT_LT(ms, 5000) << "the table took " << ms << " ms to show the content";
    EXPECT_TRUE(Box_text(w->t_item_content).startsWith(QStringLiteral("the quick brown fox jumps over the lazy dog 0, ")));
    EXPECT_GT(w->t_item_content->verticalScrollBar()->maximum(), 0);  // it wraps: there is more below

    // A title save leaves the content as it was, without a line end added.
    w->t_item_title->setFocus();
    w->t_item_title->end(false);
    QTest::keyClicks(w->t_item_title, QStringLiteral(" 1"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(1, "item_title"), QStringLiteral("page 1"));
    EXPECT_TRUE(Field(1, "item_content") == content) << "the content changed on a title save";

    // What the user types at both ends and in the middle is saved in place.
    t.restart();
    w->t_item_content->setFocus();
    w->t_item_content->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->t_item_content, QStringLiteral("end"));
    w->t_item_content->moveCursor(QTextCursor::Start);
    QTest::keyClicks(w->t_item_content, QStringLiteral(">"));
    QTextCursor c = w->t_item_content->textCursor();
    c.setPosition(Box_position(w->t_item_content, 4'000'001));
    w->t_item_content->setTextCursor(c);
    QTest::keyClicks(w->t_item_content, QStringLiteral("|"));
    // A line end typed where the box shows the second line of the paragraph is the user's.
    const int second_line = w->t_item_content->document()->findBlockByNumber(1).position();
    c.setPosition(second_line);
    w->t_item_content->setTextCursor(c);
    QTest::keyClick(w->t_item_content, Qt::Key_Return);
    Key(w, Qt::Key_F12);
    QString expected = QStringLiteral(">") + content + QStringLiteral("end");
    expected.insert(4'000'001, QLatin1Char('|'));
    expected.insert(second_line - 1, QStringLiteral("\r\n"));
    const QString stored = Field(1, "item_content");
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_EQ(stored.count(QLatin1Char('\n')), 1);
    qsizetype diff = 0;
    while (diff < stored.size() && diff < expected.size() && stored.at(diff) == expected.at(diff)) ++diff;
    EXPECT_TRUE(stored == expected) << "the typed content differs at " << diff << ": "
                                    << stored.mid(diff > 20 ? diff - 20 : 0, 60).toStdString() << " / "
                                    << expected.mid(diff > 20 ? diff - 20 : 0, 60).toStdString();
    EXPECT_LT(t.elapsed(), 10000) << "typing and saving took " << t.elapsed() << " ms";

    // Another row shows its own content.
    Click_row(w, 1);
    EXPECT_EQ(Box_text(w->t_item_content), QStringLiteral("short"));
}

}  // namespace

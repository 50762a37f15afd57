// An item whose content runs to megabytes (a pasted log, a book) stays
// current in the table while the user edits its other fields: a save of the
// title must not wait for the content box to be filled again.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <ctime>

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

    // Processor time, whatever else the machine runs; the save's is compared
    // with a fill of a box as large with the same content, measured here, so
    // that a slower build or a machine short of memory bandwidth moves both.
    const auto cpu_ms = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
    };
    double fill_ms = 0;
    {
        QPlainTextEdit box;
        box.resize(w->t_item_content->size());
        box.setFont(w->t_item_content->font());
        const double t = cpu_ms();
        box.setPlainText(content);
        QCoreApplication::processEvents();
        fill_ms = cpu_ms() - t;
    }
    for (const QString& typed : {QStringLiteral(" 1"), QStringLiteral(" 2")}) {
        SCOPED_TRACE(typed.toStdString());
        w->t_item_title->setFocus();
        w->t_item_title->end(false);
        const double t = cpu_ms();
        QTest::keyClicks(w->t_item_title, typed);
        Key(w, Qt::Key_F12);
        const double ms = cpu_ms() - t;
        EXPECT_EQ(Field(1, "item_title"), QStringLiteral("log") + (typed == QStringLiteral(" 1") ? typed : " 1 2"));
        EXPECT_EQ(Field(1, "item_content").size(), content.size());
        EXPECT_EQ(Mode_shown(w), QString());
        EXPECT_EQ(w->t_item_content->verticalScrollBar()->value(), place);  // still where the user was
        EXPECT_TRUE(w->t_item_content->document()->firstBlock().text().startsWith(QStringLiteral("line 000000")));
        // A save that filled the box again, or more than once, costs far more.
        EXPECT_LT(ms, 4 * fill_ms) << "the save of a title took " << ms << " ms of processor time, a fill of the box "
                                   << fill_ms << " ms";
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

TEST_F(HugeContent, TheGlobalSearchShowsTheWholeContentOfItsFirstRecordWithoutAnEdit) {
    const QString content = hugeContent();
    Open_store({{.collection = "Agenda", .cat = "Bank", .title = "log", .content = content},
                {.collection = "Money", .cat = "Bank", .title = "other", .content = "the quick fox"}});
    GLB_request_text = QStringLiteral("quick");
    GLB_table_mode = QStringLiteral("global_find");
    f_gentabx* w = Open(45);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(Title_shown(w), QStringLiteral("log"));
    QString shown = content;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(w->t_item_content->toPlainText(), shown);
    EXPECT_EQ(Mode_shown(w), QString());
    EXPECT_FALSE(w->b_save->isEnabled());
    // What the user types at its end is saved with the whole content.
    w->t_item_content->setFocus();
    w->t_item_content->moveCursor(QTextCursor::End);
    QTest::keyClicks(w->t_item_content, QStringLiteral("end"));
    Key(w, Qt::Key_F12);
    EXPECT_EQ(Field(Nr("log"), "item_content"), content + QStringLiteral("end"));
}

// Line ends and separators of every kind: the box shows them as line breaks,
// an edit undone saves the content as stored, an edit saves what was typed.
TEST_F(HugeContent, ContentsWithEveryKindOfLineEndSaveAsStoredOrAsTyped) {
    const QStringList contents = {QStringLiteral("a\r\nb"), QStringLiteral("a\rb"), QStringLiteral("a\nb"),
                                  QString::fromUtf16(u"a\u2028b"), QString::fromUtf16(u"a\u2029b"), QString::fromUtf16(u"a\r\n\u2029b\r")};
    std::vector<ItemRow> rows;
    for (int i = 0; i < contents.size(); ++i)
        rows.push_back({.collection = "Money", .cat = "Bank", .title = QStringLiteral("t%1").arg(i), .content = contents[i]});
    Open_store(rows);
    f_gentabx* w = Open(5);
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < contents.size(); ++i) {
        SCOPED_TRACE(i);
        Click_row(w, i);
        ASSERT_EQ(Title_shown(w), QStringLiteral("t%1").arg(i));
        const qint64 nr = Nr(Title_shown(w));
        // A change undone: the title's edit is saved, the content stays as stored.
        Type(w->t_item_title, QStringLiteral("x"));
        w->t_item_content->setFocus();
        w->t_item_content->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->t_item_content, QStringLiteral("y"));
        QTest::keyClick(w->t_item_content, Qt::Key_Backspace);
        Key(w, Qt::Key_F12);
        EXPECT_EQ(Field(nr, "item_title"), QStringLiteral("t%1x").arg(i));
        EXPECT_EQ(Field(nr, "item_content"), contents[i]);
        // A change kept: saved with the program's line ends.
        w->t_item_content->setFocus();
        w->t_item_content->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->t_item_content, QStringLiteral("z"));
        Key(w, Qt::Key_F12);
        QString typed = w->t_item_content->document()->toRawText();
        for (QChar& c : typed)
            if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
        typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        EXPECT_EQ(Field(nr, "item_content"), typed);
        EXPECT_TRUE(typed.endsWith(QLatin1Char('z')));
    }
}

}  // namespace

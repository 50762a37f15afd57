// A content of many megabytes and lines (a saved log, a pasted book) opens,
// saves and closes in the editor without going over the whole text more
// often than it must, and what the content box shows counts as unchanged however the stored
// text ends its lines.
#include <QPushButton>
#include <QTextDocument>

#include "platform/text_box.h"
#include "platform/twips.h"
#include "tests/notes/notes_world.h"

using namespace notes_test;
using platform::Answer;

namespace {

class LongContents : public NotesTest {
protected:
    static QString Many_lines(int megabytes) {
        return Repeated_to_megabytes(
            QStringLiteral("Line of a long note, with words to wrap \U0001F600 \u05E9\u05DC\u05D5\u05DD\r\n"), megabytes);
    }
};

}  // namespace

// Opening showed the text twice over and read it back from the box, every
// save and every closing read it again (twice for a save): 20 MB took 3 s to
// open, 1 s to save unchanged and 2.7 s to save.
TEST_F(LongContents, OpensSavesAndClosesWithoutReadingTheTextBackForNothing) {
    const QString text = Many_lines(12);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "log"}});
    const qint64 log = Item_nr_of(QStringLiteral("log"));
    Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {text, log});

    // Each change of the pointer, with the length of the text the editor shows then.
    static std::vector<std::pair<bool, qsizetype>> busy;
    busy.clear();
    const auto previous = platform::setBusyCursorHandler([](bool on) {
        qsizetype shown = 0;
        for (f_edit* w : Editors()) shown = w->t_testo->document()->characterCount();
        busy.emplace_back(on, shown);
    });
    double t = Cpu_ms();
    f_edit* e = Open_editor(log);
    ASSERT_NE(e, nullptr);
    Settle();
    const double open = Cpu_ms() - t;
    platform::setBusyCursorHandler(previous);
    // The hourglass goes only once the text is shown.
    ASSERT_FALSE(busy.empty());
    EXPECT_FALSE(busy.back().first);
    EXPECT_GT(busy.back().second, 12 * 1000 * 1000);

    t = Cpu_ms();
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    Settle();
    e->Frame()->close();
    Settle();
    const double unchanged = Cpu_ms() - t;
    EXPECT_TRUE(Editors().empty());
    EXPECT_TRUE(world.dialogs->prompts.empty());

    e = Open_editor(log);
    ASSERT_NE(e, nullptr);
    Settle();
    Type(e->t_testo, QStringLiteral("!"));
    t = Cpu_ms();
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    Settle();
    const double save = Cpu_ms() - t;
    EXPECT_EQ(Field(log, QStringLiteral("item_content")), text + QStringLiteral("!"));
    EXPECT_EQ(e->b_save->palette().color(QPalette::Button), QPalette().color(QPalette::Button));

    std::printf("open %.0f ms, unchanged save and close %.0f ms, save %.0f ms\n", open, unchanged, save);
    // The processor time varies twofold on a busy machine, so the bounds only
    // catch a wait that grows out of proportion; the times themselves are
    // printed for a look.
    EXPECT_LT(open, 20000);
    EXPECT_LT(unchanged, 10000);
    EXPECT_LT(save, 20000);
}

// What the box holds is worked out from the text it was given, not read back:
// every way of ending a line, and the characters the box turns into one.
TEST_F(LongContents, StoredLineEndsOfEveryKindCountAsUnchanged) {
    const QString cases[] = {
        QStringLiteral("a\rb"),        QStringLiteral("a\r\nb\n\rc"),  QStringLiteral("a\u2028b\u2029c"),
        QStringLiteral("a\uFDD0b\uFDD1c"), QStringLiteral("\r\n"),     QStringLiteral("a\r"),
        QStringLiteral("tab\tnbsp\u00A0end\r\n\r\n"), QString(),
    };
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "lines"}});
    const qint64 nr = Item_nr_of(QStringLiteral("lines"));
    for (const QString& content : cases) {
        SCOPED_TRACE(content.toStdString());
        // The rule agrees with a box of the toolkit.
        QPlainTextEdit box;
        box.setPlainText(Text_for_box(content));
        EXPECT_EQ(Text_as_box_holds(Text_for_box(content)), Box_text(&box));

        world.dialogs->prompts.clear();
        Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {content, nr});
        f_edit* e = Open_editor(nr);
        ASSERT_NE(e, nullptr);
        // Closing asks nothing and writes nothing.
        e->Frame()->close();
        Settle();
        EXPECT_TRUE(Editors().empty());
        EXPECT_TRUE(world.dialogs->prompts.empty());
        EXPECT_EQ(Field(nr, QStringLiteral("item_content")), content);

        // A typed character and its removal leave nothing to save either;
        // a typed character asks.
        e = Open_editor(nr);
        ASSERT_NE(e, nullptr);
        Type(e->t_testo, QStringLiteral("!"));
        QTest::keyClick(e->t_testo, Qt::Key_Backspace);
        e->Frame()->close();
        Settle();
        EXPECT_TRUE(world.dialogs->prompts.empty());
        e = Open_editor(nr);
        ASSERT_NE(e, nullptr);
        Type(e->t_testo, QStringLiteral("!"));
        world.dialogs->answerMessage(Answer::No);
        e->Frame()->close();
        Settle();
        EXPECT_EQ(world.dialogs->prompts.size(), 1u);
        EXPECT_TRUE(Editors().empty());
    }
}

// The pad: its row made on first use, saving with and without the question,
// exact comparison of the text, clearing, save as, the dated export, and
// reopening through the menu command.
#include <QFile>
#include <QFileInfo>

#include "notes/navigation_rules.h"
#include "notes/pad.h"
#include "store/preference_values.h"
#include "tests/notes/navigation_world.h"
#include "tests/support/other_writer.h"
#include "tests/support/cpu_timer.h"

using namespace notes_test;
using platform::Answer;

namespace {

class Pad : public NavigationTest {
protected:
    void SetUp() override { Open_navigation_store({{.collection = "Agenda", .cat = "Work", .title = "call"}}); }
    f_pad* Open_pad() {
        // The menu command: unload an open pad, then show it.
        Unload_single_view(ViewKind::Pad);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return Show<f_pad>(ViewKind::Pad);
    }
    qint64 Pad_rows() { return Scalar(QStringLiteral("select count(*) from repos where collection='pad' and cat='pad' and item_title='pad'")).toLongLong(); }
    QString Pad_text() { return Scalar(QStringLiteral("select item_content from repos where collection='pad'")).toString(); }
};

}  // namespace

TEST_F(Pad, FirstOpeningMakesAnEmptyRowOnce) {
    EXPECT_EQ(Pad_rows(), 0);
    f_pad* p = Open_pad();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(GLB_pad_open);
    EXPECT_EQ(p->windowTitle(), QStringLiteral("Pad"));
    EXPECT_EQ(Pad_rows(), 1);
    EXPECT_EQ(Pad_text(), QString());
    EXPECT_TRUE(p->t_testo->toPlainText().isEmpty());
    Open_pad();
    EXPECT_EQ(Pad_rows(), 1);
}

TEST_F(Pad, ClosingAsksAboutChangesOnly) {
    struct Case {
        const char* name;
        std::function<void(f_pad*)> close;
        std::optional<Answer> answer;  // the question and its answer; none: no question
        const char* stored;
    };
    const Case cases[] = {
        {"exit, yes", [](f_pad* p) { QTest::mouseClick(p->b_cancel, Qt::LeftButton); }, Answer::Yes, "Hello"},
        {"exit, no", [](f_pad* p) { QTest::mouseClick(p->b_cancel, Qt::LeftButton); }, Answer::No, "hello"},
        {"save and exit", [](f_pad* p) { QTest::mouseClick(p->b_save_and_exit, Qt::LeftButton); }, std::nullopt, "Hello"},
        {"Esc, yes", [](f_pad* p) { QTest::keyClick(p->t_testo, Qt::Key_Escape); }, Answer::Yes, "Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open_pad();
        f_pad* p = Open_pad();
        ASSERT_NE(p, nullptr);
        // The stored text is "hello"; only the letter case changes, which counts.
        p->t_testo->setPlainText(QStringLiteral("hello"));
        QTest::keyClick(p->t_testo, Qt::Key_F12);
        ASSERT_EQ(Pad_text(), QStringLiteral("hello"));
        p->t_testo->setPlainText(QStringLiteral("Hello"));
        if (c.answer) world.dialogs->answerMessage(*c.answer);
        const size_t asked = world.dialogs->messages().size();
        c.close(p);
        EXPECT_FALSE(GLB_pad_open);
        EXPECT_EQ(world.dialogs->messages().size(), asked + (c.answer ? 1 : 0));
        if (c.answer) { EXPECT_EQ(world.dialogs->messages().last(), QStringLiteral("Do you want to save the changes?")); }
        EXPECT_EQ(Pad_text(), QString::fromUtf8(c.stored));
    }
}

TEST_F(Pad, SaveKeepsTheWindowAndClearOnlyEmptiesTheBox) {
    f_pad* p = Open_pad();
    ASSERT_NE(p, nullptr);
    Type(p->t_testo, QStringLiteral("line one\nline two"));
    QTest::mouseClick(p->b_save, Qt::LeftButton);
    EXPECT_TRUE(GLB_pad_open);
    // Stored with CR LF line ends, as every content.
    EXPECT_EQ(Pad_text(), QStringLiteral("line one\r\nline two"));
    QTest::mouseClick(p->b_clear, Qt::LeftButton);
    EXPECT_TRUE(p->t_testo->toPlainText().isEmpty());
    EXPECT_EQ(Pad_text(), QStringLiteral("line one\r\nline two"));
    // Reopening with unsaved text asks, then shows the stored text.
    world.dialogs->answerMessage(Answer::No);
    p = Open_pad();
    EXPECT_EQ(p->t_testo->toPlainText(), QStringLiteral("line one\nline two"));
    // The stored text counts as unchanged: reopening asks nothing.
    const size_t asked = world.dialogs->messages().size();
    p = Open_pad();
    EXPECT_EQ(world.dialogs->messages().size(), asked);
    // A pad row that vanished is made again by the next save.
    Sql(QStringLiteral("delete from repos where collection='pad'"));
    Type(p->t_testo, QStringLiteral("!"));
    QTest::keyClick(p->t_testo, Qt::Key_F12);
    EXPECT_EQ(Pad_rows(), 1);
    EXPECT_EQ(Pad_text(), QStringLiteral("line one\r\nline two!"));
}

// The pad keeps no-break spaces and emoji as typed, in the row and in a
// saved file, and a stored text that holds them counts as unchanged.
TEST_F(Pad, NoBreakSpacesAndEmojiAreKept) {
    const QString text = QStringLiteral("10\u00A0\u20AC \U0001F600");
    f_pad* p = Open_pad();
    ASSERT_NE(p, nullptr);
    // Pasted: the test's keyboard types only ASCII.
    p->t_testo->insertPlainText(text);
    QTest::keyClick(p->t_testo, Qt::Key_F12);
    EXPECT_EQ(Pad_text(), text);
    const QString file = world.path(QStringLiteral("pad text.txt"));
    world.dialogs->answerSaveFile(file);
    QTest::mouseClick(p->b_save_as, Qt::LeftButton);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), text + QStringLiteral("\r\n"));
    // Reopened: nothing to ask.
    p = Open_pad();
    Unload_single_view(ViewKind::Pad);
    EXPECT_EQ(Pad_text(), text);
}

// Another program holds the database's write lock when the user closes the
// pad and says Yes: the error is shown and the pad stays open with its text,
// which the next closing saves.
TEST_F(Pad, AFailedSaveOnClosingKeepsThePadAndItsText) {
    f_pad* p = Open_pad();
    ASSERT_NE(p, nullptr);
    Type(p->t_testo, QStringLiteral("not to be lost"));
    {
        testsupport::OtherProgramWriting other(db_path);
        world.dialogs->answerMessage(Answer::Yes);
        world.dialogs->answerMessage(Answer::Ok);
        QTest::mouseClick(p->b_cancel, Qt::LeftButton);
        ASSERT_EQ(world.dialogs->messages().size(), 2);
        EXPECT_TRUE(world.dialogs->messages()[1].startsWith(QStringLiteral("Error 3008 - "))) << world.dialogs->messages()[1].toStdString();
        EXPECT_TRUE(GLB_pad_open);
        EXPECT_EQ(Single_view(ViewKind::Pad), p);
        EXPECT_EQ(p->t_testo->toPlainText(), QStringLiteral("not to be lost"));
    }
    world.dialogs->answerMessage(Answer::Yes);
    QTest::mouseClick(p->b_cancel, Qt::LeftButton);
    EXPECT_FALSE(GLB_pad_open);
    EXPECT_EQ(Pad_text(), QStringLiteral("not to be lost"));
}

TEST_F(Pad, SaveAsWritesTheFileWithALineEndAndRemembersIt) {
    f_pad* p = Open_pad();
    ASSERT_NE(p, nullptr);
    p->t_testo->setPlainText(QStringLiteral("abc\ndef"));
    const QString target = world.path(QStringLiteral("pad.txt"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer text");
    }
    world.dialogs->answerSaveFile(target);
    QTest::mouseClick(p->b_save_as, Qt::LeftButton);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("abc\r\ndef\r\n"));
    EXPECT_EQ(Parametro_da_registro(QStringLiteral("last_saved_file")), target);
    // Cancel writes nothing; the pad row is not touched by save as.
    world.dialogs->answerSaveFile(QString());
    QTest::mouseClick(p->b_save_as, Qt::LeftButton);
    EXPECT_EQ(Pad_text(), QString());
}

TEST_F(Pad, ExportIsDatedAndGoesToAFreshPrivateFile) {
    f_pad* p = Open_pad();
    ASSERT_NE(p, nullptr);
    p->t_testo->setPlainText(QStringLiteral("to\nprint"));
    p->Export_text_to_notepad();
    const QString first = p->Last_export();
    p->Export_text_to_notepad();
    EXPECT_NE(p->Last_export(), first);
    EXPECT_TRUE(QFileInfo(first).fileName().startsWith(QStringLiteral("TMP.")));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".") + GLB_editor_extension));
    QFile f(first);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    const QRegularExpression dated(QStringLiteral("^ {25}\\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d\r\nto\r\nprint\r\n$"));
    EXPECT_TRUE(dated.match(text).hasMatch()) << text.toStdString();
    EXPECT_EQ(Pad_text(), QString());  // the export does not save
}

TEST(PadRules, ExportTextLayout) {
    EXPECT_EQ(Pad_export_text(QDateTime(QDate(2026, 3, 4), QTime(5, 6)), QStringLiteral("x")),
              QString(25, QLatin1Char(' ')) + QStringLiteral("04/03/26 05:06\r\nx\r\n"));
    EXPECT_EQ(Pad_export_text(QDateTime(QDate(2026, 3, 4), QTime(5, 6)), QStringLiteral("a\nb\r\nc")),
              QString(25, QLatin1Char(' ')) + QStringLiteral("04/03/26 05:06\r\na\r\nb\r\nc\r\n"));
}

// A pad holding one line of a megabyte without a blank opens and takes a key
// at once (the box used to look for a word boundary across the whole line
// for every wrapped line: minutes).
TEST_F(Pad, ALineOfAMegabyteWithoutABlankOpensAndTakesAKey) {
    Open_pad();
    const QString line(1000000, QLatin1Char('z'));
    Sql(QStringLiteral("update repos set item_content=? where collection='pad'"), {line});
    testsupport::Cpu_timer t;
    t.start();
    f_pad* p = Open_pad();
    ASSERT_NE(p, nullptr);
    QApplication::processEvents();
    p->t_testo->setFocus();
    p->t_testo->moveCursor(QTextCursor::End);
    QTest::keyClicks(p->t_testo, QStringLiteral("!"));
    QApplication::processEvents();
    QTest::keyClick(p->t_testo, Qt::Key_F12);
    EXPECT_LT(t.elapsed(), 20000);  // half a minute before the mend, a second or two after
    EXPECT_EQ(p->t_testo->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(Pad_text(), line + QStringLiteral("!"));
}

// A pad of megabytes of lines, ended in any way, shows under the hourglass
// and closes without a question and without being read back; a typed key
// still asks.
TEST_F(Pad, ALongTextOfManyLinesClosesWithoutAQuestion) {
    Open_pad();
    QString text = QStringLiteral("lone\rmac\n\rline\u2028para\u2029");
    while (text.size() < 4 * 1024 * 1024) text += QStringLiteral("a line of the pad \U0001F600\r\n");
    Sql(QStringLiteral("update repos set item_content=? where collection='pad'"), {text});
    // Each change of the pointer, with the length of the text the pad shows then.
    static std::vector<std::pair<bool, qsizetype>> busy;
    busy.clear();
    const auto previous = platform::setBusyCursorHandler([](bool on) {
        qsizetype shown = 0;
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<f_pad*>(w)) shown = static_cast<f_pad*>(w)->t_testo->document()->characterCount();
        busy.emplace_back(on, shown);
    });
    f_pad* p = Open_pad();
    platform::setBusyCursorHandler(previous);
    ASSERT_NE(p, nullptr);
    // The hourglass goes once the text is shown.
    ASSERT_EQ(busy.size(), 2u);
    EXPECT_TRUE(busy[0].first);
    EXPECT_FALSE(busy[1].first);
    EXPECT_GT(busy[1].second, 4 * 1000 * 1000);
    QTest::keyClick(p->t_testo, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(GLB_pad_open);
    EXPECT_TRUE(world.dialogs->prompts.empty());
    EXPECT_EQ(Pad_text(), text);

    p = Open_pad();
    ASSERT_NE(p, nullptr);
    p->t_testo->setFocus();
    QTest::keyClicks(p->t_testo, QStringLiteral("!"));
    world.dialogs->answerMessage(Answer::Yes);
    QTest::keyClick(p->t_testo, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(world.dialogs->prompts.size(), 1u);
    EXPECT_TRUE(Pad_text().startsWith(QStringLiteral("!lone\r\nmac\r\n\r\nline\r\npara\r\n")));
}

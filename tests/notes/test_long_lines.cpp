// A content of one line of a megabyte without a blank (a pasted key, a data
// dump, a picture written out as text) opens, takes a key and saves in the
// editor, the sticky note and the tree's content box without freezing them.
#include <QElapsedTimer>
#include <QTreeWidget>

#include "store/view_protocol.h"
#include "tests/notes/notes_world.h"

using namespace notes_test;

namespace {

class LongLines : public NotesTest {
protected:
    void SetUp() override {
        Open_store({{.collection = "Agenda", .cat = "Work", .title = "dump"},
                    {.collection = "Agenda", .cat = "Work", .title = "words"}});
        dump = Item_nr_of(QStringLiteral("dump"));
        Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {kLine, dump});
    }
    const QString kLine = QStringLiteral("start ") + QString(1000000, QLatin1Char('a'));
    // Half a minute to minutes before the mend; one to two seconds after, a few on a busy machine.
    static constexpr qint64 kPatienceMs = 20000;
    qint64 dump = 0;
};

}  // namespace

TEST_F(LongLines, TheEditorAndTheNoteOpenTypeAndSave) {
    for (bool sticky : {false, true}) {
        SCOPED_TRACE(sticky ? "note" : "editor");
        QElapsedTimer t;
        t.start();
        f_edit* e = Open_editor(dump, sticky);
        ASSERT_NE(e, nullptr);
        QApplication::processEvents();
        Type(e->t_testo, QStringLiteral("!"));
        QApplication::processEvents();
        QTest::keyClick(e->t_testo, Qt::Key_F12);
        EXPECT_LT(t.elapsed(), kPatienceMs);
        EXPECT_EQ(e->t_testo->wordWrapMode(), QTextOption::WrapAnywhere);
        EXPECT_EQ(Field(dump, QStringLiteral("item_content")), kLine + QStringLiteral("!"));
        Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {kLine, dump});
        GLB_save_without_asking = true;
        Unload_view(e);
        GLB_save_without_asking = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LongLines, TheTreeShowsItAndTakesAKey) {
    QElapsedTimer t;
    t.start();
    GLB_select_item_nr = dump;
    Show_single_view(ViewKind::Tree);
    auto* tree = static_cast<f_tree*>(Single_view(ViewKind::Tree));
    ASSERT_NE(tree, nullptr);
    QApplication::processEvents();
    tree->Edit_box->setFocus();
    tree->Edit_box->moveCursor(QTextCursor::End);
    QTest::keyClicks(tree->Edit_box, QStringLiteral("!"));
    QApplication::processEvents();
    QTest::keyClick(tree->Edit_box, Qt::Key_F12);
    EXPECT_LT(t.elapsed(), kPatienceMs);
    EXPECT_EQ(tree->Edit_box->wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(Field(dump, QStringLiteral("item_content")), kLine + QStringLiteral("!"));
    // The next item, of ordinary words, is shown as well.
    tree->Go_to_tree_item(Item_nr_of(QStringLiteral("words")));
    EXPECT_TRUE(tree->Edit_box->toPlainText().isEmpty());
}

// One paragraph of megabytes of words without a line end (a page pasted from
// the web) held the editor and the note for tens of seconds, and every key as
// long. It opens at once; a search finds a word far in it, and what is typed
// there is saved in place, with no line end the user did not type.
TEST_F(LongLines, AHugeParagraphOpensFindsAndSavesInTheEditorAndTheNote) {
    QString paragraph;
    for (int i = 0; paragraph.size() < 4'000'000; ++i)
        paragraph += QStringLiteral("the quick brown fox jumps over the lazy dog %1, ").arg(i);
    paragraph += QStringLiteral("needle.");
    const qsizetype needle = paragraph.size() - 7;
    for (bool sticky : {false, true}) {
        SCOPED_TRACE(sticky ? "note" : "editor");
        Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {paragraph, dump});
        QElapsedTimer t;
        t.start();
        f_edit* e = Open_editor(dump, sticky);
        ASSERT_NE(e, nullptr);
        e->t_testo->viewport()->repaint();
        QApplication::processEvents();
        world.dialogs->answerInput(QStringLiteral("needle"));
        QTest::keyClick(e->t_testo, Qt::Key_F3);
        EXPECT_EQ(e->t_testo->textCursor().selectedText(), QStringLiteral("needle"));
        QTest::keyClicks(e->t_testo, QStringLiteral("pin"));  // in place of the word found
        QTest::keyClick(e->t_testo, Qt::Key_F12);
        EXPECT_LT(t.elapsed(), 5000) << "opening, finding and saving took " << t.elapsed() << " ms";
        const QString stored = Field(dump, QStringLiteral("item_content"));
        EXPECT_TRUE(stored == QString(paragraph).replace(needle, 6, QStringLiteral("pin")))
            << "saved " << stored.size() << " characters, " << stored.count(QLatin1Char('\n')) << " line ends";
        GLB_save_without_asking = true;
        Unload_view(e);
        GLB_save_without_asking = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

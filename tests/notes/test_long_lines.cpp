// A content of one line of a megabyte without a blank (a pasted key, a data
// dump, a picture written out as text) opens, takes a key and saves in the
// editor, the sticky note and the tree's content box without freezing them.
#include <QTreeWidget>

#include "frame/view_protocol.h"
#include "tests/notes/notes_world.h"
#include "tests/support/cpu_timer.h"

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
        testsupport::Cpu_timer t;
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
    testsupport::Cpu_timer t;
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

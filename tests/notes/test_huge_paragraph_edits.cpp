// A content of one long paragraph without line ends (a pasted log line, a
// data dump) keeps every character the user typed or pasted: keys, a
// deletion, a copy and paste across its middle and an undo there save exactly
// the expected text, with no line end the user never typed.
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QHash>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSet>
#include <QTextCursor>

#include "frame/view_protocol.h"
#include "notes/pad.h"
#include "notes/tree_window.h"
#include "platform/text_box.h"
#include "tests/notes/navigation_world.h"

using namespace notes_test;

namespace {

class HugeParagraphEdits : public NotesTest {
protected:
    // Letters, digits and signs without a blank, with accents, right-to-left
    // letters and an emoji near the start.
    static QString One_paragraph(int length) {
        QString text = QStringLiteral("d\u00E9but \u05E9\u05DC\u05D5\u05DD \U0001F600 ");
        const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=");
        quint32 x = 7;
        while (text.size() < length) {
            x = x * 1103515245u + 12345u;
            text += alphabet.at((x >> 16) % alphabet.size());
        }
        return text;
    }
    // Keys typing each character of text, as a keyboard layout of the
    // user's language sends them (emoji and right-to-left letters too).
    static void Type_keys(QPlainTextEdit* box, const QString& text) {
        for (int i = 0; i < text.size(); ++i) {
            const int n = text.at(i).isHighSurrogate() ? 2 : 1;
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
            QCoreApplication::sendEvent(box, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text.mid(i, n));
            QCoreApplication::sendEvent(box, &release);
            i += n - 1;
        }
    }
    static void Put_cursor(QPlainTextEdit* box, int position) {
        QTextCursor c = box->textCursor();
        c.setPosition(position);
        box->setTextCursor(c);
    }
    // A store of one item, "dump", whose content is text; its number.
    qint64 Store_dump(const QString& text) {
        Open_store({{.collection = "Agenda", .cat = "Work", .title = "dump"}});
        const qint64 dump = Item_nr_of(QStringLiteral("dump"));
        Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {text, dump});
        return dump;
    }
};

}  // namespace

TEST_F(HugeParagraphEdits, KeysCopyPasteAndUndoAroundTheMiddleSaveExactlyWhatWasTyped) {
    const QString text = One_paragraph(300000);
    const qint64 dump = Store_dump(text);
    f_edit* e = Open_editor(dump);
    ASSERT_NE(e, nullptr);
    Settle();
    QPlainTextEdit* box = e->t_testo;
    box->setFocus();
    const int middle = text.size() / 2;

    // Two keys in the middle, then a backspace.
    Put_cursor(box, middle);
    QTest::keyClicks(box, QStringLiteral("XY"));
    QTest::keyClick(box, Qt::Key_Backspace);
    QString expected = text.left(middle) + QStringLiteral("X") + text.mid(middle);

    // Twenty characters across the middle copied and pasted at the end.
    Put_cursor(box, middle - 10);
    for (int i = 0; i < 21; ++i) QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    const QString copied = expected.mid(middle - 10, 21);
    EXPECT_EQ(QApplication::clipboard()->text(), copied);
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Box_text(box), expected + copied);

    // The span, deleted in the middle and put back by an undo.
    Put_cursor(box, middle - 10);
    for (int i = 0; i < 21; ++i) QTest::keyClick(box, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    EXPECT_EQ(Box_text(box), expected.left(middle - 10) + expected.mid(middle + 11) + copied);
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    expected += copied;
    EXPECT_EQ(Box_text(box), expected);

    QTest::keyClick(box, Qt::Key_F12);
    Settle();
    const QString stored = Field(dump, QStringLiteral("item_content"));
    EXPECT_EQ(stored.size(), expected.size());
    EXPECT_EQ(stored, expected);
    EXPECT_FALSE(stored.contains(QLatin1Char('\n')));
    EXPECT_FALSE(stored.contains(QLatin1Char('\r')));
}

TEST_F(HugeParagraphEdits, ThePadSavesAnEditInTheMiddleExactly) {
    const QString text = One_paragraph(300000);
    Open_store();
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values ('pad', 'pad', 'pad', ?)"),
        {text});
    Unload_single_view(ViewKind::Pad);
    Show_single_view(ViewKind::Pad);
    auto* pad = static_cast<f_pad*>(Single_view(ViewKind::Pad));
    ASSERT_NE(pad, nullptr);
    Settle();
    QPlainTextEdit* box = pad->t_testo;
    box->setFocus();
    const int middle = text.size() / 2;
    Put_cursor(box, middle);
    QTest::keyClicks(box, QStringLiteral("!?"));
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClicks(box, QStringLiteral("#"));
    const QString expected = text.left(middle) + QStringLiteral("#") + text.mid(middle);
    EXPECT_EQ(Box_text(box), expected);
    QTest::keyClick(box, Qt::Key_F12);
    Settle();
    EXPECT_EQ(Scalar(QStringLiteral("select item_content from repos where collection='pad'")).toString(), expected);
}

namespace {

// Watches the text boxes made while it lives: the number of lines each
// document's long paragraph was laid out into, each time its layout reported
// a new size. A box that lays its text out at a width it is not shown at
// (hidden at no width, or before its window took its size) does so for
// nothing and again at its real width: a second a megabyte each time.
class Long_paragraph_layouts : public QObject {
public:
    Long_paragraph_layouts() { qApp->installEventFilter(this); }
    ~Long_paragraph_layouts() override { qApp->removeEventFilter(this); }
    QList<qreal> Lines_of(const QTextDocument* doc) const { return lines_.value(doc); }

protected:
    // A document is whole once it gets its layout as a child; its layout is
    // watched from the document's first change on, before it lays anything out.
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* doc = e->type() == QEvent::ChildAdded ? qobject_cast<QTextDocument*>(o) : nullptr;
        if (doc && !docs_.contains(doc)) {
            docs_.insert(doc);
            connect(doc, &QObject::destroyed, this, [this, doc] {
                docs_.remove(doc);
                lines_.remove(doc);
            });
            connect(
                doc, &QTextDocument::contentsChange, this,
                [this, doc] {
                    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                            [this, doc](QSizeF size) {
                                if (doc->characterCount() > 100000) lines_[doc].append(size.height());
                            });
                },
                Qt::SingleShotConnection);
        }
        return false;
    }

private:
    QSet<const QTextDocument*> docs_;
    QHash<const QTextDocument*, QList<qreal>> lines_;
};

// Laid out at the box's own width only: every size reported holds as many
// lines as the box shows.
void Expect_laid_out_at_its_width(const Long_paragraph_layouts& layouts, const QPlainTextEdit* box) {
    const QList<qreal> lines = layouts.Lines_of(box->document());
    ASSERT_FALSE(lines.isEmpty());
    for (const qreal n : lines)
        EXPECT_EQ(n, box->document()->lineCount()) << "laid out into " << n << " lines, shown in "
                                                   << box->document()->lineCount();
}

// Counts the changes of a box's text while it lives.
struct Text_changes {
    explicit Text_changes(const QPlainTextEdit* box) {
        QObject::connect(box->document(), &QTextDocument::contentsChange, &watch, [this] { ++count; });
    }
    QObject watch;
    int count = 0;
};

}  // namespace

// The pad put its text in while still hidden, where the box laid it out at no
// width, and again once it showed at its size: a paragraph of a megabyte
// took twice the time one showing of it takes. The box's paragraph is laid
// out into the lines it shows, and into no other.
TEST_F(HugeParagraphEdits, ThePadShowsALongParagraphInOneLayingOut) {
    const QString text = One_paragraph(1000000);
    Open_store();
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values ('pad', 'pad', 'pad', ?)"),
        {text});
    Unload_single_view(ViewKind::Pad);
    const Long_paragraph_layouts layouts;
    Show_single_view(ViewKind::Pad);
    auto* pad = static_cast<f_pad*>(Single_view(ViewKind::Pad));
    ASSERT_NE(pad, nullptr);
    Settle();
    EXPECT_TRUE(pad->t_testo->isVisible());
    EXPECT_EQ(Box_text(pad->t_testo), text);
    Expect_laid_out_at_its_width(layouts, pad->t_testo);
}

// The tree put the content into its box before the window took its size and
// laid it out again when it did, at another width: twice the time of one
// showing of it.
TEST_F(HugeParagraphEdits, TheTreeOpensOnALongParagraphInOneLayingOut) {
    const QString text = One_paragraph(1000000);
    const qint64 dump = Store_dump(text);
    Unload_single_view(ViewKind::Tree);
    const Long_paragraph_layouts layouts;
    f_tree* tree = Open_tree_on(dump);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Tree_item_nr, dump);
    EXPECT_TRUE(tree->Edit_box->isVisible());
    EXPECT_EQ(Box_text(tree->Edit_box), text);
    Expect_laid_out_at_its_width(layouts, tree->Edit_box);
}

// A save from the tree put the saved text back into its box, laying it out
// once more and sending the cursor and the view to the start. The stored
// text is exactly what was typed in the middle of the paragraph.
TEST_F(HugeParagraphEdits, TheTreeSavesAnEditInTheMiddleExactlyWithoutShowingItAgain) {
    const QString text = One_paragraph(1000000);
    const qint64 dump = Store_dump(text);
    f_tree* tree = Open_tree_on(dump);
    ASSERT_NE(tree, nullptr);
    QPlainTextEdit* box = tree->Edit_box;
    box->setFocus();
    const int middle = text.size() / 2;
    Put_cursor(box, middle);
    Type_keys(box, QStringLiteral("\u00E9\u05D0"));
    QTest::keyClick(box, Qt::Key_Backspace);
    Type_keys(box, QStringLiteral("\U0001F600'%_*"));
    const QString expected = text.left(middle) + QStringLiteral("\u00E9\U0001F600'%_*") + text.mid(middle);
    Settle();
    const int cursor = box->textCursor().position();
    const int scrolled = box->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    const Text_changes changes(box);
    QTest::keyClick(box, Qt::Key_F12);
    Settle();
    EXPECT_EQ(Field(dump, QStringLiteral("item_content")), expected);
    EXPECT_EQ(Scalar(QStringLiteral("select hex(item_content) from repos where item_nr=?"), {dump}).toString(),
              QString::fromLatin1(expected.toUtf8().toHex().toUpper()));
    EXPECT_EQ(Box_text(box), expected);
    EXPECT_FALSE(tree->Tree_content_changed);
    EXPECT_EQ(box->textCursor().position(), cursor);
    EXPECT_EQ(box->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(changes.count, 0);
}

// A save in another window refreshes the tree: it put its long content back
// into the box each time, a freeze as long as showing it, with the cursor and
// the view sent back to the start.
TEST_F(HugeParagraphEdits, ASaveElsewhereLeavesTheTreesLongParagraphWhereTheUserWas) {
    const QString text = One_paragraph(1000000);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "dump"},
                {.collection = "Agenda", .cat = "Home", .title = "paint", .content = "buy white"}});
    const qint64 dump = Item_nr_of(QStringLiteral("dump"));
    Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {text, dump});
    f_tree* tree = Open_tree_on(dump);
    ASSERT_NE(tree, nullptr);
    QPlainTextEdit* box = tree->Edit_box;
    Put_cursor(box, text.size() / 2);
    box->ensureCursorVisible();
    Settle();
    const int scrolled = box->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    f_edit* e = Open_editor(Item_nr_of(QStringLiteral("paint")));
    ASSERT_NE(e, nullptr);
    Settle();
    Type(e->t_testo, QStringLiteral(" and blue"));
    const Text_changes changes(box);
    QTest::keyClick(e->t_testo, Qt::Key_F12);
    Settle();
    EXPECT_EQ(Field(Item_nr_of(QStringLiteral("paint")), QStringLiteral("item_content")),
              QStringLiteral("buy white and blue"));
    EXPECT_EQ(box->textCursor().position(), text.size() / 2);
    EXPECT_EQ(box->verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(Box_text(box), text);
    EXPECT_EQ(changes.count, 0);
}

namespace {

// The processor time of keys in the middle of box's text: a few characters
// typed, then the cursor moved by arrow keys and a click, each shown.
double Keys_in_the_middle_ms(QPlainTextEdit* box) {
    box->setFocus();
    QTextCursor c = box->textCursor();
    c.setPosition(box->document()->characterCount() / 2);
    box->setTextCursor(c);
    box->ensureCursorVisible();
    Settle();
    const double t = Cpu_ms();
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_B, Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(box, key);
        box->viewport()->repaint();
    }
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect().center() + QPoint(0, 1));
    box->viewport()->repaint();
    Settle();
    return Cpu_ms() - t;
}

}  // namespace

// Every key in a paragraph of a megabyte took a second or more, most of it
// shaping the whole paragraph again to place the cursor and to move it: the
// box did more than once what a plain box of the same size does, and the
// text typed is kept exactly.
TEST_F(HugeParagraphEdits, KeysInAMegabyteParagraphTakeLessThanInAPlainBox) {
    const QString text = One_paragraph(1000000);
    const qint64 dump = Store_dump(text);
    f_edit* e = Open_editor(dump);
    ASSERT_NE(e, nullptr);
    Settle();
    const double ours = Keys_in_the_middle_ms(e->t_testo);

    QPlainTextEdit plain;
    plain.setFont(e->t_testo->font());
    plain.setWordWrapMode(e->t_testo->wordWrapMode());
    plain.setVerticalScrollBarPolicy(e->t_testo->verticalScrollBarPolicy());
    plain.resize(e->t_testo->size());
    plain.show();
    plain.document()->setPlainText(text);
    Settle();
    const double bare = Keys_in_the_middle_ms(&plain);
    std::printf("keys in the editor %.0f ms; in a plain box %.0f ms\n", ours, bare);
    // About half on a quiet machine; the fault made it more than the whole.
    // The margin leaves room for a machine busy with other tests.
    EXPECT_LT(ours, 0.8 * bare);

    QTest::keyClick(e->t_testo, Qt::Key_F12);
    Settle();
    const int middle = text.size() / 2;
    const QString stored = Field(dump, QStringLiteral("item_content"));
    EXPECT_EQ(stored, text.left(middle) + QStringLiteral("ab") + text.mid(middle));
}

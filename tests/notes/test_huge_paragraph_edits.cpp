// A content of one long paragraph without line ends (a pasted log line, a
// data dump) keeps every character the user typed or pasted: keys, a
// deletion, a copy and paste across its middle and an undo there save exactly
// the expected text, with no line end the user never typed.
#include <QApplication>
#include <QClipboard>
#include <QTextCursor>

#include "platform/text_box.h"
#include "notes/pad.h"
#include "store/view_protocol.h"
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
    static void Put_cursor(QPlainTextEdit* box, int position) {
        QTextCursor c = box->textCursor();
        c.setPosition(position);
        box->setTextCursor(c);
    }
};

}  // namespace

TEST_F(HugeParagraphEdits, KeysCopyPasteAndUndoAroundTheMiddleSaveExactlyWhatWasTyped) {
    const QString text = One_paragraph(300000);
    Open_store({{.collection = "Agenda", .cat = "Work", .title = "dump"}});
    const qint64 dump = Item_nr_of(QStringLiteral("dump"));
    Sql(QStringLiteral("update repos set item_content=? where item_nr=?"), {text, dump});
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

// The pad put its text in while still hidden, where the box laid it out at no
// width, and again once it showed at its size: a paragraph of a megabyte
// took twice the time one showing of it takes.
TEST_F(HugeParagraphEdits, ThePadShowsALongParagraphInOneLayingOut) {
    const QString text = One_paragraph(1000000);
    Open_store();
    Sql(QStringLiteral("insert into repos (collection, cat, item_title, item_content) values ('pad', 'pad', 'pad', ?)"),
        {text});
    Unload_single_view(ViewKind::Pad);
    double t = Cpu_ms();
    Show_single_view(ViewKind::Pad);
    auto* pad = static_cast<f_pad*>(Single_view(ViewKind::Pad));
    ASSERT_NE(pad, nullptr);
    Settle();
    const double open = Cpu_ms() - t;
    EXPECT_EQ(Box_text(pad->t_testo), text);

    // One showing of the same text in a box of the same size and font.
    QPlainTextEdit box;
    box.setFont(pad->t_testo->font());
    box.resize(pad->t_testo->size());
    box.show();
    Settle();
    t = Cpu_ms();
    Set_box_long_plain_text(&box, text);
    Settle();
    const double once = Cpu_ms() - t;
    std::printf("pad opened in %.0f ms; one showing takes %.0f ms\n", open, once);
    // Twice the time before the mend; the bound leaves room for a busy machine.
    EXPECT_LT(open, 1.35 * once);
}

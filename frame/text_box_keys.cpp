// Keys that text boxes of every window share.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include "frame/item_running.h"
#include "platform/clock.h"

// Acts only on key code 84 with shift state 3, and changes neither argument. The stamp goes in
// before a selection, which stays in the text: "abcdef" with "cd" selected becomes "ab", the
// stamp, then "cdef".
void Insert_date_time(QWidget* text_box, int& KeyCode, int& Shift) {
    if (KeyCode != 84 || Shift != 3 || !text_box) return;
    const QString stamp = General_date_text(platform::now()) + QLatin1Char(' ');
    if (auto* line = qobject_cast<QLineEdit*>(text_box)) {
        const int pos = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const QString text = line->text();
        line->setText(text.left(pos) + stamp + text.mid(pos));
        line->setCursorPosition(pos + stamp.size());
        return;
    }
    auto insertAt = [&](QTextCursor cursor, auto* box) {
        const int pos = qMin(cursor.anchor(), cursor.position());
        // insertText replaces whatever the cursor has selected, so the selection is dropped first.
        // The smaller of anchor and position is its start, whichever way it was dragged.
        cursor.clearSelection();
        cursor.setPosition(pos);
        cursor.insertText(stamp);
        box->setTextCursor(cursor);
    };
    if (auto* plain = qobject_cast<QPlainTextEdit*>(text_box)) insertAt(plain->textCursor(), plain);
    else if (auto* rich = qobject_cast<QTextEdit*>(text_box)) insertAt(rich->textCursor(), rich);
}

#pragma once
// Showing a content of any length in a plain text box of the notes windows.
//
// The box's own setter goes over the whole text a second time to give it
// the cursor's format; for a content of megabytes that doubles the wait. The
// text goes straight into the box's document instead, wrapped as the boxes
// wrap (platform/text_box.h), with the cursor at the start and nothing to
// undo. What the box then gives back is Text_as_box_holds of the text.

#include <QPlainTextEdit>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include "platform/text_box.h"

inline void Show_long_text(QPlainTextEdit* box, const QString& text) {
    const QTextOption::WrapMode mode =
        Has_long_unbroken_run(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (box->wordWrapMode() != mode) {
        // The old text goes first so that it is not laid out again in the new mode.
        box->document()->clear();
        box->setWordWrapMode(mode);
    }
    box->document()->setPlainText(text);
    box->document()->setModified(false);
    box->moveCursor(QTextCursor::Start);
}

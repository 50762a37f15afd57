#pragma once
// The text of a plain text box as the user sees and typed it.

#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <QVariant>

#include "platform/guard.h"

// QPlainTextEdit::toPlainText() turns no-break spaces into blanks, so a
// content pasted from a web page or typed in French would lose them on the
// next save, and a stored text would never equal the box. The raw text keeps
// every character; only its paragraph and line separators become line feeds.
inline QString Box_text(const QPlainTextEdit* box) {
    QString text = box->document()->toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    return text;
}

// A box wraps at word boundaries. A run of thousands of characters without a
// blank or a line end would make it look for a word boundary across the whole
// run for every wrapped line (a megabyte took minutes to show and every key
// seconds); a text holding such a run wraps anywhere instead.
inline constexpr int kLongestWrappedRun = 2000;

inline bool Has_long_unbroken_run(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) run = 0;
        else if (++run > kLongestWrappedRun) return true;
    }
    return false;
}

// A box forgets how it shaped a paragraph once the paragraph is laid out, and
// shapes the whole paragraph again to place the cursor, to move it by a key or
// a click and to draw: in a paragraph of a megabyte every key pressed did so
// three times over and each arrow key once (a second or more a key). The long
// paragraph the cursor stands in keeps its shaping from one laying out to the
// next (about 35 bytes a character, until it is laid out again); paragraphs
// the cursor never entered, and short ones, keep nothing.
inline constexpr int kLongestParagraphShapedAgain = 10000;

// Keeps the shaping of the long paragraph the box's cursor stands in, as the
// cursor moves and as text is typed or pasted. Once per box.
inline void Keep_long_paragraphs_shaped(QPlainTextEdit* box) {
    static const char* const kKept = "zedozada_long_paragraphs_kept";
    if (box->property(kKept).toBool()) return;
    box->setProperty(kKept, true);
    auto keep = [box] {
        const QTextBlock b = box->textCursor().block();
        if (b.isValid() && b.length() > kLongestParagraphShapedAgain && !b.layout()->cacheEnabled())
            b.layout()->setCacheEnabled(true);
    };
    keep();
    platform::connectGuarded(box, &QPlainTextEdit::cursorPositionChanged, box, keep);
}

// Gives the box the wrapping of text, as above.
inline void Wrap_box_for(QPlainTextEdit* box, const QString& text) {
    Keep_long_paragraphs_shaped(box);
    const QTextOption::WrapMode mode =
        Has_long_unbroken_run(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (box->wordWrapMode() != mode) {
        // The old text goes first so that it is not laid out again in the new mode.
        box->document()->clear();
        box->setWordWrapMode(mode);
    }
}

// Shows text in the box, wrapped as above.
inline void Set_box_plain_text(QPlainTextEdit* box, const QString& text) {
    Wrap_box_for(box, text);
    box->setPlainText(text);
}

// Shows a text of any length in the box, wrapped as above. The box's own
// setter goes over the whole text a second time to give it the cursor's
// format, which doubles the wait for a content of megabytes: the text goes
// straight into the box's document instead, with the cursor at the start and
// nothing to undo.
inline void Set_box_long_plain_text(QPlainTextEdit* box, const QString& text) {
    Wrap_box_for(box, text);
    box->document()->setPlainText(text);
    box->document()->setModified(false);
    box->moveCursor(QTextCursor::Start);
}

// Items' texts are shown as the user typed them: a title like "<b>x</b>" or
// "<img src=...>" is text, never markup. A tool tip, which the toolkit takes
// for markup when it looks like some, is handed over as a paragraph that
// shows the text unchanged.
inline QString Plain_tool_tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

#pragma once
// The text of a plain text box as the user sees and typed it.

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>
#include <QTextOption>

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

// Shows text in the box, wrapped as above.
inline void Set_box_plain_text(QPlainTextEdit* box, const QString& text) {
    const QTextOption::WrapMode mode =
        Has_long_unbroken_run(text) ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (box->wordWrapMode() != mode) {
        // The old text goes first so that it is not laid out again in the new mode.
        box->clear();
        box->setWordWrapMode(mode);
    }
    box->setPlainText(text);
}

// Items' texts are shown as the user typed them: a title like "<b>x</b>" or
// "<img src=...>" is text, never markup. A tool tip, which the toolkit takes
// for markup when it looks like some, is handed over as a paragraph that
// shows the text unchanged.
inline QString Plain_tool_tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

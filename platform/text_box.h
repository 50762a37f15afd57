#pragma once
// The text of a plain text box as the user sees and typed it.

#include <QPlainTextEdit>
#include <QString>
#include <QTextDocument>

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

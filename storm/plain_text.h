#pragma once
// Items' texts are shown as the user typed them: a title like "<b>x</b>" or
// "<img src=...>" is text, never markup. Labels take plain text; a tool tip,
// which the toolkit takes for markup when it looks like some, is handed
// over as a paragraph that shows the text unchanged.

#include <QString>
#include <QTextDocument>

namespace storm_text {

inline QString Plain_tool_tip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace storm_text

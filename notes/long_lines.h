#pragma once
// Shows a text in a plain text box that wraps at word boundaries. A run of
// thousands of characters without a blank or a line end would make the box
// look for a word boundary across the whole run for every wrapped line (a
// megabyte took minutes to show and every key seconds); a text holding such
// a run wraps anywhere instead.

#include <QPlainTextEdit>
#include <QString>
#include <QTextOption>

inline constexpr int kLongestWrappedRun = 2000;

inline bool Has_long_unbroken_run(const QString& text) {
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) run = 0;
        else if (++run > kLongestWrappedRun) return true;
    }
    return false;
}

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

#pragma once
// Cutting a text to a width without cutting a character in half.

#include <QString>

// The first n text units of text, less a character of two units (an emoji)
// that the cut would split: it is left out whole.
inline QString Left_whole_characters(const QString& text, qsizetype n) {
    QString left = text.left(n);
    if (left.size() < text.size() && !left.isEmpty() && left.back().isHighSurrogate()) left.chop(1);
    return left;
}

// The LIKE matcher: a pattern and a text, one per line. A text made literal
// matches itself, "*" matches anything, and the quoting of a text made of "?"
// or "*" for a LIKE pattern finds that text and no other; a word of letters
// and digits is found wherever the text, folded, holds it folded.
#include <string>

#include "platform/jet_sql.h"
#include "store/session.h"
#include "store/text_rules.h"
#include "tests/fuzz/fuzz_target.h"

ZEDOZADA_FUZZ_TARGET(jet_like) {
    const QStringList p = fuzz::parts(data, size, 2);
    const QString& pattern = p[0];
    const QString& text = p[1];
    (void)platform::jetLike(pattern, text);
    ZEDOZADA_FUZZ_CHECK(platform::jetLike(store_detail::Like_pattern_literal(text), text), "a literal misses its text");
    ZEDOZADA_FUZZ_CHECK(platform::jetLike(QStringLiteral("*"), text), "\"*\" misses a text");
    // A word of letters and digits (of any alphabet) searched anywhere:
    // found where the text, folded character by character, holds it folded.
    QString word;
    for (QChar c : pattern)
        if (!c.isSurrogate() && c.isLetterOrNumber()) word += c;
    if (!word.isEmpty()) {
        std::u32string folded, folded_word;
        for (char32_t c : text.toUcs4()) folded += QChar::toCaseFolded(c);
        for (char32_t c : word.toUcs4()) folded_word += QChar::toCaseFolded(c);
        const bool holds = folded.find(folded_word) != std::u32string::npos;
        ZEDOZADA_FUZZ_CHECK(platform::jetLike(QLatin1Char('*') + word + QLatin1Char('*'), text) == holds,
                            QStringLiteral("*%1* and the folded text disagree").arg(word));
    }
    const bool wildcards = !pattern.isEmpty() && (pattern.count(QLatin1Char('?')) == pattern.size() ||
                                                  pattern.count(QLatin1Char('*')) == pattern.size());
    const QString quoted = Sql_escape(pattern, true);
    if (wildcards) {
        ZEDOZADA_FUZZ_CHECK(platform::jetLike(quoted, pattern), quoted + QStringLiteral(" misses ") + pattern);
        ZEDOZADA_FUZZ_CHECK(pattern.size() == 1 || !platform::jetLike(quoted, pattern.left(1)),
                            "a quoted pattern matches one character");
    }
    return 0;
}

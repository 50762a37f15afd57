// The LIKE matcher: a pattern and a text, one per line. A text made literal
// matches itself, "*" matches anything, and the quoting of a text made of "?"
// or "*" for a LIKE pattern finds that text and no other.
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

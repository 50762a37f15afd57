// The SQL text scanner: where quotes, brackets and comments begin and end,
// and what the engine and the dialect read through it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "platform/jet_sql.h"
#include "platform/sql_scan.h"

namespace {

// The pieces as "<kind>:<text>" (S space, W word, Q quoted, C comment, O other).
QStringList pieces(const QString& sql) {
    QStringList out;
    // The kind is an index into "SWQCO", so the scanner's kinds must keep the order space, word,
    // quoted, comment, other. The end is exclusive: in a='it''s' the quoted piece has start 2 and
    // end 9, seven characters.
    for (const platform::SqlPiece& p : platform::scanSql(sql))
        out << QStringLiteral("%1:%2").arg(QChar("SWQCO"[p.kind]), sql.mid(p.start, p.end - p.start));
    return out;
}

// A doubled quote stays inside its run, and a run left open reaches the end of the text. A line
// comment stops before its newline, which comes back as a space piece.
TEST(SqlScan, QuotesBracketsAndCommentsAreSingleRuns) {
    struct Case {
        const char* sql;
        QStringList expected;
    };
    const Case cases[] = {
        {"a='it''s'", {"W:a", "O:=", "Q:'it''s'"}},
        {"\"x\"\"y\" `b`", {"Q:\"x\"\"y\"", "S: ", "Q:`b`"}},
        {"[a -- b]", {"Q:[a -- b]"}},
        {"x -- 'no\ny", {"W:x", "S: ", "C:-- 'no", "S:\n", "W:y"}},
        {"/* [ ' */z", {"C:/* [ ' */", "W:z"}},
        {"'open", {"Q:'open"}},
        {"[open", {"Q:[open"}},
        {"/* open", {"C:/* open"}},
        {"a-b/c", {"W:a", "O:-", "W:b", "O:/", "W:c"}},
        {"f$1_(?)", {"W:f$1_", "O:(", "O:?", "O:)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(pieces(QString::fromUtf8(c.sql)), c.expected);
    }
}

// A call is the word followed by an opening parenthesis, with or without a space between. The word
// keeps its case inside the added quotes; after a dot, or with no parenthesis, it stays bare.
TEST(SqlScan, TheDialectQuotesLeftAndRightCallsOnlyOutsideQuotesAndComments) {
    struct Case {
        const char* sql;
        const char* expected;
    };
    const Case cases[] = {
        {"select left(a, 2), RIGHT (b,1) from t", "select \"left\"(a, 2), \"RIGHT\" (b,1) from t"},
        {"select 'left(' || [right(] from t -- left(\n", "select 'left(' || [right(] from t -- left(\n"},
        {"select t.left(1), left from t", "select t.left(1), left from t"},
        {"select 'it''s left(' , left(x,1)", "select 'it''s left(' , \"left\"(x,1)"},
        {"/* right( */ right(x,1)", "/* right( */ \"right\"(x,1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(platform::adaptJetSql(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected));
    }
}

}  // namespace

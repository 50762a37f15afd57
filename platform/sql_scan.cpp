/*
 * Cuts SQL text into adjoining pieces in one pass from left to right, without judging whether the
 * SQL is valid. A piece's first character picks its kind, j moves to one past its end, and the
 * next piece starts there. Pieces hold offsets rather than text, so a caller needs the scanned
 * text beside them.
 */
#include "platform/sql_scan.h"

namespace platform {

namespace {

bool wordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

}  // namespace

std::vector<SqlPiece> scanSql(QStringView sql) {
    std::vector<SqlPiece> pieces;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // Starting one past i makes every pass advance, even for a lone character.
        qsizetype j = i + 1;
        SqlPiece::Kind kind = SqlPiece::Other;
        if (c.isSpace()) {
            while (j < n && sql[j].isSpace()) ++j;
            kind = SqlPiece::Space;
        } else if (wordChar(c)) {
            while (j < n && wordChar(sql[j])) ++j;
            kind = SqlPiece::Word;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            for (;;) {
                while (j < n && sql[j] != c) ++j;
                // For 'it''s' j stops at 3, sees the quote at 4, goes on from 5 and closes at 6,
                // giving one piece [0, 7).
                if (j + 1 < n && sql[j + 1] == c) {  // a doubled quote
                    j += 2;
                    continue;
                }
                break;
            }
            j = j < n ? j + 1 : n;
            kind = SqlPiece::Quoted;
        } else if (c == QLatin1Char('[')) {
            while (j < n && sql[j] != QLatin1Char(']')) ++j;
            j = j < n ? j + 1 : n;
            kind = SqlPiece::Quoted;
        } else if (c == QLatin1Char('-') && j < n && sql[j] == QLatin1Char('-')) {
            while (j < n && sql[j] != QLatin1Char('\n')) ++j;
            // The line feed stays out of the comment and begins a Space piece.
            kind = SqlPiece::Comment;
        } else if (c == QLatin1Char('/') && j < n && sql[j] == QLatin1Char('*')) {
            j = i + 2;
            while (j < n && !(sql[j] == QLatin1Char('*') && j + 1 < n && sql[j + 1] == QLatin1Char('/'))) ++j;
            j = j < n ? j + 2 : n;
            kind = SqlPiece::Comment;
        }
        pieces.push_back({kind, i, j});
        i = j;
    }
    return pieces;
}

}  // namespace platform

#pragma once
// The program's SQL dialect, registered on every connection:
//  - LIKE with Jet's pattern rules: "*" any run of characters, "?" one
//    character, "#" one digit, "[abc]" "[a-z]" one of a list or range,
//    "[!abc]" none of them; "[*]" "[?]" "[#]" "[[]" stand for the character
//    itself. Letters compare case-insensitively (all alphabets).
//  - Jet functions with Jet's meaning: cvdate, val, len, now, date, left,
//    right, mid, instr, trim, ltrim, rtrim, ucase, lcase, iif, nz, year,
//    month, day, format (dates only: "yyyy/mm/dd" style patterns).
//  - collation SEQNUM: texts holding numbers ("000" positions) compare by
//    their number, then as text.

#include <QString>

struct sqlite3;

namespace platform {

// Registers the dialect on a connection. Raises platform::Error on failure.
void registerJetSql(sqlite3* db);

// SQL text as SQLite's parser must read it: the calls Left( and Right( (join
// words to SQLite) become calls of the quoted names. Everything else stays.
QString adaptJetSql(const QString& sql);

// The LIKE rule on its own (pattern, text).
bool jetLike(const QString& pattern, const QString& text);

// Jet's Val: the leading number of a text ("12abc" -> 12, " 3.5" -> 3.5,
// "&H1F" -> 31, "abc" -> 0).
double jetVal(const QString& text);

}  // namespace platform

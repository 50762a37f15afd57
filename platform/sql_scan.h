#pragma once
// The one reader of SQL text that knows where quotes, brackets and comments
// begin and end. The engine layer (which selects are updatable) and the
// dialect (which names are calls) both read SQL through it.

#include <QStringView>
#include <vector>

namespace platform {

struct SqlPiece {
    enum Kind {
        Space,    // a run of blanks
        Word,     // letters, digits, "_" and "$"
        Quoted,   // '...', "...", `...` (a doubled quote stays inside), [...]
        Comment,  // "--" to the end of the line, "/* ... */"
        Other,    // any other single character
    } kind;
    qsizetype start;  // the piece is text [start, end)
    qsizetype end;
};

// Splits the text into pieces, in order, covering it whole. An unclosed quote,
// bracket or comment runs to the end of the text.
std::vector<SqlPiece> scanSql(QStringView sql);

}  // namespace platform

#pragma once
// How many items carry a title, for the similar-title marker of the display
// lines ("+"): 0, 1, or 2 and more.
//
// The counts are read again when the session's own connection has written
// since (its change count moved), or when another connection may have
// committed: that is asked of the database (PRAGMA data_version) once per turn
// of the event loop and at the start of every transaction, such as the one of
// a refresh of all views. After a change the first titles asked are counted
// one by one on the title index (a refresh of the open maps asks for a few
// hundred); past a few thousand, the one grouped query over every title, which
// costs a read of the whole index, answers the rest (a report of every item).
// Titles compare as the engine's NOCASE does: ASCII letters without case.

#include <QString>

namespace title_counts_module {
void reset();  // forgets the counts
}

// How many items carry the title: 0, 1, or 2 and more (a title counted alone
// stops at 2). Engine errors pass to the caller.
int Title_count(const QString& title);

// How many title-count queries have run (the tests count them).
int Title_count_queries();

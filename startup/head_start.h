#pragma once
// The opening's longest step, the compaction of the database, begun ahead
// of the opening's own order on a thread of its own: as the program starts,
// for the file the opening is expected to open (the copy is written while Qt
// starts, the program is wired and the progress window goes up), and at each
// opening as the progress window goes up.
//
// The thread does what the opening does up to its compaction and no more:
// it takes the file's exclusive lock, checks that the file is a database of
// this program and writes the compacted copy beside it, checked and flushed,
// while it looks for other programs that have the file open. It stops at the
// first thing that is not as expected (no file, a file that needs a password,
// one that cannot be written, one that is in use, one of another program, a
// failed copy), and then leaves nothing behind: the opening does all its
// work itself and says what is wrong, as it always did. An error of the open
// itself (a wrong password, a damaged file; not a file in use, which may be
// free by the time the opening opens it) is handed over as it was met, not
// met twice, by a head start begun by the opening; one begun with the
// program drops it, as the file may have changed since. The opening asks
// the answers of the looks for other programs where it asks its own, and
// the copy takes the file's place only after every check of the opening.
//
// One head start runs at a time.

#include <QHash>
#include <QString>
#include <exception>
#include <functional>
#include <future>
#include <memory>

#include "platform/db.h"
#include "startup/database_file.h"

// Begins the compaction of db_path opened with password (nothing when the
// path is empty or a head start runs); hand_over_open_error as above.
void Begin_head_start(const QString& db_path, const QString& password, bool hand_over_open_error);

// Whether a head start works on db_path with that password. Any other head
// start is ended first: its copy removed, its lock let go.
bool Head_start_begun_for(const QString& db_path, const QString& password);

// Whether the head start begun with the program for db_path has its copy
// written, checked and ready for the opening: nothing of the compaction is
// left to wait for.
bool Head_start_ready_for(const QString& db_path);

struct Head_start {
    // The exclusive connection holding the file's lock; null when the head
    // start stopped short of a written copy.
    std::unique_ptr<platform::Database> holder;
    Compacted_copy copy;
    // The look for other programs begun before the lock, with the holder.
    std::future<bool> open_elsewhere;
    // What the open or the lock raised; the opening raises it where it
    // opens the file.
    std::exception_ptr open_error;
};

// Waits for the head start begun for the opening's file and hands over its
// lock and copy; empty when there is none. While it waits, it calls
// prepare_window with the main window's place remembered in the file (by
// key in lower case), which the head start reads before its copy, so that
// the window is built, not shown, and ready to be shown.
using Window_preparation = std::function<void(const QHash<QString, QString>& place)>;
Head_start Take_head_start(const Window_preparation& prepare_window = {});

// Ends a head start nobody took (the program showed a picture, or the
// opening chose another file): the copy is removed, the lock let go.
void End_head_start();

#pragma once
// The database file as the opening finds it, and the compacted copy written
// beside it: what the compaction needs before any window exists.

#include <QString>
#include <future>

#include "platform/db.h"
#include "platform/error.h"

// A compacted copy of the database, written and checked beside it under a
// working name, not yet in its place; dropped before it takes the place, it
// is removed with its journal.
class Compacted_copy {
public:
    Compacted_copy() = default;
    Compacted_copy(Compacted_copy&& other) noexcept;
    Compacted_copy& operator=(Compacted_copy&& other) noexcept;
    ~Compacted_copy();
    bool written() const { return !path.isEmpty(); }

    QString path;
    // The look for programs that opened the database while the copy was
    // written, begun once it was written.
    std::future<bool> open_elsewhere;
};

// Writes the compacted copy of the database held by the exclusive connection
// holder, checked and flushed; the folder is flushed.
Compacted_copy Write_compacted_copy(platform::Database& holder, const QString& db_path);
// Whether a program other than this one has the file open, asked on a thread
// of its own: the answer walks through the open files of every process.
std::future<bool> Open_elsewhere_asked(const QString& db_path);
// Why the program cannot work on the file where it is: the file, or the
// folder that takes its journal, its copies and its backups, cannot be
// written, or their names would pass the file system's limits
// (Long_name_reason). Empty when both can.
QString Unwritable_reason(const QString& db_path);
// The same without the names' limits: for a file the program only writes
// into (its journal beside it), as a synchronisation's foreign database.
QString Unwritable_file_reason(const QString& db_path);
// Why a database cannot be kept under that path: the files written beside it
// (its journal, its compacted copy, its backups) take its name and up to 26
// bytes more, which would pass the file system's limit for a name (255
// bytes on most) or the engine's for a whole path (512 bytes). Said as the end of a
// sentence, with no full stop; empty when every name fits.
QString Long_name_reason(const QString& db_path);
// The database path of the command line "<database path>|<map name>" or
// "<database path>", and the map name (empty when none).
QString Database_on_command_line(const QString& command, QString* map = nullptr);

// A new name for a working file beside the database: "<db>.<random>.tmp".
QString Working_file_name(const QString& db_path);
// Raises 3343 when the file lacks a table or a field of the item store, so
// that a database of another program is refused before anything is written.
void Check_database_shape(platform::Database& db);
// The message of a file that is not a database of this program or is damaged.
platform::Error Not_our_database(const QString& db_path);
// Whether something of that name exists; the name is a name, not a pattern.
bool Name_exists(const QString& path);
// The file a database path stands for: a link gives the file it points to
// (through every link on the way), whose folder takes the compacted copy and the
// backups, so that the file the user keeps is the one that changes; any
// other path is given back as it is.
QString Database_file_of(const QString& path);

// The path the user named the open database by (the file dialog, the command
// line, the remembered path, a rename): a link that leads to GLB_db_path, or
// GLB_db_path itself.
inline QString GLB_db_named_path;
// The open database as the user knows it: the path it was named by while
// that still leads to GLB_db_path, else GLB_db_path. A link the user keeps
// (on the desktop, in a synchronised folder) is the name shown in the title
// bar and the password window, the one renamed and the one remembered; the
// file it points to is the one the engine works on.
QString Database_path_shown();

namespace database_file_module {
void reset();
}

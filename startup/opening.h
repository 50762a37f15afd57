#pragma once
// Choosing and opening a database, then showing the main window: the choice
// (a pending path, the command line, the remembered path or the file dialog),
// the password, the backups, the compaction, the schema, the session
// connection, the preferences, the main window and the start-of-session duties.
//
// Part of the session (startup/): the main window, built and shown by the
// shell above it, is reached through startup/shell_face.h.

#include <QString>
#include <future>

#include "platform/db.h"
#include "startup/database_file.h"

// first_time (use the command line): the program is starting, or the image
// viewer opens the information manager; False for a database switch.
// Returns with the database open and the main window shown, or without a
// database (password cancelled while the image viewer's main panel is open),
// or ends the program.
void start_or_restart(bool first_time);

// The new path of a database renamed by the rename command; taken and cleared
// by the next opening.
inline QString GLB_pending_db_path;
// The compaction failed and the user chose to continue: the schema step is skipped.
inline bool GLB_compaction_failed = false;

// The file types the database dialogs offer.
inline const QString kDatabaseFileFilter = QStringLiteral("Database (*.mdb;*.zuk;*.wux;*.vek)");

enum class Opening_result {
    Opened,         // database open, main window shown
    No_database,    // password cancelled while the image viewer's main panel is open
    Program_ended,  // the program must end at once
};

// The opening itself; start_or_restart ends the program when it answers Program_ended.
Opening_result Open_database_and_main_window(bool use_command_line);
// Two steps of the start of a session that do nothing (each marks a place in
// the order of the start).
void Empty_start_step();
void Start_noop();

// Adds the field date_ref (a date) as the last field of repos when it is missing.
// Needs the connection in GLB_db.
void Ensure_date_ref_field();
// The same on another connection (a synchronisation's foreign file).
void Ensure_date_ref_field(platform::Database& db);

// A backup is due when "<db>.old" is missing or was written 12 hours or more
// before now.
bool Backup_due(const QString& db_path);
// ".old.old.old" is deleted, ".old.old" becomes ".old.old.old", ".old"
// becomes ".old.old" (each when it exists); a journal beside a backup goes
// with it, never beside another one.
void Rotate_backups(const QString& db_path);
// Writes a new "<db>.old" through the engine, protected by backup_password
// (its key derived with salt when one is given): the copy is written beside
// it under a working name and checked first; only then do the backups
// rotate and the copy takes the name ".old". A file that cannot be read
// leaves every backup as it was.
void Write_backup(const QString& db_path, const QString& password, const QString& backup_password,
                  const QByteArray& salt = {});
// Writes the backup file again under new_password (its key derived with
// salt when one is given; plain when new_password is empty): a new copy
// under a working name of the database, given the backup's time, then
// renamed over it. Never rewritten in place.
void Rewrite_backup(const QString& db_path, const QString& backup, const QString& password,
                    const QString& new_password, const QByteArray& salt = {});
// The backups of a database file that is not compacted (it is open
// elsewhere): when due, a new ".old" as Write_backup makes it. Returns
// whether a copy was made.
bool Back_up_database_file(const QString& db_path, const QString& password);

// Compacts the database held by the exclusive connection holder: its
// compacted copy (the one given, else one written now) takes the database's
// place while the lock is still held, once no program has opened the file
// meanwhile; the folder is flushed. With keep_as_backup the file as it was
// becomes "<db>.old" (the backups rotate once it has its new name ready). On
// failure the database file is as it was and the copy is gone.
void Compact_database_file(platform::Database& holder, const QString& db_path, bool keep_as_backup,
                           Compacted_copy written = {});
// Removes what a broken compaction, backup or password change left beside
// the database ("<db>.tmp", "<db>.<random>.tmp", "<db>.pwtmp", their
// journals) except keep. Only the holder of the database's exclusive lock
// calls it.
void Remove_working_files(const QString& db_path, const QString& keep = {});
// Makes every backup one that the database's password opens, before the
// backups rotate: a journal beside a backup is rolled back (or removed when
// its backup is gone); a plain backup beside a protected database is
// written again under the database's key; a backup under another password
// (a password change cut short) is removed. Returns the names of the
// removed backups. Only the holder of the database's lock calls it.
QStringList Settle_backups(platform::Database& holder, const QString& db_path, const QString& password);
// Where the time of the last opening went, in milliseconds (for measurements).
struct Opening_timings {
    double backup = 0;       // the backup (rotation and the file kept; 0 when none was due)
    double compaction = 0;   // in-use check, compaction with its key derivation, backup, rename
    double session = 0;      // the session connection (its key derivation) and the schema check
    double preferences = 0;  // preferences, collection table and collection flags
    double window = 0;       // main window and menu form shown
    double total = 0;        // from the start of the opening to the main window shown
};
inline Opening_timings GLB_opening_timings;

namespace opening_module {
void reset();
}

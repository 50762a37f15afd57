#pragma once
// The program's command line and the database it names, read before Qt's
// windows are loaded: the compaction of that database begins at once.

#include <QByteArrayList>
#include <QString>

// The command line from the program's arguments after its own name, taken as
// the system gives them (bytes): one argument, and a path with blanks may come
// in several pieces, joined by blanks. Bytes that are not UTF-8 cannot name a
// file for this program: the command line is then empty and unreadable_name
// shows what was given (the bytes it could not read as U+FFFD).
QString Command_line_of(const QByteArrayList& arguments, QString& unreadable_name);

// The database the opening is expected to open on the program's first
// start, as it chooses it: the one the command line names (a path relative to
// starting_folder, as the start-up takes it) when it exists, else the last
// one used when it exists; none when the login window is asked for
// (skip_login is "N").
QString Expected_database(const QString& command_line, const QString& starting_folder,
                          const QString& last_db_file, const QString& skip_login);

// The command line's file, made absolute against the folder the program was
// started from (the start changes the current folder before the database is
// chosen). path: the file it names, the part before "|" when the whole text
// names nothing.
struct CommandLineFile {
    QString text;
    QString path;
};
CommandLineFile Absolute_command_line(const QString& text, const QString& starting_folder);

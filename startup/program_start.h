#pragma once
// The program's entry: edition texts, window frame, trace, screen check,
// image-viewer settings and the command line.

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

// Runs the start-up; command_line is the program's argument ("" when none).
// An unreadable_name (see Command_line_of) is reported before the database
// is chosen.
void Main(const QString& command_line, const QString& unreadable_name = {});
void Set_edition_variant();
void Measure_window_frame();
void Load_image_viewer_settings();
void Empty_start_step();
void Start_noop();

#pragma once
// The end of the program and the switch to another database.
//
// End_program closes the views through their normal close first, so each one
// saves its place and settles pending edits, then removes the temporary
// files, saves the main window's place and ends the program at once. It
// returns only when a view kept itself open (the user chose to go on
// working); nothing has ended then.
//
// The database switch runs from the 1 ms timer of the hidden form f_main, so
// that it starts after the menu command that asked for it has returned: it
// closes every window and the session connection and runs the opening again.
//
// Part of the session (startup/): the main window, its menu form and the
// help window of the shell above it are reached through startup/shell_face.h.

#include <QObject>

#include "platform/forms.h"

// Set while a database switch or rename runs; the menu form's tick does nothing.
inline bool GLB_switching_database = false;
// Set by a caller that unloads the main window to show it again (rebuild,
// database switch): the unload then clears it instead of ending the program.
inline bool GLB_main_window_reload = false;

namespace shutdown_module {
void reset();
}

void End_program();
// The end from the lock (Cancel, empty or third wrong password): pending
// edits are saved without asking and the program ends even when a view
// stays open.
void End_program_from_lock();
// Stores the main window's top, left, width and height (not while minimised).
//
// The writes of an end (this one, the views' places and settings as they
// close) wait for the database's write lock as every write does. While
// another program still holds it they are skipped, the user is told once
// ("Database '<file>' is in use by another program: ...") and the end or the
// switch goes on; another failure shows its own message and the end goes on.
void Save_main_window_position();
// The system asked for the end (a logout, a shutdown): no one is there to
// answer, so from now on no question waits. Each message, question, input
// box or file dialog goes to the trace and is answered at once as a user who
// cancels answers it (Cancel, else No, else Abort, else OK; nothing typed or
// chosen); pending edits are saved without asking, and what the end could
// not save goes to the trace only.
void End_asked_by_system();
// The end asked by the system, after End_asked_by_system: every view closes
// through its normal close and stores what it can; an edit that its checks
// refuse is dropped (its refusal answered as above) and the program ends all
// the same, with the temporary files removed and the main window's place
// stored.
void End_program_asked_by_system();
// The temporary files of the program folder (buff.tmp, the tmp folder) and
// this run's private temporary folder; another running instance's files stay.
void Remove_temporary_files();
// Closes every view through its normal close; false when one stayed open.
bool Close_views_for_end();

// When another program deleted the open database's file, moved it away or
// put another file in its place, the open database is written again under
// its key: at the file's own name when it is free, else as "<name>
// recovered" beside the other file, which is left as it is. The session, the
// remembered last database and what follows go on in that file, and the user
// is told where the items are. False (told) when they could not be written; true when the
// file was there or the items were written.
bool Keep_database_file();
// The same between two commands, so that the session's next save goes to the
// file the items were written to: run by the one-second tick and at each key
// or click. Does nothing while a command is under way (a transaction, a
// window waiting for an answer, the hourglass or a progress window of a long
// run, the lock, an end or a switch), nor again for a file whose items could
// not be written. A save that fails on the file taken away shows no engine
// error: the items are written again as soon as nothing is under way, and
// that message says the change was not saved.
void Keep_database_file_between_commands();
// A key was typed in one of the program's windows. While keys come, what the
// check between commands has to tell waits for the typing to pause, so that
// no key typed meanwhile goes into a message; a command that needs the file
// (an end, a switch, a password change) tells it first.
void Note_key_typed();
void Tell_held_file_messages();

// The hidden form whose 1 ms timer runs the database switch.
class f_main : public QObject {
    Q_OBJECT
public:
    f_main();
    platform::FormTimer* Timer1 = nullptr;
    void Timer1_Timer();
};
f_main& Main_hidden_form();
// "Change database ": enables f_main's timer and unloads the menu form.
void Change_database();
// The database switch (f_main's tick).
void Switch_database();
// Closes every view and the main window before the database is closed; false
// when a view stayed open, and then nothing is closed further and the menu
// form is back.
bool Close_views_and_main_window();
// The hidden holder form's unload: the viewer's hand-over flag is cleared.
void Unload_Form1();

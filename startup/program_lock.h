#pragma once
// The program lock and the one-second tick of the menu form.
//
// Each tick counts the seconds without user activity while a lock is possible
// (an auto-lock interval is set and the database has a password, or a lock
// was asked for) and locks the program when they reach the interval. The
// lock hides every window of the program, stops the hot keys and makes the
// views' timers wait until the database password is typed again; three wrong
// passwords, Cancel or an empty password end the program, saving pending
// edits without asking. Once a minute, while not locked, the tick refreshes
// the main window's title and runs the due-item check; a check that fell
// inside the lock runs at the unlock. While a long run holds the session in
// a transaction (an import, the clean-up, an export) the tick neither locks
// nor refreshes: a lock or refresh that fell due comes at the first tick
// after the run.
//
// Part of the session (startup/): the menu form that holds the tick's state
// (TickState) and the main window are reached through startup/shell_face.h;
// the menu's own entries for the lock are the menu form's (shell/main_menu.h).

#include <QString>

// The menu form's tick.
void One_second_tick();
// "Lock the program": locks at once (or says the database has no password).
void Lock_the_program();
// The lock itself (the password loop); the program is unlocked on return
// unless it ended.
void Lock_program_now();
// "Auto-lock timer (minutes, 0 = no auto lock, now = 3.0 mins)".
QString Lock_interval_caption();
// The explanation shown in the password window while the program is locked.
QString Lock_explanation_text();
// Seconds since midnight of the program's clock.
double Seconds_since_midnight();

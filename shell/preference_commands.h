#pragma once
// The preference commands of the general menu's "Preferences" submenu that
// ask for a value (the auto-lock interval's among them) or choose a colour or
// picture: each asks, checks the answer, stores it as a general parameter of
// the open database, updates the variable the rest of the program reads and
// shows the new value in the menu. The value prompts for the font size, the word-processor extension,
// the random item interval and the calendar's first weekday are also called
// by the views' own menus.
//
// In every input box the current value is the default answer; an empty
// answer (also what Cancel gives) changes nothing; an invalid answer shows
// "Invalid value" and asks again (the start day asks again silently).
// Decimal answers accept a comma for the point.
//
// Part of the shell (shell/), above the session (startup/).

#include <QString>

#include "shell/preference_captions.h"

// First day of the calendar's week, 1 = Sunday to 7 = Saturday.
inline int GLB_calendar_start_day = 2;

namespace preference_commands_module {
void reset();
}

// The answer as a number: blanks around it allowed, the first comma read as
// the decimal point. False for anything else ("", "abc", "12abc").
bool Numeric_answer(const QString& answer, double& value);

// 8 to 14, fractions kept: font_size, GLB_font_size, the menu caption.
void Change_font_size();
// Three characters, stored as typed: editor_extension, GLB_editor_extension.
void Change_editor_extension();
// Any number but 0, seconds: change_interval, GLB_change_interval.
void Change_random_item_interval();
// 1 to 7: calendar_start_day; the captions and an open calendar follow.
void Change_calendar_start_day();
// Reads calendar_start_day (empty, not numeric or outside 1 to 7 reads as 2),
// sets GLB_calendar_start_day and returns the caption
// 'Change calendar starting day (now "Monday")'.
QString Load_calendar_start_day();
// The auto-dial prefix: a number (commas for pauses), never emptied here.
void Change_auto_dial_prefix();
// The auto-lock interval in minutes: 0 (no auto-lock) or at least 0.5,
// stored in whole seconds (halves to the even number): lock_interval,
// GLB_lock_interval; the idle count starts again and the menu form's tick
// comes each second when a lock may come. Says when no password is set, as
// the lock then never comes.
void Change_lock_interval();
// The lock interval's caption in the menu (Lock_interval_caption of startup/program_lock.h).
void Show_lock_interval_caption();
// The background colour, tried in the rebuilt main window until kept or
// restored.
void Change_background_color();
// The background picture: chosen, removed or left.
void Change_background_image();


// Installs the commands of the preference prompts, of the database commands
// (rename, save as, new password) and the toolbar and collections window into
// the general menu and the view registry. Called once at program start after
// Install_main_window_services (and by tests).
void Install_command_handlers();

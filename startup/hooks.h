#pragma once
// What the opening of a database and the start-up's windows ask of parts of
// the program that are built on their own, none of it a command that a menu
// entry, button or key runs: the due-item check of the calendar, the database
// clean-up, the new map session, the command-line map, the quiet opening of
// the start maps, a help topic by number, the start sound, the one-second
// tick of the menu form and the immediate end of the program. Each part installs its entry point here when it is built into
// the program; until then a hook does nothing (the end of the program and the
// start sound have working defaults). What the opening asks that is also a
// command (the sticky notes, the tips window, the help contents) it runs
// through the command registry (frame/commands.h).
//
// The image viewer's flag that the opening reads (its main panel is open:
// a cancelled password then returns instead of ending the program) is
// GLB_main_panel_open of frame/viewer_services.h.

#include <QString>
#include <functional>

struct StartupHooks {
    // The due-item check; may set open_calendar.
    std::function<void(bool& open_calendar)> check_expired_items;
    std::function<void()> clean_up_database;
    // A new database session begins: the tag-map slots count from 0 again.
    std::function<void()> new_map_session;
    // Opens the map (or item) named on the command line.
    std::function<void(const QString& map_name)> open_topic;
    // Opens the start maps (argument: the caller's "quiet" flag, False at start).
    std::function<void(bool)> open_start_maps;
    // Opens a help topic by number.
    std::function<void(int topic)> show_help_topic;
    // Plays a wave file when sounds are on; wait: until it ends.
    std::function<void(const QString& wav_file, bool wait)> play_sound_file;
    // The one-second tick of the menu form.
    std::function<void()> one_second_tick;
    // Ends the program at once: no window's unload runs after it. Never returns
    // in the program.
    std::function<void()> end_program;
};

namespace startup_hooks {
// Replaces the hooks that are set in the argument; the others keep their entry.
void install(const StartupHooks& hooks);
StartupHooks& current();
// For tests: every hook does nothing, and the end of the program is only
// counted (ended_count) instead of ending the test program.
void reset();
inline int ended_count = 0;
}  // namespace startup_hooks

// The due-item check (the calendar's). Called with True at every database open
// and with False by the menu form's minute refresh.
void Check_expired_items(bool& open_calendar);
// Removes parameter and category-order rows of items and maps that no longer
// exist (the maintenance part's).
void Clean_up_database();
// Ends the program at once.
void End_program_now();

#pragma once
// What the opening of a database and the start-up's windows ask of parts of
// the program that are built on their own, none of it a command that a menu
// entry, button or key runs: the due-item check of the calendar, the database
// clean-up, the new map session, the command-line map, the quiet opening of
// the start maps, a help topic by number and the start sound. What the
// opening asks that is also a command (the sticky notes, the tips window, the
// help contents) it runs through the command registry (frame/commands.h).
//
// The parts meet only in the program's wiring (app/), which implements the
// hooks once and installs them before the first opening. They are the
// program's own structure rather than a state: a test's reset of the modules
// keeps them. A call before the installation is a fault of the program's
// wiring: it stops a debug build with a message and logs an error in a
// release build, where nothing then happens.
//
// The image viewer's flag that the opening reads (its main panel is open:
// a cancelled password then returns instead of ending the program) is
// GLB_main_panel_open of frame/viewer_services.h.

#include <QString>

class StartupHooks {
public:
    virtual ~StartupHooks() = default;
    // The due-item check; may set open_calendar.
    virtual void check_expired_items(bool& open_calendar) = 0;
    // Removes parameter and category-order rows of items and maps that no
    // longer exist; throws when the database refuses.
    virtual void clean_up_database() = 0;
    // A new database session begins: the tag-map slots count from 0 again.
    virtual void new_map_session() = 0;
    // Opens the map (or item) named on the command line.
    virtual void open_topic(const QString& map_name) = 0;
    // Opens the start maps (argument: the caller's "quiet" flag, False at start).
    virtual void open_start_maps(bool tell) = 0;
    // Opens a help topic by number.
    virtual void show_help_topic(int topic) = 0;
    // Plays a wave file when sounds are on; wait: until it ends.
    virtual void play_sound_file(const QString& wav_file, bool wait) = 0;
};

// Installs the hooks; returns the ones installed before (null at the first).
// The hooks must outlive their installation.
StartupHooks* Install_startup_hooks(StartupHooks* hooks);
// The installed hooks.
StartupHooks& Startup_hooks();

// The due-item check (the calendar's). Called with True at every database open
// and with False by the menu form's minute refresh.
void Check_expired_items(bool& open_calendar);
// Removes parameter and category-order rows of items and maps that no longer
// exist (the maintenance part's).
void Clean_up_database();

// Ends the program at once: the session connection is closed, pending output
// is written, and no window's unload runs after it. Never returns in the
// program.
void End_program_now();

namespace startup_hooks {
// For tests: the end of the program is only counted (ended_count) instead of
// ending the test program.
void reset();
inline int ended_count = 0;
}  // namespace startup_hooks

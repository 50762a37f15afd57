#pragma once
// What the session asks of the shell above it (shell/: the main window's
// load and unload, its menu form and its tick, the help window): the
// session's files reach them only through this face, the main window's face
// (frame/main_window_face.h), the hooks (startup/hooks.h) and the command
// registry (frame/commands.h), never through their classes.
//
// The shell implements it once and installs it before the first opening
// (Install_shell_entries, from the program's wiring and the test programs'
// main). It is the program's own structure rather than a state: a test's
// reset of the modules keeps it. A call before the installation stops a
// debug build with a message and logs an error in a release build, where
// nothing then happens and the answers are empty.

#include <QDateTime>
#include <QHash>
#include <QString>

// What the one-second tick of the menu form counts from; the menu form holds
// it and sets it again at each of its loads.
struct TickState {
    double last_refresh_time = 0;  // seconds since midnight of the last minute refresh
    QDateTime last_tick_time;      // the clock at the last one-second tick
    bool lock_in_progress = false;
};

class ShellFace {
public:
    virtual ~ShellFace() = default;
    // The main window is not yet at its remembered place (its load still runs).
    virtual bool place_pending() = 0;
    // Builds the main window, not shown, at the remembered place (by key in
    // lower case), ready for the opening to show it; drops one no opening showed.
    virtual void prepare_main_window(const QHash<QString, QString>& remembered) = 0;
    virtual void drop_prepared_main_window() = 0;
    // Loads and shows the main window in the background colour with its
    // title, then loads and shows the menu form.
    virtual void show_main_window() = 0;
    // Loads the menu form when it is not loaded and starts its one-second
    // tick; hides the toolbar when the show-toolbar option is off and makes
    // the main window the active window.
    virtual void start_main_window() = 0;
    // Loads the menu form when it is not loaded, shows it and starts its tick.
    virtual void show_menu_form() = 0;
    // Unloads the menu form (its tick stops with it).
    virtual void unload_menu_form() = 0;
    // Unloads the main window as its close box does; false when a view kept
    // itself open and the window stays.
    virtual bool unload_main_window() = 0;
    // The loaded menu form's tick state, else null.
    virtual TickState* tick_state() = 0;
    // Starts the loaded menu form's tick.
    virtual void start_tick() = 0;
};

// Installs the shell's face; returns the one installed before (null at the
// first). The face must outlive its installation.
ShellFace* Install_shell_face(ShellFace* face);
// The installed face.
ShellFace& Shell();

// Sets the caption of the main window (when it is loaded) for GLB_db_path and now.
void Set_main_window_title();

#pragma once
// What the session asks of the shell above it (shell/: the main window, its
// menu form and toolbar, the help window): the session's files reach them
// only through these entry points, the hooks (startup/hooks.h) and the
// command registry (store/commands.h), never through their classes.
//
// The shell installs its entry points once, before the first opening
// (Install_shell_face, from its Install_main_window_services, and the test
// programs' main). They are the program's own structure rather than a
// state: a test's reset of the modules keeps them. Until they are installed
// every entry point does nothing and returns an empty value.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

class QMdiArea;
class QWidget;

// What the one-second tick of the menu form counts from; the menu form holds
// it and sets it again at each of its loads.
struct TickState {
    double last_refresh_time = 0;  // seconds since midnight of the last minute refresh
    QDateTime last_tick_time;      // the clock at the last one-second tick
    bool lock_in_progress = false;
};

struct ShellFace {
    // The loaded main window, else null.
    std::function<QWidget*()> main_window;
    // Its client area (where the views are), else null.
    std::function<QMdiArea*()> client_area;
    // The main window is not yet at its remembered place (its load still runs).
    std::function<bool()> place_pending;
    // Builds the main window, not shown, at the remembered place (by key in
    // lower case), ready for the opening to show it; drops one no opening showed.
    std::function<void(const QHash<QString, QString>& remembered)> prepare_main_window;
    std::function<void()> drop_prepared_main_window;
    // Loads and shows the main window in the background colour with its
    // title, then loads and shows the menu form.
    std::function<void()> show_main_window;
    // Loads the menu form when it is not loaded and starts its one-second
    // tick; hides the toolbar when the show-toolbar option is off and makes
    // the main window the active window.
    std::function<void()> start_main_window;
    // Loads the menu form when it is not loaded, shows it and starts its tick.
    std::function<void()> show_menu_form;
    // Unloads the menu form (its tick stops with it).
    std::function<void()> unload_menu_form;
    // Unloads the main window as its close box does; false when a view kept
    // itself open and the window stays.
    std::function<bool()> unload_main_window;
    // The loaded menu form's tick state, else null.
    std::function<TickState*()> tick_state;
    // Starts the loaded menu form's tick.
    std::function<void()> start_tick;
    // How often the help window was shown; brings it in front of the others.
    std::function<int()> help_window_showings;
    std::function<void()> bring_help_window_forward;
};

// Replaces the entry points that are set in the argument.
void Install_shell_face(const ShellFace& face);
// The installed entry points.
const ShellFace& Shell();

// Sets the caption of the main window (when it is loaded) for GLB_db_path and now.
void Set_main_window_title();

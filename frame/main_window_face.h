#pragma once
// The main window as the views, the placement and the session see it: one
// face with the operations they need (the window and its toolbar, the child
// windows of its client area, its measures and pictures). The views reach the
// main window only through it, never through its class or its client area.
//
// The shell implements it once (shell/shell_entries.cpp) and installs it
// before the first opening; it is the program's own structure rather than a
// state, so a test's reset of the modules keeps it. A call before the
// installation is a fault of the program's wiring: it stops a debug build
// with a message and logs an error in a release build, where the answers are
// then empty and nothing happens.
//
// While the main window is not loaded the face answers as the main window
// would if it were absent: no window, no child window, empty measures. A view
// then stays a window of its own.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPoint>
#include <QRect>
#include <Qt>
#include <functional>

class QEvent;
class QMdiArea;
class QMdiSubWindow;
class QObject;
class QWidget;

// The main window is loaded (set by its load, cleared by its unload).
inline bool GLB_mdi_loaded = false;

class MainWindowFace {
public:
    virtual ~MainWindowFace() = default;

    // ---- The window ----
    // The main window while it is loaded, else null.
    virtual QWidget* window() = 0;
    // Its toolbar, else null.
    virtual QWidget* toolbar() = 0;
    // Loads the main window when it is not loaded and shows it.
    virtual void show() = 0;
    // Turns the menu's Tile command on or off (on while a view that the
    // tiling places is open).
    virtual void enable_tile_command(bool on) = 0;

    // ---- Its child windows ----
    // Adds the view as a child window of the client area, closed with its
    // frame (the frame is deleted on close). The standard frame unless the
    // view needs other flags (borderless, a title bar without some buttons).
    // The frame, or null without a main window.
    virtual QMdiSubWindow* add_child_window(QWidget* view, Qt::WindowFlags flags = {}) = 0;
    // Calls the slot (through the guard) with the child window that becomes
    // the active one, for as long as the receiver lives.
    virtual void on_child_window_activated(QObject* receiver, std::function<void(QMdiSubWindow*)> slot) = 0;
    // The active child window, else null.
    virtual QMdiSubWindow* active_child_window() = 0;
    // The child window that gets the keyboard when the main window gets it
    // back (the active one, or the last one while the program is not
    // active), else null.
    virtual QMdiSubWindow* current_child_window() = 0;
    // Makes the child window the active one, in front of the others; nothing
    // when it is not a child window of the main window.
    virtual void bring_to_front(QMdiSubWindow* frame) = 0;
    // The child windows in the order they were added, or from the back to the
    // front; none without a main window.
    virtual QList<QMdiSubWindow*> child_windows() = 0;
    virtual QList<QMdiSubWindow*> child_windows_back_to_front() = 0;
    // Closes every child window, as their close boxes do.
    virtual void close_child_windows() = 0;
    // The rectangle of the client area's visible part, in pixels from its own
    // top left; empty without a main window.
    virtual QRect client_area_rect() = 0;
    // The client area's top left on the screen, in pixels; (0, 0) without a
    // main window.
    virtual QPoint client_area_screen_position() = 0;
    // The colour the client area is painted in; invalid without a main window.
    virtual QColor client_area_colour() = 0;
    // Lets the client area hear of an event of one of its child windows (as
    // its own event filter would); false when it does not take the event.
    virtual bool pass_to_client_area(QObject* watched, QEvent* event) = 0;

    // ---- Measures and pictures for the placement ----
    // Height of the toolbar in twips (0 while it is hidden or absent).
    virtual double toolbar_height() = 0;
    // Width in twips of the main window's caption text (0 while it is not loaded).
    virtual double title_width() = 0;
    // The option "Backgroung form minimum size on/off" is checked.
    virtual bool minimum_size_checked() = 0;
    // An element of the picture array of the menu form (collection and tool
    // icons, drag icons); a null icon when the element holds no picture.
    virtual QIcon picture(int element) = 0;
    // The icon of the icon-only forms of slots 8, 12, 13, 14, 16, 17 and 43
    // (media, myself, chrono, persons, wisdom, improvement, misc).
    virtual QIcon collection_form_icon(int slot) = 0;
};

// Installs the main window's face; returns the one installed before (null at
// the first). The face must outlive its installation.
MainWindowFace* Install_main_window_face(MainWindowFace* face);
// The installed face.
MainWindowFace& Main_window_face();

// A frame for a view inside the client area, as the face's add_child_window
// makes it: deleted on close, drawn without its title bar when only its view
// or border is uncovered. Not yet added to the area.
QMdiSubWindow* New_child_frame(QMdiArea* area, QWidget* view, Qt::WindowFlags flags);

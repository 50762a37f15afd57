#pragma once
// What the views need of the main window: its widget, its client area (where
// each view lives as a child window) and its toolbar. The views reach the
// main window only through these operations, never through its class.
//
// store/ knows the main window only through the entry points that the main
// window installs when it loads (Install_main_window_face); without them
// every operation here does nothing and returns an empty value.

#include <QColor>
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

// What the face needs of the main window.
struct MainWindowFace {
    // The main window while it is loaded, else null.
    std::function<QWidget*()> window;
    // Its client area, else null.
    std::function<QMdiArea*()> client_area;
    // Its toolbar, else null.
    std::function<QWidget*()> toolbar;
    // Loads the main window when it is not loaded and shows it.
    std::function<void()> show;
    // Turns the menu's Tile command on or off.
    std::function<void(bool on)> enable_tile;
};
void Install_main_window_face(MainWindowFace entry_points);

namespace main_window_face_module {
void reset();  // forgets the installed entry points
}

// The main window while it is loaded, else null.
QWidget* Main_window_widget();
// The main window's toolbar, else null.
QWidget* Main_window_toolbar();
// Loads the main window when it is not loaded and shows it.
void Bring_up_main_window();
// Turns the main window's Tile command on or off (on while a view that the
// tiling places is open).
void Enable_tile_command(bool on);

// Adds the view as a child window of the client area, closed with its frame
// (the frame is deleted on close). The standard frame unless the view needs
// other flags (borderless, a title bar without some buttons). The frame, or
// null without a main window.
QMdiSubWindow* Add_child_window(QWidget* view, Qt::WindowFlags flags = {});
// Calls the slot (through the guard) with the child window that becomes the
// active one, for as long as the receiver lives.
void On_child_window_activated(QObject* receiver, std::function<void(QMdiSubWindow*)> slot);
// The client area's active child window, else null.
QMdiSubWindow* Active_child_window();
// The rectangle of the client area's visible part, in pixels from its own
// top left; empty without a main window.
QRect Client_area_rect();
// The colour the client area is painted in; invalid without a main window.
QColor Client_area_colour();
// Lets the client area hear of an event of one of its child windows (as its
// own event filter would); false when it does not take the event.
bool Pass_to_client_area(QObject* watched, QEvent* event);

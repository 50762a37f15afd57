#pragma once
// The main window's background as a drop target. A tag dragged out of a tag
// map, or an entry dragged out of one of the calendar's lists, and dropped on
// the background is deleted after a question (an item tag: the item; a
// category tag of a collection map: the category with all its items); a
// random-item window dragged by its handle is moved to where it is dropped.
// While a drag is over the background, the drag icon says a drop deletes.
//
// Drags are the program's own mouse tracking: the window that starts one
// describes it in the GLB_drag_* variables of frame/view_protocol.h and
// passes the mouse to Track_drag_over_main_window while it moves and to
// Drop_on_main_window when the button is released. Positions are the mouse's
// global position; the background's operations take the main window's client
// coordinates in twips.
//
// Part of the shell (shell/), above the session (startup/).

#include <QPoint>

class QWidget;

// Drag states.
inline constexpr int kDragEnter = 0;
inline constexpr int kDragLeave = 1;
inline constexpr int kDragOver = 2;

// The drag icons of the menu form's picture array.
inline constexpr int kNormalDragIcon = 71;
inline constexpr int kDeleteDragIcon = 72;

// A drag over the background: the dragged control's "DragIcon" becomes the
// delete icon, except on leaving or while a random-item window is active.
void MDIForm1_DragOver(QWidget* source, double x, double y, int state);
// A drop on the background at (x, y), twips in the client area.
void MDIForm1_DragDrop(QWidget* source, double x, double y);

// The global position is on the visible background of the main window (not
// on a view, not on the toolbar).
bool Is_over_main_window_background(const QPoint& global_pos);
// For a dragging window: sends enter, over and leave to the background as the
// mouse moves on and off it (one drag per source at a time).
void Track_drag_over_main_window(QWidget* source, const QPoint& global_pos);
// For a dragging window at the release: drops on the background when the
// mouse is over it (true), else ends the tracking (false).
bool Drop_on_main_window(QWidget* source, const QPoint& global_pos);

namespace main_window_drop_module {
void reset();
}

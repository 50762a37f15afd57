#pragma once
// Measures of the screen, the taskbar and windows in twips (15 per pixel),
// and the small placement operations built on them.
//
// A window here is a top-level widget (its outer frame counts) or a child
// widget (an MDI view, a control: its place in its parent). An MDI view's
// widget and its sub-window frame stand for the same window.

#include <QString>

#include "frame/screen_size.h"

class QRect;
class QWidget;


// The client area of a window in pixels.
void Client_size(const QWidget* window, int& width, int& height);
// The client area in twips, never more than the window's outer size.
int Form_inner_width(const QWidget* form);
int Form_inner_height(const QWidget* form);
// Left + Width and Top + Height of a window or control.
double Form_right(const QWidget* form);
double Form_bottom(const QWidget* form);
double Right_edge(const QWidget* object);
double Right_edge_of(const QWidget* object);
double Bottom_edge(const QWidget* object);
// The value rounded down to a whole number of pixels (15 twips).
double Snap_to_pixel_grid(double value);

// Window properties in twips (outer frame of a top-level window, place in
// the parent of a child). Setting one keeps the others.
double Form_left(const QWidget* form);
double Form_top(const QWidget* form);
double Form_width(const QWidget* form);
double Form_height(const QWidget* form);
void Set_form_left(QWidget* form, double left);
void Set_form_top(QWidget* form, double top);
void Set_form_width(QWidget* form, double width);
void Set_form_height(QWidget* form, double height);
// Neither minimised nor maximised.
bool Form_is_normal(const QWidget* form);

// Centres a normal window in the usable screen.
void Center_form(QWidget* form);
// Centres a window in the usable screen, beside a taskbar at the left.
void Center_form_beside_taskbar(QWidget* form);
// Keeps a view's place positive and its size inside the main window
// (restoring a minimised main window and giving it a least size).
void Keep_form_on_screen(QWidget* form);
// 9600 by 7200 twips.
void Set_form_size_640x480(QWidget* form);
// The drag icon of a control: the normal drag icon when state is 1 (the
// dragged object left the control), else the one shown over a control.
void Set_drag_icon(QWidget* control, int state);

// A remembered place or size (stored_value: the general parameter's text)
// counts as empty when it would put the window outside the screen: a value
// of 45000 twips or more, or (when screen_extent > 0: a top or left, with the
// usable screen's height or width) a value at or beyond the screen's far
// edge. Returns if_empty for an empty or outside value.
double Remembered_twips(const QString& stored_value, double if_empty, double screen_extent = 0);

// Whether the user can reach the area (pixels, desktop coordinates): at least
// needed_width by needed_height pixels of it lie on the usable screen or on
// one of the desktop's screens (a window may stand on a second monitor).
bool Shows_on_a_screen(const QRect& area, int needed_width, int needed_height);

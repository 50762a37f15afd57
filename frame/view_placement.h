#pragma once
// Placing the views inside the main window and fitting the main window to
// them: tiling in rows, keeping a newly loaded view inside the main window
// (growing the main window while the screen allows), sizing the main window
// around its views, the largest view size, the font size of a label by window
// width, and the icon a view takes from its collection.
//
// Every position and size is in twips (15 per pixel). A view's place is
// relative to the main window's client area (below the toolbar). The windows
// passed here are view widgets (an MDI child's widget or its sub-window
// frame, which stand for the same window) or the main window itself.
//
// The main window is reached through its face (frame/main_window_face.h);
// without a loaded main window every operation here does nothing and the
// measures are 0.

#include <QString>

class QWidget;

// Places the calendar, the tag maps in use and the editors in use side by
// side in rows, from the top left of the main window's client area.
void Tile_windows();
// Places one window at the running position (x, y) of a row whose lowest
// edge so far is row_bottom, growing a normal main window to the right while
// the screen allows. False when the window does not fit below the rows (it
// is not moved) or fits no row at all; the tiling then ends.
bool Place_tiled_window(QWidget* window, int& x, int& y, int& row_bottom);
// Sizes the main window around the open tag maps, tables, file search,
// global search and map list.
void Autosize_main_window();
// Autosize_main_window while the main window is loaded and normal and the
// minimum-size option is checked.
void Autosize_main_window_if_enabled();
// Keeps a child window inside the main window, growing the main window
// first when the usable screen allows. The child is never resized.
void Fit_form_in_main_window(QWidget* window);
// Keeps the main window no larger than the usable screen (its place stays).
void Clamp_main_window_to_screen();
// The largest height and width a view may take inside the main window.
int Usable_view_height();
int Usable_view_width();
// Gives a collapsed window (1000 twips high or less) the size of the main
// window.
void Fit_small_form_to_main_window(QWidget* window);
// Font size for a text of `characters` characters in a window of that width;
// callers pass 24 as the preferred size.
int Scale_font_to_width(int characters, QWidget* window, int preferred);
// The pure rule of Scale_font_to_width, on a width in twips.
int Scale_font_to_width_twips(int characters, double window_width, int preferred);
// Sets the window's icon to the icon of a collection slot.
void Set_collection_icon(int slot, QWidget* window);

// The program's top-level window whose title starts with the prefix (ignoring case).
bool Find_window_by_title(const QString& prefix, QWidget*& window);

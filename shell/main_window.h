#pragma once
// The main window MDIForm1: the one top-level frame while a database is open.
// Every view is a child window in its client area; the menu form f_ghost
// (shell/main_menu.h) is a child of size 0. The window carries the toolbar,
// paints its client area in the background colour with the background
// picture centred on it, remembers its place, keeps itself inside the usable
// screen and answers its background: mouse movement is activity, a double
// click tiles the views, the right button pops up the general menu.
//
// Closing it closes the views first (each saves its place), saves its own
// place and ends the program, unless a rebuild or a database switch unloads
// it (GLB_main_window_reload).
//
// The window is the shell's (shell/), above the session (startup/): the
// session reaches it through the shell's face (startup/shell_face.h), the
// views and the session through the main window's face
// (frame/main_window_face.h), both implemented by shell/shell_entries.cpp;
// the menu form and the toolbar it carries reach it through its face and
// shell/main_window_host.h.

#include <QColor>
#include <QHash>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QStringList>

#include "frame/main_window_face.h"
#include "platform/forms.h"
#include "shell/main_menu.h"
#include "shell/main_window_host.h"
#include "startup/shutdown.h"

class QMdiArea;
class QToolBar;

// Path of the background picture, "" for none.
inline QString GLB_background_image;

namespace main_window_module {
// Destroys the main window and the menu form without ending anything; clears the flags.
void reset();
}  // namespace main_window_module

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window's parts; nothing of the database is read.
    MDIForm1();
    ~MDIForm1() override;
    // Its load: it becomes the main window, sets its title and colour, and
    // builds the toolbar from the preferences.
    void Load();

    // The client area that holds the views.
    QMdiArea* client = nullptr;
    QToolBar* Toolbar1 = nullptr;
    // The background painter: one shot, 100 ms after the last resize.
    platform::FormTimer* Timer1 = nullptr;
    // How the last click on the toolbar was made: left button with Alt alone,
    // with Ctrl alone.
    bool toolbar_alt_click = false;
    bool toolbar_ctrl_click = false;

    // Width, height, top and left from the general parameters mdiform_*,
    // kept within the usable screen.
    void Restore_main_window_position();
    // The background of the client area: a packed colour number; a negative
    // number (a system colour) gives the desktop's own workspace colour.
    void Set_back_color(double color);
    void MDIForm_Resize();
    void Timer1_Timer();
    // The composed background (colour and centred picture) last painted.
    QPixmap Background() const { return picWork_; }
    // The background picture as loaded (null when none).
    QPixmap Background_picture() const { return picture_; }
    // Not yet put at its remembered place (its load still runs): its size
    // and place are not the user's.
    bool Place_pending() const { return position_pending_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MDIForm_Load();
    // The exposure that maps the window on X11, told twice: by the window
    // system as it learns of the map, then by the display itself. The first
    // is held, so the window's picture is painted and sent once, at the
    // display's; handOnHeldExpose hands it on should the display's not come.
    bool holdFirstExpose();
    void handOnHeldExpose();
    bool window_exposed_ = false;
    bool expose_held_ = false;
    void loadBackgroundPicture();
    // The place is given when the window is first shown, when its frame is
    // known; it is clamped to the usable screen there.
    bool position_pending_ = true;
    bool resize_in_progress_ = false;
    QPixmap picture_;
    QPixmap picWork_;
    QColor back_colour_;
    QSize last_painted_size_;
    int last_painted_state_ = -1;
};

// The loaded main window, nullptr when none.
MDIForm1* Main_window();
// Loads the main window when it is not loaded (its load sets the title,
// restores its place and builds the toolbar) and shows it.
MDIForm1* Show_main_window();
// Builds the main window, not shown and not loaded, at the place the
// remembered values give (by key in lower case, as read from the database
// about to be opened), so that its window and picture on the display are in
// place before the opening shows it; its menu form's menus and the toolbar's
// pictures are made too, the preferences read only when it is loaded. The
// next Show_main_window loads and shows this one. Nothing when a main window
// is loaded.
void Prepare_main_window(const QHash<QString, QString>& remembered);
// Drops a prepared main window that no opening showed.
void Drop_prepared_main_window();
// Unloads the main window as its close box does (the views close first);
// false when a view kept itself open, and the window stays.
bool Unload_main_window();

// Wires what the main window, its menus and its lock provide into the
// program: the registry's entry points, the
// main window's face (shell/shell_entries.h), the refresh's hold of the
// user's window, the CTRL+Q hot key and the activity watch
// that resets the idle count on user input. Called once at program start (and by tests).
void Install_main_window_services();

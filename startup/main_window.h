#pragma once
// The main window MDIForm1 (the one top-level frame while a database is open;
// every view is a child window in its client area) and the menu form f_ghost
// (a child of the main window of size 0 carrying the general menu, its option
// check marks and the one-second timer).

#include <QMainWindow>
#include <QWidget>

#include "platform/forms.h"

class QMdiArea;
class QMenu;
class QToolBar;
class QAction;
class f_ghost;

// The main window is loaded (set by its load, cleared by its unload).
inline bool GLB_mdi_loaded = false;
// Set by a caller that unloads the main window to show it again (rebuild,
// database switch): the unload then clears it instead of ending the program.
inline bool GLB_main_window_reload = false;

namespace main_window_module {
// Destroys the main window and the menu form without ending anything; clears the flags.
void reset();
}  // namespace main_window_module

class MDIForm1 : public QMainWindow {
    Q_OBJECT
public:
    MDIForm1();
    ~MDIForm1() override;

    // The client area that holds the views.
    QMdiArea* client = nullptr;
    QToolBar* Toolbar1 = nullptr;

    // Width, height, top and left from the general parameters mdiform_*,
    // kept within the usable screen.
    void Restore_main_window_position();
    // The background of the client area: a packed colour number; a negative
    // number (a system colour) gives the desktop's own workspace colour.
    void Set_back_color(double color);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void MDIForm_Load();
    bool position_pending_ = false;
};

class f_ghost : public QWidget {
    Q_OBJECT
public:
    explicit f_ghost(MDIForm1* main_window);

    // The one-second timer (interval 1000 ms, started by the opening of a database).
    platform::FormTimer* Timer1 = nullptr;
    // The general menu's root; never shown as a menu bar.
    QMenu* m_popup = nullptr;
    // "Show toolbar on/off": checked while the toolbar is shown (show_toolbar "Y").
    QAction* m_show_toolbar = nullptr;

    void Timer1_Timer();

private:
    void Form_Load();
};

// The loaded main window, nullptr when none.
MDIForm1* Main_window();
// Loads the main window when it is not loaded (its load sets the title and
// restores its place) and shows it.
MDIForm1* Show_main_window();
// The loaded menu form, nullptr when none.
f_ghost* Menu_form();
// Loads the menu form into the main window when it is not loaded.
f_ghost* Load_menu_form();

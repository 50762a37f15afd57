/*
 * Builds and tracks the two long-lived windows, the main window and the menu form it owns as a
 * child. Each constructor registers itself in a QPointer and then runs its load step, so the
 * lookup functions return null again once the window is deleted. The main window takes its stored
 * place at its first show. Closing it ends the program unless a view refuses or
 * GLB_main_window_reload is set.
 */
#include "startup/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QShowEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPalette>
#include <QPointer>
#include <QToolBar>

#include "platform/jet_sql.h"
#include "startup/hooks.h"
#include "startup/preferences.h"
#include "startup/termination.h"
#include "store/screen_geometry.h"
#include "store/session.h"

namespace {

QPointer<MDIForm1>& mainWindow() {
    static QPointer<MDIForm1> w;
    return w;
}

QPointer<f_ghost>& menuForm() {
    static QPointer<f_ghost> f;
    return f;
}

// A stored position: "" gives the default; 45000 or more counts as 0; else
// its leading number.
double storedTwips(const QString& key, double if_empty) {
    const QString v = Get_general_param(key);
    if (v.isEmpty()) return if_empty;
    const double n = platform::jetVal(v);
    return n >= 45000 ? 0 : n;
}

}  // namespace

namespace main_window_module {
// Deleting sends no close event, so closeEvent and its End_program_now are not reached.
void reset() {
    delete menuForm().data();
    delete mainWindow().data();
    GLB_mdi_loaded = false;
    GLB_main_window_reload = false;
}
}  // namespace main_window_module

MDIForm1::MDIForm1() {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MDIForm1"));
    client = new QMdiArea(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    // Registered before the load step, so Main_window() already finds this window while
    // MDIForm_Load runs.
    mainWindow() = this;
    Close_main_window_on_termination();
    MDIForm_Load();
}

MDIForm1::~MDIForm1() {
    // Covers a window deleted without being closed, where closeEvent never cleared the flag.
    GLB_mdi_loaded = false;
}

void MDIForm1::MDIForm_Load() {
    GLB_mdi_loaded = true;
    Set_main_window_title();
    // The place is given when the window is shown, when its frame is known.
    position_pending_ = true;
    Set_back_color(GLB_back_color);
}

void MDIForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show restores the place; hiding and showing the window later leaves it where
    // the user put it.
    if (position_pending_) {
        position_pending_ = false;
        Restore_main_window_position();
    }
}

void MDIForm1::Restore_main_window_position() {
    const double usw = Usable_screen_width();
    const double ush = Usable_screen_height();
    double width = storedTwips(QStringLiteral("mdiform_width"), usw);
    double height = storedTwips(QStringLiteral("mdiform_height"), ush);
    // The default centres the window using the stored height before it is limited: with 10000
    // usable and 12000 stored, top is -1000, which becomes 0 below, and height is then cut to
    // 10000.
    double top = storedTwips(QStringLiteral("mdiform_top"), (ush - height) / 2);
    double left = storedTwips(QStringLiteral("mdiform_left"), (usw - width) / 2);
    if (left < 0) left = 0;
    if (left < Taskbar_width() && Taskbar_at_left() && Taskbar_is_vertical()) left = Taskbar_width();
    if (top < 0) top = 0;
    if (width > usw) width = usw;
    if (height > ush) height = ush;
    // Too narrow to use, so both sizes become the whole usable screen, whatever the stored height.
    // A stored width of 45000 or more arrives here as 0 and takes this path.
    if (width < 4000) {
        width = usw;
        height = ush;
    }
    platform::setWindowTwips(this, {left, top, width, height});
}

void MDIForm1::Set_back_color(double color) {
    const QColor c = color < 0 ? QApplication::palette().color(QPalette::Dark)
                               : platform::colorFromPacked(static_cast<long>(color));
    client->setBackground(QBrush(c));
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    // The views close first and save their places; one that refuses keeps
    // the program open.
    client->closeAllSubWindows();
    if (!client->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    GLB_mdi_loaded = false;
    // The reload flag serves for one close only: it is cleared here, so the next close ends the
    // program unless a caller sets it again.
    if (GLB_main_window_reload) {
        GLB_main_window_reload = false;
        return;
    }
    End_program_now();
}

f_ghost::f_ghost(MDIForm1* main_window) : QWidget(main_window) {
    setObjectName(QStringLiteral("f_ghost"));
    setGeometry(0, 0, 0, 0);
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(1000);
    // Only connected here; no tick comes until the timer is started elsewhere.
    connect(Timer1, &QTimer::timeout, this, &f_ghost::Timer1_Timer);
    m_popup = new QMenu(QStringLiteral("Popup"), this);
    m_popup->setObjectName(QStringLiteral("m_popup"));
    m_show_toolbar = m_popup->addAction(QStringLiteral("Show toolbar on/off"));
    m_show_toolbar->setObjectName(QStringLiteral("m_show_toolbar"));
    m_show_toolbar->setCheckable(true);
    menuForm() = this;
    Form_Load();
}

void f_ghost::Form_Load() {
    setGeometry(0, 0, 0, 0);
    m_popup->menuAction()->setVisible(false);
    // Any value but "Y" or "y", an empty one included, leaves the entry unchecked.
    m_show_toolbar->setChecked(
        Get_general_param(QStringLiteral("show_toolbar")).compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0);
}

void f_ghost::Timer1_Timer() { startup_hooks::current().one_second_tick(); }

MDIForm1* Main_window() { return mainWindow().data(); }

MDIForm1* Show_main_window() {
    MDIForm1* w = Main_window();
    if (!w) w = new MDIForm1();
    w->show();
    return w;
}

f_ghost* Menu_form() { return menuForm().data(); }

// The form needs the main window as its parent, so a missing one is created and shown first. That
// parent owns the form and deletes it with itself; callers must not keep the pointer beyond that.
f_ghost* Load_menu_form() {
    if (f_ghost* f = Menu_form()) return f;
    MDIForm1* w = Main_window();
    if (!w) w = Show_main_window();
    return new f_ghost(w);
}

#include "shell/main_window.h"

#include "frame/messages.h"
#include "platform/error.h"
#include "platform/module_state.h"

#include "platform/guard.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QShowEvent>
#include <QWindow>
#include <QToolBar>
#include <QToolButton>

#include "frame/commands.h"
#include "frame/hot_keys.h"
#include "frame/refresh_focus.h"
#include "frame/screen_geometry.h"
#include "frame/view_placement.h"
#include "frame/view_registry.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/forms.h"
#include "shell/shell_entries.h"
#include "shell/toolbar.h"
#include "startup/database_file.h"
#include "startup/hooks.h"
#include "startup/preferences.h"
#include "startup/program_lock.h"
#include "startup/shell_face.h"
#include "startup/shutdown.h"
#include "startup/termination.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

QPointer<MDIForm1>& mainWindow() {
    static QPointer<MDIForm1> w;
    return w;
}

// Built and placed while the opening waits for its compaction; loaded and
// shown by the first Show_main_window.
QPointer<MDIForm1>& preparedWindow() {
    static QPointer<MDIForm1> w;
    return w;
}

// The menu form built with the prepared main window, not loaded: the menus
// and pictures are made while the opening waits; the preferences are read
// when the main window is loaded.
QPointer<f_ghost>& preparedMenu() {
    static QPointer<f_ghost> f;
    return f;
}

// The least height of a main window that shows a view below its toolbar.
constexpr double kLeastMainWindowHeight = 2000;

// The main window's outer rectangle from its remembered place (by key in
// lower case), kept within the usable screen.
platform::TwipsRect placeFrom(const QHash<QString, QString>& remembered) {
    const double usw = Usable_screen_width();
    const double ush = Usable_screen_height();
    // A remembered value that would put the window outside the screen counts
    // as empty, so the window always opens visible.
    const QStringList& key = Main_window_place_keys();
    double width = Remembered_twips(remembered.value(key[0]), usw);
    double height = Remembered_twips(remembered.value(key[1]), ush);
    // A height too low to show a view (a value that is no number reads as 0)
    // would leave a bare title bar: the window takes the screen's height.
    if (height < kLeastMainWindowHeight) height = ush;
    double top = Remembered_twips(remembered.value(key[2]), (ush - height) / 2, ush);
    double left = Remembered_twips(remembered.value(key[3]), (usw - width) / 2, usw);
    if (left < 0) left = 0;
    if (left < Taskbar_width() && Taskbar_at_left() && Taskbar_is_vertical()) left = Taskbar_width();
    if (top < 0) top = 0;
    if (width > usw) width = usw;
    if (height > ush) height = ush;
    if (width < 4000) {
        width = usw;
        height = ush;
    }
    return {left, top, width, height};
}

int mouseButtonNumber(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int stateNumber(const QWidget* w) { return static_cast<int>(platform::windowState(w)); }

// While windows are taken down and built again (rebuild, switch, lock) the
// program has no visible window for a moment; that must not end it.
class KeepRunning {
public:
    KeepRunning() : was_(QGuiApplication::quitOnLastWindowClosed()) { QGuiApplication::setQuitOnLastWindowClosed(false); }
    ~KeepRunning() { QGuiApplication::setQuitOnLastWindowClosed(was_); }

private:
    bool was_;
};

bool isModifierAlone(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock;
}

// Any user input in a window of the program is activity.
class ActivityWatch : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
            if (!GLB_program_locked && GLB_idle_seconds < kForcedLock) GLB_idle_seconds = 0;
            break;
        default: break;
        }
        // A key or a click may save: a database file another program took
        // away meanwhile is written again first, so the save goes to the
        // items' new file. A click that met it is not passed on (its
        // button's release went to the message); the key is, and a modifier
        // alone waits for its key.
        const bool key = e->type() == QEvent::KeyPress && !isModifierAlone(static_cast<QKeyEvent*>(e)->key());
        if (e->type() == QEvent::KeyPress) Note_key_typed();
        if (key || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            const QString before = GLB_db_path;
            const quint64 closings = GLB_session_closings;
            platform::guarded([] { Keep_database_file_between_commands(); });
            if (e->type() != QEvent::KeyPress && (closings != GLB_session_closings || before != GLB_db_path)) return true;
        }
        return QObject::eventFilter(o, e);
    }
};

}  // namespace

namespace main_window_module {
void reset() {
    if (f_ghost* f = Menu_form()) {
        f->Timer1->setEnabled(false);
        delete f;
    }
    delete mainWindow().data();
    delete preparedWindow().data();
    GLB_mdi_loaded = false;
    GLB_main_window_reload = false;
    GLB_background_image.clear();
}
}  // namespace main_window_module
static const platform::ModuleReset mainWindowReset{&main_window_module::reset};

MDIForm1::MDIForm1() {
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MDIForm1"));
    setWindowIcon(Program_icon());
    // Right clicks on the background and the toolbar pop up the general menu,
    // not Qt's toolbar menu.
    setContextMenuPolicy(Qt::PreventContextMenu);
    client = new QMdiArea(this);
    client->setObjectName(QStringLiteral("client"));
    client->setMinimumSize(1, 1);  // the main window may be sized down to its rules' least size
    // A view that cannot shrink to a small main window (its controls need the
    // room) is scrolled into reach, its buttons and close box with it.
    client->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    client->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A view that closes gives the focus back to the one active before it (the
    // map a table or an editor was opened from), not to the next one created.
    client->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    client->viewport()->setMouseTracking(true);
    client->viewport()->installEventFilter(this);
    client->installEventFilter(this);
    setCentralWidget(client);
    platform::keepWindowsInside(client);
    Toolbar1 = new QToolBar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    Toolbar1->setContextMenuPolicy(Qt::PreventContextMenu);
    Toolbar1->installEventFilter(this);
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(100);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    installEventFilter(this);
}

void MDIForm1::Load() {
    mainWindow() = this;
    Close_main_window_on_termination();
    MDIForm_Load();
}

MDIForm1::~MDIForm1() {
    if (mainWindow() == this) {
        mainWindow() = nullptr;
        GLB_mdi_loaded = false;
    }
}

void MDIForm1::MDIForm_Load() {
    GLB_mdi_loaded = true;
    Set_main_window_title();
    Set_back_color(GLB_back_color);
    Build_toolbar();
    GLB_background_image = Get_general_param(QStringLiteral("background_image"));
    if (!GLB_background_image.isEmpty()) {
        if (!Path_exist(GLB_background_image)) {
            platform::msgBox(QStringLiteral("Background image file not found: ") + GLB_background_image);
            GLB_background_image.clear();
            Set_general_param(QStringLiteral("background_image"), QString());
            return;
        }
        loadBackgroundPicture();
    }
}

void MDIForm1::loadBackgroundPicture() {
    QImageReader reader(GLB_background_image);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull()) {
        Show_error(platform::kErrInvalidPicture, QStringLiteral("Invalid picture (") + reader.errorString() + QLatin1Char(')'));
        picture_ = QPixmap();
        return;
    }
    picture_ = QPixmap::fromImage(image);
}

void MDIForm1::showEvent(QShowEvent* event) {
    platform::guarded([&] {
        QMainWindow::showEvent(event);
        // Its exposures are watched (the window exists by now; installed once).
        if (QWindow* handle = windowHandle()) handle->installEventFilter(this);
        if (position_pending_) {
            position_pending_ = false;
            Restore_main_window_position();
            Clamp_main_window_to_screen();
            // A window built at this place beforehand has no resize to come:
            // what a resize starts (the background's painter) starts here.
            MDIForm_Resize();
            // Placed and sized: its first paint, which the start waits for,
            // finds its picture in place.
            platform::prepareFirstPicture(this);
        }
    });
}

void MDIForm1::Restore_main_window_position() { platform::setWindowTwips(this, placeFrom(Get_general_params(Main_window_place_keys()))); }

void MDIForm1::Set_back_color(double color) {
    const QColor c = color < 0 ? QApplication::palette().color(QPalette::Dark)
                               : platform::colorFromPacked(static_cast<long>(color));
    back_colour_ = c;
    client->setBackground(QBrush(c));
    last_painted_state_ = -1;  // the next paint lays the new colour
}

void MDIForm1::resizeEvent(QResizeEvent* event) {
    platform::guarded([&] {
        QMainWindow::resizeEvent(event);
        MDIForm_Resize();
    });
}

void MDIForm1::MDIForm_Resize() {
    if (resize_in_progress_ || position_pending_) return;
    resize_in_progress_ = true;
    const double usw = Usable_screen_width(), ush = Usable_screen_height();
    if (Form_is_normal(this) && isVisible()) {
        platform::TwipsRect r = platform::windowTwips(this);
        const platform::TwipsRect was = r;
        if (r.left < 0) r.left = 0;
        if (r.top < 0) r.top = 0;
        if (r.width > usw) r.width = usw;
        if (r.height > ush) r.height = ush;
        if (r.top + r.height > ush) r.top = ush - r.height;
        if (r.left + r.width > usw) r.left = usw - r.width;
        if (r.left != was.left || r.top != was.top || r.width != was.width || r.height != was.height)
            platform::setWindowTwips(this, r);
    }
    if (platform::windowState(this) != platform::WindowState::Minimized) {
        if (!GLB_background_image.isEmpty()) {
            Timer1->setEnabled(false);
            Timer1->setEnabled(true);  // fires 100 ms after the latest resize
        }
        if (Form_is_normal(this) && isVisible() && Form_left(this) < Taskbar_width() && Taskbar_at_left() &&
            Taskbar_is_vertical())
            Set_form_left(this, Taskbar_width());
    }
    resize_in_progress_ = false;
}

void MDIForm1::Timer1_Timer() {
    Timer1->setEnabled(false);
    if (platform::windowState(this) == platform::WindowState::Minimized || Form_height(this) <= 2000) return;
    const QSize size(static_cast<int>(Form_width(this)), static_cast<int>(Form_height(this)));
    const int state = stateNumber(this);
    if (size == last_painted_size_ && state == last_painted_state_) return;
    const QSize area = client->viewport()->size();
    QPixmap work(area.isEmpty() ? QSize(1, 1) : area);
    work.fill(back_colour_);
    if (!picture_.isNull()) {
        // The picture at its natural size, centred; a larger one is cut evenly.
        QPainter p(&work);
        p.drawPixmap((area.width() - picture_.width()) / 2, (area.height() - picture_.height()) / 2, picture_);
    }
    picWork_ = work;
    client->setBackground(QBrush(picWork_));
    client->viewport()->update();
    last_painted_size_ = size;
    last_painted_state_ = state;
}

void MDIForm1::changeEvent(QEvent* event) {
    platform::guarded([&] {
        QMainWindow::changeEvent(event);
        if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
            // Without an active view, keys go to the menu form.
            if (f_ghost* menu = Menu_form(); menu && !client->activeSubWindow()) menu->setFocus();
        }
    });
}

// On X11 a window that is mapped is told exposed twice over: once by Qt as
// it learns of the map, once by the display's own exposure that follows it.
// Each makes Qt send the whole picture to the display, which then copies it
// twice (megabytes for a main window the size of the screen) while the
// program waits for it. The first is held: the window is painted and sent
// once, at the display's exposure, which the map always brings for what is
// in sight. Should it not come (the window mapped wholly covered), the held
// one is handed on shortly after, so the window never stays unpainted.
bool MDIForm1::holdFirstExpose() {
    const bool was = window_exposed_;
    window_exposed_ = windowHandle()->isExposed();
    if (was || !window_exposed_ || testAttribute(Qt::WA_Mapped) || expose_held_ ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    expose_held_ = true;
    platform::runAfter(0.1, [this] { handOnHeldExpose(); }, this);
    return true;
}

void MDIForm1::handOnHeldExpose() {
    if (!expose_held_) return;
    expose_held_ = false;
    QWindow* handle = windowHandle();
    // Painted meanwhile at the display's exposure, or hidden again: nothing to hand on.
    if (!handle || !handle->isExposed() || testAttribute(Qt::WA_Mapped)) return;
    QExposeEvent again(QRegion(QRect(QPoint(0, 0), handle->size())));
    QCoreApplication::sendEvent(handle, &again);
}

bool MDIForm1::eventFilter(QObject* watched, QEvent* event) {
    return platform::guardedValue(false, [&]() -> bool {
        if (event->type() == QEvent::Expose && watched == windowHandle()) {
            if (holdFirstExpose()) return true;
            expose_held_ = false;  // the display's exposure paints it
            return false;
        }
        const bool background = watched == client->viewport();
        const bool toolbar = watched == Toolbar1 || (qobject_cast<QToolButton*>(watched) &&
                                                     static_cast<QWidget*>(watched)->parentWidget() == Toolbar1);
        switch (event->type()) {
        case QEvent::MouseMove:
            if (background) GLB_idle_seconds = 0;
            break;
        case QEvent::MouseButtonDblClick:
            if (background) {
                Run_command(CommandId::Tile);
                return true;
            }
            break;
        case QEvent::MouseButtonPress: {
            if (!background && !toolbar) break;
            auto* m = static_cast<QMouseEvent*>(event);
            if (toolbar) {
                const int shift = Vb_shift_state(m->modifiers());
                toolbar_alt_click = m->button() == Qt::LeftButton && shift == kAltMask;
                toolbar_ctrl_click = m->button() == Qt::LeftButton && shift == kCtrlMask;
            }
            if (mouseButtonNumber(m->button()) == 2) {
                Run_command(CommandId::GeneralMenu);
                return true;
            }
            break;
        }
        case QEvent::KeyPress: {
            // Keys that no view took, while no view is active, are the menu form's.
            if (watched != this && watched != client && !background) break;
            f_ghost* menu = Menu_form();
            if (!menu || client->activeSubWindow()) break;
            QApplication::sendEvent(menu, event);
            return true;
        }
        default: break;
        }
        return QMainWindow::eventFilter(watched, event);
    });
}

void MDIForm1::closeEvent(QCloseEvent* event) {
    platform::guarded([&] {
        // The views close first and save their places; one that stays open keeps
        // the program open.
        if (!Close_views_for_end()) {
            event->ignore();
            return;
        }
        event->accept();
        Timer1->setEnabled(false);
        picture_ = QPixmap();
        Save_main_window_position();
        GLB_mdi_loaded = false;
        Unload_menu_form();
        mainWindow() = nullptr;
        if (GLB_main_window_reload) {
            GLB_main_window_reload = false;
            return;
        }
        End_program();
    });
}

MDIForm1* Main_window() { return mainWindow().data(); }

void Take_toolbar_click(bool& alt, bool& ctrl) {
    MDIForm1* w = Main_window();
    alt = w && w->toolbar_alt_click;
    ctrl = w && w->toolbar_ctrl_click;
    if (w) w->toolbar_alt_click = w->toolbar_ctrl_click = false;
}

MDIForm1* Show_main_window() {
    MDIForm1* w = Main_window();
    if (!w) {
        w = preparedWindow().data();
        preparedWindow() = nullptr;
        if (!w) w = new MDIForm1();
        try {
            w->Load();
        } catch (...) {
            delete w;  // no half-loaded main window stays behind
            throw;
        }
    }
    w->show();
    return w;
}

void Prepare_main_window(const QHash<QString, QString>& remembered) {
    if (Main_window()) return;
    MDIForm1* w = preparedWindow().data();
    if (!w) preparedWindow() = w = new MDIForm1();
    if (!preparedMenu() || preparedMenu()->parentWidget() != w) preparedMenu() = new f_ghost(w, true);
    // The toolbar's pictures, drawn now rather than at the window's first paint.
    Draw_toolbar_pictures_ahead();
    w->winId();  // its window on the display, not shown; its frame when the display tells it
    platform::setWindowTwips(w, placeFrom(remembered));
    platform::prepareFirstPicture(w);
    // The display makes its side of the picture now, while the copy is
    // written: a block the window's size, which takes it tens of
    // milliseconds that the showing would otherwise wait for.
    QGuiApplication::sync();
}

void Drop_prepared_main_window() { delete preparedWindow().data(); }

bool Unload_main_window() {
    MDIForm1* w = Main_window();
    if (!w) return true;
    KeepRunning keep;
    w->close();
    return Main_window() == nullptr;
}

f_ghost* Load_menu_form() {
    if (f_ghost* f = Menu_form()) return f;
    MDIForm1* w = Main_window();
    if (!w) w = Show_main_window();
    if (f_ghost* f = Menu_form()) return f;  // the toolbar build loaded it
    if (f_ghost* f = preparedMenu(); f && f->parentWidget() == w) {
        preparedMenu() = nullptr;
        f->Load();
        return f;
    }
    return new f_ghost(w);
}

bool Rebuild_main_window() {
    KeepRunning keep;
    GLB_main_window_reload = true;
    if (!Unload_main_window()) {
        GLB_main_window_reload = false;
        return false;
    }
    MDIForm1* w = Show_main_window();
    f_ghost* menu = Load_menu_form();
    menu->show();
    menu->Timer1->setEnabled(true);
    if (!menu->m_show_toolbar->isChecked()) w->Toolbar1->hide();
    return true;
}

void Install_main_window_services() {
    Install_shell_entries();
    // The views' refresh leaves the user's window where it is.
    Keep_the_users_window_through_refreshes();

    Install_command(CommandId::SaveAndQuit, [] {
        Save_main_window_position();
        End_program();
    });

    static QPointer<QObject> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new ActivityWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}

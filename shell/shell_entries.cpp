/*
 * Implements three interfaces for the layers below the shell by passing their calls on to the main
 * window, its client area, its toolbar and the menu form. The adapter objects hold no data: they
 * look the window or the form up at each call, so they remain usable while these are built,
 * unloaded and built again. Queries about something that is not there give an empty value such as
 * null, 0.0 or an empty rectangle. Install_shell_entries() registers one object of each class.
 */
#include "shell/shell_entries.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

#include "frame/main_window_face.h"
#include "frame/view_registry.h"
#include "platform/forms.h"
#include "platform/guard.h"
#include "shell/help_window.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "shell/toolbar_pictures.h"
#include "startup/shell_face.h"
#include "store/preference_values.h"

namespace {

// Null both without a main window and for a window that has no client area, so callers need just
// one check.
QMdiArea* clientArea() {
    MDIForm1* w = Main_window();
    return w ? w->client : nullptr;
}

// The main window as the views, the placement and the session see it.
class TheMainWindow final : public MainWindowFace {
public:
    QWidget* window() override { return Main_window(); }

    QWidget* toolbar() override {
        MDIForm1* w = Main_window();
        return w ? w->Toolbar1 : nullptr;
    }

    void show() override { Show_main_window(); }

    void enable_tile_command(bool on) override {
        if (f_ghost* menu = Menu_form())
            if (menu->m_tile) menu->m_tile->setEnabled(on);
    }

    // Wraps the view in a frame and puts the frame into the client area. The result is null
    // without an area or a view, so the caller has to check it.
    QMdiSubWindow* add_child_window(QWidget* view, Qt::WindowFlags flags) override {
        QMdiArea* area = clientArea();
        if (!area || !view) return nullptr;
        QMdiSubWindow* frame = New_child_frame(area, view, flags);
        area->addSubWindow(frame);
        return frame;
    }

    void on_child_window_activated(QObject* receiver, std::function<void(QMdiSubWindow*)> slot) override {
        // The connection belongs to the client area that exists now. Without an area nothing is
        // connected, and an area built later needs a new call.
        if (QMdiArea* area = clientArea(); area && receiver)
            platform::connectGuarded(area, &QMdiArea::subWindowActivated, receiver, std::move(slot));
    }

    QMdiSubWindow* active_child_window() override {
        QMdiArea* area = clientArea();
        return area ? area->activeSubWindow() : nullptr;
    }

    // Unlike the active child window, the current one is still reported while another window of
    // the desktop has the activation.
    QMdiSubWindow* current_child_window() override {
        QMdiArea* area = clientArea();
        return area ? area->currentSubWindow() : nullptr;
    }

    void bring_to_front(QMdiSubWindow* frame) override {
        QMdiArea* area = clientArea();
        // A frame can have left the area or belong to another one; it is then left alone, as the
        // area can activate only its own children.
        if (area && frame && frame->mdiArea() == area) area->setActiveSubWindow(frame);
    }

    QList<QMdiSubWindow*> child_windows() override {
        QMdiArea* area = clientArea();
        return area ? area->subWindowList() : QList<QMdiSubWindow*>();
    }

    QList<QMdiSubWindow*> child_windows_back_to_front() override {
        QMdiArea* area = clientArea();
        // Stacking order puts the topmost window last, which gives back to front; child_windows()
        // uses the order of creation.
        return area ? area->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow*>();
    }

    void close_child_windows() override {
        // Each child gets a close event and can refuse it, so windows may be left afterwards.
        if (QMdiArea* area = clientArea()) area->closeAllSubWindows();
    }

    QRect client_area_rect() override {
        QMdiArea* area = clientArea();
        // The viewport is measured, not the area, so borders and scroll bars are left out. The
        // rectangle is in the viewport's own coordinates and starts at 0, 0.
        return area ? area->viewport()->rect() : QRect();
    }

    QPoint client_area_screen_position() override {
        QMdiArea* area = clientArea();
        return area ? area->mapToGlobal(QPoint(0, 0)) : QPoint();
    }

    QColor client_area_colour() override {
        QMdiArea* area = clientArea();
        return area ? area->background().color() : QColor();
    }

    bool pass_to_client_area(QObject* watched, QEvent* event) override {
        QMdiArea* area = clientArea();
        // QMdiArea declares eventFilter() protected, while it is public in QObject; hence the
        // cast. The method is virtual, so the area's own filter still runs.
        return area && static_cast<QObject*>(area)->eventFilter(watched, event);
    }

    double toolbar_height() override {
        MDIForm1* w = Main_window();
        // A hidden toolbar takes no room above the views.
        return w && !w->Toolbar1->isHidden() ? platform::pixelsToTwips(w->Toolbar1->height()) : 0.0;
    }

    // Measures the title with a label of the menu form: it takes the text, shrinks to fit it, and
    // its width is converted to twips. Each call therefore changes lab_measure, and without the
    // form the width is 0.0.
    double title_width() override {
        MDIForm1* w = Main_window();
        f_ghost* menu = Menu_form();
        if (!w || !menu) return 0.0;
        menu->lab_measure->setText(w->windowTitle());
        menu->lab_measure->adjustSize();
        return platform::pixelsToTwips(menu->lab_measure->width());
    }

    bool minimum_size_checked() override {
        f_ghost* menu = Menu_form();
        return menu && menu->m_mdiform_minimum_size->isChecked();
    }

    QIcon picture(int element) override {
        // A loaded menu form supplies the picture; Design_picture() stands in while there is none.
        if (f_ghost* menu = Menu_form()) return menu->Pic(element);
        return Design_picture(element);
    }

    QIcon collection_form_icon(int slot) override { return Form_icon(slot); }
};

// The shell as the session sees it.
class TheShell final : public ShellFace {
public:
    bool place_pending() override {
        MDIForm1* w = Main_window();
        return w && w->Place_pending();
    }

    void prepare_main_window(const QHash<QString, QString>& remembered) override { Prepare_main_window(remembered); }

    void drop_prepared_main_window() override { Drop_prepared_main_window(); }

    void show_main_window() override {
        MDIForm1* w = Show_main_window();
        // The colour needs the window that Show_main_window() returns, and the menu form is loaded
        // and shown only after the window is up.
        w->Set_back_color(GLB_back_color);
        Set_main_window_title();
        f_ghost* menu = Load_menu_form();
        menu->show();
    }

    void start_main_window() override {
        // Loaded first, because its check mark decides below whether the toolbar is hidden. Its
        // timer starts even if there is no main window.
        f_ghost* menu = Load_menu_form();
        menu->Timer1->setEnabled(true);
        if (MDIForm1* main = Main_window()) {
            if (!menu->m_show_toolbar->isChecked()) main->Toolbar1->hide();
            main->activateWindow();
            // The keys go to the view the start opened already (the map named
            // on the command line), else to the main window's menu form.
            QMdiSubWindow* view = main->client->currentSubWindow();
            if (QWidget* w = view ? view->widget() : nullptr) {
                // focusWidget() names the child that last had the focus inside the view, so the
                // keys return to that control; a view without one takes the focus itself.
                QWidget* focus = w->focusWidget();
                (focus ? focus : w)->setFocus(Qt::ActiveWindowFocusReason);
            } else {
                main->setFocus();
            }
        }
    }

    void show_menu_form() override {
        if (f_ghost* menu = Load_menu_form()) {
            menu->show();
            menu->Timer1->setEnabled(true);
        }
    }

    void unload_menu_form() override { Unload_menu_form(); }

    bool unload_main_window() override { return Unload_main_window(); }

    // The state lives inside the menu form, so the pointer is good only until the form is
    // unloaded; fetch it again instead of keeping it.
    TickState* tick_state() override {
        f_ghost* menu = Menu_form();
        return menu ? &menu->tick : nullptr;
    }

    void start_tick() override {
        // Starts the timer of a form that is already loaded; unlike show_menu_form(), it does not
        // load one.
        if (f_ghost* menu = Menu_form()) menu->Timer1->setEnabled(true);
    }
};

// The main window as the view registry sees it.
class TheRegistrysMainWindow final : public MainWindowEntryPoints {
public:
    bool is_minimized() override {
        MDIForm1* w = Main_window();
        return w && platform::windowState(w) == platform::WindowState::Minimized;
    }

    void maximize() override {
        if (MDIForm1* w = Main_window()) platform::setWindowState(w, platform::WindowState::Maximized);
    }
};

}  // namespace

void Install_shell_entries() {
    // Static objects, because the installers are given their addresses and these must outlive this
    // call.
    static TheMainWindow main_window;
    static TheShell shell;
    static TheRegistrysMainWindow registrys_main_window;
    Install_main_window_face(&main_window);
    Install_shell_face(&shell);
    Install_main_window_entry_points(&registrys_main_window);
}

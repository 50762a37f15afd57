#include "shell/shell_entries.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

#include "shell/help_window.h"
#include "shell/main_menu.h"
#include "shell/main_window.h"
#include "startup/shell_face.h"
#include "store/preference_values.h"

void Install_shell_entries() {
    ShellFace f;
    f.main_window = []() -> QWidget* { return Main_window(); };
    f.client_area = []() -> QMdiArea* {
        MDIForm1* w = Main_window();
        return w ? w->client : nullptr;
    };
    f.place_pending = [] {
        MDIForm1* w = Main_window();
        return w && w->Place_pending();
    };
    f.prepare_main_window = [](const QHash<QString, QString>& remembered) { Prepare_main_window(remembered); };
    f.drop_prepared_main_window = [] { Drop_prepared_main_window(); };
    f.show_main_window = [] {
        MDIForm1* w = Show_main_window();
        w->Set_back_color(GLB_back_color);
        Set_main_window_title();
        f_ghost* menu = Load_menu_form();
        menu->show();
    };
    f.start_main_window = [] {
        f_ghost* menu = Load_menu_form();
        menu->Timer1->setEnabled(true);
        if (MDIForm1* main = Main_window()) {
            if (!menu->m_show_toolbar->isChecked()) main->Toolbar1->hide();
            main->activateWindow();
            // The keys go to the view the start opened already (the map named
            // on the command line), else to the main window's menu form.
            QMdiSubWindow* view = main->client->currentSubWindow();
            if (QWidget* w = view ? view->widget() : nullptr) {
                QWidget* focus = w->focusWidget();
                (focus ? focus : w)->setFocus(Qt::ActiveWindowFocusReason);
            } else {
                main->setFocus();
            }
        }
    };
    f.show_menu_form = [] {
        if (f_ghost* menu = Load_menu_form()) {
            menu->show();
            menu->Timer1->setEnabled(true);
        }
    };
    f.unload_menu_form = [] { Unload_menu_form(); };
    f.unload_main_window = [] { return Unload_main_window(); };
    f.tick_state = []() -> TickState* {
        f_ghost* menu = Menu_form();
        return menu ? &menu->tick : nullptr;
    };
    f.start_tick = [] {
        if (f_ghost* menu = Menu_form()) menu->Timer1->setEnabled(true);
    };
    f.help_window_showings = [] { return Help_window_showings(); };
    f.bring_help_window_forward = [] { Bring_help_window_forward(); };
    Install_shell_face(f);
}

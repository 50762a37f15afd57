#include "startup/shell_face.h"

#include <QWidget>

#include "platform/clock.h"
#include "startup/preferences.h"
#include "startup/database_file.h"

namespace {

ShellFace emptyFace() {
    ShellFace f;
    f.main_window = []() -> QWidget* { return nullptr; };
    f.client_area = []() -> QMdiArea* { return nullptr; };
    f.place_pending = [] { return false; };
    f.prepare_main_window = [](const QHash<QString, QString>&) {};
    f.drop_prepared_main_window = [] {};
    f.show_main_window = [] {};
    f.start_main_window = [] {};
    f.show_menu_form = [] {};
    f.unload_menu_form = [] {};
    f.unload_main_window = [] { return true; };
    f.tick_state = []() -> TickState* { return nullptr; };
    f.start_tick = [] {};
    f.help_window_showings = [] { return 0; };
    f.bring_help_window_forward = [] {};
    return f;
}

ShellFace& face() {
    static ShellFace f = emptyFace();
    return f;
}

template <typename F>
void take(F& slot, const F& given) {
    if (given) slot = given;
}

}  // namespace

void Install_shell_face(const ShellFace& given) {
    ShellFace& f = face();
    take(f.main_window, given.main_window);
    take(f.client_area, given.client_area);
    take(f.place_pending, given.place_pending);
    take(f.prepare_main_window, given.prepare_main_window);
    take(f.drop_prepared_main_window, given.drop_prepared_main_window);
    take(f.show_main_window, given.show_main_window);
    take(f.start_main_window, given.start_main_window);
    take(f.show_menu_form, given.show_menu_form);
    take(f.unload_menu_form, given.unload_menu_form);
    take(f.unload_main_window, given.unload_main_window);
    take(f.tick_state, given.tick_state);
    take(f.start_tick, given.start_tick);
    take(f.help_window_showings, given.help_window_showings);
    take(f.bring_help_window_forward, given.bring_help_window_forward);
}

const ShellFace& Shell() { return face(); }

void Set_main_window_title() {
    if (QWidget* w = Shell().main_window()) w->setWindowTitle(Main_window_title(Database_path_shown(), platform::now()));
}

#include "startup/shell_face.h"

#include <QWidget>
#include <QtGlobal>
#include <utility>

#include "frame/main_window_face.h"
#include "platform/clock.h"
#include "platform/installed.h"
#include "startup/database_file.h"
#include "startup/preferences.h"

namespace {

// Returned by reference so that installing can replace the pointer in place.
ShellFace*& installed() {
    static ShellFace* face = nullptr;
    return face;
}

// What an uninstalled face answers in a release build: no shell is there.
class NoShell final : public ShellFace {
public:
    bool place_pending() override { return false; }
    void prepare_main_window(const QHash<QString, QString>&) override {}
    void drop_prepared_main_window() override {}
    void show_main_window() override {}
    void start_main_window() override {}
    void show_menu_form() override {}
    void unload_menu_form() override {}
    // True lets a database switch go on; false would mean a view refused to close.
    bool unload_main_window() override { return true; }
    TickState* tick_state() override { return nullptr; }
    void start_tick() override {}
};

}  // namespace

// Handing the returned face back in restores the earlier one.
ShellFace* Install_shell_face(ShellFace* face) { return std::exchange(installed(), face); }

ShellFace& Shell() {
    return platform::installedOrAbsent<NoShell>(installed(),
                                                "The shell's face was asked for before the shell installed it.");
}

void Set_main_window_title() {
    // The caption is a snapshot of path and clock, so it must be set again after the path changes.
    if (QWidget* w = Main_window_face().window())
        w->setWindowTitle(Main_window_title(Database_path_shown(), platform::now()));
}

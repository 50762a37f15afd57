#include "startup/shutdown.h"

#include "platform/module_state.h"

#include "platform/guard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "platform/paths.h"
#include "startup/hooks.h"
#include "startup/main_window.h"
#include "startup/opening.h"
#include "store/hot_keys.h"
#include "store/screen_geometry.h"
#include "store/session.h"
#include "store/utilities.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"

namespace shutdown_module {
void reset() {
    GLB_switching_database = false;
    Main_hidden_form().Timer1->setEnabled(false);
}
}  // namespace shutdown_module
static const platform::ModuleReset shutdownReset{&shutdown_module::reset};

namespace {

void removeFilesIn(const QString& folder, bool remove_folder) {
    QDir dir(folder);
    if (!dir.exists()) return;
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(f.absoluteFilePath());  // a file in use elsewhere simply stays
    if (remove_folder) QDir().rmdir(folder);  // only when empty
}

// A view window still shown in the main window or on its own.
bool anyViewLeft() {
    if (MDIForm1* main = Main_window()) {
        for (QMdiSubWindow* sub : main->client->subWindowList())
            if (sub->isVisible()) return true;
    }
    return false;
}

void endProgram(bool forced) {
    if (!Close_views_for_end() && !forced) return;  // the user went on working
    Remove_temporary_files();
    Save_main_window_position();
    Unload_Form1();
    End_program_now();
}

}  // namespace

bool Close_views_for_end() {
    // Each view closes as when closed by hand: it saves its place and
    // settles its pending edits. Random item windows go on the second pass.
    Close_all_windows();
    Close_all_windows();
    if (MDIForm1* main = Main_window()) main->client->closeAllSubWindows();
    return !anyViewLeft();
}

void Remove_temporary_files() {
    const QString folder = platform::programFolder();
    const QString buff = folder + QStringLiteral("/buff.tmp");
    if (Path_exist(buff)) QFile::remove(buff);
    removeFilesIn(folder + QStringLiteral("/tmp"), true);
    // This run's private temporary folder goes, and those of runs that have
    // ended; those of other running instances stay.
    platform::removePrivateTempFolders();
    // The help index file gets plain attributes (writable by its owner).
    const QString gid = folder + QStringLiteral("/zedozada.gid");
    if (Path_exist(gid)) QFile::setPermissions(gid, QFile::permissions(gid) | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
}

void End_program() { endProgram(false); }

void End_program_from_lock() {
    GLB_save_without_asking = true;
    endProgram(true);
}

void Save_main_window_position() {
    if (!GLB_mdi_loaded) return;
    MDIForm1* w = Main_window();
    if (!w || platform::windowState(w) == platform::WindowState::Minimized) return;
    // Whole numbers in the file's own notation, whatever the locale.
    auto text = [](double v) { return QString::number(static_cast<float>(v), 'g', 9); };
    Set_general_param(QStringLiteral("mdiform_top"), text(Form_top(w)));
    Set_general_param(QStringLiteral("mdiform_left"), text(Form_left(w)));
    Set_general_param(QStringLiteral("mdiform_width"), text(Form_width(w)));
    Set_general_param(QStringLiteral("mdiform_height"), text(Form_height(w)));
}

void Unload_Form1() { GLB_viewer_flag_b = false; }

f_main::f_main() {
    setObjectName(QStringLiteral("f_main"));
    Timer1 = new platform::FormTimer(this);
    Timer1->setIntervalMs(1);
    platform::connectGuarded(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void f_main::Timer1_Timer() { Switch_database(); }

f_main& Main_hidden_form() {
    static f_main* form = new f_main();  // lives as long as the program
    return *form;
}

void Change_database() {
    Main_hidden_form().Timer1->setEnabled(true);
    Unload_menu_form();
}

bool Close_views_and_main_window() {
    GLB_switching_database = true;
    Close_all_windows();
    Close_all_windows();
    GLB_main_window_reload = true;
    if (Unload_main_window()) return true;
    // A view stayed open (its user went on working): the switch is off, and
    // the menu form comes back with its timer.
    GLB_main_window_reload = false;
    GLB_switching_database = false;
    if (f_ghost* menu = Load_menu_form()) {
        menu->show();
        menu->Timer1->setEnabled(true);
    }
    return false;
}

void Switch_database() {
    Main_hidden_form().Timer1->setEnabled(false);
    const bool quit_on_last = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    const QString old_password = GLB_password;
    if (!Close_views_and_main_window()) {
        GLB_password = old_password;
        QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
        return;
    }
    GLB_password.clear();
    if (GLB_db_open) Close_session();
    GLB_db_open = 0;
    GLB_switching_database = true;
    start_or_restart(false);
    GLB_switching_database = false;
    if (MDIForm1* w = Main_window()) w->show();
    GLB_main_window_reload = false;
    QGuiApplication::setQuitOnLastWindowClosed(quit_on_last);
}

// The program: wires the real platform services, sets up the per-user
// program folder, then runs the start-up and the event loop.
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "platform/paths.h"
#include "platform/services.h"
#include "startup/main_window.h"
#include "startup/preference_commands.h"
#include "startup/program_start.h"
#include "startup/program_texts.h"
#include "store/utilities.h"
#include "tagmap/registration.h"

namespace {
bool anyWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    // The program places its own windows, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zedozada"));
    platform::install(platform::realServices());
    try {
        platform::setUpProgramFolder();
    } catch (const std::exception& e) {
        Show_error(e);
    }
    Install_main_window_services();
    Install_texts_tips_and_help_hooks();
    Install_command_handlers();
    Register_tag_map_view();
    const QStringList args = QApplication::arguments();
    // One argument; a path with blanks may come in several pieces.
    const QString command_line = args.size() > 1 ? args.mid(1).join(QLatin1Char(' ')) : QString();
    Main(command_line);
    if (!anyWindowVisible()) return 0;
    return QApplication::exec();
}

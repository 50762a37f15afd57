// The program: wires the real platform services, sets up the per-user
// program folder, then runs the start-up and the event loop.
#include <QApplication>
#include <QWidget>
#include <cstdio>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "app/wiring.h"
#include "startup/program_start.h"
#include "store/utilities.h"

namespace {
bool anyWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}
}  // namespace

int main(int argc, char** argv) {
    // Local dates are converted for every line and date the views show:
    // without TZ the C library reads /etc/localtime again at each conversion.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    // The program places its own windows, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    platform::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zedozada"));
    platform::useFontScale();
    platform::install(platform::realServices());
    try {
        platform::setUpProgramFolder();
    } catch (const std::exception& e) {
        Show_error(e);
    }
    Wire_the_program();
    // The arguments as the system gives them: file names are bytes.
    QByteArrayList args;
    for (int i = 1; i < argc; ++i) args << QByteArray(argv[i]);
    QString unreadable_name;
    const QString command_line = Command_line_of(args, unreadable_name);
    Main(command_line, unreadable_name);
    if (!anyWindowVisible()) return 0;
    return QApplication::exec();
}

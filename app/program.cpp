// The windowed program: wires the real platform services, sets up the
// per-user program folder, then runs the start-up and the event loop.
#include "app/program.h"

#include <QApplication>
#include <QWidget>

#include "frame/messages.h"
#include "platform/application.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "app/wiring.h"
#include "startup/head_start.h"
#include "startup/program_start.h"
#include "store/utilities.h"

namespace {
bool anyWindowVisible() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) return true;
    return false;
}
}  // namespace

extern "C" int zedozada_program_main(int& argc, char** argv, const QString& command_line,
                                     const QString& unreadable_name) {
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
    Main(command_line, unreadable_name);
    // Not taken by the opening (a picture was shown, or another file opened).
    End_head_start();
    if (!anyWindowVisible()) return 0;
    return QApplication::exec();
}

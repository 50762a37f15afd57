// The program: wires the real platform services, sets up the per-user
// program folder, then runs the start-up and the event loop.
#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

#include "platform/application.h"
#include "platform/forms.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "platform/settings.h"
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

int main(int argc, char** argv) {
    // Local dates are converted for every line and date the views show:
    // without TZ the C library reads /etc/localtime again at each conversion.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    // The program places its own windows, which Wayland does not allow.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb");
    // The arguments as the system gives them: file names are bytes.
    QByteArrayList args;
    for (int i = 1; i < argc; ++i) args << QByteArray(argv[i]);
    QString unreadable_name;
    const QString command_line = Command_line_of(args, unreadable_name);
    // Before the first database is opened in the process.
    platform::Database::prepareEngineMemory();
    try {
        // The compaction of the database the opening is expected to open
        // begins now, beside Qt's start and the first windows.
        const platform::Settings settings(platform::Settings::defaultFile());
        Begin_head_start(Expected_database(command_line, QDir::currentPath(),
                                           settings.value(QStringLiteral("last_db_file")),
                                           settings.value(QStringLiteral("skip_login"))),
                         {}, false);
    } catch (const std::exception&) {
        // Settings that cannot be read: the opening says so, and does it all.
    }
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

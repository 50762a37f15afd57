// Entry point of every test program: a Qt application on the platform the
// environment names (offscreen in the test runs), then the tests.
#include "platform/application.h"
#include <gtest/gtest.h>

#include "platform/db.h"
#include "shell/shell_entries.h"

int main(int argc, char** argv) {
    // The engine's memory as the program prepares it.
    platform::Database::prepareEngineMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    // The session reaches the main window through the shell's entry points,
    // as in the program.
    Install_shell_entries();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

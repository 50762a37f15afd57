// Entry point of every test program: a Qt application on the platform the
// environment names (offscreen in the test runs), then the tests.
#include "platform/application.h"
#include <gtest/gtest.h>

#include "platform/db.h"
#include "platform/module_state.h"
#include "shell/shell_entries.h"
#include "tests/support/menu_hooks_double.h"
#include "tests/support/startup_hooks_double.h"

namespace testsupport {

namespace {
MenuHooksDouble& theMenuDouble() {
    static MenuHooksDouble hooks;
    return hooks;
}

// Each reset of the modules brings the menu's double back, empty.
void resetMenuHooks() {
    theMenuDouble() = MenuHooksDouble();
    Install_menu_hooks(&theMenuDouble());
}
const platform::ModuleReset menuHooksReset{&resetMenuHooks};
}  // namespace

MenuHooksDouble& Menu_hooks_double() {
    Install_menu_hooks(&theMenuDouble());
    return theMenuDouble();
}

}  // namespace testsupport

int main(int argc, char** argv) {
    // The engine's memory as the program prepares it.
    platform::Database::prepareEngineMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::Application app(argc, argv);
    // The session reaches the main window through the shell's entry points,
    // as in the program.
    Install_shell_entries();
    testsupport::Startup_hooks_double();
    testsupport::Menu_hooks_double();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

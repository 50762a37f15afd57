// Entry point of the test programs of the core libraries: no windows, only
// Qt Core's application object, then the tests.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "frame/view_registry.h"
#include "platform/db.h"

namespace {
// The registry's view of a program without a main window.
class NoMainWindow final : public MainWindowEntryPoints {
public:
    bool is_minimized() override { return false; }
    void maximize() override {}
};
}  // namespace

int main(int argc, char** argv) {
    // The engine's memory as the program prepares it.
    platform::Database::prepareEngineMemory();
    QCoreApplication app(argc, argv);
    static NoMainWindow no_main_window;
    Install_main_window_entry_points(&no_main_window);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Entry point of the test programs of the core libraries: no windows, only
// Qt Core's application object, then the tests.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "platform/db.h"

int main(int argc, char** argv) {
    // The engine's memory as the program prepares it.
    platform::Database::prepareEngineMemory();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

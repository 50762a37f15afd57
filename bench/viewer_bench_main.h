#pragma once
// The start of a viewer bench program: the application on the offscreen
// platform, the real services, the viewer and its library registered, and a
// program end that does not end the run when the last viewer window closes.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "library/registration.h"
#include "platform/services.h"
#include "startup/hooks.h"
#include "store/viewer_services.h"
#include "viewer/registration.h"

// prepare runs before the benches (making their pictures), finish after them.
inline int Run_viewer_benches(int argc, char** argv, void (*prepare)(), void (*finish)()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    prepare();
    platform::install(platform::realServices());
    StartupHooks hooks;
    hooks.end_program = [] {};  // closing the last viewer window must not end the run
    startup_hooks::install(hooks);
    Init_viewer_sizes();
    Register_viewer();
    Register_library();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    finish();
    return 0;
}

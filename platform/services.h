#pragma once
// The platform services installed for the program: the real ones in the
// program, doubles in the tests.

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/screen.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/sound.h"

namespace platform {

struct Services {
    std::shared_ptr<Dialogs> dialogs;
    std::shared_ptr<Shell> shell;
    std::shared_ptr<Sound> sound;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<Settings> settings;
};

// The installed services. A service that nobody installed is a real one once
// realServices() was called (the program's windows library), else an error.
Services& services();
void install(Services s);
// Real services for the program (Qt dialogs, desktop shell, sound, screen,
// clock, settings: the default per-user file); from then on they also stand
// in for any service not installed.
Services realServices();
void setRealServicesFiller(std::function<void(Services&)> filler);

// Raises the error of a service that nobody installed.
[[noreturn]] void missingService(const char* name);

inline Dialogs& dialogs() {
    if (!services().dialogs) missingService("dialogs");
    return *services().dialogs;
}
inline Shell& shell() {
    if (!services().shell) missingService("shell");
    return *services().shell;
}
inline Sound& sound() {
    if (!services().sound) missingService("sound");
    return *services().sound;
}
inline Clock& clock() { return *services().clock; }
inline Screen& screen() {
    if (!services().screen) missingService("screen");
    return *services().screen;
}
inline Settings& settings() { return *services().settings; }

}  // namespace platform

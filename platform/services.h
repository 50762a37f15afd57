#pragma once
// The platform services installed for the program: the real ones in the
// program, doubles in the tests.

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

// The installed services. Before install() every member is a real one
// (settings: the default per-user file).
Services& services();
void install(Services s);
// Real services for the program.
Services realServices();

inline Dialogs& dialogs() { return *services().dialogs; }
inline Shell& shell() { return *services().shell; }
inline Sound& sound() { return *services().sound; }
inline Clock& clock() { return *services().clock; }
inline Screen& screen() { return *services().screen; }
inline Settings& settings() { return *services().settings; }

}  // namespace platform

// The real platform services: Qt dialogs, the desktop shell, Qt sound, the
// system clock, the screen and the per-user settings file.
#include "platform/services.h"

namespace platform {

namespace {

void fillMissing(Services& s) {
    if (!s.dialogs) s.dialogs = std::make_shared<QtDialogs>();
    if (!s.shell) s.shell = std::make_shared<DesktopShell>();
    if (!s.sound) s.sound = std::make_shared<QtSound>();
    if (!s.clock) s.clock = std::make_shared<SystemClock>();
    if (!s.screen) s.screen = std::make_shared<QtScreen>();
    if (!s.settings) s.settings = std::make_shared<Settings>(Settings::defaultFile());
}

}  // namespace

Services realServices() {
    setRealServicesFiller(&fillMissing);
    Services s;
    fillMissing(s);
    return s;
}

}  // namespace platform

// The installed platform services: real ones unless a test installs doubles.
#include "platform/services.h"

namespace platform {

namespace {

Services& installed() {
    static Services s;
    return s;
}

void fillMissing(Services& s) {
    if (!s.dialogs) s.dialogs = std::make_shared<QtDialogs>();
    if (!s.shell) s.shell = std::make_shared<DesktopShell>();
    if (!s.sound) s.sound = std::make_shared<QtSound>();
    if (!s.clock) s.clock = std::make_shared<SystemClock>();
    if (!s.screen) s.screen = std::make_shared<QtScreen>();
    if (!s.settings) s.settings = std::make_shared<Settings>(Settings::defaultFile());
}

}  // namespace

Services& services() {
    Services& s = installed();
    fillMissing(s);
    return s;
}

void install(Services s) {
    Services& cur = installed();
    if (s.dialogs) cur.dialogs = std::move(s.dialogs);
    if (s.shell) cur.shell = std::move(s.shell);
    if (s.sound) cur.sound = std::move(s.sound);
    if (s.clock) cur.clock = std::move(s.clock);
    if (s.screen) cur.screen = std::move(s.screen);
    if (s.settings) cur.settings = std::move(s.settings);
}

Services realServices() {
    Services s;
    fillMissing(s);
    return s;
}

}  // namespace platform

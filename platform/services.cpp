// The installed platform services: real ones unless a test installs doubles.
#include "platform/services.h"

#include "platform/error.h"

namespace platform {

namespace {

Services& installed() {
    static Services s;
    return s;
}

std::function<void(Services&)>& realFiller() {
    static std::function<void(Services&)> f;
    return f;
}

}  // namespace

void setRealServicesFiller(std::function<void(Services&)> filler) { realFiller() = std::move(filler); }

// The filler runs on each call, on the live struct, so one set late still takes effect and can
// replace what install() put in.
Services& services() {
    Services& s = installed();
    if (realFiller()) realFiller()(s);
    // What needs no window is always there.
    if (!s.clock) s.clock = std::make_shared<SystemClock>();
    // Kept in the static struct once made, so later calls share one store; settings() dereferences
    // it unchecked and relies on this line.
    if (!s.settings) s.settings = std::make_shared<Settings>(Settings::defaultFile());
    return s;
}

void missingService(const char* name) {
    throw Error(kErrGeneral, QStringLiteral("The program's %1 service is not installed.").arg(QLatin1String(name)));
}

// Merges member by member: a null member leaves the current service in place, so a service can be
// replaced here but not removed.
void install(Services s) {
    Services& cur = installed();
    if (s.dialogs) cur.dialogs = std::move(s.dialogs);
    if (s.shell) cur.shell = std::move(s.shell);
    if (s.sound) cur.sound = std::move(s.sound);
    if (s.clock) cur.clock = std::move(s.clock);
    if (s.screen) cur.screen = std::move(s.screen);
    if (s.settings) cur.settings = std::move(s.settings);
}

}  // namespace platform

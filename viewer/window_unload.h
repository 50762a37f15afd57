#pragma once
// The picture windows' close: the unload runs once, however often the window
// is closed (by the user, by its own command, by the program's end), and the
// window's timer stops before it runs.

#include "platform/guard.h"
#include "platform/twips.h"

namespace viewer {
template <typename Unload>
void Unload_once(bool& unloaded, platform::FormTimer* timer, Unload unload) {
    platform::guarded([&] {
        if (unloaded) return;
        unloaded = true;
        if (timer) timer->setEnabled(false);
        unload();
    });
}
}  // namespace viewer

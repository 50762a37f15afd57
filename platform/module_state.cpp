/*
 * Gathers reset functions in one list and runs them on request.
 */
#include "platform/module_state.h"

#include <vector>

namespace platform {
namespace {
std::vector<void (*)()>& resets() {
    // Built on first use, since static initialisers elsewhere may register first.
    static std::vector<void (*)()> r;
    return r;
}
}  // namespace

ModuleReset::ModuleReset(void (*reset)()) {
    if (reset) resets().push_back(reset);
}

void resetAllModules() {
    for (auto* reset : resets()) reset();
}

}  // namespace platform

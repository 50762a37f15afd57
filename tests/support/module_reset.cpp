#include "tests/support/world.h"

#include "platform/module_state.h"

namespace testsupport {

// Each module registers its own reset beside its variables.
void resetModuleState() { platform::resetAllModules(); }

}  // namespace testsupport

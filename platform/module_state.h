#pragma once
// Modules that keep state (module variables) register their reset beside that
// state, so that a test can start from the state of a program that has just
// started:
//
//   namespace calendar_module {
//   void reset() { ... }
//   }
//   static const platform::ModuleReset calendarReset{&calendar_module::reset};
//
// Resets run in the order the modules registered (the order of static
// initialisation). Only tests call resetAllModules().

namespace platform {

class ModuleReset {
public:
    explicit ModuleReset(void (*reset)());
};

void resetAllModules();

}  // namespace platform

/*
 * Keeps the single start-up hooks double and puts the modules back to their starting state between
 * tests. The program calls the double's overrides, which pass each call to the function a test has
 * stored, or do nothing if there is none. Only the sound hook has a default of its own.
 */
#include "tests/support/world.h"

#include "platform/module_state.h"
#include "platform/services.h"
#include "store/globals.h"
#include "store/utilities.h"
#include "tests/support/startup_hooks_double.h"

namespace testsupport {

namespace {

template <typename F, typename... Args>
void callIfSet(const F& f, Args&&... args) {
    if (f) f(std::forward<Args>(args)...);
}

StartupHooksDouble& theDouble() {
    static StartupHooksDouble hooks;
    return hooks;
}

}  // namespace

void StartupHooksDouble::check_expired_items(bool& open_calendar) { callIfSet(on_check_expired_items, open_calendar); }
void StartupHooksDouble::clean_up_database() { callIfSet(on_clean_up_database); }
void StartupHooksDouble::new_map_session() { callIfSet(on_new_map_session); }
void StartupHooksDouble::open_topic(const QString& map_name) { callIfSet(on_open_topic, map_name); }
void StartupHooksDouble::open_start_maps(bool tell) { callIfSet(on_open_start_maps, tell); }
void StartupHooksDouble::show_help_topic(int topic) { callIfSet(on_show_help_topic, topic); }

void StartupHooksDouble::play_sound_file(const QString& wav_file, bool wait) {
    // A test's own function replaces the default altogether, including the checks for sounds being
    // on and the file existing.
    if (on_play_sound_file) return on_play_sound_file(wav_file, wait);
    if (GLB_sounds_on && Path_exist(wav_file)) platform::sound().play(wav_file);
}

StartupHooksDouble& Startup_hooks_double() {
    StartupHooksDouble& hooks = theDouble();
    Install_startup_hooks(&hooks);
    return hooks;
}

// Each module registers its own reset beside its variables.
void resetModuleState() {
    platform::resetAllModules();
    // Assigning a fresh object empties the members but keeps the address, so references a test
    // already holds stay valid.
    theDouble() = StartupHooksDouble();
    Install_startup_hooks(&theDouble());
}

}  // namespace testsupport

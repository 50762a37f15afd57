#include "startup/hooks.h"

#include "platform/module_state.h"

#include <cstdio>
#include <cstdlib>

#include "platform/services.h"
#include "store/globals.h"
#include "store/session.h"
#include "store/utilities.h"

namespace {

void playWhenSoundsOn(const QString& wav_file, bool /*wait*/) {
    if (!GLB_sounds_on || !Path_exist(wav_file)) return;
    platform::sound().play(wav_file);
}

// The end of the program: the session connection is closed (the engine would
// release it anyway), pending output is written, and the process ends without
// running any window's handlers.
void endAtOnce() {
    Close_session();
    std::fflush(nullptr);
    std::_Exit(0);
}

StartupHooks programDefaults() {
    StartupHooks h;
    h.check_expired_items = [](bool&) {};
    h.clean_up_database = [] {};
    h.new_map_session = [] {};
    h.open_topic = [](const QString&) {};
    h.open_start_maps = [](bool) {};
    h.show_help_topic = [](int) {};
    h.play_sound_file = playWhenSoundsOn;
    h.one_second_tick = [] {};
    h.end_program = endAtOnce;
    return h;
}

template <typename F>
void take(F& slot, const F& given) {
    if (given) slot = given;
}

}  // namespace

namespace startup_hooks {

StartupHooks& current() {
    static StartupHooks hooks = programDefaults();
    return hooks;
}

void install(const StartupHooks& h) {
    StartupHooks& c = current();
    take(c.check_expired_items, h.check_expired_items);
    take(c.clean_up_database, h.clean_up_database);
    take(c.new_map_session, h.new_map_session);
    take(c.open_topic, h.open_topic);
    take(c.open_start_maps, h.open_start_maps);
    take(c.show_help_topic, h.show_help_topic);
    take(c.play_sound_file, h.play_sound_file);
    take(c.one_second_tick, h.one_second_tick);
    take(c.end_program, h.end_program);
}

void reset() {
    StartupHooks& c = current();
    c = programDefaults();
    ended_count = 0;
    c.end_program = [] { ++ended_count; };
}

}  // namespace startup_hooks
static const platform::ModuleReset hooksReset{&startup_hooks::reset};

void Check_expired_items(bool& open_calendar) { startup_hooks::current().check_expired_items(open_calendar); }

void Clean_up_database() { startup_hooks::current().clean_up_database(); }

void End_program_now() { startup_hooks::current().end_program(); }

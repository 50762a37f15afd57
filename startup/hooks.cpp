/*
 * Forwards the start-up's requests to one installed StartupHooks object and ends the process when
 * asked. The free functions go through Startup_hooks, which falls back on NoHooks when nothing is
 * installed. The pointer is borrowed: nothing here deletes it.
 */
#include "startup/hooks.h"

#include "platform/module_state.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/installed.h"
#include "store/session.h"

namespace {

StartupHooks*& installed() {
    static StartupHooks* hooks = nullptr;
    return hooks;
}

// What uninstalled hooks do in a release build: nothing.
class NoHooks final : public StartupHooks {
public:
    // Leaves open_calendar as the caller set it.
    void check_expired_items(bool&) override {}
    void clean_up_database() override {}
    void new_map_session() override {}
    void open_topic(const QString&) override {}
    void open_start_maps(bool) override {}
    void show_help_topic(int) override {}
    void play_sound_file(const QString&, bool) override {}
};

// Set by the tests' reset: the end is counted, the test program goes on.
bool ending_counted = false;

}  // namespace

StartupHooks* Install_startup_hooks(StartupHooks* hooks) { return std::exchange(installed(), hooks); }

StartupHooks& Startup_hooks() {
    return platform::installedOrAbsent<NoHooks>(
        installed(), "The start-up's hooks were asked for before the program's wiring installed them.");
}

void Check_expired_items(bool& open_calendar) { Startup_hooks().check_expired_items(open_calendar); }

void Clean_up_database() { Startup_hooks().clean_up_database(); }

void End_program_now() {
    // After a test's reset this function returns, so callers go on past it.
    if (ending_counted) {
        ++startup_hooks::ended_count;
        return;
    }
    // _Exit runs no destructors or atexit handlers and need not flush streams, so the session and
    // pending output are dealt with first.
    Close_session();
    std::fflush(nullptr);
    std::_Exit(0);
}

namespace startup_hooks {
void reset() {
    ending_counted = true;
    ended_count = 0;
}
}  // namespace startup_hooks
static const platform::ModuleReset hooksReset{&startup_hooks::reset};

/*
 * Connects the start-up to the calendar, tag map, table and help code through one object whose
 * overrides forward to free functions. Wire_the_program installs that object first, then the
 * shell's services and command handlers, then registers the views and the exchange code.
 */
#include "app/wiring.h"

#include "calendar/due_check.h"
#include "calendar/registration.h"
#include "exchange/commands.h"
#include "exchange/registration.h"
#include "frame/item_running.h"
#include "frame/view_registry.h"
#include "library/registration.h"
#include "notes/registration.h"
#include "shell/main_window.h"
#include "shell/preference_commands.h"
#include "shell/program_texts.h"
#include "shell/shell_entries.h"
#include "startup/hooks.h"
#include "storm/registration.h"
#include "table/registration.h"
#include "tagmap/registration.h"
#include "viewer/registration.h"

namespace {

// What the opening asks of the parts built on their own.
class TheStartupHooks final : public StartupHooks {
public:
    void check_expired_items(bool& open_calendar) override { Calendar_due_check(open_calendar); }
    void clean_up_database() override { Clean_up_database_now(); }
    // GLB_map_count goes back to 0 only when no tag map is open; with two open, it keeps its
    // value.
    void new_map_session() override {
        if (Count_open_tag_maps() == 0) GLB_map_count = 0;
    }
    void open_topic(const QString& map_name) override { Open_topic(map_name); }
    void open_start_maps(bool tell) override { Carica_start_maps(tell); }
    void show_help_topic(int topic) override { Show_help_topic(nullptr, topic); }
    void play_sound_file(const QString& wav_file, bool wait) override { Play_sound_file(wav_file, wait); }
};

}  // namespace

void Wire_the_program() {
    // Static because its address is handed out here and the start-up runs after this function has
    // returned; a plain local would leave a dangling pointer.
    static TheStartupHooks startup_hooks;
    Install_startup_hooks(&startup_hooks);
    Install_shell_entries();
    Install_main_window_services();
    Install_texts_tips_and_help_hooks();
    Install_command_handlers();
    Register_tag_map_view();
    Register_table_view();
    Register_calendar_view();
    Register_notes_views();
    Register_exchange();
    Register_viewer();
    Register_library();
    Register_storm_view();
}

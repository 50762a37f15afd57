#include "app/wiring.h"

#include "calendar/registration.h"
#include "exchange/registration.h"
#include "library/registration.h"
#include "notes/registration.h"
#include "shell/main_window.h"
#include "shell/preference_commands.h"
#include "shell/program_texts.h"
#include "shell/shell_entries.h"
#include "storm/registration.h"
#include "table/registration.h"
#include "tagmap/registration.h"
#include "viewer/registration.h"

void Wire_the_program() {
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

#include "app/wiring.h"

#include "startup/main_window.h"
#include "startup/preference_commands.h"
#include "startup/program_texts.h"
#include "tagmap/registration.h"
#ifdef ZEDOZADA_HAS_TABLE
#include "table/registration.h"
#endif
#ifdef ZEDOZADA_HAS_CALENDAR
#include "calendar/registration.h"
#endif
#ifdef ZEDOZADA_HAS_NOTES
#include "notes/registration.h"
#endif
#ifdef ZEDOZADA_HAS_EXCHANGE
#include "exchange/registration.h"
#endif
#ifdef ZEDOZADA_HAS_VIEWER
#include "viewer/registration.h"
#include "library/registration.h"
#endif
#ifdef ZEDOZADA_HAS_STORM
#include "storm/registration.h"
#endif

void Wire_the_program() {
    Install_main_window_services();
    Install_texts_tips_and_help_hooks();
    Install_command_handlers();
    Register_tag_map_view();
#ifdef ZEDOZADA_HAS_TABLE
    Register_table_view();
#endif
#ifdef ZEDOZADA_HAS_CALENDAR
    Register_calendar_view();
#endif
#ifdef ZEDOZADA_HAS_NOTES
    Register_notes_views();
#endif
#ifdef ZEDOZADA_HAS_EXCHANGE
    Register_exchange();
#endif
#ifdef ZEDOZADA_HAS_VIEWER
    Register_viewer();
    Register_library();
#endif
#ifdef ZEDOZADA_HAS_STORM
    Register_storm_view();
#endif
}

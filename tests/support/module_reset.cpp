#include "tests/support/world.h"

#include "startup/help_window.h"
#include "startup/hooks.h"
#include "startup/main_window.h"
#include "startup/main_menu.h"
#include "startup/main_window_drop.h"
#include "startup/preference_commands.h"
#include "startup/shutdown.h"
#include "startup/opening.h"
#include "startup/password_window.h"
#include "startup/preferences.h"
#include "startup/tips.h"
#include "store/collections.h"
#include "store/dialling.h"
#include "store/globals.h"
#include "store/item_export.h"
#include "store/item_running.h"
#include "store/progress_window.h"
#include "store/random_views.h"
#include "store/session.h"
#include "store/text_window.h"
#include "store/trace.h"
#include "store/hot_keys.h"
#include "store/view_placement.h"
#include "store/view_protocol.h"
#include "store/view_registry.h"
#include "store/viewer_services.h"

namespace testsupport {

void resetModuleState() {
    session_module::reset();
    trace_module::reset();
    viewer_module::reset();
    globals_module::reset();
    collections_module::reset();
    main_window_module::reset();
    main_menu_module::reset();
    main_window_drop_module::reset();
    preference_commands_module::reset();
    shutdown_module::reset();
    hot_keys_module::reset();
    view_placement_module::reset();
    progress_window_module::reset();
    startup_hooks::reset();
    preferences_module::reset();
    password_window_module::reset();
    opening_module::reset();
    view_protocol_module::reset();
    view_registry_module::reset();
    random_views_module::reset();
    item_running_module::reset();
    dialling_module::reset();
    item_export_module::reset();
    text_window_module::reset();
    tips_module::reset();
    help_window_module::reset();
}

}  // namespace testsupport

#include "exchange/registration.h"

#include "store/commands.h"

#include "exchange/commands.h"
#include "exchange/sync_window.h"
#include "startup/hooks.h"
#include "startup/main_menu.h"
#include "store/view_registry.h"

void Register_exchange() {
    Register_view_factory(ViewKind::Sync, [] {
        if (f_sync* running = f_sync::Running_window()) return static_cast<View*>(running);
        return static_cast<View*>(new f_sync());
    });
    Install_command(CommandId::ExportCsv, [] { Export_csv(); });
    Install_command(CommandId::ImportCsv, [] { Import_csv(); });
    StartupHooks hooks;
    hooks.clean_up_database = [] { Clean_up_database_now(); };
    startup_hooks::install(hooks);
}

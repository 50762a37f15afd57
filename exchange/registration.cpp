#include "exchange/registration.h"

#include "frame/commands.h"

#include "exchange/commands.h"
#include "exchange/sync_window.h"
#include "frame/view_registry.h"

void Register_exchange() {
    // A window that stays open during its run stays registered: the
    // registry hands it out again instead of asking for a new one.
    Register_view_factory(ViewKind::Sync, [] { return static_cast<View*>(new f_sync()); });
    Install_command(CommandId::ExportCsv, [] { Export_csv(); });
    Install_command(CommandId::ImportCsv, [] { Import_csv(); });
}

#include "viewer/registration.h"

#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

void Register_viewer() {
    ViewerEntryPoints entry;
    entry.open_picture = [](const QString& path, bool keep) { Open_picture_window(path, keep); };
    entry.run_slide_show_file = [] {
        if (GLB_run_slide_show_file) return GLB_run_slide_show_file();
        platform::msgBox(QStringLiteral("Slide-show files are not available in this version yet."));
    };
    entry.reload_thumbnail_sheet = [] {
        if (!Has_view_factory(ViewKind::Sheet)) {
            platform::msgBox(QStringLiteral("Thumbnail files are not available in this version yet."));
            return;
        }
        // The old sheet goes without ending the viewer; the new one reads
        // GLB_thumbnail_file.
        GLB_reloading_sheet = true;
        try {
            Unload_single_view(ViewKind::Sheet);
        } catch (...) {
            GLB_reloading_sheet = false;
            throw;
        }
        GLB_reloading_sheet = false;
        Show_single_view(ViewKind::Sheet);
    };
    viewer_module::install(std::move(entry));
    Install_picture_windows_closer([] { Close_picture_windows(); });
}

#include "viewer/registration.h"

#include "frame/view_registry.h"
#include "frame/viewer_services.h"
#include "platform/dialogs.h"
#include "viewer/registries.h"
#include "viewer/viewer_state.h"

namespace {

// The image viewer as the item store and the start-up reach it.
class TheViewer final : public ViewerEntryPoints {
public:
    void open_picture(const QString& path, bool keep_window) override { Open_picture_window(path, keep_window); }

    void run_slide_show_file() override {
        if (GLB_run_slide_show_file) return GLB_run_slide_show_file();
        platform::msgBox(QStringLiteral("Slide-show files are not available in this version yet."));
    }

    void reload_thumbnail_sheet() override {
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
    }

    void close_picture_windows() override { Close_picture_windows(); }
};

}  // namespace

void Register_viewer() {
    static TheViewer viewer;
    Install_viewer_entry_points(&viewer);
}

#include "frame/viewer_services.h"

#include "platform/module_state.h"

#include "platform/dialogs.h"
#include "store/utilities.h"

namespace {
ViewerEntryPoints& entryPoints() {
    static ViewerEntryPoints e;
    return e;
}

void notAvailable() {
    platform::msgBox(QString::fromLatin1(kViewerNotAvailable), platform::Buttons::Ok, platform::Icon::Information);
}
}  // namespace

namespace viewer_module {
void reset() {
    entryPoints() = {};
    GLB_picture_editor.clear();
    GLB_pic_file.clear();
    GLB_slide_show_file.clear();
    GLB_thumbnail_file.clear();
    GLB_init_dir_for_search.clear();
    GLB_interval = 0;
    GLB_random = GLB_autom = 0;
    GLB_ssf_named_by_user = GLB_viewer_flag_a = GLB_viewer_flag_b = GLB_main_panel_open = false;
    GLB_win_margin_height = GLB_win_margin_width = GLB_win_margin_width2 = GLB_win_margin_height2 = 0;
}

void install(ViewerEntryPoints entry_points) {
    entryPoints() = std::move(entry_points);
}

bool installed() {
    return static_cast<bool>(entryPoints().open_picture);
}
}  // namespace viewer_module
static const platform::ModuleReset viewerReset{&viewer_module::reset};

void Init_viewer_sizes() {
    GLB_win_margin_height = 405;
    GLB_win_margin_width = 120;
    GLB_win_margin_width2 = 60;
    GLB_win_margin_height2 = 345;
}

void Open_picture_in_viewer(QString path, bool keep_window) {
    Strip_quotes(path);
    if (path.isEmpty()) return;
    if (!entryPoints().open_picture) return notAvailable();
    // A name that is not UTF-8 names no file the program can find: said, and nothing opens.
    if (const QString lost = Undecodable_name_message(path, QStringLiteral("opened")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    Set_hourglass(true);
    entryPoints().open_picture(path, keep_window);
    Set_hourglass(false);
}

void Run_slide_show_file() {
    if (!entryPoints().run_slide_show_file) return notAvailable();
    entryPoints().run_slide_show_file();
}

void Reload_thumbnail_sheet() {
    if (!entryPoints().reload_thumbnail_sheet) return notAvailable();
    entryPoints().reload_thumbnail_sheet();
}

/*
 * Passes requests for pictures, slide shows and thumbnail sheets on to the image viewer through
 * one installed pointer, and holds the viewer's settings. Each opening function tests the pointer
 * first and shows a message when it is null.
 */
#include "frame/viewer_services.h"

#include "platform/module_state.h"

#include "platform/dialogs.h"
#include "store/utilities.h"

#include <utility>

namespace {
ViewerEntryPoints* g_entry_points = nullptr;

void notAvailable() {
    platform::msgBox(QString::fromLatin1(kViewerNotAvailable), platform::Buttons::Ok, platform::Icon::Information);
}
}  // namespace

namespace viewer_module {
void reset() {
    // Drops the viewer itself too, so it must be installed again afterwards. The frame allowances
    // fall to 0 until Init_viewer_sizes runs.
    g_entry_points = nullptr;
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
}  // namespace viewer_module
static const platform::ModuleReset viewerReset{&viewer_module::reset};

ViewerEntryPoints* Install_viewer_entry_points(ViewerEntryPoints* entry_points) {
    return std::exchange(g_entry_points, entry_points);
}

void Init_viewer_sizes() {
    GLB_win_margin_height = 405;
    GLB_win_margin_width = 120;
    GLB_win_margin_width2 = 60;
    GLB_win_margin_height2 = 345;
}

void Open_picture_in_viewer(QString path, bool keep_window) {
    Strip_quotes(path);
    // Tested before the viewer is looked for, so an empty path brings no message even without a
    // viewer.
    if (path.isEmpty()) return;
    if (!g_entry_points) return notAvailable();
    // A name that is not UTF-8 names no file the program can find: said, and nothing opens.
    if (const QString lost = Undecodable_name_message(path, QStringLiteral("opened")); !lost.isEmpty()) {
        platform::msgBox(lost);
        return;
    }
    Set_hourglass(true);
    g_entry_points->open_picture(path, keep_window);
    Set_hourglass(false);
}

void Run_slide_show_file() {
    if (!g_entry_points) return notAvailable();
    g_entry_points->run_slide_show_file();
}

void Reload_thumbnail_sheet() {
    if (!g_entry_points) return notAvailable();
    g_entry_points->reload_thumbnail_sheet();
}

void Close_viewer_picture_windows() {
    // Silent without a viewer, because Close_all_windows calls this each time and would otherwise
    // show the message on every closing.
    if (g_entry_points) g_entry_points->close_picture_windows();
}

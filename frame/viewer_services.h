#pragma once
// What the item store and start-up use of the image viewer: its settings, its
// frame allowances and the entry points that open pictures, slide shows and
// thumbnail sheets. The image viewer installs the entry points when it is
// built into the program; until then they say that it is not available.

#include <QString>
#include <functional>

inline QString GLB_picture_editor;
inline QString GLB_pic_file;
inline QString GLB_slide_show_file;
inline QString GLB_thumbnail_file;
inline QString GLB_init_dir_for_search;
inline long GLB_interval = 0;
inline int GLB_random = 0;
inline int GLB_autom = 0;
inline bool GLB_ssf_named_by_user = false;
inline bool GLB_viewer_flag_a = false;  // a new picture is being opened
inline bool GLB_viewer_flag_b = false;  // a picture was handed over to the holder form
inline bool GLB_main_panel_open = false;

// Frame allowances of the viewer's windows, in twips.
inline int GLB_win_margin_height = 0;
inline int GLB_win_margin_width = 0;
inline int GLB_win_margin_width2 = 0;
inline int GLB_win_margin_height2 = 0;

struct ViewerEntryPoints {
    std::function<void(const QString& path, bool keep_window)> open_picture;
    std::function<void()> run_slide_show_file;
    std::function<void()> reload_thumbnail_sheet;
};

namespace viewer_module {
void reset();
void install(ViewerEntryPoints entry_points);
bool installed();
}  // namespace viewer_module

void Init_viewer_sizes();
// Opens a picture in a new picture window; "" does nothing.
void Open_picture_in_viewer(QString path, bool keep_window);
// Runs the slide-show file named by GLB_slide_show_file.
void Run_slide_show_file();
// Shows the thumbnail file named by GLB_thumbnail_file.
void Reload_thumbnail_sheet();

inline const char* const kViewerNotAvailable =
    "The image viewer is not available in this version of the program.";

#pragma once
// What the item store and start-up use of the image viewer: its settings, its
// frame allowances and the entry points that open pictures, slide shows and
// thumbnail sheets and close the picture windows. The image viewer
// implements the entry points once and installs them when it is built into
// the program (viewer/registration.h); until then, and after a test's reset
// of the modules, the viewer is not there: opening says that it is not
// available, and there are no picture windows to close.

#include <QString>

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

class ViewerEntryPoints {
public:
    virtual ~ViewerEntryPoints() = default;
    // Opens the picture (a name the program can find) in a picture window.
    virtual void open_picture(const QString& path, bool keep_window) = 0;
    virtual void run_slide_show_file() = 0;
    virtual void reload_thumbnail_sheet() = 0;
    // Closes every picture window (the viewer's own registry holds them).
    virtual void close_picture_windows() = 0;
};

// Installs the viewer's entry points (null: the viewer is not there);
// returns the ones installed before. They must outlive their installation.
ViewerEntryPoints* Install_viewer_entry_points(ViewerEntryPoints* entry_points);

namespace viewer_module {
void reset();
}  // namespace viewer_module

void Init_viewer_sizes();
// Opens a picture in a new picture window; "" does nothing.
void Open_picture_in_viewer(QString path, bool keep_window);
// Runs the slide-show file named by GLB_slide_show_file.
void Run_slide_show_file();
// Shows the thumbnail file named by GLB_thumbnail_file.
void Reload_thumbnail_sheet();
// Closes the viewer's picture windows, when the viewer is there.
void Close_viewer_picture_windows();

inline const char* const kViewerNotAvailable =
    "The image viewer is not available in this version of the program.";

/*
 * Connects the slide shows, the main panel and the thumbnail sheet to the global hooks and view
 * factories through which they are reached. Register_library only hands over small functions; the
 * work is done when one of them is called.
 */
#include "library/registration.h"

#include "frame/view_registry.h"
#include "library/main_panel.h"
#include "library/slide_shows.h"
#include "library/thumbnail_opening.h"
#include "library/thumbnail_sheet.h"
#include "viewer/viewer_state.h"

void Register_library() {
    GLB_run_slide_show_file = [] { Read_slide_show_file_and_run(); };
    GLB_build_slide_show_from_folder = [](const QString& folder, bool list_only) {
        Build_slide_show_from_folder(folder, list_only);
    };
    Register_view_factory(ViewKind::MainPanel, [] { return static_cast<View*>(new f_start()); });
    Register_view_factory(ViewKind::Sheet, [] { return static_cast<View*>(new f_provini()); });
    // When Single_view answers null, the hook does nothing.
    GLB_bring_sheet_to_front = [] {
        if (View* sheet = Single_view(ViewKind::Sheet)) sheet->Show();
    };
    GLB_build_and_show_thumbnails = [](const QString& folder) { Build_and_show_thumbnails(folder); };
}

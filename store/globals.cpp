#include "store/globals.h"

namespace globals_module {
void reset() {
    GLB_organizer_edition = false;
    GLB_product_title.clear();
    GLB_product_short_name.clear();
    GLB_help_file.clear();
    GLB_image_viewer_hidden = false;
    GLB_frame_height = 405;
    GLB_frame_width = 120;
    GLB_frame_extra_height = GLB_frame_extra_width = 0;
    GLB_sounds_on = true;
    GLB_allow_automatic_changes = true;
    GLB_screen_class = 3;
    GLB_one_second = 1.0 / 24 / 3600;
    Glb_comando.clear();
}
}  // namespace globals_module

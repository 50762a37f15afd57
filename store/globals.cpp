/*
 * Two reset functions put program-wide variables back to fixed starting values. The first repeats
 * the initialisers of globals.h, so a default changed there has to be changed here as well.
 */
#include "store/globals.h"

#include "store/collections.h"
#include "store/preference_values.h"

#include "platform/module_state.h"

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
    // A second as a fraction of a day, 1/86400 or about 0.0000116. The leading 1.0 makes the
    // division a floating one; whole numbers would give 0.
    GLB_one_second = 1.0 / 24 / 3600;
    Glb_comando.clear();
}
}  // namespace globals_module


namespace preference_values_module {
void reset() {
    GLB_open_start_maps = false;
    GLB_auto_dial_prefix.clear();
    GLB_lock_interval = 180;
    GLB_editor_extension = QStringLiteral("txt");
    GLB_font_size = 10;
    GLB_random_item_colcat_visible = 0;
    GLB_back_color = 0;
    GLB_random_item_color_effect = 0;
    GLB_random_item_fading_effect = 0;
    GLB_random_map_back_color = 0;
    GLB_random_map_transparent = 0;
    GLB_change_interval = 3;
    GLB_modulation_interval = 160;
    GLB_mind_mgt = false;
}
}  // namespace preference_values_module

#pragma once
// Program-wide variables fixed at start-up and read throughout the program.

#include "platform/module_state.h"
#include <QString>

inline bool GLB_organizer_edition = false;
inline QString GLB_product_title;       // long product name, title of untitled message boxes
inline QString GLB_product_short_name;  // "Bruvo" or "Zuk", in window titles
inline QString GLB_help_file;           // the edition's help file in the program folder
inline bool GLB_image_viewer_hidden = false;
// Outer size of a captioned sizable window with an empty client area, in
// twips, and their excess over the classic 405 by 120 twips.
inline int GLB_frame_height = 405;
inline int GLB_frame_width = 120;
inline int GLB_frame_extra_height = 0;
inline int GLB_frame_extra_width = 0;
inline bool GLB_sounds_on = true;
inline bool GLB_allow_automatic_changes = true;
inline int GLB_screen_class = 3;  // 1, 2 or 3 by the usable screen height
inline double GLB_one_second = 1.0 / 24 / 3600;
// The command-line argument without its surrounding double quotes.
inline QString Glb_comando;

namespace globals_module {
void reset();
}
// Registered wherever the variables are used, so tests always reset them.
inline const platform::ModuleReset globals_module_registration{&globals_module::reset};

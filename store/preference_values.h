#pragma once
// The general preferences of the open database, as the start-up reads them
// once per database open (startup/preferences.h loads them).

#include "platform/module_state.h"
#include <QString>

// The start maps open at every database open (global_search_auto_start "Y").
inline bool GLB_open_start_maps = false;
inline QString GLB_auto_dial_prefix;
// Seconds of idle time before the program locks; 0 = never.
inline long GLB_lock_interval = 180;
inline QString GLB_editor_extension = QStringLiteral("txt");
inline float GLB_font_size = 10;
inline int GLB_random_item_colcat_visible = 0;
// Colour number of the main window's background.
inline double GLB_back_color = 0;
inline int GLB_random_item_color_effect = 0;
inline int GLB_random_item_fading_effect = 0;
inline double GLB_random_map_back_color = 0;
inline int GLB_random_map_transparent = 0;
// Seconds between two random items; milliseconds of the random item's effect timer.
inline float GLB_change_interval = 3;
inline float GLB_modulation_interval = 160;
// The mind-management collections and the storm and random item functions are offered.
inline bool GLB_mind_mgt = false;

namespace preference_values_module {
void reset();
}
// Registered wherever the variables are used, so tests always reset them.
inline const platform::ModuleReset preference_values_module_registration{&preference_values_module::reset};

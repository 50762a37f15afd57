#pragma once
// The general preferences of the open database, read once per database open
// into the variables below, and the main window's title.

#include <QDateTime>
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

namespace preferences_module {
void reset();
}

// Reads the preferences above from the general parameters (sounds go to
// GLB_sounds_on), then applies the collection-rename file and the collection
// flags, then mind_mgt. Engine errors pass to the caller.
void Load_general_preferences();

// The caption of the main window for a database and a moment:
// "<short name> (<database name without folder and extension>) <date time>",
// the time without seconds (the date alone at midnight).
QString Main_window_title(const QString& db_path, const QDateTime& now);
// Sets the caption of the main window (when it is loaded) for GLB_db_path and now.
void Set_main_window_title();

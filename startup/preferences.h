#pragma once
// The general preferences of the open database, read once per database open
// into the variables below, and the main window's title (which
// Set_main_window_title of startup/shell_face.h puts on the main window).

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "store/preference_values.h"

namespace preferences_module {
void reset();
}

// The preferred font sizes that the font size command takes; a stored size
// outside them keeps the default.
constexpr double kLeastFontSize = 8;
constexpr double kLargestFontSize = 14;

// Reads the preferences above from the general parameters (sounds go to
// GLB_sounds_on), then applies the collection-rename file and the collection
// flags, then mind_mgt. Engine errors pass to the caller.
void Load_general_preferences();

// The caption of the main window for a database and a moment:
// "<short name> (<database name without folder and extension>) <date time>",
// the time without seconds (the date alone at midnight).
QString Main_window_title(const QString& db_path, const QDateTime& now);

// The general parameters that hold the main window's place: its width,
// height, top and left.
const QStringList& Main_window_place_keys();

#pragma once
// The captions of the general menu's preference entries, which show the
// value each preference has now: the menu form writes them at its load, the
// preference commands (shell/preference_commands.h) after a change.

#include <QString>

// A number as the program writes it: "10", "10.5", "2.5".
QString Preference_number_text(double v);

// The caption texts the commands give their menu entries.
QString Font_size_caption(double size);
QString Editor_extension_caption(const QString& extension);
QString Random_interval_caption(double seconds);
QString Auto_dial_prefix_caption(const QString& prefix);

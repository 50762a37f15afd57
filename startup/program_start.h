#pragma once
// The program's entry: edition texts, window frame, trace, screen check,
// image-viewer settings and the command line.

#include <QString>

#include "startup/command_line.h"

// Runs the start-up; command_line is the program's argument ("" when none).
// An unreadable_name (see Command_line_of) is reported before the database
// is chosen.
void Main(const QString& command_line, const QString& unreadable_name = {});
void Set_edition_variant();
void Measure_window_frame();
void Load_image_viewer_settings();

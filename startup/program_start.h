#pragma once
// The program's entry: edition texts, window frame, trace, screen check,
// image-viewer settings and the command line.

#include <QString>

// Runs the start-up; command_line is the program's argument ("" when none).
void Main(const QString& command_line);
void Set_edition_variant();
void Measure_window_frame();
void Load_image_viewer_settings();
void Empty_start_step();
void Start_noop();

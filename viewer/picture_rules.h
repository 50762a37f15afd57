#pragma once
// The picture window's rules that need no window: sizes in twips (15 per
// pixel), captions, the quality answer and the key step.

#include <QString>

// Web publishing size: at most 11880 x 8160 twips (792 x 544 pixels), the
// picture's proportions kept; a smaller picture keeps its natural size.
void Web_size_twips(double orig_width, double orig_height, double ratio, double& width, double& height);

// "holiday.jpg" of a path (the lower-case file name).
QString Lower_file_name(const QString& path);
// "holiday.jpg (792x528)": the shown size in pixels.
QString Size_caption(const QString& path, double width, double height);
// "holiday.jpg - Res. ratio 0.4", or the name alone when the ratio is 1.
QString Ratio_caption(const QString& path, double shown_width, double orig_width);
// "holiday.jpg (-120, -45)": the picture's offset in pixels, halves to even.
QString Position_caption(const QString& path, double left, double top);
// "Original resolution 800 x 600 (/)"
QString Original_resolution_caption(double orig_width, double orig_height);
// "Change quality of saved JPEG pictures (now 80)"
QString Jpeg_quality_caption(int quality);

// A quality typed by the user: numeric and from 10 to 99.
bool Jpeg_quality_answer(const QString& answer, int& quality);
// The quality stored in the settings: its value rounded, 0 when not a number
// or outside 10 to 99.
int Stored_jpeg_quality(const QString& text);

// The step of a key: 6 when the previous key came less than half a second
// earlier (times in seconds), else 1.
int Key_step(double previous_key_time, double now);

// The target of a save ends in ".jpg" (any case).
bool Has_jpg_extension(const QString& path);
// The name with its last four characters replaced by ".jpg" unless it
// already ends in ".jpg".
QString With_jpg_extension(const QString& name);

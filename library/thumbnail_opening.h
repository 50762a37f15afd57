#pragma once
// Choosing a thumbnail file or a folder of pictures and showing its sheet.

#include <QString>

// Builds the folder's thumbnail files ("" = ask for the folder) and shows the
// first one.
void Build_and_show_thumbnails(const QString& folder);
// Shows the last thumbnail file (use_last, when it still exists) or one the
// user chooses.
void Open_thumbnail_file(bool use_last);

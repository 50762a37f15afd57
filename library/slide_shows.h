#pragma once
// Slide shows from slide-show files and from folders: reading a file into
// the slide list (dropping pictures that are gone, with the user's leave) and
// starting its show, and building a sorted show of a folder's pictures (with
// its subfolders when the user wants them).

#include <QString>

// Reads GLB_slide_show_file into the slide list and starts the show in a new
// slide-show window; a file without any picture left opens the main panel and
// a slide show of the file's folder.
void Read_slide_show_file_and_run();

// Writes the full paths of the pictures in the folder and all its
// subfolders (whose path contains the filter, when one is given) into the
// output file, one per line; the progress window's Cancel and GLB_stop_scan
// end the walk, keeping what was found. Pictures and subfolders left out
// for names that are not UTF-8 are counted in left_out, when given.
struct Left_out_count;
void Scan_folders_for_pictures(const QString& folder, const QString& filter, const QString& output_file,
                               Left_out_count* left_out = nullptr);

// The pictures of the folder (the folder dialog when empty) as a sorted slide
// list, written as "_slideshow.ssf" in the viewer's temporary folder; unless
// list_only, then shown.
void Build_slide_show_from_folder(const QString& folder, bool list_only);

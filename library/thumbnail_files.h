#pragma once
// Thumbnail files (".tnf"): plain lists of picture paths, one sheet per file,
// in a numbered sequence of files in the viewer's temporary folder.

#include <QString>
#include <QStringList>
#include <functional>

inline constexpr int kMaxThumbnailList = 1000;

// The grid of a sheet, chosen from the usable screen width.
inline int GLB_tn_per_row = 7;
inline int GLB_tn_per_sheet = 28;
// The list being written or shown (at most 1000 paths).
inline QStringList GLB_tn_list;
inline qint64 GLB_tn_written = 0;
inline qint64 GLB_tn_sheet_count = 0;

// Set by the main panel while it is open: shows the newest file's name.
inline std::function<void(const QString&)> GLB_show_last_thumbnail_file;

namespace thumbnail_files_module {
void reset();
}

// Per row and per sheet for a usable width in twips: exactly 9600 gives 5
// and 10, exactly 12000 gives 6 and 18, any other width 7 and 28.
void Thumbnail_grid_for_width(int usable_width, int& per_row, int& per_sheet);
// Sets GLB_tn_per_row and GLB_tn_per_sheet from the usable screen width.
void Set_thumbnail_grid();

// The name of file k of a sequence: prefix, k as two digits at least, ".tnf".
QString Thumbnail_file_name(const QString& prefix, qint64 k);
// The number of a thumbnail file name: the digits after the last "_" before
// ".tnf"; 0 when there are none.
qint64 Thumbnail_file_number(const QString& path);

// Lists the folder's pictures (.gif, .jpg, .bmp) into GLB_tn_list, at most
// 1000 (with a message beyond), sorted by the viewer's sort options or
// shuffled when GLB_random is set, and writes them with "_thumbnails_".
void Build_thumbnail_list(const QString& folder);
// Writes GLB_tn_list as a numbered sequence in the viewer's temporary folder
// after deleting the files of an older sequence with the same prefix. The
// folder argument does not decide where the sequence goes.
void Write_thumbnail_files(const QString& folder, const QString& prefix);
// Reads a thumbnail file: its paths, at most 1000 lines.
QStringList Read_thumbnail_file(const QString& path);

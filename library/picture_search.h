#pragma once
// The picture search of the viewer main panel: every .jpg, .gif and .bmp file
// below a start folder whose path holds one, several or all of up to three
// find strings, folder by folder, level by level.

#include <QString>
#include <QStringList>
#include <array>
#include <functional>

using FindStrings = std::array<QString, 3>;

// The Yes/No question asked before a search.
QString Search_question(const FindStrings& find, bool all_of, const QString& start_folder);
// True when the picture's path holds the used find strings (all of them, or
// at least one); a box of blanks only is not used; with none used, true.
bool Search_path_matches(const QString& path, const FindStrings& find, bool all_of);
// A picture for the search: its last four characters are .jpg, .gif or .bmp.
bool Is_search_picture(const QString& name);
// The name prefix of thumbnail files of search results: "search_and_" or
// "search_or_", the three strings joined by "$", then "_". Characters that a
// file name or a name pattern cannot hold ("/", "\", "*", "?", "[", "]")
// become "_".
QString Search_thumbnail_prefix(const FindStrings& find, bool all_of);

struct SearchCounts {
    qint64 folders = 0;
    qint64 entries = 0;
    qint64 found = 0;
};
// "directories searched: 3  --  files searched: 20  --  files found: 4 "
QString Search_progress_text(const SearchCounts& counts);

// Searches breadth-first from start_folder, each folder's entries by name
// (ignoring case), its subfolders in that order. found() gets each matching path;
// progress() runs after every entry (also "." and ".."); stop() is asked
// before every entry and ends the search when it answers true. Folders that
// cannot be read are passed over. Returns false when stopped.
bool Search_pictures(const QString& start_folder, const FindStrings& find, bool all_of,
                     const std::function<void(const QString& path)>& found,
                     const std::function<void(const SearchCounts&)>& progress, const std::function<bool()>& stop);

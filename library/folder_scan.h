#pragma once
// The pictures of a folder, or of a folder and all its subfolders, and their
// order in a folder slide show. A picture is a file whose name ends in
// ".jpg", ".gif" or ".bmp" (any case).

#include <dirent.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct FolderPicture {
    QString path;
    QDateTime date;  // the file's modification time, read once when listed
};

// A folder opened for reading its entries (null when it cannot be), closed
// when it goes.
struct Folder_closer {
    void operator()(DIR* d) const { ::closedir(d); }
};
using Open_folder = std::unique_ptr<DIR, Folder_closer>;
inline Open_folder Open_folder_entries(const QByteArray& folder) { return Open_folder(::opendir(folder.constData())); }

// The folder without trailing "/" (the root stays "/").
QString Folder_without_slash(const QString& folder);

// The pictures of one folder (normal files, hidden ones left out), full
// paths with the names as the file system gives them, in the listing's order
// (by name). At most max_count; *more is set when the folder held more.
// A picture whose name is not UTF-8 cannot be opened under the name the
// program reads: it is left out and counted in *left_out.
std::vector<FolderPicture> List_folder_pictures(const QString& folder, int max_count, bool* more = nullptr,
                                                int* left_out = nullptr);
// What the user is told of the pictures of a place ("the folder", "the
// list") left out for names that are not UTF-8; "" for none.
QString Left_out_pictures_message(int count, const QString& place);

// Walks the folder and every subfolder breadth first (the folder's own
// pictures, then those of its subfolders level by level); hands found() every
// picture whose full path contains the filter (ignoring case; an empty
// filter takes every picture). Links to folders are not followed, so a link
// back up the tree cannot make the walk endless. go_on() is asked before
// every entry; false ends the walk at once. Pictures and subfolders whose
// names are not UTF-8 cannot be opened under the names the program reads:
// they are left out and counted (when counters are given).
struct Left_out_count {
    int pictures = 0;
    int folders = 0;
};
void Walk_folder_tree(const QString& folder, const QString& filter, const std::function<void(const QString&)>& found,
                      const std::function<bool()>& go_on, Left_out_count* left_out = nullptr);
// What the user is told of the pictures and subfolders a walk left out for
// names that are not UTF-8; "" for none.
QString Left_out_in_subfolders_message(const Left_out_count& left_out);

// True when the folder holds a subfolder whose name has no "." (hidden and
// dotted folders do not count).
bool Has_subfolders(const QString& folder);

// Sorts in place: by path (ignoring case) or by date, ascending or
// descending; pictures that compare equal keep their order.
void Sort_folder_pictures(std::vector<FolderPicture>& pictures, bool by_date, bool descending);

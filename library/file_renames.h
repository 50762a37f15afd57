#pragma once
// Renaming the files of a folder in bulk: a string put in front of every
// name, a leading string taken off, or the pictures renamed to a numbered
// sequence. A rename is planned for the whole folder first, then done one
// file at a time; a rename never replaces an existing file.

#include <QString>
#include <QStringList>
#include <vector>

enum class BulkRename { AddString, RemoveString, Sequence };

struct PlannedRename {
    QString from;  // file names in the folder
    QString to;
};

// The names of the folder's normal files (hidden ones left out), by name.
// Names that are not valid text (UTF-8) cannot be renamed under the names
// the program reads: they are left out, and given in *left_out as read (bad
// bytes as the replacement character) when asked for.
QStringList Folder_file_names(const QString& folder, QStringList* left_out = nullptr);
// Why a file whose name is not UTF-8 is skipped.
QString Not_utf8_reason();

// What the user is told at the end of a rename: the count of renamed files
// ("N files renamed."), then, when some were skipped, their count and, for
// the first twenty, "name: reason" on a line of readable width.
QString Bulk_rename_summary(int renamed, const QStringList& skipped);

// The renames of one operation over the names, in their order:
//  AddString:    every name not containing the string (ignoring case) gets it in front;
//  RemoveString: every name beginning with the string (ignoring case) loses it,
//                again while it still begins with it;
//  Sequence:     every picture not containing the string becomes the string,
//                the count ("0001", from 1) and its last four characters.
std::vector<PlannedRename> Plan_bulk_rename(BulkRename kind, const QStringList& names, const QString& text);

struct BulkRenameResult {
    int renamed = 0;
    QString last_new_name;         // the last name given
    QStringList refused;           // "old -> new: reason"
};

// Does the planned renames in the folder, in order. A new name that exists
// already, is empty or is refused by the file system is reported in refused;
// the other files are still renamed.
BulkRenameResult Do_bulk_rename(const QString& folder, const std::vector<PlannedRename>& plan);

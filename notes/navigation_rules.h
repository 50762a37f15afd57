#pragma once
// The rules of the navigation windows that need no window: the entries of the
// map list, the look-up lists of the map chooser and of the open-or-create-map
// dialog, the pad's export text, the file search's texts and its walk over
// the folders.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "store/notes_rows.h"

// ---- Map list --------------------------------------------------------------------

// "collection: cat" for each pair whose category does not begin with "> "
// (ignoring case), kept when the filter is off or the collection or the
// category contains the filter text (taken literally, ignoring case); sorted
// alphabetically ignoring case.
QStringList Map_list_entries(const QList<Map_pair>& pairs, bool filter_on, const QString& filter);
// "Maps - (found: n)".
QString Map_list_caption(int count);

// ---- Look-up lists -----------------------------------------------------------------

// The chooser's category list: an empty entry, then each category trimmed,
// once ignoring case, in the order met. A category naming several ("a,b") is
// offered whole.
QStringList Chooser_category_entries(const QStringList& cats);
// The open-or-create dialog's category list: an empty entry, then the names
// of each category split at ",", trimmed, once ignoring case, in the order met.
QStringList Create_map_category_entries(const QStringList& cats);

// ---- Pad --------------------------------------------------------------------------------

// 25 blanks, the date "dd/mm/yy hh:nn", CR LF, the text with CR LF line
// ends and a final CR LF.
QString Pad_export_text(const QDateTime& now, const QString& text);

// ---- File search ---------------------------------------------------------------------

QString File_search_status(int directories, int files, int found);
// The question asked before a search of the whole file system.
QString File_search_question(const QString& search, const QString& start);
// A link into the table of internet links (".url", ".htm") rather than of files.
bool Is_internet_link_file(const QString& path);

// One breadth-first walk under a start folder. Folders wait in a queue; a
// folder reached a second time (same device and inode, through a link) is
// not listed again; folders that cannot be read are skipped; hidden entries
// are not seen. Every folder taken from the queue whose path contains the
// search text is a result (with a trailing "/"); a file is one when its name
// (or, with include_dir_names, its whole path) contains it. Letter case is
// ignored. `step` runs after every entry; the walk ends early when it
// returns false.
struct File_search_counts {
    qint64 directories = 0;
    qint64 files = 0;
    qint64 unreadable = 0;
};
bool Walk_file_search(const QString& start, const QString& search, bool include_dir_names,
                      const std::function<void(const QString& found)>& add,
                      const std::function<bool(const File_search_counts&)>& step,
                      File_search_counts& counts);

#pragma once
// An item as one line of text (tags, tree nodes, calendar list lines) with its
// markers, and the text exports: a dated report of a query's items, the items
// as one comma-separated text on the clipboard, and any text, each written to
// a file of its own in the private temporary folder and opened with the
// desktop's program for its type (the text editor for "txt").
//
// Markers of a line: "> " before the title (reference form), " !" after a
// reference whose target is missing, " >" after an item whose content refers
// to an existing target, "^" first for a link or web address, "~" first for
// other content, "+" before those when the similar-title indicator is on and
// another item has the same title, and a date with " - " before the title.

#include <QString>
#include <QStringList>
#include <QVariant>

#include "frame/view_protocol.h"

// The similar-title indicator (the check mark of the general menu's entry
// "Presence of similar item indicator on/off"): the menu sets it from the
// preference presence_of_similar_items_indicator and toggles it.
inline bool GLB_similar_item_indicator = false;

namespace item_export_module {
void reset();  // forgets the exported files
}

// The display line of an item. date: a QDateTime, a stored date text, or a
// null QVariant for none. The title counts behind "+" are read once for each
// title (or once for all, when many are asked) until the database changes.
QString Format_item_line(const QString& title, const QString& content, const QVariant& date, int collection_slot,
                         bool as_reference);

// Writes the dated report of the query (empty: the top map) under the name
// and opens it. A query of categories lists them under the name.
void Print_items_to_text_file(const QString& sql, HandedList sql_kind, const QString& name);
// Puts the items of the query (empty: the collections; categories: their
// names) on the clipboard as one text, writes the same text to a file and
// opens it.
void Copy_items_to_clipboard(const QString& sql, HandedList sql_kind, const QString& name);
// Writes the text to a file and opens it.
void Open_text_in_word_processor(const QString& text);

// The texts the exports write (without the final line end of the file).
QString Items_report_text(const QString& sql, HandedList sql_kind, const QString& name);
QString Items_clipboard_text(const QString& sql, HandedList sql_kind);

// The extension of export files: editor_extension when it names a document
// type (1 to 10 letters and digits, not a type the desktop runs as a
// program), else "txt".
QString Export_extension(const QString& editor_extension);
// Writes text + CR LF to a new file "TMP.<unique>.<extension>" in the private
// temporary folder and returns its path; raises platform::Error when it
// cannot be written (no part of it is then kept). An export file carries its
// name only once it is whole. A report is written line by line as its rows
// are read.
QString Write_export_file(const QString& text);
// The export files written by this run of the program.
QStringList Export_files();
// Deletes the export files of this run (at the end of the program).
void Remove_export_files();

// "dd/mm/yy" with the locale's date separator.
QString Journal_date_text(const QDateTime& date);

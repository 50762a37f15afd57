#pragma once
// The user's commands around the item store's rows and references: they ask
// what the rows need, write through the item store, show what it refused,
// refresh the views once and open the windows. The item store itself
// (item_rows.h, map_names.h) opens no window.

#include <QString>

// Asks for a collection (the map chooser, collections only, starting at
// map_name) and a category name (title proposed), and makes one item of each
// line (or comma-separated part) of the content; then refreshes the views and
// opens the new map. collection and category get the names chosen (left as
// the caller set them when the user stops or a choice is refused).
void Create_category_from_lines(const QString& content, const QString& map_name, const QString& title,
                                QString& collection, QString& category);

// True when title fits the field; otherwise the user is shown that error and
// nothing is to be written.
bool Title_fits_field(const QString& title);
// Writes a new category map's placeholder; "Map already exists" (false)
// when the map has rows.
bool Create_map(const QString& map_name);
// Asks for a new title and stores it; new_title gets the stored title (left
// as the caller set it when nothing changed, with the reason shown).
void Change_item_title(const QString& current_title, qint64 item_nr, QString& new_title);
// Compares the name with the collection names (slot 1 up); opens the first
// match's table when open is set.
bool Find_collection_by_name(const QString& name, bool open);
// Asks for a text and shows the map list filtered on it.
void Find_map_by_title();

// Opens what a reference points to (the top map, or the category's map or
// table filtered on the title); false when it points to nothing.
bool Follow_reference(const QString& text);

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

// Opens what a reference points to (the top map, or the category's map or
// table filtered on the title); false when it points to nothing.
bool Follow_reference(const QString& text);

#pragma once
// Openers of the random views (random item windows, random maps) and of views
// on what the active view shows (table, tag map, tree, calendar, random views).

#include <QString>
#include <functional>

// Asks how many random item windows to open (1 to 10) and opens them on
// GLB_sql, or on the pictures of GLB_selected_folder, two seconds apart.
void Open_random_items();
// Random items of a collection (the caller has set GLB_sql).
void Open_random_items_for_collection(int slot);
// The list of all items of a collection, as the general menu hands it to the
// random item windows: "Select * from repos where collection = '<name>'".
QString Collection_items_query(int slot);
// One random map on GLB_sql, GLB_view_title, GLB_collection_idx, GLB_selected_folder.
void Open_random_map();
// Random map of all items of a collection.
void Open_random_map_for_collection(int slot);
// First free slot of 25; 0 after the "No more ... forms loadable" message.
int Free_random_item_slot();
int Free_random_map_slot();

void Open_table_of_active_item();
void Open_random_map_of_active_view();
void Open_random_items_of_active_view();
void Open_tag_map_of_active_view();
void Open_tree_of_active_view();
void Open_calendar();

namespace random_views_module {
void reset();
// The pause between two random item windows: it goes on with then once the
// seconds have passed (default: a timer; the program runs meanwhile).
void set_pause(std::function<void(double seconds, std::function<void()> then)> pause);
}  // namespace random_views_module

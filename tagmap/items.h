#pragma once
// The items of a map: the queries that read them, which rows of a category's
// query are its tags, and when a refresh must build the tags again. The
// window's loading and refresh (items.cpp) stand on these rules.

#include <QDateTime>
#include <QString>
#include <vector>

namespace tagmap_items {

// The order of a category map's items by collection slot: Journal (6) by the
// date its titles hold, slots 11 and 13 by the titles' numbers, the others by
// position then title.
QString Category_order(int collection_slot);
// The fallback order of a Journal map whose titles are not all dates.
inline const QString kJournalFallbackOrder = QStringLiteral(" order by item_title");
inline const QString kJournalOrderMessage =
    QStringLiteral("The items order may be wrong because an item is not a valid date.");

// The query text of a category map's items that the map hands to other views
// (Category_map_query with its values embedded); the map reads its rows with
// Read_category_map_rows, through the same query.
QString Category_map_sql(const QString& collection, const QString& category, const QString& order);

// A row of a category's query is a tag of the map: its category is the map's
// or lists it among several (one comma-separated element equal, ignoring
// case), and it is not the table view's heading row of the category.
bool Is_tag_of_category(const QString& row_cat, const QString& row_title, const QString& category);

// A tag of a map as the window holds it: an item row's fields, or a
// collection or category name in title (item_nr 0, the rest empty).
struct MapTag {
    qint64 item_nr = 0;
    QString title;
    QString content;  // Null reads as ""
    QString item_id;
    QString mark;
    QDateTime date_expiry;  // invalid: Null
    QDateTime date_remind;
    QDateTime date_notified;
};
// A row differs from the tag it replaces: number, title, content, id or mark
// (ignoring case), an expiry date added, removed or moved, a reminder or
// notified date moved (added or removed ones do not count).
bool Tag_differs(const MapTag& before, const MapTag& row);

// Whether the tags must be built again after a load that found new_count tags
// where old_count were; titles holds the titles the vector keeps beyond
// new_count (old tags that vanished). Only vanished fillers ("-") need no rebuild.
bool Needs_rebuild(bool renamed_or_differs, int new_count, int old_count, const std::vector<QString>& vanished_titles);

}  // namespace tagmap_items

/*
 * Holds the rules a map load relies on: the query text and order of a category's items, which rows
 * count as its tags, and whether the tags on show are out of date. A load first filters its rows
 * with Is_tag_of_category, then sets each against the old tag with Tag_differs, and passes the
 * outcome and both counts to Needs_rebuild. The functions keep no state of their own.
 */
#include "tagmap/items.h"

#include <optional>

#include "store/item_rows.h"
#include "store/session.h"
#include "store/tagmap_rows.h"
#include "store/text_rules.h"

namespace tagmap_items {

QString Category_order(int collection_slot) {
    return Map_item_order_clause(Map_item_order(collection_slot));
}

QString Category_map_sql(const QString& collection, const QString& category, const QString& order) {
    return Category_map_query(collection, category, order).Text();
}

bool Is_tag_of_category(const QString& row_cat, const QString& row_title, const QString& category) {
    if (row_cat.compare(category, Qt::CaseInsensitive) != 0 &&
        !Has_category_element(row_cat, category))
        return false;
    return row_title.compare(Heading_text(category), Qt::CaseInsensitive) != 0;
}

bool Tag_differs(const MapTag& before, const MapTag& row) {
    const auto differ = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) != 0; };
    if (before.item_nr != row.item_nr) return true;
    if (differ(before.title, row.title)) return true;
    if (differ(before.content, row.content)) return true;
    if (differ(before.item_id, row.item_id) || differ(before.mark, row.mark)) return true;
    if (before.date_expiry.isValid() != row.date_expiry.isValid()) return true;
    // Both dates have the same validity by now, so testing one is enough.
    if (before.date_expiry.isValid() && before.date_expiry != row.date_expiry) return true;
    if (before.date_remind.isValid() && row.date_remind.isValid() && before.date_remind != row.date_remind) return true;
    if (before.date_notified.isValid() && row.date_notified.isValid() && before.date_notified != row.date_notified)
        return true;
    return false;
}

// From 5 tags to 4, a vanished "-" returns false, while a vanished "Milk" returns true.
bool Needs_rebuild(bool renamed_or_differs, int new_count, int old_count, const std::vector<QString>& vanished_titles) {
    if (renamed_or_differs) return true;
    if (new_count == old_count) return false;
    if (new_count > old_count) return true;
    for (const QString& t : vanished_titles)
        if (t != kPlaceholderTitle) return true;
    return false;
}

}  // namespace tagmap_items


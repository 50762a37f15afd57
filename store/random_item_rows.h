#pragma once
// The rows a random item window reads: the item numbers of its selection,
// one item by number, and the picture folder an item points to. Every value
// is bound.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

#include "store/session.h"
#include "store/storm_rows.h"

// One row of a selection: its item number and whether it is the heading row
// of its category.
struct RandomSelectionRow {
    qint64 item_nr = 0;
    bool heading = false;
};

// The selection texts the random views are handed, values quoted: every
// item; those of a collection, of a category (in one collection or in all)
// and of a title in a category. With with_blank, a collection's text reads
// "collection =", as the commands that hand the active window's selection on
// write it; with trailing_blank, the text of every item ends with a blank, as
// the items of a view without a query are handed.
QString All_items_selection(bool trailing_blank = false);
QString Collection_selection(const QString& collection, bool with_blank = false);
// The items of a collection as its menu entry hands them ("collection = ").
QString Collection_menu_selection(const QString& collection);
QString Category_selection(const QString& collection, const QString& category, bool with_blank = false);
QString Category_selection_in_all_collections(const QString& category);
QString Title_selection(const QString& collection, const QString& category, const QString& title);
// The dated items, as the calendar hands them on.
QString Dated_items_selection();

// Runs the selection's SQL text (built by the program, values quoted; a query
// of the item table with at least item_nr, item_title and cat) and returns
// its rows in the order the database gives them. Engine errors pass to the
// caller.
std::vector<RandomSelectionRow> Read_random_item_selection(const QString& sql);

// An item a random item window shows, read by its number with
// Read_storm_item (store/storm_rows.h).
using RandomItemRow = StormItem;

// The content of the first item with that collection, category and title;
// none when there is no such item.
std::optional<QString> Read_random_item_content(const QString& collection, const QString& category,
                                                const QString& title);

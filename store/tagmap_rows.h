#pragma once
// The rows a tag map reads and writes: placeholders, the items of a map, the
// order of the categories of a collection, the map parameters, references,
// and the map-wide moves, renames and copies. Every value is bound; every
// command of more than one statement runs in one transaction of the session,
// so it happens whole or not at all.

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

// The map list hand-over: the entries the next map list window shows.
inline QStringList GLB_map_list;
inline int GLB_map_list_count = 0;
inline constexpr int kMaxMapListEntries = 1000;
// Beside each entry, the item it names as its row holds it: a category or a
// title may hold points of its own ("Dr. Smith", "etc."), which the entry's
// text cannot tell from the point before the title.
struct Map_list_item {
    QString collection;
    QString cat;
    qint64 item_nr = 0;
};
inline QList<Map_list_item> GLB_map_list_items;

namespace tagmap_rows_module {
void reset();
}

// ---- Placeholders ------------------------------------------------------------

// The placeholder row "-" that keeps an empty category map alive.
void Insert_map_placeholder(const QString& collection, const QString& category);
// The first rows of a collection without rows ("category xyz", "item xyz").
void Insert_first_collection_rows(const QString& collection);
// Deletes the map's placeholder rows whose content is empty (not Null).
void Delete_empty_map_placeholders(const QString& collection, const QString& category);

// ---- Map parameters ------------------------------------------------------------

// The stored parameters of a map: the first value of each key (keys in lower case).
QHash<QString, QString> Read_map_params(const QString& colcat);
// Writes the values that differ from the stored ones, in one transaction.
void Write_map_params(const QString& colcat, const QList<QPair<QString, QString>>& values);
// The maps set as start maps (a "#start_map" parameter), in the order they were set.
QStringList Start_map_names();

// ---- Items of a map --------------------------------------------------------------

// A row of repos as a map holds it.
struct MapItemRow {
    qint64 item_nr = 0;
    QString collection;
    QString cat;
    QString title;
    QString content;
    QString item_id;
    QString mark;
    QString seq;
    QDateTime date_expiry, date_remind, date_notified, date_ref;
};
std::optional<MapItemRow> Read_map_item(qint64 item_nr);

// The order of a category map's items: by position then title, by the date
// the titles hold (Journal, newest first), by the titles' numbers, or by title.
enum class MapItemOrder { Position, JournalDate, TitleNumber, Title };
// The order of a collection's maps by its slot: Journal (6) by date, slots 11
// and 13 by number, the others by position.
MapItemOrder Map_item_order(int collection_slot);
// The order as the map's query text shows it: " order by ...".
QString Map_item_order_clause(MapItemOrder order);
// The query of a category map's items: the collection's rows whose category
// contains the name as a like-test (an empty name: the rows without a
// category, by category first), in the order (" order by ..."). where holds
// the condition and order with a "?" for each of params; Text() embeds the
// values as SQL literals, for the views the map hands its query to.
// narrowed_to, when given, adds a first test that the category is one of
// these (the map's reading in a refresh of every view); the like-test still
// decides.
struct CategoryMapQuery {
    QString where;
    QVariantList params;
    QString Text() const;
};
CategoryMapQuery Category_map_query(const QString& collection, const QString& category, const QString& order,
                                    const QStringList& narrowed_to = {});
// The rows of a category map's query: the collection's rows whose category
// contains the name (an empty name: the rows without a category, by category
// first), in the order. The date order fails with kErrTypeMismatch when a
// title is not a date.
// held gives long contents the map already holds, by item number: each is
// read again only when the engine finds the stored one changed (case
// counting), so an unchanged content of megabytes is not copied out again.
inline constexpr qint64 kLongContentBytes = 65536;
std::vector<MapItemRow> Read_category_map_rows(const QString& collection, const QString& category,
                                               MapItemOrder order, const QHash<qint64, QString>* held = nullptr);
// While on (a refresh of every view), the category maps read only the rows of
// the categories that can hold their tags, finding those once per collection
// until the database changes; off, each reads its rows by the like-test alone.
void Keep_category_values(bool on);
// The categories of a collection by name.
QStringList Read_collection_categories(const QString& collection);

// Adds an item row to a map; its number comes from the engine.
qint64 Add_map_item(const QString& collection, const QString& category, const QString& title,
                    const QString& content = {});

// What Save_items hands over per tag: the position goes to seq when it
// differs; title and content only when the map changed them.
struct TagToSave {
    qint64 item_nr = 0;
    int position = 0;
    QString title;
    QString content;
    bool write_title = false;
    bool write_content = false;
};
// Writes the positions (and changed titles and contents) in one transaction.
// False, with nothing written, when the row of a tag is missing (missing_nr
// names it).
bool Save_tag_rows(const std::vector<TagToSave>& tags, qint64* missing_nr = nullptr);

// Writes a map's new order in one transaction: the tags' positions (as
// Save_tag_rows) and, when collection is given, the positions of its
// categories (as Save_category_positions). False when the row of a tag is
// missing: the tags' changes are not written, the categories' are.
bool Save_map_order(const std::vector<TagToSave>& tags, const QString& collection, const QStringList& categories,
                    qint64* missing_nr = nullptr);
// Adds a category to a collection map in one transaction: the placeholder row
// that keeps its map and the positions of the collection's categories.
void Add_category_to_map(const QString& collection, const QString& category, const QStringList& categories);
// Adds an item to a category map with the map's new order, in one
// transaction: the item's row (its number goes to the tag whose item_nr is 0),
// the map's placeholders removed, the tags' positions written. The new item's
// number; 0, with nothing written, when the row of a tag is missing.
// placeholders_removed tells whether the placeholders went (the other views
// then show the map's first item).
qint64 Add_item_to_map(const QString& collection, const QString& category, const QString& title,
                       std::vector<TagToSave> tags, qint64* missing_nr = nullptr,
                       bool* placeholders_removed = nullptr);

// Renames one item when its stored title is still old_title (ignoring case);
// false when the row is missing or was renamed elsewhere.
bool Rename_map_item(qint64 item_nr, const QString& old_title, const QString& new_title);
void Delete_map_item(qint64 item_nr);

// ---- Categories of a collection ----------------------------------------------------

// Renames a category in repos and cat_seq, in one transaction.
void Rename_category_rows(const QString& collection, const QString& old_name, const QString& new_name);
// Deletes the rows of a map (a category of a collection).
void Delete_category_rows(const QString& collection, const QString& category);
// Stores each category's position (1-based) in cat_seq; unchanged ones are
// not written, empty names (fillers) are passed over.
void Save_category_positions(const QString& collection, const QStringList& categories);
// Moves every row of a category to another collection.
void Move_category_rows(const QString& from_collection, const QString& category, const QString& to_collection);

// ---- Moves and copies between maps -----------------------------------------------------

// Copies an item into a map (item_id left empty); the new item's number.
qint64 Copy_item_to_map(qint64 item_nr, const QString& collection, const QString& category);
// Moves an item into a map: the map's placeholders go, the item gets seq
// after the one of after_item_nr (when that row exists).
void Move_item_to_map(qint64 item_nr, const QString& collection, const QString& category, qint64 after_item_nr);
// Moves the rows of one map to another name.
void Rename_map_rows(const QString& old_collection, const QString& old_category, const QString& new_collection,
                     const QString& new_category);
// A row of the map exists.
bool Map_rows_exist(const QString& collection, const QString& category);
// Copies the items of the source map that the destination lacks (by title),
// without content; the number copied.
int Copy_missing_items(const QString& from_collection, const QString& from_category, const QString& to_collection,
                       const QString& to_category);
// "Collection: Category.Title" of every item with this title outside the map;
// the items themselves, in the same order, go to items when given.
QStringList Other_maps_with_title(const QString& title, const QString& collection, const QString& category,
                                  QList<Map_list_item>* items = nullptr);

// ---- References -------------------------------------------------------------------

bool Reference_row_exists(const QString& collection, const QString& category, const QString& title);
// A reference row: title and content are the reference text.
void Insert_reference_row(const QString& collection, const QString& category, const QString& title);

// ---- Lists the preview box shows -------------------------------------------------------

// The categories of a collection in their stored order (by stored position,
// then by name): a collection map's tags.
QStringList Categories_in_order(const QString& collection);
// The same list as a query text (columns seq and cat, the name embedded as a
// literal), which the collection map hands to other views.
QString Collection_categories_sql(const QString& collection);
// Titles and categories of the rows of a collection whose category contains the text.
QList<QPair<QString, QString>> Titles_of_category_like(const QString& collection, const QString& category);

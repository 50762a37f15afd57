#pragma once
// Item SQL of the data exchange: the rows a synchronisation walks and the
// twins it looks up, the item stream of the CSV export and the rows the CSV
// import adds, and the look-ups and removals of the database clean-up. Every
// function works on the connection it is given (the session or the foreign
// database of a synchronisation), with bound values.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

#include "platform/db.h"

// The fields of repos in table order.
inline const QStringList kItemFieldNames = {
    QStringLiteral("item_nr"),      QStringLiteral("collection"),   QStringLiteral("cat"),
    QStringLiteral("mark"),         QStringLiteral("item_id"),      QStringLiteral("seq"),
    QStringLiteral("item_title"),   QStringLiteral("item_content"), QStringLiteral("date_expiry"),
    QStringLiteral("date_remind"),  QStringLiteral("date_notified"), QStringLiteral("date_ref")};

// ---- Synchronisation --------------------------------------------------------

// One item as a synchronisation compares it: its number, collection and key
// (category and title) as text, and the compared fields as stored, UTF-8
// (Null read as empty).
struct Sync_row {
    qint64 item_nr = 0;
    QString collection, cat, title;
    QByteArray content, mark, item_id, date_ref;
};
// Every item of the database in one pass over the table (no index, no
// statement left open): a collection's items lie scattered over the whole
// file, so reading them collection by collection reads the file again for
// each.
std::vector<Sync_row> Read_sync_rows(platform::Database& db);
// The same pass without copies: the values of each row as stored, UTF-8
// (Null read as empty), valid only during the call.
struct Sync_row_view {
    qint64 item_nr = 0;
    QByteArrayView collection, cat, title, content, mark, item_id, date_ref;
};
void Walk_sync_rows(platform::Database& db, const std::function<void(const Sync_row_view&)>& row);
// The item with this number (updatable); no row when it is gone.
std::unique_ptr<platform::Recordset> Open_item_row(platform::Database& db, qint64 item_nr);
// The rows of the collection that are the twins of an item with this
// category and title (updatable): category and title compared as the views
// compare them (ignoring case; a Null category or title reads as empty). A
// title of exactly 255 characters matches every title that begins with it,
// pattern characters taken literally.
std::unique_ptr<platform::Recordset> Open_sync_key_rows(platform::Database& db, const QString& collection,
                                                        const QString& category, const QString& title);

// ---- CSV export and import ----------------------------------------------------

// Walks every item row (all fields, table order). header gets the field
// names once; row gets each row's values as stored, UTF-8 (a null pointer for
// Null; dates as their stored text) and returns false to stop.
void Walk_all_item_rows(platform::Database& db, const std::function<void(const QList<QByteArray>& names)>& header,
                        const std::function<bool(const char* const* values, const int* sizes)>& row);

// The values of one item in table order after item_nr (collection ..
// date_ref), UTF-8.
using Item_field_values = QByteArrayView[11];
// Every value fits its field. Of the item's fields only the title has a
// size (255 characters, as in every view); the other texts and the content
// hold any length.
bool Item_fields_fit(const Item_field_values& fields);

// Adds items with their own item numbers through one prepared statement
// (for long imports). An empty value is written as Null. insert() is false
// when an item with that number exists already (nothing is written); a value
// that does not fit its field (Item_fields_fit) raises the engine's error
// 3163 and writes nothing.
class Item_inserter {
public:
    explicit Item_inserter(platform::Database& db);
    // The values as UTF-8, read before insert() returns.
    bool insert(qint64 item_nr, const Item_field_values& fields);

private:
    platform::Statement stmt_;
};

// While it lives, the connection's page cache holds up to this many bytes
// (never less than it held), so that a long transaction keeps its pages in
// memory instead of writing them out and reading them back; then the cache
// is as it was, also after a failure.
class Larger_page_cache {
public:
    Larger_page_cache(platform::Database& db, qint64 bytes);
    ~Larger_page_cache();
    Larger_page_cache(const Larger_page_cache&) = delete;
    Larger_page_cache& operator=(const Larger_page_cache&) = delete;

private:
    platform::Database& db_;
    QVariant before_;
};

// ---- Clean-up ------------------------------------------------------------------

// The map name of every map_params row, one per row, in table order.
QStringList Map_param_colcats(platform::Database& db);
// The (collection, cat) of every cat_seq row, in table order (Null as empty).
QList<QPair<QString, QString>> Category_order_rows(platform::Database& db);
bool Item_nr_exists(platform::Database& db, qint64 item_nr);
// The collections and categories that hold items, read once (one pass over
// the index of collection and category, not over the items), for a series
// of questions about many maps.
class Categories_with_items {
public:
    explicit Categories_with_items(platform::Database& db);
    // An item has this collection (ignoring case).
    bool Collection_has_items(const QString& collection) const;
    // An item of the collection lists the category: its cat equals it or one
    // of its comma-separated categories does (ignoring case), as the category
    // map lists its items.
    bool Category_has_items(const QString& collection, const QString& category) const;

private:
    QSet<QString> collections_;
    QSet<QPair<QString, QString>> categories_;
};
// Removes every map_params row of the map name (an empty name also the
// rows whose name is Null).
void Delete_map_params_of(platform::Database& db, const QString& colcat);
// Removes the cat_seq rows of the collection and category (an empty
// collection or category also the rows where it is Null).
void Delete_category_order(platform::Database& db, const QString& collection, const QString& category);

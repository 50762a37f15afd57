#pragma once
// The item statements of the table view: the item numbers of a grid query,
// rows read by page, the record written from the edit frame, deletion, the
// next free identifier, category counts, duplicates, the renumbering of
// positions inside a category and the conversion of old Journal rows. All on
// the session connection, with bound values.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

// One row as the table's grid shows it.
struct TableRow {
    qint64 item_nr = 0;
    QString collection, cat, mark, item_id, seq, title, content;
    QDateTime date_ref, date_expiry, date_remind;  // invalid: Null
};

// The record of the edit frame. Dates: a QDateTime, or a null QVariant for
// "no date"; write_* false leaves the field as it is (Null for a new row).
struct TableRecord {
    QString collection, cat, mark, item_id, title, content;
    QVariant date_ref, date_expiry, date_remind;
    bool write_date_ref = true;
    bool write_expiry_and_reminder = true;
    // On update: the stored expiry or reminder stays as it is in the file.
    bool keep_expiry = false;
    bool keep_remind = false;
    // On update: false leaves the stored text as it is.
    bool write_collection = true, write_cat = true, write_mark = true, write_item_id = true, write_title = true,
         write_content = true;
};

// The item numbers a bound query (its first column) yields, in its order.
QVector<qint64> Table_item_numbers(const QString& sql, const QVariantList& params);
// The first value of a bound query (a count), 0 when it yields none.
qint64 Table_count(const QString& sql, const QVariantList& params);
// The rows of these items, by number (items that no longer exist are missing).
QHash<qint64, TableRow> Table_rows_by_numbers(const QVector<qint64>& numbers);
// One row; false when it does not exist.
bool Table_row(qint64 item_nr, TableRow& row);

// The identifiers of a collection's items (distinct, Null left out).
QStringList Item_ids_of_collection(const QString& collection);
// Items of the collection and category.
qint64 Count_items_in_category(const QString& collection, const QString& cat);
// The first item with these four values (compared ignoring case); 0 when none.
qint64 Find_duplicate_item(const QString& collection, const QString& cat, const QString& title,
                           const QString& item_id);

// Adds a new row (date_notified Null) and returns its number.
qint64 Insert_table_item(const TableRecord& record);
// Writes the record over an existing row. replace: a new record put over a
// duplicate (date_notified Null, date_ref kept when the record has none).
// An edit keeps date_notified unless it moves the expiry or reminder date to
// a time after now, when the item must be announced again. False when the
// row does not exist.
bool Update_table_item(qint64 item_nr, const TableRecord& record, bool replace, const QDateTime& now);
// Deletes the row; false when it did not exist.
bool Delete_table_item(qint64 item_nr);

// The save of the edit frame's record, in one transaction: a new record is
// added, or written over `duplicate` when that is not 0 and still exists; an
// edit is written over item_nr. The category is then renumbered so that the
// saved item follows after_item (the item shown before). Returns the saved
// item's number; 0 when the row to write no longer exists (nothing written).
qint64 Save_new_table_record(const TableRecord& record, qint64 duplicate, qint64 after_item, const QDateTime& now);
qint64 Save_edited_table_record(qint64 item_nr, const TableRecord& record, qint64 after_item, const QDateTime& now);

// Renumbers the positions of a category ("000" texts, in the order of their
// numbers, ties by title) so that moved_item follows after_item directly;
// rows that already hold their number are not written. One transaction.
void Renumber_category(const QString& collection, const QString& cat, qint64 after_item, qint64 moved_item);

// Converts the Journal's rows of the old format in one transaction: a row
// without a reference date whose title `date_of` reads as a date gets that
// date as its reference date, the first 255 characters of its content as its
// title, and its content only when that is longer. Returns the rows converted.
qint64 Convert_old_journal_rows(const QString& collection,
                                const std::function<bool(const QString& title, QDateTime& date)>& date_of);

// ---- Positions, replacements, deletion and lookups ------------------------

// The three-digit position text of n ("001" .. "999", then "1000" ...).
QString Position_text(qint64 n);
// Moves the dragged item just before the target in the target's collection
// and category: the rows of that category are renumbered in their order
// (collection, cat, seq, title), the target and the items after it moving
// one place down; the dragged item takes the target's old place and the
// target's collection and category. Rows that already hold their number are
// not written. False (nothing changed) when the category has no row, the
// target is not in it or the dragged item no longer exists. One transaction.
bool Drop_item_before(const QString& collection, const QString& cat, qint64 target_item, qint64 dragged_item);
// Renumbers the items of a category in title (then content) order; returns
// the rows written. One transaction.
qint64 Sort_category_items(const QString& collection, const QString& cat);
// Renumbers every item of a collection in the order category, title,
// content, with one counter across all categories; returns the rows written.
// One transaction.
qint64 Sort_all_category_items(const QString& collection);

// Bulk renames of repos only (cat_seq and map_params keep the old names);
// each returns the rows changed. Names compare ignoring case.
qint64 Replace_collection_everywhere(const QString& old_collection, const QString& new_collection);
qint64 Replace_category_in_collection(const QString& collection, const QString& old_cat, const QString& new_cat);
qint64 Replace_collection_of_category(const QString& old_collection, const QString& cat,
                                      const QString& new_collection);
// Deletes exactly these items, in one transaction; returns the rows deleted.
qint64 Delete_table_items(const QVector<qint64>& numbers);

// The values of a lookup list: distinct categories of a collection (all
// collections when `all`), or distinct collections, in the order of the
// values; Null values are left out, the others are given as stored.
QStringList Categories_for_lookup(const QString& collection, bool all);
QStringList Collections_for_lookup();

// Writes one cell of the grid (an editable column: collection, cat, mark,
// item_id, seq, item_title, item_content); false when the row is gone.
bool Update_table_cell(qint64 item_nr, int column, const QString& value);

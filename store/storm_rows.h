#pragma once
// The rows a storm window reads and writes: the rows of the selection it
// shows, one item by number, a new item of a map, and deleting an item.
// Every value is bound.

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// One tag's source row: an item, or a category of a query of categories
// (item number 0, title = category). Null fields read as empty texts.
struct StormSourceRow {
    qint64 item_nr = 0;
    QString title;
    QString content;
    QString cat;
};

// Runs the selection's SQL text (built by the program, values quoted) and
// returns the rows that make tags, in order: rows whose title is "-" or the
// separator line of their category (any case) are left out. Reading stops
// after max_rows such rows. Engine errors (a rejected text, a missing field)
// pass to the caller.
std::vector<StormSourceRow> Read_storm_rows(const QString& sql, bool categories, int max_rows);

struct StormItem {
    qint64 item_nr = 0;
    QString collection;
    QString cat;
    QString title;
    QString content;
};
// The item with that number; none when no row has it.
std::optional<StormItem> Read_storm_item(qint64 item_nr);
// Deletes the item; the rows deleted.
qint64 Delete_storm_item(qint64 item_nr);
// Adds an item with the collection, category and title and reads it back;
// its number, or 0 when the new row cannot be found again.
qint64 Insert_storm_item(const QString& collection, const QString& category, const QString& title);

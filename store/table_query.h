#pragma once
// The query of a table window's grid: its base query by collection slot, and
// the full query built from the filter fields, the and/or choice, the
// scheduled-only state and the sort column; and the reads of its item
// numbers. The window hands over its filters and shows what comes back.
//
// Each query comes in two forms, built from one list of conditions: the text
// with its values embedded as quoted literals (what the window hands to other
// views as its SQL), and the same query with every value bound, which the
// window itself runs. A slot's numeric sort touches only the order clause, so
// a filter text is handed over as typed.

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <array>
#include <functional>
#include <memory>

namespace platform {
class Database;
}

inline constexpr int kGridColumns = 11;  // 0 item_nr .. 10 date_remind

// Slots whose table shows the expiry and reminder dates.
bool Is_dated_table_slot(int slot);
// The base query text of a slot: its fields, the join on the category order
// and " where 1=1 " (all collections) or " where repos.collection = '<name>' ".
QString Table_base_sql(int slot, const QString& collection_name);

struct GridFilters {
    QString mark, collection, cat, id, title, content;  // as typed
    QDateTime date_from;  // the reference-date filter as a date; invalid: none
    bool use_or = true;  // "or" selected, else "and"
    bool scheduled_only = false;
};

struct GridSort {
    int column = 2;                            // 1..10; below 1 sorts as 2
    std::array<QString, kGridColumns> dir{};   // "", "ASC" or "DESC" per column
};

struct GridQuery {
    QString sql;           // text form with the numeric sort (val()) where the slot has one
    QString sql_plain;     // text form without val()
    QString filter_where;  // the filter condition (text form), "" when none
    // Bound forms of the item numbers in the grid's order.
    QString numbers_sql;
    QString numbers_sql_plain;
    QString count_sql;  // the number of rows (same values)
    // The same count without the join with the categories' order, equal to
    // it while no category has two order rows (see Table_grid_first_numbers).
    QString count_sql_alone;
    QVariantList params;
    // How the numbers of an unfiltered grid in its category order can be
    // read without sorting every row: collection by collection (all
    // collections by collection) or in the one collection of the first
    // value (a collection's table by category), each category's items
    // along the index of the table's order. None: by the query itself.
    // Its first screen and its whole read both go that way.
    enum class FirstScreen { ByQuery, ByCollections, ByCategories };
    FirstScreen first_screen = FirstScreen::ByQuery;
};

// The order a table of a slot opens in: by collection for all collections,
// else by the column its collection is looked through by (its category for
// most).
GridSort Grid_opening_sort(int slot);

// Builds the query; raises platform::Error 3075 when a search text is malformed.
GridQuery Build_grid_query(int slot, const QString& collection_name, const GridFilters& filters, const GridSort& sort);

// The " order by ..." part for a sort state (main key, direction, tie-breaks).
QString Grid_order_by(const GridSort& sort);
// The image condition used for a content filter of exactly "%image%".
QString Image_condition();

// ---- Reading the grid's rows ---------------------------------------------------

// The item numbers of the query in the grid's order; numeric false drops the
// slot's numeric sort (the retry after a type mismatch, error 3464). Along
// the index of the table's order where the query allows it
// (GridQuery::first_screen).
QVector<qint64> Table_grid_numbers(const GridQuery& q, bool numeric);
// The item numbers of the query's first `limit` rows, in the order of its
// numbers (numeric or not), read at once; a query whose first screen can be
// read along the index of the table's order (GridQuery::first_screen) is
// read that way, category by category, and stops after `limit` rows.
QVector<qint64> Table_grid_first_page(const GridQuery& q, bool numeric, int limit);
// The item numbers of the query's first `limit` rows, read at once, with
// the number of all its rows when it is known by then (fewer rows than the
// limit, or the session's file not shared), else its count under way in a
// thread of its own on a further connection: a grid shows its first screen
// before the count is there. The whole read of the numbers is the one begun
// ahead, or begun at once on a connection of its own.
class Grid_numbers_read;
struct GridFirstNumbers {
    qint64 total = -1;  // -1 while the count is under way
    QVector<qint64> first;
    std::unique_ptr<Grid_numbers_read> count;  // yields one number, the count; none when total is known
    std::unique_ptr<Grid_numbers_read> rest;
};
GridFirstNumbers Table_grid_first_numbers(const GridQuery& q, bool numeric, int limit);
// The count of a query's rows and the whole read of its item numbers (the
// numeric form) begun now, before its window is built, each in a thread of
// its own (each goes through every row): the next Table_grid_first_numbers
// of that query takes them. Its first screen does not wait for them: it is
// read along an index and stops after a screen (GridQuery::first_screen).
// Reads begun and not taken are stopped by the next ones begun, the next
// first numbers read, or End_begun_grid_reads. Nothing while the session's
// file cannot be shared.
void Begin_grid_reads(const GridQuery& q);
void End_begun_grid_reads();

// The item numbers of the query read in a thread of their own, on a further
// connection to the session's file (opened in that thread, with the
// session's key): the window goes on answering while the engine sorts
// them, or while they are read along the index of the table's order where
// the query allows it (GridQuery::first_screen). Destroying the read stops
// it; its thread ends on its own.
class Grid_numbers_read {
public:
    Grid_numbers_read(const GridQuery& q, bool numeric);
    ~Grid_numbers_read();
    Grid_numbers_read(const Grid_numbers_read&) = delete;
    Grid_numbers_read& operator=(const Grid_numbers_read&) = delete;
    // f runs once the numbers or the read's failure are there: in the
    // reading thread, or at once in the caller's when they already are.
    void whenReady(std::function<void()> f);
    bool ready() const;
    // The numbers, once: waits for them when they are not there yet; raises
    // the read's failure.
    QVector<qint64> take();
    // Stops the read, as destroying it does: the engine is left to the
    // statement that is run next. Its numbers are not to be taken then.
    void stop();
    // A new read of the same numbers, started at once (in place of a
    // stopped one).
    std::unique_ptr<Grid_numbers_read> again() const;
    // Whether it reads a count (one number) rather than item numbers.
    bool isCount() const;

private:
    friend GridFirstNumbers Table_grid_first_numbers(const GridQuery&, bool, int);
    friend void Begin_grid_reads(const GridQuery&);
    struct Impl;
    // The read of sql on db, or on a connection it opens when db is null;
    // a count is held by the counts' hook below, not by the numbers'.
    Grid_numbers_read(QString sql, QVariantList params, std::unique_ptr<platform::Database> db = nullptr,
                      bool count = false, GridQuery::FirstScreen walk = GridQuery::FirstScreen::ByQuery);
    std::shared_ptr<Impl> d;
};
// Waits for the reads no longer wanted to end and closes their connections:
// the session's file is left to its next user only then. Close_session runs
// it once a read has been made.
void End_grid_numbers_reads();
// Runs in each such read's thread before it reads; none by default (tests
// hold a read there to act while it is under way). The first for the reads
// of item numbers, the second for the counts.
void Set_grid_numbers_read_hook(std::function<void()> hook);
void Set_grid_count_read_hook(std::function<void()> hook);

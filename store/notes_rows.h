#pragma once
// Item SQL of the item editor, the sticky notes and the tree view: one item's
// row by number, its texts and mark, the tree's collections, categories and
// items, and the renames, deletes and inserts the tree makes. Every value is
// bound; category names compare ignoring case, as the columns do.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <functional>

// The fields of an item the notes windows show and edit.
struct Note_item {
    qint64 item_nr = 0;
    QString collection;
    QString cat;
    QString mark;
    QString title;
    QString content;
    QVariant date_expiry;  // stored date text, or null
};

// Runs the writes (parameters of one window) as one transaction, so the disk
// is waited for once rather than once a value. When no transaction can start
// now, they run one by one.
void In_one_write(const std::function<void()>& writes);

// The row of the item; false when no row has that number.
bool Read_note_item(qint64 item_nr, Note_item& item);
// The row of the item with the start of its content in place of the whole,
// as the lines of the tree need it (see Tree_category_items); a content of
// megabytes is not read into the program. False when no row has that number.
bool Read_note_item_start(qint64 item_nr, Note_item& item);
// Writes title and content of the item in one statement; false when the row is gone.
bool Save_note_item_texts(qint64 item_nr, const QString& title, const QString& content);
// Writes only the content; false when the row is gone.
bool Save_note_item_content(qint64 item_nr, const QString& content);
// Writes the mark; false when the row is gone.
bool Set_note_item_mark(qint64 item_nr, const QString& mark);
// Writes the title; false when the row is gone.
bool Set_note_item_title(qint64 item_nr, const QString& title);
// Deletes the item's row; the number of rows deleted.
qint64 Delete_note_item(qint64 item_nr);

// Number of rows of each collection (by stored name, ignoring case), in one query.
QList<QPair<QString, qint64>> Collection_row_counts();
// The categories of a collection, once each whatever their letter case, in the
// order of the category order table (its least position per category);
// categories without a position first, by name. Each in a stored spelling.
QStringList Tree_categories(const QString& collection);
// The items of a category (exact category value, ignoring case) in order of
// position, then title; items without a position first. Each content is
// whole up to kContentStartLength characters; a longer one is cut to its
// start, which gives the same display line and link marker: the start holds
// the whole first line of a content beginning with ">" and a character that
// is not a blank when the content has one.
QList<Note_item> Tree_category_items(const QString& collection, const QString& category);
inline constexpr int kContentStartLength = 4000;
// The first item after last_nr whose title contains the text (ignoring case,
// the text taken literally); 0 when none.
qint64 Find_item_by_title_after(const QString& text, qint64 last_nr);
// A row of the collection has exactly this category (ignoring case).
bool Category_exists(const QString& collection, const QString& category);
// Renames the category in every row of the collection whose category is it
// (ignoring case); rows listing it among several keep theirs. Rows changed.
qint64 Rename_category(const QString& collection, const QString& category, const QString& new_name);
// Deletes every row of the category (ignoring case). Rows deleted.
qint64 Delete_category(const QString& collection, const QString& category);
// Adds the placeholder row "-" of a new category; its item number.
qint64 Insert_category_placeholder(const QString& collection, const QString& category);
// Adds an item with only collection, category and title set; its item number.
qint64 Insert_titled_item(const QString& collection, const QString& category, const QString& title);

// ---- Navigation windows ------------------------------------------------------------

// One distinct collection and category pair of the item table (null
// categories are left out).
struct Map_pair {
    QString collection;
    QString cat;
};
// Every distinct pair, ordered by collection, then category.
QList<Map_pair> Map_pairs();
// The distinct categories of a collection (exact collection, ignoring case),
// ordered by category; null categories left out.
QStringList Collection_categories(const QString& collection);
// The titles of the rows of a collection and category, duplicates included.
QStringList Category_item_titles(const QString& collection, const QString& category);

// The pad's own row (collection, category and title "pad"): its item number
// and content, created empty when there is none.
qint64 Pad_load_row(QString& content);
// Writes the pad text into its row (creating the row again when it vanished).
void Pad_save_row(const QString& content);

#pragma once
// Rows of the item table that stand for maps, and the shared operations on
// single items: existence, new rows, titles, contents, references to a map.
//
// A category map exists while a row has its collection and category; a
// placeholder row (title "-") keeps an otherwise empty map alive. A heading
// row carries Heading_text of its category. Category matching of
// multi-category rows ("Home,Work") compares whole comma-separated elements,
// ignoring case; pattern characters in names are literal.

#include <QList>
#include <QStringList>
#include <QString>
#include <QtGlobal>
#include <memory>

#include "platform/db.h"

inline const QString kPlaceholderTitle = QStringLiteral("-");

// The title field holds 255 characters, as in every view: a longer title is
// refused with the engine's error, whose number and text these are.
inline constexpr int kTitleFieldLength = 255;
inline constexpr long kErrFieldTooSmall = 3163;
inline const QString kFieldTooSmallText = QStringLiteral(
    "The field is too small to accept the amount of data you attempted to add. Try inserting or pasting less data.");

// The map exists. A text without ":" exists when it names a collection map.
// exact: the row's category equals the map's; otherwise one of the row's
// comma-separated categories does.
bool Map_has_items(const QString& map_name, bool exact);
bool Item_exists(const QString& map_name, const QString& title);
// Writes the placeholder row of a new category map; false, writing nothing,
// when the map already has rows.
bool Write_new_map(const QString& map_name);
// Deletes the map's placeholders once it has a real item (a lone heading row
// does not count); true when it deleted them (the views then need a refresh).
bool Remove_map_placeholders(const QString& map_name);
// " _____ " + text + " _____"
QString Heading_text(const QString& text);
// What every heading's title begins with.
inline constexpr char kHeadingStart[] = " _____ ";
// Adds a new item row with the given collection, category and title and
// returns its number; rs is left on the new row for the caller to fill.
qint64 New_item_nr(std::unique_ptr<platform::Recordset>& rs, const QString& collection = {},
                   const QString& category = {}, const QString& title = {});
QString Get_item_title(qint64 item_nr);
// The item's title; false when the item no longer exists.
bool Find_item_title(qint64 item_nr, QString& title);
// Deletes one item; the rows deleted (0 when it was gone already).
qint64 Delete_item(qint64 item_nr);
// Deletes every item of a category of a collection.
qint64 Delete_category_items(const QString& collection, const QString& cat);
// A new sticky note: an item of the collection, category "Sticky notes",
// marked "Sticky_Note", with the title; its number.
qint64 Create_sticky_note_item(const QString& collection, const QString& title);
// The numbers of the sticky notes (items marked "Sticky_Note"), in order.
QList<qint64> Sticky_note_items();
QString Get_item_content(qint64 item_nr);
// The item's content ("" for none); false when the item does not exist.
bool Find_item_content(qint64 item_nr, QString& content);
// Where an item stands: its collection and category as stored.
struct ItemPlace {
    QString collection;
    QString cat;
};
// The item's place; false when the item does not exist.
bool Find_item_place(qint64 item_nr, ItemPlace& place);
// The item that "Collection: Category.Title" names; 0 when none.
qint64 Find_item_nr(const QString& map_name_with_title);
// "Collection: Category" of the item; "" when it does not exist.
QString Colcat_of_item(qint64 item_nr);
// Stores the item's new title; false, storing nothing, when the row no longer
// holds the title the user saw (changed or deleted meanwhile).
bool Store_item_title(qint64 item_nr, const QString& current_title, const QString& new_title);
// What a write of item rows came to: the rows written, or the engine's
// refusal of one with its text (the rows written before it stay).
struct RowsOutcome {
    qint64 rows = 0;
    long error = 0;   // the refusal's error number; 0 when none
    QString refusal;  // the refusal's text
    bool refused() const { return error != 0; }
};
// The collection a category made of lines goes to, from the map the user
// chose: an item's name is refused with the text shown ("Only collection
// should be selected."); "" when the choice stands.
QString Lines_collection_refusal(const QString& chosen_map);
// The titles of the items a category made of a content gets: one for each
// line or comma-separated part, trimmed, without a leading "-- " or "- ",
// empty ones left out, each cut to the title field between whole characters.
QStringList Lines_of_content(const QString& content);
// Adds an item of the collection and category for each of the content's
// lines, in one transaction; a title the category has already is skipped.
RowsOutcome Write_category_from_lines(const QString& content, const QString& collection, const QString& category);
// One line "Collection: Category.Title" (CR LF) per item whose content refers
// to the map; their numbers, in the same order, go to item_nrs when given.
QString Find_references_to_map(const QString& map_name, QList<qint64>* item_nrs = nullptr);

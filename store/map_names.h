#pragma once
// Map names (colcat) and references.
//
// A map name is "Collection: Category" (a category map), a collection name
// alone or followed by ":" (a collection map), or "Top map". A map name, "."
// and an item title name an item. A reference is a text beginning "> "
// followed by a map name or an item name. Every part of the program takes map
// names apart only through these operations; names compare ignoring case.

#include <QString>

inline const QString kTopMapName = QStringLiteral("Top map");

// The collection part (trimmed); a text without ":" is returned unchanged
// when it names a collection map, else "".
QString Collection_of(const QString& map_name);
// The category part (trimmed). Points end the category except a point that is
// the last character or is followed by another point.
QString Category_of(const QString& map_name);
// The item title after the first point that follows the colon (trimmed).
QString Title_of_reference(const QString& text);
// Splits off a trailing item title (after the first ".") or an appended
// reference (from a ">" that is not the first character) into title.
QString Normalize_map_name(const QString& text, QString& title);

// The two names name the same map, as a map window reads them: the top map,
// one collection map, or one collection and category (blanks around the parts
// and letter case aside).
bool Same_map_name(const QString& a, const QString& b);

// Slot 1..45 of a collection name, searched from slot 45 down (of two equal
// names the higher slot wins); 0 when none.
int Collection_index(const QString& name);
// The name equals a collection name (ignoring case, blanks included).
bool Is_collection(const QString& name);
// The text names a collection map ("Agenda", "Agenda:", "Agenda :").
bool Is_collection_name(const QString& text);

// True for a text that is no reference, for "> Top map", and for a reference
// to an existing map or item.
bool Reference_exists(const QString& text);
// What a reference points to, for the command that opens it
// (Follow_reference): nothing (no reference, or no such map or item), the top
// map, the table of an item's category (its collection's categories open as
// tables), or a map. An item's map is opened filtered on its title.
struct ReferenceTarget {
    enum Kind { Nothing, TopMap, CategoryTable, Map };
    Kind kind = Nothing;
    QString map_name;    // the reference's name, trimmed ("Agenda: Work.Call Bob")
    QString collection;  // its collection
    QString category;    // its category
    bool names_item = false;  // it names an item: title is its title
    QString title;
};
ReferenceTarget Reference_target(const QString& text);
// The item carries a working reference, a link, a dial command or a web address.
bool Has_link_marker(const QString& title, const QString& content);


#pragma once
// Small text rules of names and categories (blanks, the elements of a
// multi-category value), for the item store and its callers; and, for the
// item store's own files, literal LIKE patterns for bound values and the
// session connection.

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

// Removes blanks (spaces) at both ends, as the map-name grammar trims.
QString Trim_blanks(const QString& text);
// The elements of a multi-category value ("Home, Work"), blanks trimmed.
QStringList Category_elements(const QString& cat);
// True when one element of cat equals category, ignoring case.
bool Has_category_element(const QString& cat, const QString& category);

// For the item store's own files only.
namespace store_detail {

// The text as a literal inside a bound LIKE pattern: "*", "?", "#" and "["
// in brackets; quotes are left alone (the value is bound, not embedded).
QString Like_pattern_literal(const QString& text);
// The open session connection; raises error 3420 when there is none.
platform::Database& Session_db();

}  // namespace store_detail

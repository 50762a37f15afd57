#pragma once
// Filling the collection table (store/collections.h) at every database open:
// the built-in defaults, the database's collection-rename file, then the
// visibility and open-as-map flags from the general parameters.

#include <QString>

// Names, hot keys, mind-management flags and availability of all 45 slots.
// Visibility and open-as-map flags are left as they are.
void Set_default_collections();

// The rename file of the database at db_path: "<db folder>/<db name>.dat",
// else "<program folder>/<db name>.dat", else "<program folder>/general.dat";
// "" when none exists.
QString Collection_rename_file(const QString& db_path);

// Applies the rename file of GLB_db_path to the table. Needs the session
// connection (a newly named collection gets collNN_visible "-1" when that has
// no value). A line naming no known collection shows "Error in file ...".
void Load_collection_renames();

// Reads collNN_visible, collNN_open_as_table and catNN_open_as_table for the
// 45 slots (one query); when no slot is visible, slot 1 is made visible and
// coll01_visible is stored as "-1".
void Load_collection_flags();

// "coll" + slot as two digits + suffix, as the general parameters name them.
QString Collection_param_key(const QString& prefix, int slot, const QString& suffix);

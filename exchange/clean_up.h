#pragma once
// The database clean-up: removes the map parameters (map_params) of maps and
// sticky notes whose items are gone, and the category orders (cat_seq) of
// categories without items. A map keeps its parameters while it still lists
// items: a category map lists the items whose category, or one of whose
// comma-separated categories, is its category (ignoring case).
//
// At most kCleanUpQueueLimit removals are collected per run (a database with
// more stale rows is cleaned over several runs; the category orders are
// examined only when the parameter rows left room). Everything runs in one
// transaction: a failure raises and removes nothing.

#include <functional>

namespace platform {
class Database;
}

inline constexpr int kCleanUpQueueLimit = 10000;

// step is called after each removal (the caller lets the program breathe).
// Returns the number of removals run.
int Clean_up_database_rows(platform::Database& db, const std::function<void()>& step = {});

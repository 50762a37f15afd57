#pragma once
// The indexes the program's own start-up and view queries need on repos,
// made on files written before they existed.

#include <functional>

#include "platform/db.h"

// Creates each index of repos that the file lacks (a file of an older
// version); a file that has them all is only read. Needs a connection that
// may write. before_building is called once, before the first index is
// built (it takes seconds on a large file).
void Ensure_item_indexes(platform::Database& db, const std::function<void()>& before_building = {});

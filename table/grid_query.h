#pragma once
// The grid's statement is item SQL: the item store builds and reads it (see
// store/table_query.h); the window hands over its filters.
#include "store/table_query.h"

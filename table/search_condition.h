#pragma once
// The search syntax of the filter fields belongs to the grid's statement,
// which the item store builds: see store/table_search_condition.h.
#include "store/table_search_condition.h"

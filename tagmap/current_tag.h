#pragma once
// The current tag of a map: its place in the grid and its index, the back
// colours of the tags, and the answer to the columns prompt. The grid fills
// column by column: with r rows, column c and row w hold the tag of index
// w + r * (c - 1).

#include <QString>

namespace tagmap_current {

// Back colours of the tag buttons (packed red + 256 * green + 65536 * blue).
inline constexpr long kHighlight = 0xFFFFC0;       // current, CTRL-selected or second random tag
inline constexpr long kCollectionTag = 0xC0FFFF;   // a category of a collection map
inline constexpr long kTopMapTag = 0xC0FFC0;       // a collection of the top map
inline constexpr long kCategoryMapTag = 0xC0C0C0;  // an item of a category map
inline constexpr long kWhite = 0xFFFFFF;

// The index of the tag at column col and row row of a grid of rows rows.
int Index_of(int col, int row, int rows);
// The column and row of the tag of index k.
void Position_of(int k, int rows, int& col, int& row);
// The back colour of a tag that is not highlighted.
long Map_kind_color(bool is_collection_map, bool is_top_map);

// The answer to "New number of columns?": true with the columns for a number
// that rounds (halves to even) into 1..10; false for anything else.
bool Columns_answer(const QString& answer, int& columns);

}  // namespace tagmap_current

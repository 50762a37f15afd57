/*
 * Converts between a tag's index and its 1-based grid cell, picks the back colour for a map's kind
 * and parses the typed column count, keeping no state.
 */
#include "tagmap/current_tag.h"

#include <cmath>


namespace tagmap_current {

int Index_of(int col, int row, int rows) {
    return row + rows * (col - 1);
}

void Position_of(int k, int rows, int& col, int& row) {
    if (rows <= 0) {
        col = row = 0;
        return;
    }
    row = k % rows;
    col = k / rows;
    // Remainder 0 means the last row of column k / rows: with 4 rows, 8 is column 2, row 4, and 9
    // is column 3, row 1.
    if (row == 0) row = rows;
    else col += 1;
}

long Map_kind_color(bool is_collection_map, bool is_top_map) {
    if (is_collection_map) return kCollectionTag;
    if (is_top_map) return kTopMapTag;
    return kCategoryMapTag;
}

bool Columns_answer(const QString& answer, int& columns) {
    bool ok = false;
    QString text = answer.trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    const double n = std::nearbyint(v);
    if (n < 1 || n > 10) return false;
    columns = static_cast<int>(n);
    return true;
}

}  // namespace tagmap_current


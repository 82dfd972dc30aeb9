// The editor's cell selection and the spans it covers.
#include "level/terrain/cell_selection.h"

int32_t WrapCellIndex(int64_t index, int32_t count) {
    if (count <= 0) return 0;
    const int64_t r = index % count;
    return (int32_t)(r < 0 ? r + count : r);
}

CELL_SPAN CellSpan(int32_t a, int32_t b, int32_t count) {
    if (count <= 0) return {0, 0};
    int32_t low = WrapCellIndex(a, count), high = WrapCellIndex(b, count);
    if (low > high) {
        const int32_t t = low;
        low = high;
        high = t;
    }
    // Across the seam the lower corner comes round once more after the higher one.
    if (count - (high - low) < high - low) {
        const int32_t t = low + count;
        low = high;
        high = t;
    }
    return {low, high};
}

CELL_SPAN SelectionRows(const CELL_SELECTION& selection, int32_t rows) {
    return CellSpan(selection.anchorRow, selection.movingRow, rows);
}

CELL_SPAN SelectionColumns(const CELL_SELECTION& selection, int32_t columns) {
    return CellSpan(selection.anchorColumn, selection.movingColumn, columns);
}

// The height-field cells the terrain editor has chosen for height editing: an anchor corner
// where the selection began and a moving corner where it ends. The editor's view sets it, the
// height operations change the cells it covers, and the level frame marks them with the pointer
// icon. Rows run along world x, columns along world z.
#pragma once

#include <cstdint>

struct CELL_SELECTION {
    int32_t anchorRow, anchorColumn;
    int32_t movingRow, movingColumn;
    int32_t valid; // 1 once a selection was made; it is never cleared
};

// The cells from low to high of one axis, inclusive; high may lie beyond the map, where cells
// wrap.
struct CELL_SPAN {
    int32_t low, high;
};

extern CELL_SELECTION& cellSelection;

// The cells between corners a and b on an axis of `count` cells: the direct run between them, or
// the run across the wrap seam when that one is shorter. The corners are wrapped into the map
// first; low lies in 0 .. count - 1 and high - low is below count.
CELL_SPAN CellSpan(int32_t a, int32_t b, int32_t count);
// The selection's rows on a map of `rows` rows and its columns on a map of `columns` columns.
CELL_SPAN SelectionRows(const CELL_SELECTION& selection, int32_t rows);
CELL_SPAN SelectionColumns(const CELL_SELECTION& selection, int32_t columns);
// A cell index wrapped into 0 .. count - 1 (0 for an empty axis).
int32_t WrapCellIndex(int64_t index, int32_t count);

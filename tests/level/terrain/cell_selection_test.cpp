// The editor's cell selection: the run of cells between two corners, the direct way or across
// the wrap seam, whichever is shorter.
#include <gtest/gtest.h>

#include "level/terrain/cell_selection.h"

namespace {

// Each case gives two corners and a count, with the expected low and high ends. With 250 and 2 of
// 256, the span runs 250 to 258, wrapping past 255, which is 8 cells rather than 248. 0 to 128 is
// the same length either way and stays direct, while 0 to 129 becomes 129 to 256. Corners outside
// the range are wrapped first: -1 becomes 255, and 300 becomes 44.
TEST(CellSelection, ASpanRunsTheShorterWayBetweenItsCorners) {
    struct Case {
        int a, b, count;
        int low, high;
    } cases[] = {
        {10, 20, 256, 10, 20},   {20, 10, 256, 10, 20},   {5, 5, 256, 5, 5},
        {10, 100, 256, 10, 100}, {250, 2, 256, 250, 258}, {2, 250, 256, 250, 258},
        {0, 255, 256, 255, 256}, {0, 128, 256, 0, 128},   {0, 129, 256, 129, 256},
        {-1, 1, 256, 255, 257},  {300, 40, 256, 40, 44},  {3, 3, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const CELL_SPAN span = CellSpan(c.a, c.b, c.count);
        EXPECT_EQ(span.low, c.low) << c.a << " to " << c.b << " of " << c.count;
        EXPECT_EQ(span.high, c.high) << c.a << " to " << c.b << " of " << c.count;
        if (c.count > 0) {
            EXPECT_LT(span.high - span.low, c.count);
            EXPECT_LE(2 * (span.high - span.low), c.count) << "never the longer way";
        }
    }
}

TEST(CellSelection, RowsAndColumnsComeFromTheirOwnCorners) {
    // Fields 0 and 2 (250 and 2) give the rows over 256; fields 1 and 3 (7 and 3) give the columns
    // over 64.
    const CELL_SELECTION selection = {250, 7, 2, 3, 1};
    const CELL_SPAN rows = SelectionRows(selection, 256);
    const CELL_SPAN columns = SelectionColumns(selection, 64);
    EXPECT_EQ(rows.low, 250);
    EXPECT_EQ(rows.high, 258);
    EXPECT_EQ(columns.low, 3);
    EXPECT_EQ(columns.high, 7);
}

} // namespace

// Height editing on a level made in code: the brush, raising and clamping, flattening and
// smoothing, selections across the wrap seam, capture and restore, every operation without a
// terrain, and the Edit Heightfield dialog.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"

namespace {

// Opens a generated level and reads or writes single height cells on its height surface, so each
// test sets up exact heights and checks exact bytes after one editing call; cellSelection is the
// global that the selection operations work on.
class HeightEditingTest : public TerrainEditorTest {
  protected:
    // Opens a level of `side` cells whose heights come from `height`, every cell on ground.
    void Open(int side, CellFunction height) {
        LevelFolder level;
        level.side = side;
        level.height = std::move(height);
        ASSERT_TRUE(OpenLevel("Heights", level));
        ASSERT_NE(levelTerrain, nullptr);
        // Cleared so that a test's later checks of the flag count only its own edits, not whatever
        // opening the level left there.
        terrainEditor.heightEdit.heightfieldChanged = 0;
    }
    static int At(int row, int column) {
        return GetTerrainHeightByte(levelTerrain, row, column, levelTerrain->heightSurface);
    }
    static void Set(int row, int column, int value) {
        SetHeightCell(levelTerrain, row, column, levelTerrain->heightSurface, value);
    }
    // The trailing 1 marks the selection as active; corners may be given in either order, as the
    // flatten test does.
    static void Select(int r1, int c1, int r2, int c2) { cellSelection = {r1, c1, r2, c2, 1}; }
};

// The table says a cell gets half the brush size (rounded down) less its row distance plus its
// column distance, never below 0: for size 7 that is 3 at the centre, 2 one step away, and 1 both
// diagonally and two rows away.
TEST_F(HeightEditingTest, TheBrushFallsOffFromHalfItsSizeAtTheCentre) {
    struct Case {
        int size;
        int centre, edge, diagonal, twoAway;
    } cases[] = {
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 1, 0, 0, 0},
        {5, 2, 1, 0, 0}, {7, 3, 2, 1, 1}, {10, 5, 4, 3, 3},
    };
    Open(128, [](int, int) { return 100; });
    for (const Case& c : cases) {
        for (int sign : {1, -1}) {
            // Resets the square 30..50 before each case, which covers the size-10 brush around
            // (40,40), so one case's paint never adds to the next.
            for (int r = 30; r <= 50; ++r)
                for (int col = 30; col <= 50; ++col) Set(r, col, 100);
            terrainEditor.heightEdit.brushSize = c.size;
            PaintHeightBrush(sign, 40, 40);
            EXPECT_EQ(At(40, 40), 100 + sign * c.centre) << c.size;
            EXPECT_EQ(At(41, 40), 100 + sign * c.edge) << c.size;
            EXPECT_EQ(At(40, 39), 100 + sign * c.edge) << c.size;
            EXPECT_EQ(At(39, 41), 100 + sign * c.diagonal) << c.size;
            EXPECT_EQ(At(42, 40), 100 + sign * c.twoAway) << c.size;
            // For size 0 this is the centre itself, which the table also leaves at 100.
            EXPECT_EQ(At(40, 40 + c.size), 100) << "outside the brush's square";
        }
    }
    EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);
}

// With the size-7 brush centred at (0,127), the cell one row up is row 127 and the cell one column
// right is column 0; each gets the one-step amount, 2, while row 126, two steps away, gets 1.
TEST_F(HeightEditingTest, TheBrushWrapsAcrossTheMapsEdges) {
    Open(128, [](int, int) { return 100; });
    terrainEditor.heightEdit.brushSize = 7;
    PaintHeightBrush(1, 0, 127);
    EXPECT_EQ(At(0, 127), 103);
    EXPECT_EQ(At(127, 127), 102) << "the row before row 0 is the last";
    EXPECT_EQ(At(0, 0), 102) << "the column after the last is column 0";
    EXPECT_EQ(At(126, 127), 101);
}

TEST_F(HeightEditingTest, HeightsAreClampedToAByte) {
    struct Case {
        int start, amount, result;
    } cases[] = {{250, 10, 255}, {3, -10, 0},     {100, 5, 105}, {0, -1, 0},
                 {255, 1, 255},  {128, 300, 255}, {128, -300, 0}};
    // Set restores the start value before each call, because the first call already changed the
    // cell.
    Open(128, [](int, int) { return 0; });
    for (const Case& c : cases) {
        Set(7, 8, c.start);
        AddHeightCell(7, 8, c.amount);
        EXPECT_EQ(At(7, 8), c.result) << c.start << " + " << c.amount;
        Select(7, 8, 7, 8);
        Set(7, 8, c.start);
        RaiseSelection(c.amount);
        EXPECT_EQ(At(7, 8), c.result) << "raised: " << c.start << " + " << c.amount;
    }
}

TEST_F(HeightEditingTest, FlattenSetsTheSelectionToItsLowestCell) {
    // Row 22 is 200 and only (20,21) is 10, so the minimum lies inside the selection while cells
    // beside it stay at other heights.
    Open(128, [](int r, int c) { return r == 20 && c == 21 ? 10 : r == 22 ? 200 : 40; });
    Select(22, 23, 20, 20);
    FlattenSelection();
    for (int r = 20; r <= 22; ++r)
        for (int c = 20; c <= 23; ++c) EXPECT_EQ(At(r, c), 10) << r << "," << c;
    // Row 23 and column 24 border the selection, so these catch an off-by-one at either far edge.
    EXPECT_EQ(At(23, 21), 40) << "outside";
    EXPECT_EQ(At(22, 24), 200) << "outside";
    EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);
}

// The weights are 0.2 for the cell, 0.15 for each side and 0.05 for each corner: the 200 spike
// becomes 40, its sides 30 and its corners 10. A side cell reads the spike's old 200; had it read
// the new 40, it would get 6, not 30.
TEST_F(HeightEditingTest, SmoothingWeighsNineNeighboursAsTheyWereBefore) {
    Open(128, [](int r, int c) { return r == 40 && c == 40 ? 200 : 0; });
    Select(39, 39, 41, 41);
    SmoothSelection();
    const int expected[3][3] = {{10, 30, 10}, {30, 40, 30}, {10, 30, 10}};
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc)
            EXPECT_EQ(At(40 + dr, 40 + dc), expected[dr + 1][dc + 1]) << dr << "," << dc;
    EXPECT_EQ(At(38, 40), 0) << "outside the selection";
    // A full-height area stays full: the weights make up exactly one.
    for (int r = 60; r <= 70; ++r)
        for (int c = 60; c <= 70; ++c) Set(r, c, 255);
    Select(62, 62, 68, 68);
    SmoothSelection();
    EXPECT_EQ(At(65, 65), 255);
}

TEST_F(HeightEditingTest, ASelectionTakesTheShorterWayAroundTheMap) {
    Open(256, [](int, int) { return 50; });
    // From row 250 to row 2 across the seam is 9 rows (250..255, 0..2); the direct way is 249
    // rows, so the seam is taken and row 128 in the middle is left alone.
    Select(250, 10, 2, 10);
    RaiseSelection(5);
    for (int r : {250, 255, 0, 2}) EXPECT_EQ(At(r, 10), 55) << r;
    for (int r : {249, 3, 128}) EXPECT_EQ(At(r, 10), 50) << r;
    // Ninety rows apart is the direct way, not the complement across the seam.
    Select(10, 20, 100, 20);
    RaiseSelection(5);
    for (int r : {10, 55, 100}) EXPECT_EQ(At(r, 20), 55) << r;
    for (int r : {9, 101, 200}) EXPECT_EQ(At(r, 20), 50) << r;
}

TEST_F(HeightEditingTest, EditsMakeTheWindowRebuildAndMarkTheHeightFieldChanged) {
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"brush", [] { PaintHeightBrush(1, 5, 5); }},
        {"raise", [] { RaiseSelection(3); }},
        {"flatten", [] { FlattenSelection(); }},
        {"smooth", [] { SmoothSelection(); }},
    };
    Open(128, DefaultLevelHeight);
    Select(4, 4, 6, 6);
    for (const auto& [name, edit] : edits) {
        // Draws a frame first so lastBlockColumn holds a built block; each edit must then set it
        // back to -1.
        TerrainEditorFrame();
        terrainEditor.heightEdit.heightfieldChanged = 0;
        ASSERT_NE(levelTerrain->lastBlockColumn, -1);
        edit();
        EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1) << name;
        EXPECT_EQ(levelTerrain->lastBlockColumn, -1) << name << ": the next frame rebuilds";
    }
}

// No level is opened here and the capture is cleared, so every call, including restore, has
// nothing to work on; none may set the flag or show a box.
TEST_F(HeightEditingTest, EveryOperationWithoutATerrainDoesNothing) {
    Select(1, 1, 3, 3);
    terrainEditor.heightEdit.capture = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"add", [] { AddHeightCell(1, 1, 5); }},   {"brush", [] { PaintHeightBrush(1, 1, 1); }},
        {"raise", [] { RaiseSelection(4); }},      {"flatten", [] { FlattenSelection(); }},
        {"smooth", [] { SmoothSelection(); }},     {"capture", [] { CaptureHeightfield(); }},
        {"restore", [] { RestoreHeightfield(); }},
    };
    for (const auto& [name, operation] : operations) {
        operation();
        EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 0) << name;
        EXPECT_TRUE(HeadlessBoxes().empty()) << name << " asked something";
    }
}

TEST_F(HeightEditingTest, RestoreBringsBackTheCaptureOnlyOntoATerrainOfItsSize) {
    Open(128, DefaultLevelHeight);
    const int before = At(3, 3);
    // The answer goes to the next box, the capture question, so No leaves no capture.
    HeadlessAnswerNextBox(IDNO);
    CaptureHeightfield();
    EXPECT_EQ(terrainEditor.heightEdit.capture, nullptr) << "No keeps no capture";
    HeadlessAnswerNextBox(IDYES);
    CaptureHeightfield();
    ASSERT_NE(terrainEditor.heightEdit.capture, nullptr);
    // The box at index 1 is the second question, the one answered Yes.
    EXPECT_EQ(HeadlessBoxes()[1].text, "Capture heightfield?");
    EXPECT_EQ(HeadlessBoxes()[1].caption, "Edit Heightfield") << "a question, not an error";
    AddHeightCell(3, 3, 60);
    HeadlessAnswerNextBox(IDNO);
    // Answering No keeps the earlier capture, taken before the +60 edit, which is what restore
    // must bring back.
    CaptureHeightfield();
    HeadlessAnswerNextBox(IDYES);
    terrainEditor.heightEdit.heightfieldChanged = 0;
    RestoreHeightfield();
    EXPECT_EQ(HeadlessBoxes().back().text, "Revert back to the last capture?");
    EXPECT_EQ(HeadlessBoxes().back().caption, "Edit Heightfield");
    EXPECT_EQ(At(3, 3), before) << "the capture before the edit came back";
    EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);

    // The capture outlives the level; a level of another size does not take it.
    LevelFolder larger;
    larger.side = 256;
    ASSERT_TRUE(OpenLevel("Larger", larger));
    ASSERT_NE(terrainEditor.heightEdit.capture, nullptr);
    const int kept = At(3, 3);
    // Clears the recorded boxes so the only box counted is restore's refusal on the 256-cell
    // level.
    HeadlessReset();
    RestoreHeightfield();
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_NE(HeadlessBoxes()[0].text.find("another size"), std::string::npos);
    EXPECT_EQ(At(3, 3), kept);
}

TEST_F(HeightEditingTest, TheDialogSetsTheModeAndBrushAndClosesOnlyOnce) {
    // No level is open yet, so the command must not create the dialog.
    Command(IDM_HEIGHTFIELD);
    EXPECT_EQ(terrainEditor.heightEdit.dialog, nullptr) << "without a terrain nothing opens";
    Open(128, [](int, int) { return 100; });
    Command(IDM_HEIGHTFIELD);
    HWND dialog = terrainEditor.heightEdit.dialog;
    ASSERT_NE(dialog, nullptr);
    Command(IDM_HEIGHTFIELD);
    EXPECT_EQ(terrainEditor.heightEdit.dialog, dialog) << "one dialog";
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_SINGLE_VERTEX).checked, BST_CHECKED);
    EXPECT_EQ(HeadlessReadControl(dialog, IDC_BRUSH_SIZE).text, "5");
    const std::pair<int, int> modes[] = {{IDC_SUBTRACT_HEIGHT, HEIGHT_MODE_SUBTRACT},
                                         {IDC_RECTANGLE, HEIGHT_MODE_RECTANGLE},
                                         {IDC_ADD_HEIGHT, HEIGHT_MODE_ADD},
                                         {IDC_SINGLE_VERTEX, HEIGHT_MODE_SINGLE_VERTEX}};
    // Clicks each mode in turn, ending on single vertex, the mode the end of the test expects
    // after the dialog is gone.
    for (const auto& [button, mode] : modes) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(button)));
        EXPECT_EQ(terrainEditor.heightEdit.mode, mode);
        for (const auto& [other, unused] : modes)
            EXPECT_EQ(HeadlessReadControl(dialog, other).checked,
                      other == button ? BST_CHECKED : BST_UNCHECKED)
                << "the four modes are one choice";
    }
    // Three steps up take the brush from its starting 5 to 8; ten steps down stop at 0, not -2.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressUpDown(IDC_BRUSH_SPIN, 3)));
    EXPECT_EQ(terrainEditor.heightEdit.brushSize, 8) << "up makes the brush larger";
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::PressUpDown(IDC_BRUSH_SPIN, -10)));
    EXPECT_EQ(terrainEditor.heightEdit.brushSize, 0) << "not below 0";
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_BRUSH_SIZE, "12")));
    EXPECT_EQ(terrainEditor.heightEdit.brushSize, 12) << "a typed size counts";
    // Both texts are refused and the size stays at 12.
    for (const char* beyond : {"51", "99999"}) {
        ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_BRUSH_SIZE, beyond)));
        EXPECT_EQ(terrainEditor.heightEdit.brushSize, 12) << beyond << " is not offered";
    }
    // Puts the box's text back to the size held, since after the loop it still reads 99999.
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::SetTextOf(IDC_BRUSH_SIZE, "12")));
    Select(10, 10, 11, 11);
    // (10,10) at 30 is the selection's lowest cell, the others being 100, so the Flatten button
    // must bring (11,11) down to 30.
    Set(10, 10, 30);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDC_FLATTEN_AREA)));
    EXPECT_EQ(At(11, 11), 30);
    ASSERT_TRUE(HeadlessDo(dialog, HeadlessStep::ClickOn(IDOK)));
    EXPECT_EQ(terrainEditor.heightEdit.dialog, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    Command(IDM_HEIGHTFIELD);
    ASSERT_NE(terrainEditor.heightEdit.dialog, nullptr);
    ASSERT_TRUE(HeadlessDo(terrainEditor.heightEdit.dialog, HeadlessStep::CloseBox()));
    // The dialog pointer is checked only after a frame has run following the close box.
    TerrainEditorFrame();
    EXPECT_EQ(terrainEditor.heightEdit.dialog, nullptr) << "the close box closes it too";
    EXPECT_EQ(terrainEditor.heightEdit.mode, HEIGHT_MODE_SINGLE_VERTEX);
    EXPECT_EQ(terrainEditor.heightEdit.brushSize, 12) << "kept for the run";
}

} // namespace

// Height editing of the level's height field.
#include "tools/fellmor/height_editing.h"

#include <algorithm>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/images/image_surface.h"
#include "engine/math/math_table.h"
#include "level/level_loading.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

// The height bytes of the level's terrain, locked for the length of one operation.
struct HeightMap {
    IDirect3DSurface8* surface = nullptr;
    uint8_t* bits = nullptr;
    int pitch = 0;
    int32_t rows = 0;    // map lines, along world x
    int32_t columns = 0; // bytes of a line, along world z

    // The surface is locked only when the terrain has a height surface and both sizes are
    // positive. Otherwise bits stays null, Ready is false and every operation returns before
    // touching a cell. Rows come from terrain->height and columns from terrain->width.
    explicit HeightMap(TERRAIN* terrain) {
        if (!terrain || !terrain->heightSurface || terrain->width <= 0 || terrain->height <= 0)
            return;
        surface = terrain->heightSurface;
        rows = terrain->height;
        columns = terrain->width;
        bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
    }
    // Unlocks only when the lock gave bits, so each early return of an operation still releases
    // the surface it locked.
    ~HeightMap() {
        if (bits) ZD_UnlockSurface(surface);
    }
    // A copy would unlock the same surface a second time when it is destroyed.
    HeightMap(const HeightMap&) = delete;
    HeightMap& operator=(const HeightMap&) = delete;

    bool Ready() const { return bits != nullptr; }
    // Both indices pass through WrapCellIndex, so a brush cell or smoothing neighbour beyond an
    // edge is taken from the opposite side. Lines lie pitch bytes apart and cells one byte apart.
    uint8_t& At(int64_t row, int64_t column) {
        return bits[(size_t)WrapCellIndex(row, rows) * pitch + WrapCellIndex(column, columns)];
    }
    void Add(int64_t row, int64_t column, int amount) {
        uint8_t& cell = At(row, column);
        // The sum is taken in int before clamping: a cell of 250 raised by 10 stays at 255, and
        // one of 3 lowered by 10 stays at 0, rather than wrapping as a byte would.
        cell = (uint8_t)std::clamp((int)cell + amount, 0, 255);
    }
};

// The terrain was edited: mark the height field and rebuild the geometry on the next frame.
void Changed() {
    terrainEditor.heightEdit.heightfieldChanged = 1;
    if (levelTerrain) InvalidateTerrainWindow(levelTerrain);
}

// Calls cell(row, column) for every cell of the selection, columns outer and rows inner. False
// when there is no selection.
template <typename Cell> bool ForEachSelectedCell(const HeightMap& map, Cell cell) {
    if (!cellSelection.valid) return false;
    // Both spans are inclusive at both ends. A column span of low 2 and high 4 visits three
    // columns.
    const CELL_SPAN rows = SelectionRows(cellSelection, map.rows);
    const CELL_SPAN columns = SelectionColumns(cellSelection, map.columns);
    for (int64_t c = columns.low; c <= columns.high; ++c)
        for (int64_t r = rows.low; r <= rows.high; ++r) cell(r, c);
    return true;
}

// Copies the locked map's rows x columns bytes into a tight buffer, line by line.
void CopyLinesOut(const HeightMap& map, uint8_t* buffer) {
    for (int32_t r = 0; r < map.rows; ++r)
        memcpy(buffer + (size_t)r * map.columns, map.bits + (size_t)r * map.pitch,
               (size_t)map.columns);
}

// Copies a tight buffer of rows x columns bytes into the locked map, line by line.
void CopyLinesIn(HeightMap& map, const uint8_t* buffer) {
    for (int32_t r = 0; r < map.rows; ++r)
        memcpy(map.bits + (size_t)r * map.pitch, buffer + (size_t)r * map.columns,
               (size_t)map.columns);
}

} // namespace

void FreeHeightCapture() {
    if (terrainEditor.heightEdit.capture)
        ZD_MemFree(terrainEditor.heightEdit.capture, __FILE__, __LINE__);
    // The sizes are cleared together with the pointer, so the capture and its sizes always
    // describe the same buffer.
    terrainEditor.heightEdit.capture = nullptr;
    terrainEditor.heightEdit.captureRows = terrainEditor.heightEdit.captureColumns = 0;
}

void SetHeightCell(TERRAIN* terrain, int32_t row, int32_t column, IDirect3DSurface8* heightSurface,
                   int value) {
    if (!terrain || !heightSurface || terrain->width <= 0 || terrain->height <= 0) return;
    int pitch = 0;
    // Locks the surface it is given, not levelTerrain's, and wraps with that terrain's own sizes.
    uint8_t* bits = (uint8_t*)ZD_LockSurface(heightSurface, &pitch);
    bits[(size_t)WrapCellIndex(row, terrain->height) * pitch +
         WrapCellIndex(column, terrain->width)] = (uint8_t)std::clamp(value, 0, 255);
    ZD_UnlockSurface(heightSurface);
    // Only the flag is set here; the terrain window is not invalidated as Changed does.
    terrainEditor.heightEdit.heightfieldChanged = 1;
}

void AddHeightCell(int32_t row, int32_t column, int amount) {
    HeightMap map(levelTerrain);
    if (!map.Ready()) return;
    map.Add(row, column, amount);
    // Like SetHeightCell, this marks the field changed without invalidating the terrain window.
    terrainEditor.heightEdit.heightfieldChanged = 1;
}

void FlattenSelection() {
    HeightMap map(levelTerrain);
    if (!map.Ready() || !cellSelection.valid) return;
    // The first pass finds the lowest height and the second writes it. Starting at 255, any cell
    // lowers the value: heights 7, 3 and 9 all become 3.
    int lowest = 255;
    ForEachSelectedCell(
        map, [&](int64_t r, int64_t c) { lowest = std::min(lowest, (int)map.At(r, c)); });
    ForEachSelectedCell(map, [&](int64_t r, int64_t c) { map.At(r, c) = (uint8_t)lowest; });
    Changed();
}

void SmoothSelection() {
    HeightMap map(levelTerrain);
    // Returning here without a selection also skips Changed, so nothing is marked when nothing was
    // edited.
    if (!map.Ready() || !cellSelection.valid) return;
    const size_t size = (size_t)map.rows * map.columns;
    // The whole map is copied because neighbours of the selection's edge cells lie outside it, or
    // wrap across the map. Reading from this copy keeps cells already smoothed from feeding their
    // neighbours.
    uint8_t* before = (uint8_t*)ZD_MemAlloc(size, __FILE__, __LINE__);
    // When the allocation fails, the map is unlocked unchanged and nothing is marked.
    if (!before) return;
    CopyLinesOut(map, before);
    // Weights in twentieths: corners 1, edges 3, centre 4. Whole numbers keep a cell at the
    // exact weighted mean; the sum of 20 weights never exceeds 20 x 255.
    static constexpr int kWeights[3][3] = {{1, 3, 1}, {3, 4, 3}, {1, 3, 1}};
    // Indexes the tight copy, which has columns bytes per line rather than pitch, with the same
    // wrap as At.
    auto old = [&](int64_t r, int64_t c) {
        return (int)before[(size_t)WrapCellIndex(r, map.rows) * map.columns +
                           WrapCellIndex(c, map.columns)];
    };
    ForEachSelectedCell(map, [&](int64_t r, int64_t c) {
        int sum = 0;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) sum += kWeights[dr + 1][dc + 1] * old(r + dr, c + dc);
        // The weights total 20. Nine cells of 100 give 2000 / 20 = 100. A centre of 200 with eight
        // neighbours of 100 gives 4 x 200 + 16 x 100 = 2400, and 2400 / 20 = 120.
        map.At(r, c) = (uint8_t)std::min(sum / 20, 255);
    });
    ZD_MemFree(before, __FILE__, __LINE__);
    Changed();
}

void RaiseSelection(int amount) {
    HeightMap map(levelTerrain);
    if (!map.Ready() || !cellSelection.valid) return;
    // Each cell is clamped on its own. Cells of 250 and 200 raised by 10 become 255 and 210, so a
    // raise near the top flattens peaks.
    ForEachSelectedCell(map, [&](int64_t r, int64_t c) { map.Add(r, c, amount); });
    Changed();
}

void PaintHeightBrush(int sign, int32_t row, int32_t column) {
    HeightMap map(levelTerrain);
    if (!map.Ready()) return;
    const int size = terrainEditor.heightEdit.brushSize;
    // With brush size 5 the radius is 2. The centre changes by 2, a cell at distance 1 changes by
    // 1, and any cell at distance 2 or more is left alone. A size of 1 gives radius 0, so nothing
    // changes, yet Changed is still called.
    const int radius = size / 2;
    for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
            // The square of cells starts radius cells before the centre on both axes; each cell
            // wraps through At.
            const int64_t r = (int64_t)row - radius + i, c = (int64_t)column - radius + j;
            const float d =
                (r == row && c == column)
                    ? 0.0f
                    : zdMath.ZD_Distance2D((float)r, (float)c, (float)row, (float)column);
            if (d < (float)radius) map.Add(r, c, sign * (int)((float)radius - d));
        }
    Changed();
}

std::vector<uint8_t> CopyTerrainHeights(int32_t* rows, int32_t* columns) {
    *rows = *columns = 0;
    HeightMap map(levelTerrain);
    if (!map.Ready()) return {};
    std::vector<uint8_t> heights((size_t)map.rows * map.columns);
    CopyLinesOut(map, heights.data());
    *rows = map.rows;
    *columns = map.columns;
    return heights;
}

bool PutTerrainHeights(const std::vector<uint8_t>& heights, int32_t rows, int32_t columns) {
    HeightMap map(levelTerrain);
    // All three sizes are checked before anything is written, so a mismatched buffer leaves the
    // terrain untouched.
    if (!map.Ready() || map.rows != rows || map.columns != columns ||
        heights.size() != (size_t)rows * columns)
        return false;
    CopyLinesIn(map, heights.data());
    // The window is invalidated but heightfieldChanged is not set, unlike the dialog's operations.
    InvalidateTerrainWindow(levelTerrain);
    return true;
}

void CaptureHeightfield() {
    if (!levelTerrain) return;
    // The question comes before the lock, so the surface is not held while the message box waits.
    if (MessageBox(nullptr, "Capture heightfield?", "Edit Heightfield",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    HeightMap map(levelTerrain);
    if (!map.Ready()) return;
    uint8_t* capture = (uint8_t*)ZD_MemAlloc((size_t)map.rows * map.columns, __FILE__, __LINE__);
    if (!capture) return;
    CopyLinesOut(map, capture);
    // The old capture is freed only after the new copy succeeds, so a failed allocation keeps the
    // previous capture.
    FreeHeightCapture();
    terrainEditor.heightEdit.capture = capture;
    terrainEditor.heightEdit.captureRows = map.rows;
    terrainEditor.heightEdit.captureColumns = map.columns;
}

void RestoreHeightfield() {
    if (!terrainEditor.heightEdit.capture || !levelTerrain) return;
    // A capture of another level's terrain of another size cannot be laid over this one.
    if (levelTerrain->height != terrainEditor.heightEdit.captureRows ||
        levelTerrain->width != terrainEditor.heightEdit.captureColumns) {
        MessageBox(nullptr, "The last capture was taken from a height field of another size.",
                   "Restore Heightfield", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (MessageBox(nullptr, "Revert back to the last capture?", "Edit Heightfield",
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    HeightMap map(levelTerrain);
    if (!map.Ready()) return;
    // The size check above means the capture holds exactly rows x columns of this map, which
    // CopyLinesIn reads.
    CopyLinesIn(map, terrainEditor.heightEdit.capture);
    Changed();
}

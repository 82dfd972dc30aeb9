// The terrain editor's pointer icons: pointer.zdo of the start folder, drawn on every cell of the
// editor's cell selection, the wrap seam crossed the shorter way on each axis.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/driver_table.h"
#include "engine/core/render_state.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "level/drawing/pointer_icons.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "level_runtime_fixture.h"
#include "zdtest/fatal_output.h"
#include "zdtest/zdo_builder.h"

namespace {

// The segments the pointer icons drew.
int drawnSegments = 0;
void CountSegment(ZD_FACE*, ZD_VERTEX*, ZD_SCREEN_VERTEX*, int) {
    ++drawnSegments;
}

// The pointer icon of a cube mesh in the start folder.
class PointerIcons : public LevelRuntimeFixture {
  protected:
    void WritePointer() {
        ZdoObject cube = ZdoCubeObject(1);
        ZdoSave(PointerFile(), cube.Build());
    }
    void TearDown() override {
        FreePointerIcon();
        std::filesystem::remove(PointerFile());
        LevelRuntimeFixture::TearDown();
    }
    // Loads a level of 256 x 256 cells and the pointer icon, every segment of which counts when
    // drawn, on screen or not.
    ZD_OBJECT* LoadWithPointer() {
        WritePointer();
        LevelFolder level = SmallLevel();
        level.side = 256;
        EXPECT_EQ(Load(level), 1) << levelLoadMessage;
        folderBeforePointer = std::filesystem::current_path();
        CreatePointerIcon();
        if (!pointerIcon.entity) return nullptr;
        ZD_OBJECT* mesh = pointerIcon.entity->object;
        for (int s = 0; s < mesh->segmentCount; ++s)
            mesh->segments[s].flags |= ZD_SEGMENT_NEVER_CULL;
        ZD_SetTransformMode(0);
        zdDriver.ZD_RenderFaceList = CountSegment;
        return mesh;
    }
    // Draws the icons of a selection from above its first corner; the segments drawn.
    int DrawSelection(int x1, int x2, int z1, int z2) {
        cellSelection = {x1, z1, x2, z2, 1};
        drawnSegments = 0;
        ZD_SetCameraPosition(camera, x1 * 100.0f, 3000, z1 * 100.0f - 2000);
        ZD_SetCameraTarget(camera, x1 * 100.0f, 0, z1 * 100.0f);
        ZD_SetCamera(camera);
        DrawPointerIcons();
        return drawnSegments;
    }
    static std::string PointerFile() { return TestFolder() + "/pointer.zdo"; }

    std::filesystem::path folderBeforePointer;
};

TEST_F(PointerIcons, EveryCellOfTheSelectionIsMarkedAcrossTheSeam) {
    ZD_OBJECT* mesh = LoadWithPointer();
    // The current folder stays the level's.
    EXPECT_EQ(std::filesystem::current_path(), folderBeforePointer);
    ASSERT_NE(mesh, nullptr);
    // Shown once the editor has a cell selection, and only in the editor.
    cellSelection = CELL_SELECTION{};
    EXPECT_FALSE(PointerIconsShown());
    cellSelection.valid = 1;
    EXPECT_TRUE(PointerIconsShown());
    terrainEngineConfig.editorMode = 0;
    EXPECT_FALSE(PointerIconsShown());
    terrainEngineConfig.editorMode = 1;
    const struct {
        int x1, x2, z1, z2, cells;
    } cases[] = {
        {250, 5, 10, 10, 12}, {5, 250, 10, 10, 12}, {10, 12, 20, 22, 9},
        {0, 100, 0, 0, 101},  {3, 3, 255, 0, 2},    {100, 100, 100, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << ".." << c.x2 << ", " << c.z1 << ".." << c.z2);
        EXPECT_EQ(DrawSelection(c.x1, c.x2, c.z1, c.z2), c.cells * mesh->segmentCount);
    }
    // The pointer stands 50 above the ground of the last cell.
    const float ground = GetTerrainHeight(levelTerrain, 10000, 10000, levelTerrain->heightSurface,
                                          levelTerrain->tileMap);
    EXPECT_FLOAT_EQ(pointerIcon.entity->position[1], ground + 50);
    FreePointerIcon();
    EXPECT_EQ(pointerIcon.entity, nullptr);
    EXPECT_FALSE(PointerIconsShown());
}

// Rows (along x) wrap on the map's rows, its height, and columns (along z) on its columns, its
// width: on a map of fewer rows than columns, or fewer columns than rows, the selection crosses
// the seam of its own axis. The maps of a level are square; the terrain's sides are narrowed
// here within its maps.
TEST_F(PointerIcons, RowsWrapOnTheMapsHeightAndColumnsOnItsWidth) {
    ZD_OBJECT* mesh = LoadWithPointer();
    ASSERT_NE(mesh, nullptr);
    const struct {
        int width, height, x1, x2, z1, z2, cells;
    } cases[] = {
        // 7 rows across the seam of 128 rows; 123 rows on 256.
        {256, 128, 125, 3, 10, 10, 7},
        {256, 128, 3, 125, 10, 10, 7},
        // 7 columns across the seam of 128 columns.
        {128, 256, 10, 10, 125, 3, 7},
        // Rows within 256 rows: the direct run of 123; across the seam of 128 it would be 134.
        {128, 256, 3, 125, 10, 10, 123},
    };
    const int32_t width = levelTerrain->width, height = levelTerrain->height;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ": " << c.x1 << ".."
                                        << c.x2 << ", " << c.z1 << ".." << c.z2);
        levelTerrain->width = c.width;
        levelTerrain->height = c.height;
        EXPECT_EQ(DrawSelection(c.x1, c.x2, c.z1, c.z2), c.cells * mesh->segmentCount);
    }
    levelTerrain->width = width;
    levelTerrain->height = height;
}

using PointerIconsDeathTest = PointerIcons;

TEST_F(PointerIconsDeathTest, AMissingPointerMeshIsFatal) {
    std::filesystem::remove(PointerFile());
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            CreatePointerIcon();
        },
        testing::ExitedWithCode(1), "\\[Cannot find pointer.zdo\\] \\[ \\]");
}

} // namespace

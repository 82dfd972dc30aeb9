// A whole session as a user works: a new level, the ground raised with the brush, a package's
// object placed with the pop-up menu, Save, Exit; then the editor started again, the level opened
// through the chooser, found as it was saved, and saved again to the same bytes. Neither run
// leaves a leak, and nothing one run kept for itself reaches the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "level/world/entity_classes.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/texture_generator.h"
#include "tools/fellmor/view_picking.h"

namespace {

class SessionTest : public TerrainEditorTest {
  protected:
    // Points the camera down at the ground ahead of the map's corner and draws a frame.
    static void LookAtTheGround() {
        const float ground = GetTerrainHeight(levelTerrain, 6000, 6000, levelTerrain->heightSurface,
                                              levelTerrain->tileMap);
        ZD_CAMERA* camera = terrainEditor.camera;
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
        ZD_SetCameraPosition(camera, 3000, ground + 3000, 3000);
        ZD_SetCameraTarget(camera, 6000, ground, 6000);
        ZD_SetCamera(camera);
        TerrainEditorFrame();
    }
    static std::vector<int> Heights() {
        std::vector<int> bytes;
        for (int row = 0; row < levelTerrain->height; ++row)
            for (int column = 0; column < levelTerrain->width; ++column)
                bytes.push_back(
                    GetTerrainHeightByte(levelTerrain, row, column, levelTerrain->heightSurface));
        return bytes;
    }
    struct Placed {
        std::string type;
        float x, y, z;
        bool operator==(const Placed&) const = default;
    };
    static std::vector<Placed> Objects() {
        std::vector<Placed> placed;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
            placed.push_back({i->typeName, i->position[0], i->position[1], i->position[2]});
        return placed;
    }
    // The water and the clouds scroll with every frame and the level file keeps where they are:
    // both saves are made with them back at the start.
    void SaveAtRest() {
        LEVEL_SETTINGS& s = levelSettings;
        s.waterOffsetU = s.waterOffsetV = s.cloudOffsetU = s.cloudOffsetV = 0;
        Command(IDM_SAVE_LEVEL);
    }
    void Restart() {
        terrain_editor_fixture::StopTerrainEditor(module, false);
        module = terrain_editor_fixture::StartTerrainEditor(startFolder);
        ASSERT_NE(module, nullptr);
        window = shellState.mainWindow;
        running = true;
    }
};

TEST_F(SessionTest, NewLevelEditPlaceSaveCloseOpenCompare) {
    HeadlessScriptDialog(IDD_NEW_LEVEL, {HeadlessStep::SetTextOf(IDC_LEVEL_NAME, "Meadow"),
                                         HeadlessStep::PressOk()});
    // The new level keeps the default level's ground texture.
    HeadlessScriptDialog(IDD_TEXTURE_GENERATOR, {HeadlessStep::PressCancel()});
    Command(IDM_NEW_LEVEL);
    ASSERT_TRUE(HeadlessBoxes().empty());
    ASSERT_NE(levelTerrain, nullptr);
    const std::string folder = startFolder + "/Meadow";

    // The level has the default level's object package, and its types.
    ASSERT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], CONTENT_OBJECT_PACKAGE);
    CurrentObjectType = FindTypeByName("Boulder", objectTypeList);
    ASSERT_NE(CurrentObjectType, nullptr);

    // The brush raises the ground under a Ctrl-click while Edit Heightfield is open.
    LookAtTheGround();
    const std::vector<int> before = Heights();
    Command(IDM_HEIGHTFIELD);
    ASSERT_NE(terrainEditor.heightEdit.dialog, nullptr);
    HeadlessDo(terrainEditor.heightEdit.dialog, HeadlessStep::ClickOn(IDC_ADD_HEIGHT));
    EXPECT_EQ(terrainEditor.heightEdit.mode, HEIGHT_MODE_ADD);
    terrainEditor.heightEdit.brushSize = 9;
    Click(At(0, 0), MK_CONTROL);
    Click(At(0.2f, 0.1f), MK_CONTROL);
    const std::vector<int> edited = Heights();
    int raised = 0;
    for (size_t i = 0; i < edited.size(); ++i) raised += edited[i] > before[i];
    EXPECT_GE(raised, 29) << "the 29 cells a brush of 9 raises";
    HeadlessDo(terrainEditor.heightEdit.dialog, HeadlessStep::PressOk());
    EXPECT_EQ(terrainEditor.heightEdit.dialog, nullptr);

    // A boulder where the right click meets the ground.
    HeadlessAnswerNextPopupMenu(IDM_ADD_OBJECT_HERE);
    RightClick(At(-0.2f, 0.2f));
    ASSERT_NE(instanceList, nullptr);
    EXPECT_STREQ(instanceList->typeName, "Boulder");
    TerrainEditorFrame();
    const std::vector<Placed> placed = Objects();

    SaveAtRest();
    ASSERT_TRUE(HeadlessBoxes().empty());
    const char* files[] = {"Meadow.fmx", "terrain.lvl", "height.tga"};
    std::vector<std::vector<uint8_t>> saved;
    for (const char* file : files) saved.push_back(ReadFileBytes(folder + "/" + file));
    EXPECT_TRUE(ExitWithoutLeak());

    // A new run opens the level through the chooser and finds it as it was saved.
    Restart();
    EXPECT_EQ(levelTerrain, nullptr);
    HeadlessAnswerNextChooser(folder + "/Meadow.fmx");
    Command(IDM_OPEN_LEVEL);
    ASSERT_TRUE(HeadlessBoxes().empty());
    ASSERT_NE(levelTerrain, nullptr);
    EXPECT_STREQ(levelSettings.levelName, "Meadow");
    EXPECT_EQ(Heights(), edited);
    EXPECT_EQ(Objects(), placed);
    ASSERT_EQ(levelSettings.packageCount, 1);
    EXPECT_STREQ(levelSettings.packages[0], CONTENT_OBJECT_PACKAGE);
    TerrainEditorFrame();
    SaveAtRest();
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(ReadFileBytes(folder + "/" + files[i]), saved[i]) << files[i];
    EXPECT_TRUE(ExitWithoutLeak());
}

// What one run kept for itself (the mode and brush of height editing, the flare shown last, the
// package folder, the generator's settings, the view's drag) is gone in the next run.
TEST_F(SessionTest, ANewRunStartsFromTheStartValues) {
    TERRAIN_EDITOR_STATE& e = terrainEditor;
    e.dragMode = DRAG_ROTATE;
    e.heightEdit.mode = HEIGHT_MODE_ADD;
    e.heightEdit.brushSize = 9;
    e.view.dragState = VIEW_DRAG_MOVED;
    e.view.viewRoll = 1.5f;
    e.lensFlareNumber = 3;
    snprintf(e.packageFolder, sizeof e.packageFolder, "%s", "C:\\Packages");
    e.generator.noise = 5;
    e.generator.shadows = 0;
    e.customDataLine = 4;
    e.waterPageMade = true;
    EXPECT_TRUE(ExitWithoutLeak());

    Restart();
    EXPECT_EQ(e.quit, 0);
    EXPECT_EQ(e.dragMode, DRAG_MOVE);
    EXPECT_EQ(e.heightEdit.mode, HEIGHT_MODE_SINGLE_VERTEX);
    EXPECT_EQ(e.heightEdit.brushSize, 5);
    EXPECT_EQ(e.view.dragState, VIEW_DRAG_IDLE);
    EXPECT_EQ(e.view.viewRoll, 0.0f);
    EXPECT_EQ(e.lensFlareNumber, 0);
    EXPECT_STREQ(e.packageFolder, "");
    EXPECT_EQ(e.generator.noise, 64);
    EXPECT_EQ(e.generator.shadows, 1);
    EXPECT_EQ(e.customDataLine, 0);
    EXPECT_FALSE(e.waterPageMade);
}

// Shutdown puts the level runtime and the editor's record back through their one resets, and a
// start after a run that left state behind begins from them too, keeping only the splash wait the
// program's entry chose.
TEST_F(SessionTest, ShutdownAndStartUpPutTheLevelRuntimeAndTheEditorBack) {
    lodDistances[1] = 4000;
    cellSelection = {3, 4, 5, 6, 1};
    levelFileEndMissing = 1;
    terrainEditor.lensFlareNumber = 3;
    EXPECT_TRUE(ExitWithoutLeak());
    EXPECT_EQ(lodDistances[1], 0.0f);
    EXPECT_EQ(cellSelection.valid, 0);
    EXPECT_EQ(levelFileEndMissing, 0);
    EXPECT_EQ(levelSceneLights, nullptr);
    EXPECT_EQ(entityClasses.count, 0);
    EXPECT_EQ(terrainEditor.camera, nullptr);
    EXPECT_EQ(terrainEditor.lensFlareNumber, 0);
    EXPECT_EQ(splashWait, Sleep);

    lodDistances[2] = 900;
    cellSelection.valid = 1;
    snprintf(levelSettings.levelName, sizeof levelSettings.levelName, "%s", "Quarry");
    terrainEditor.dragMode = DRAG_ROTATE;
    Restart();
    EXPECT_EQ(lodDistances[2], 0.0f);
    EXPECT_EQ(cellSelection.valid, 0);
    EXPECT_STREQ(levelSettings.levelName, "");
    EXPECT_EQ(terrainEditor.dragMode, DRAG_MOVE);
    EXPECT_EQ(entityClasses.count, 8);
    EXPECT_EQ(splashWait, terrain_editor_fixture::NoSplashWait);
}

} // namespace

// The level runtime's state: the one reset puts every layer's record back to its start values.
#include <gtest/gtest.h>

#include <cstring>

#include "level/drawing/drawing_state.h"
#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/environment/environment_state.h"
#include "level/files/files_state.h"
#include "level/files/level_file.h"
#include "level/level_loading.h"
#include "level/level_state.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/objects/objects_state.h"
#include "level/runtime_startup.h"
#include "level/terrain/terrain_state.h"
#include "level/world/world_state.h"

namespace {

TEST(LevelState, OneResetGivesEveryLayerItsStartValues) {
    // Each layer's record is copied before anything is changed, so that the end of the test can
    // put all of them back. These records are process-wide globals, so without the copies the
    // changed and reset values would carry over into later tests.
    const LEVEL_OBJECTS_STATE objects = levelObjectsState;
    const LEVEL_FILES_STATE files = levelFilesState;
    const LEVEL_TERRAIN_STATE terrain = levelTerrainState;
    const LEVEL_WORLD_STATE world = levelWorldState;
    const LEVEL_ENVIRONMENT_STATE environment = levelEnvironmentState;
    const LEVEL_DRAWING_STATE drawing = levelDrawingState;
    const LEVEL_RUNTIME_STATE runtime = levelRuntimeState;

    // Every layer changed through the names its modules use.
    static TERRAIN someTerrain;
    strcpy(levelSettings.levelName, "Quarry");
    terrainEngineConfig.editorMode = TERRAIN_EDITOR_MODE;
    objectDisplayMode = DISPLAY_ICONS;
    levelObjectsState.sharedObjectUsers[nullptr] = 2;
    levelFileEndMissing = 1;
    levelFilesState.settingsRead.tileScale = 100;
    levelFilesState.chunkPayload[0] = 1;
    terrainState.vertexFormat = 3;
    // someTerrain is static, so its address stays valid for as long as levelTerrain points at it.
    levelTerrain = &someTerrain;
    tileMapSizes[0].columns = 64;
    cellSelection.valid = 1;
    entityClasses.count = 3;
    environmentState.reflectionTexture = 4;
    levelOutdoors = 0;
    environmentFilesNotLoaded = "sky.tga";
    shadowState.enabled = 0;
    terrainPages.pageSize = 64;
    collisionWireframes = 1;
    lodDistances[2] = 900;
    highlightFogState = 2;
    levelDrawingState.eventLinkEnds[5] = 7;
    strcpy(levelLoadMessage, "No terrain.lvl");
    levelEaxDetected = 1;

    // The start values are not all zero: detail scale 4, reflection texture, water material and
    // detail texture -1, outdoors 1, shadows enabled, highlight fog -5. A plain zero-fill of the
    // records would therefore fail here. Fields this test never set, such as detailScale,
    // waterMaterial, shadowMask and shadowLight, are checked too, so the reset must assign them
    // itself rather than only undo the changes above.
    ResetLevelState();
    EXPECT_STREQ(levelSettings.levelName, "");
    EXPECT_EQ(terrainEngineConfig.editorMode, 0);
    EXPECT_EQ(objectDisplayMode, DISPLAY_MESHES);
    // The type and instance lists are checked to be empty even though this test never touches
    // them.
    EXPECT_EQ(objectTypeList, nullptr);
    EXPECT_EQ(instanceList, nullptr);
    EXPECT_TRUE(levelObjectsState.sharedObjectUsers.empty());
    EXPECT_EQ(levelFileEndMissing, 0);
    EXPECT_EQ(levelFilesState.settingsRead.tileScale, LEVEL_DEFAULT_TILE_SCALE);
    EXPECT_EQ(levelFilesState.chunkPayload[0], 0);
    EXPECT_EQ(terrainState.vertexFormat, 1);
    EXPECT_EQ(terrainState.detailScale, 4.0f);
    EXPECT_EQ(levelTerrain, nullptr);
    EXPECT_EQ(tileMapSizes[0].columns, 0);
    EXPECT_EQ(cellSelection.valid, 0);
    EXPECT_EQ(entityClasses.count, 0);
    EXPECT_EQ(environmentState.reflectionTexture, -1);
    EXPECT_EQ(environmentState.waterMaterial, -1);
    EXPECT_EQ(levelOutdoors, 1);
    EXPECT_EQ(environmentFilesNotLoaded, "");
    EXPECT_EQ(shadowState.shadowMask, SHADOW_MASK_565);
    EXPECT_EQ(shadowState.enabled, 1);
    EXPECT_EQ(terrainPages.pageSize, TERRAIN_PAGE_SIZE);
    EXPECT_EQ(terrainPages.detailTexture, -1);
    EXPECT_EQ(terrainPages.shadowLight[0], 32000.0f);
    EXPECT_EQ(collisionWireframes, 0);
    EXPECT_EQ(lodDistances[2], 0.0f);
    EXPECT_EQ(highlightFogState, -5);
    EXPECT_EQ(levelDrawingState.eventLinkEnds[5], 0.0f);
    EXPECT_EQ(pointerIcon.entity, nullptr);
    EXPECT_EQ(levelSceneLights, nullptr);
    EXPECT_STREQ(levelLoadMessage, "");
    EXPECT_EQ(levelEaxDetected, 0);

    // Whole-record assignment restores every layer from the copies taken at the start, including
    // sharedObjectUsers, which is filled above through operator[] and emptied by the reset.
    levelObjectsState = objects;
    levelFilesState = files;
    levelTerrainState = terrain;
    levelWorldState = world;
    levelEnvironmentState = environment;
    levelDrawingState = drawing;
    levelRuntimeState = runtime;
}

} // namespace

// BSP objects in a level: a BSP-only level loads its BSP object as a placed model, the level
// frame draws it, the camera inside a room that sees no sky makes the level indoors, the display
// modes choose between the model and its icon, and the shader stages animate by the level's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "engine/core/render_state.h"
#include "level_runtime_fixture.h"
#include "render/fog.h"

namespace {

// Where the level places the room; its inside spans x and z +-128 around it and y 0 to 128.
constexpr float kRoomX = 1000, kRoomZ = 2000;

class BspLevel : public LevelRuntimeFixture {
  protected:
    void SetUp() override {
        frameWidth = 160;
        frameHeight = 120;
        LevelRuntimeFixture::SetUp();
        camera->aspect = 1.0f;
        camera->near = 4.0f;
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
        objectDisplayMode = DISPLAY_MESHES;
        WriteLevelTextures();
    }
    // A BSP-only level of the room (with or without its sky shader) placed at the room's place.
    int LoadRoomLevel(bool sky = true, const std::string& name = "castle") {
        std::vector<ShaderRecordSpec> shaders = BspRoomShaders();
        if (!sky) shaders.erase(shaders.begin());
        LevelFolder level;
        level.terrainFiles = false;
        level.settings = [](LEVEL_SETTINGS& s) { s.fogRed = 40, s.fogGreen = 40, s.fogBlue = 200; };
        level.packages = {BspObjectPackage("castle.zbs", "Castle", BspRoom(), shaders)};
        level.objects = {{.type = "Castle", .position = {kRoomX, 0, kRoomZ}}};
        return Load(level, name);
    }
    // Looks from a point given relative to the room's place at another.
    void Look(float x, float y, float z, float tx, float ty, float tz) {
        ZD_SetCameraPosition(camera, kRoomX + x, y, kRoomZ + z);
        ZD_SetCameraTarget(camera, kRoomX + tx, ty, kRoomZ + tz);
        ZD_SetCamera(camera);
    }
};

TEST_F(BspLevel, ABspPackageListedAgainGivesItsRoomToNoOtherType) {
    LevelFolder level;
    level.terrainFiles = false;
    const LevelPackage castle =
        BspObjectPackage("castle.zbs", "Castle", BspRoom(), BspRoomShaders());
    level.packages = {castle, CubePackage("trees.dat", "Tree"), castle};
    level.objects = {{.type = "Castle", .position = {kRoomX, 0, kRoomZ}},
                     {.type = "Tree", .position = {0, 0, 0}}};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    const OBJECT_TYPE* tree = FindTypeByName("Tree", objectTypeList);
    const OBJECT_TYPE* room = FindTypeByName("Castle", objectTypeList);
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(tree->bspModel, nullptr);
    EXPECT_NE(room->bspModel, nullptr);
    ASSERT_NE(instanceList, nullptr);
    EXPECT_NE(instanceList->bspEntity, nullptr);
    EXPECT_EQ(instanceList->next->bspEntity, nullptr);
}

TEST_F(BspLevel, ABspOnlyLevelDrawsItsRoomInTheLevelFrame) {
    ASSERT_EQ(LoadRoomLevel(), 1) << levelLoadMessage;
    EXPECT_EQ(levelTerrain, nullptr);
    ASSERT_NE(instanceList, nullptr);
    BSP_ENTITY* e = instanceList->bspEntity;
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->position[0], kRoomX);
    EXPECT_EQ(e->position[2], kRoomZ);
    // From near the +x wall towards the -x wall: the glowing face to the right, floor below and
    // ceiling above.
    Look(110, 70, 0, -128, 60, 0);
    UpdateInstances(instanceList, 0);
    RenderLevelFrame(0);
    SaveFrame();
    EXPECT_EQ(e->inside, 1);
    EXPECT_EQ(e->model->cameraCluster, 0);
    EXPECT_TRUE(instanceList->flags & OBJECT_ON_SCREEN);
    // The -x wall in the middle: the blue wall texture times the grey lightmap.
    const DWORD wall = Dominant(70, 50, 86, 66);
    EXPECT_NEAR(Blue(wall), 110, 8);
    EXPECT_NEAR(Red(wall), 30, 8);
    const DWORD glow = Dominant(96, 52, 110, 64);
    EXPECT_GT(Red(glow), 90);
    EXPECT_LT(Green(glow), 40);
    const DWORD floor = Dominant(60, 100, 100, 119);
    EXPECT_NEAR(Red(floor), 80, 8);
    EXPECT_NEAR(Green(floor), 80, 8);
    // The walls close the room: nothing of the black start or the fog-coloured clear shows.
    int uncovered = 0;
    for (DWORD c : BackBuffer()) uncovered += (c & 0xFFFFFF) == 0x2828C8 || (c & 0xFFFFFF) == 0;
    EXPECT_EQ(uncovered, 0);
    // The frame leaves the pipeline the level chose.
    EXPECT_EQ(zdRenderState.transformMode, 0);
}

TEST_F(BspLevel, ASelectedRoomIsDrawnInTheRedHighlightFog) {
    ASSERT_EQ(LoadRoomLevel(), 1) << levelLoadMessage;
    instanceList->flags |= OBJECT_SELECTED;
    Look(110, 70, 0, -128, 60, 0);
    RenderLevelFrame(0);
    SaveFrame();
    const DWORD wall = Dominant(70, 50, 86, 66);
    EXPECT_GT(Red(wall), 200);
    EXPECT_LT(Blue(wall), 60);
}

TEST_F(BspLevel, TheCameraInsideARoomWithoutSkyMakesTheLevelIndoorsAsATable) {
    const struct {
        const char* what;
        bool sky;
        float x, y, z;
        int inside, outdoors;
    } cases[] = {
        {"inside a room that sees its sky", true, 100, 60, 0, 1, 1},
        {"inside a room without sky", false, 100, 60, 0, 1, 0},
        {"outside a room without sky", false, 700, 60, 0, 0, 1},
        {"above a room without sky", false, 0, 400, 0, 0, 1},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LoadRoomLevel(c.sky, "level" + std::to_string(n++)), 1) << levelLoadMessage;
        Look(c.x, c.y, c.z, -128, 30, 0);
        levelOutdoors = 1;
        RenderLevelFrame(0);
        ASSERT_NE(instanceList, nullptr);
        EXPECT_EQ(instanceList->bspEntity->inside, c.inside);
        EXPECT_EQ(levelOutdoors, c.outdoors);
        // Indoors, the next frame still finds the camera inside; outdoors stays outdoors.
        RenderLevelFrame(0);
        EXPECT_EQ(levelOutdoors, c.outdoors);
        FreeLevel();
    }
}

// In a game, objects shown only outdoors or only indoors follow the pass before: inside a room
// without sky the first frame is still outdoors, the next ones indoors.
TEST_F(BspLevel, InsideARoomWithoutSkyAGameShowsItsIndoorObjectsFromTheNextFrame) {
    terrainEngineConfig.editorMode = 0;
    std::vector<ShaderRecordSpec> shaders = BspRoomShaders();
    shaders.erase(shaders.begin());
    LevelFolder level;
    level.terrainFiles = false;
    level.packages = {BspObjectPackage("castle.zbs", "Castle", BspRoom(), shaders),
                      CubePackage("cubes.dat", "Cube", 4, 10)};
    level.objects = {{.type = "Castle", .position = {kRoomX, 0, kRoomZ}},
                     {.type = "Cube",
                      .number = 1,
                      .position = {kRoomX - 60, 40, kRoomZ - 30},
                      .visibilityClass = VISIBLE_OUTDOORS},
                     {.type = "Cube",
                      .number = 2,
                      .position = {kRoomX - 60, 40, kRoomZ + 30},
                      .visibilityClass = VISIBLE_INDOORS}};
    ASSERT_EQ(Load(level, "cellar"), 1) << levelLoadMessage;
    OBJECT_INSTANCE* outdoor = instanceList->next;
    OBJECT_INSTANCE* indoor = outdoor->next;
    Look(110, 70, 0, -128, 60, 0);
    const struct {
        int outdoorsBefore;
        bool outdoorShown, indoorShown;
        int outdoorsAfter;
    } frames[] = {{1, true, false, 0}, {0, false, true, 0}, {0, false, true, 0}};
    int n = 0;
    for (const auto& f : frames) {
        SCOPED_TRACE(n++);
        EXPECT_EQ(levelOutdoors, f.outdoorsBefore);
        outdoor->flags &= (uint16_t)~OBJECT_ON_SCREEN;
        indoor->flags &= (uint16_t)~OBJECT_ON_SCREEN;
        RenderLevelFrame(1);
        EXPECT_EQ((outdoor->flags & OBJECT_ON_SCREEN) != 0, f.outdoorShown);
        EXPECT_EQ((indoor->flags & OBJECT_ON_SCREEN) != 0, f.indoorShown);
        EXPECT_EQ(levelOutdoors, f.outdoorsAfter);
    }
}

// Freeing a level frees its textures, the frames of its shaders among them: a level opened
// after it loads the frames again, whatever textures came first this time.
TEST_F(BspLevel, AShaderShowsItsOwnFramesInTheNextLevelToo) {
    ASSERT_EQ(LoadRoomLevel(), 1) << levelLoadMessage;
    const int blocksWithLevel = ZD_MemBlockCount();
    // Facing the glowing face of the -x wall, whose first frame is red.
    Look(0, 64, 64, -128, 64, 64);
    RenderLevelFrame(0);
    DWORD c = Dominant(70, 50, 90, 70);
    EXPECT_GT(Red(c), 90);
    EXPECT_LT(Green(c), 40);
    FreeLevel();
    EXPECT_EQ(bspEngine.shaders.count, 0);
    EXPECT_LT(ZD_MemBlockCount(), blocksWithLevel);

    LevelFolder level;
    level.terrainFiles = false;
    level.packages = {CubePackage("cubes.dat", "Cube"),
                      BspObjectPackage("castle.zbs", "Castle", BspRoom(), BspRoomShaders())};
    level.objects = {{.type = "Castle", .position = {kRoomX, 0, kRoomZ}}};
    ASSERT_EQ(Load(level, "again"), 1) << levelLoadMessage;
    RenderLevelFrame(0);
    SaveFrame();
    c = Dominant(70, 50, 90, 70);
    EXPECT_GT(Red(c), 90);
    EXPECT_LT(Green(c), 40);
    EXPECT_LT(Blue(c), 40);
}

TEST_F(BspLevel, DisplayModesChooseTheModelOrItsIconAsATable) {
    ASSERT_EQ(LoadRoomLevel(), 1) << levelLoadMessage;
    OBJECT_INSTANCE* castle = instanceList;
    ASSERT_NE(castle, nullptr);
    ASSERT_NE(castle->type->iconEntity, nullptr);
    const struct {
        const char* what;
        int mode, editor;
        bool modelDrawn, onScreen;
    } cases[] = {
        {"meshes in the editor", DISPLAY_MESHES, 1, true, true},
        {"meshes in a game", DISPLAY_MESHES, 0, true, true},
        {"icons in the editor", DISPLAY_ICONS, 1, false, true},
        {"icons in a game", DISPLAY_ICONS, 0, false, false},
        {"hidden", DISPLAY_HIDDEN, 1, false, false},
    };
    // Looking down at the room's middle, where the icon stands.
    Look(60, 100, 0, 0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        objectDisplayMode = c.mode;
        terrainEngineConfig.editorMode = c.editor;
        castle->bspEntity->model->cameraCluster = -3;
        castle->flags &= (uint16_t)~OBJECT_ON_SCREEN;
        RenderLevelFrame(0);
        EXPECT_EQ(castle->bspEntity->model->cameraCluster != -3, c.modelDrawn);
        EXPECT_EQ((castle->flags & OBJECT_ON_SCREEN) != 0, c.onScreen);
    }
    terrainEngineConfig.editorMode = 1;
    // A model out of view is drawn but not on screen.
    objectDisplayMode = DISPLAY_MESHES;
    Look(0, 60, 900, 0, 60, 2000);
    castle->flags |= OBJECT_ON_SCREEN;
    RenderLevelFrame(0);
    EXPECT_FALSE(castle->flags & OBJECT_ON_SCREEN);
}

TEST_F(BspLevel, ShaderStagesAnimateByTheTicksOfTheInstanceUpdate) {
    ASSERT_EQ(LoadRoomLevel(), 1) << levelLoadMessage;
    // Facing the glowing face of the -x wall; its two frames change twice a second.
    Look(0, 64, 64, -128, 64, 64);
    const int32_t start = bspEngine.clock;
    const struct {
        int ticks;
        bool yellow;
    } steps[] = {{0, false}, {30, true}, {15, true}, {15, false}};
    int step = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(step++);
        UpdateInstances(instanceList, s.ticks);
        RenderLevelFrame(s.ticks);
        const DWORD c = Dominant(70, 50, 90, 70);
        EXPECT_GT(Red(c), 90);
        EXPECT_EQ(Green(c) > 80, s.yellow);
    }
    SaveFrame();
    EXPECT_EQ(bspEngine.clock - start, 60);
}

} // namespace

namespace {

// A landscape level with a BSP room beside a cube, drawn in either pipeline with the scene's sun.
class BspLandscape : public BspLevel, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        BspLevel::SetUp();
        camera->aspect = 160.0f / 120.0f;
        camera->near = 10.0f;
        InitLevelSun(&sun);
        ZD_SetAmbientLight(40, 40, 40);
    }
    void TearDown() override {
        levelSceneLights = nullptr;
        ZD_FreeLightSet(&sun);
        ZD_FreeLightSet(&zdLightState.activeLights);
        BspLevel::TearDown();
    }
    ZD_LIGHT_SET sun = {};
};

// What the room draws leaves no state behind for what comes after it: the ground and the cube to
// the right of the view are the same with the room drawn before them and with the room away.
TEST_P(BspLandscape, WhatIsDrawnAfterARoomIsAsWithoutIt) {
    LevelFolder level = SmallLevel();
    level.height = [](int, int) { return 0; };
    level.packages.push_back(BspObjectPackage("castle.zbs", "Castle", BspRoom(), BspRoomShaders()));
    // The room spans x 472 to 728 and z 772 to 1028; the cube x 850 to 950.
    level.objects = {{.type = "Castle", .position = {600, 0, 900}},
                     {.type = "Cube", .position = {900, 50, 900}}};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    ASSERT_NE(instanceList->bspEntity, nullptr);
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (GetParam()) i->flags |= OBJECT_HARDWARE_TNL;
    ZD_SetTransformMode(GetParam());
    ZD_SetCameraPosition(camera, 750, 300, 300);
    ZD_SetCameraTarget(camera, 750, 50, 900);
    ZD_SetCamera(camera);
    const auto frame = [&] {
        UpdateInstances(instanceList, 1);
        UpdateTerrainWindow(levelTerrain);
        RenderLevelFrame(1);
        return BackBuffer();
    };
    // The room away first, so that nothing it leaves behind can reach this frame.
    instanceList->bspEntity->position[0] += 20000;
    const std::vector<DWORD> without = frame();
    EXPECT_FALSE(instanceList->flags & OBJECT_ON_SCREEN);
    instanceList->bspEntity->position[0] -= 20000;
    const std::vector<DWORD> withRoom = frame();
    SaveFrame(GetParam() ? "-hardware" : "-software");
    EXPECT_TRUE(instanceList->flags & OBJECT_ON_SCREEN);
    EXPECT_TRUE(instanceList->next->flags & OBJECT_ON_SCREEN);
    int leftDiffers = 0, rightDiffers = 0;
    for (int y = 0; y < frameHeight; ++y)
        for (int x = 0; x < frameWidth; ++x) {
            const size_t i = (size_t)y * frameWidth + x;
            const bool differs = (withRoom[i] & 0xFFFFFF) != (without[i] & 0xFFFFFF);
            (x < 80 ? leftDiffers : rightDiffers) += differs;
        }
    EXPECT_GT(leftDiffers, 1000) << "the room was drawn";
    EXPECT_EQ(rightDiffers, 0);
    EXPECT_EQ(zdRenderState.transformMode, GetParam());
}

INSTANTIATE_TEST_SUITE_P(BothPipelines, BspLandscape, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? "Hardware" : "Software";
                         });

} // namespace

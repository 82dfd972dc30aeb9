// The level frame: scrolling offsets, points kept near the camera on the wrap-around terrain,
// the reflection's projection, the editor's event links, and whole frames of a level with
// terrain and objects drawn in both pipelines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/render_state.h"
#include "engine/core/work_steps.h"
#include "engine/math/math_table.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "level/terrain/terrain.h"
#include "platform/d3d8/software_device.h"
#include "level_runtime_fixture.h"
#include "render/fog.h"

namespace {

// The lines handed to the face-list renderer (their two ends' x) and the number of calls.
std::vector<std::pair<float, float>> recordedLines;
int lineRuns;
void RecordLine(ZD_FACE* faces, ZD_VERTEX*, ZD_SCREEN_VERTEX*, int count) {
    ++lineRuns;
    for (int i = 0; i < count; ++i)
        recordedLines.emplace_back(faces[i].corner[0]->x, faces[i].corner[1]->x);
}

class LevelFrame : public LevelRuntimeFixture {};

TEST_F(LevelFrame, OffsetsScrollByTheTicksAsATable) {
    const struct {
        const char* what;
        float offset, speed;
        int ticks;
        float expected;
    } cases[] = {
        {"wrapped past 1", 0.0f, 0.4f, 3, 0.2f},
        {"not yet 1", 0.5f, 0.1f, 2, 0.7f},
        {"backwards past -1", -0.5f, -0.3f, 3, -0.4f},
        {"standing", 0.25f, 0.0f, 9, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LEVEL_SETTINGS& s = levelSettings;
        s.scrolledWaterU = s.scrolledWaterV = s.scrolledCloudU = s.scrolledCloudV = c.offset;
        s.waterOffsetU = s.cloudOffsetV = 0.125f;
        s.waterScrollU = s.cloudScrollV = c.speed;
        s.waterScrollV = s.cloudScrollU = c.speed / 2;
        s.waveOffsetX = 1.0f;
        s.waveSpeedX = c.speed;
        RenderLevelFrame(c.ticks);
        EXPECT_NEAR(s.scrolledWaterU, c.expected, 1e-5);
        EXPECT_NEAR(s.scrolledCloudV, c.expected, 1e-5);
        EXPECT_NEAR(s.scrolledWaterV, std::fmod(c.offset + c.ticks * c.speed / 2, 1.0f), 1e-5);
        EXPECT_NEAR(s.scrolledCloudU, std::fmod(c.offset + c.ticks * c.speed / 2, 1.0f), 1e-5);
        // The stored offsets, which the level file gets back, do not move.
        EXPECT_EQ(s.waterOffsetU, 0.125f);
        EXPECT_EQ(s.cloudOffsetV, 0.125f);
        // The float wave is not wrapped.
        EXPECT_NEAR(s.waveOffsetX, 1.0f + c.ticks * c.speed, 1e-5);
    }
}

TEST_F(LevelFrame, PointsAreKeptWithinHalfAPeriodOfTheCameraAsATable) {
    LevelFolder level = SmallLevel();
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    // 128 cells of 100 units: a period of 12800.
    ZD_SetCameraPosition(camera, 1000, 50, 2000);
    const struct {
        const char* what;
        float x, z, wrappedX, wrappedZ;
    } cases[] = {
        {"near the camera", 1500, 2500, 1500, 2500},
        {"0.6 periods east", 1000 + 7680, 2000, 1000 - 5120, 2000},
        {"0.6 periods south", 1000, 2000 - 7680, 1000, 2000 + 5120},
        {"just within half a period", 1000 + 6400, 2000, 1000 + 6400, 2000},
        {"far out moves one period only", 1000 + 3 * 12800, 2000, 1000 + 2 * 12800, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float point[3] = {c.x, 7, c.z};
        WrapPointNearCamera(point);
        EXPECT_FLOAT_EQ(point[0], c.wrappedX);
        EXPECT_FLOAT_EQ(point[1], 7.0f);
        EXPECT_FLOAT_EQ(point[2], c.wrappedZ);
    }
    float far[3] = {INFINITY, 0, 0};
    WrapPointNearCamera(far);
    EXPECT_EQ(far[0], INFINITY);
    FreeLevel();
    // Without a terrain nothing moves.
    float point[3] = {1000 + 7680, 0, 0};
    WrapPointNearCamera(point);
    EXPECT_EQ(point[0], 1000.0f + 7680);
}

TEST_F(LevelFrame, TheReflectionProjectionIsAnOffCentrePerspective) {
    ZD_MATRIX m;
    EXPECT_EQ(BuildReflectionProjection(&m, 1.5707964f, 1.0f, 1.0f, 1.005f, 0, 0, 256, 256),
              E_INVALIDARG);
    EXPECT_EQ(BuildReflectionProjection(&m, 0.01f, 1.0f, 1.0f, 100.0f, 0, 0, 256, 256),
              E_INVALIDARG);
    ASSERT_EQ(BuildReflectionProjection(&m, 1.5707964f, 2.0f, 1.0f, 101.0f, 0, 0, 256, 256),
              D3D_OK);
    // h = tan(45 degrees) = 1, w = 2: a frustum from -2 to 2 across and -1 to 1 up.
    const float expected[16] = {0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.01f, 1, 0, 0, -1.01f, 0};
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m.m[i], expected[i], 1e-5) << i;
    // An offset moves the frustum off centre.
    ZD_MATRIX shifted;
    BuildReflectionProjection(&shifted, 1.5707964f, 2.0f, 1.0f, 101.0f, 64, 0, 256, 256);
    EXPECT_NEAR(shifted.m[8], -0.5f, 1e-5);
}

TEST_F(LevelFrame, EventLinksJoinEveryInstanceTaggedWithAnEventName) {
    LevelFolder level = SmallLevel();
    level.objects = {{.type = "Cube", .number = 1, .position = {100, 0, 0}, .eventName = "open"},
                     {.type = "Cube", .number = 2, .position = {200, 0, 0}, .eventTag = "open"},
                     {.type = "Cube", .number = 3, .position = {300, 0, 0}, .eventTag = "open"},
                     {.type = "Cube", .number = 4, .position = {400, 0, 0}, .eventTag = "Open"},
                     {.type = "Cube", .number = 5, .position = {500, 0, 0}, .eventTag = "open"}};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    ZD_SetTransformMode(1);
    zdDriver.ZD_RenderFaceList = RecordLine;
    recordedLines.clear();
    DrawEventLinks(instanceList);
    // Three white lines from the named instance; the tag of another case is not the name.
    EXPECT_EQ(recordedLines,
              (std::vector<std::pair<float, float>>{{100, 200}, {100, 300}, {100, 500}}));
    const int line = ZD_FindMaterial("3DLineMat");
    ASSERT_GE(line, 0);
    EXPECT_EQ(zdMaterials.materials[line].colour[1], 255.0f);
    EXPECT_EQ(zdMaterials.materials[line].colour[2], 255.0f);
    EXPECT_EQ(zdRenderState.transformMode, 1);
}

TEST_F(LevelFrame, EventLinksAreFoundThroughAnIndexAndDrawnInRuns) {
    // 3,000 instances: pairs whose first names the second's tag, and instances that answer the
    // name they fire themselves (a line to itself each).
    constexpr int kInstances = 3000;
    OBJECT_INSTANCE** tail = &instanceList;
    for (int i = 0; i < kInstances; ++i) {
        OBJECT_INSTANCE* instance = AppendInstance(tail);
        tail = &instance->next;
        snprintf(instance->typeName, sizeof instance->typeName, "Cube");
        instance->number = i + 1;
        instance->position[0] = (float)i;
        if (i < 2000) {
            snprintf(i % 2 ? instance->eventTag : instance->eventName, 32, "pair%d", i / 2);
        } else {
            snprintf(instance->eventTag, 32, "self%d", i);
            memcpy(instance->eventName, instance->eventTag, 32);
        }
    }
    zdDriver.ZD_RenderFaceList = RecordLine;
    recordedLines.clear();
    lineRuns = 0;
    const uint64_t before = zdWorkSteps;
    DrawEventLinks(instanceList);
    // Every one of the 2,000 lines, in list order.
    ASSERT_EQ(recordedLines.size(), 2000u);
    EXPECT_EQ(recordedLines[0], (std::pair<float, float>{0, 1}));
    EXPECT_EQ(recordedLines[999], (std::pair<float, float>{1998, 1999}));
    EXPECT_EQ(recordedLines[1000], (std::pair<float, float>{2000, 2000}));
    EXPECT_EQ(recordedLines[1999], (std::pair<float, float>{2999, 2999}));
    // Lines go in runs of hundreds, and each instance's name is one lookup.
    EXPECT_LE(lineRuns, 8);
    EXPECT_LE(zdWorkSteps - before, 3u * kInstances);
}

// Instances that all fire and answer one name make a line for each pair: a frame of up to 4,096
// lines draws every one; beyond that it draws the first 1,024 in list order and looks no further
// than it must to tell.
TEST_F(LevelFrame, EventLinksOfOneFrameStopAtTheirBound) {
    const struct {
        int instances;
        size_t lines;
    } cases[] = {{32, 32 * 32}, {33, 33 * 33}, {64, 64 * 64}, {65, 1024}, {3000, 1024}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instances);
        OBJECT_INSTANCE** tail = &instanceList;
        for (int i = 0; i < c.instances; ++i) {
            OBJECT_INSTANCE* instance = AppendInstance(tail);
            tail = &instance->next;
            snprintf(instance->typeName, sizeof instance->typeName, "Cube");
            instance->number = i + 1;
            instance->position[0] = (float)i;
            snprintf(instance->eventName, 32, "all");
            snprintf(instance->eventTag, 32, "all");
        }
        zdDriver.ZD_RenderFaceList = RecordLine;
        recordedLines.clear();
        const uint64_t before = zdWorkSteps;
        DrawEventLinks(instanceList);
        ASSERT_EQ(recordedLines.size(), c.lines);
        for (size_t k = 0; k < recordedLines.size(); ++k)
            ASSERT_EQ(recordedLines[k],
                      (std::pair<float, float>{(float)(k / c.instances), (float)(k % c.instances)}))
                << k;
        EXPECT_LE(zdWorkSteps - before, 3u * (ALL_EVENT_LINK_LINES + (uint64_t)c.instances));
        while (instanceList) RemoveInstanceAt(0, &instanceList);
    }
}

// Whole frames of a small level on a 160 x 120 view.
// The sun of the terrain editor lights the scene: one white directional light that the frame
// moves to the camera.
class LevelFrameDrawing : public LevelRuntimeFixture, public testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        frameWidth = 160;
        frameHeight = 120;
        LevelRuntimeFixture::SetUp();
        camera->aspect = 160.0f / 120.0f;
        InitLevelSun(&sun);
        ZD_SetAmbientLight(40, 40, 40);
    }
    void TearDown() override {
        levelSceneLights = nullptr;
        ZD_FreeLightSet(&sun);
        ZD_FreeLightSet(&zdLightState.activeLights);
        LevelRuntimeFixture::TearDown();
    }
    ZD_LIGHT_SET sun = {};
};

// The pages of the terrain texture: pages of the first page row (world x 0 to 800 on a 128-cell
// map of spacing 100) orange, the others teal.
uint32_t TwoPageRows(int, int y) {
    return y < 128 ? 0xE08020 : 0x20A0A0;
}

TEST_P(LevelFrameDrawing, ALevelFrameShowsTheTerrainAndItsObjects) {
    LevelFolder level = SmallLevel();
    level.height = [](int, int) { return 0; };
    level.texel = TwoPageRows;
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 2;
        s.visibilityRadius = 16;
        s.fogRed = 40, s.fogGreen = 40, s.fogBlue = 200;
    };
    // Two cubes of side 100 standing on the ground either side of the view's centre; the
    // second one selected.
    level.packages = {CubePackage("cubes.dat", "Cube", 5, 50)};
    level.objects = {{.type = "Cube", .number = 1, .position = {700, 50, 700}},
                     {.type = "Cube", .number = 2, .position = {900, 50, 700}}};
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (GetParam()) i->flags |= OBJECT_HARDWARE_TNL;
    instanceList->next->flags |= OBJECT_SELECTED;
    ZD_SetTransformMode(GetParam());
    // Looking down on the row boundary from above.
    ZD_SetCameraPosition(camera, 800, 700, 600);
    ZD_SetCameraTarget(camera, 800, 0, 700);
    ZD_SetCamera(camera);
    UpdateInstances(instanceList, 1);
    UpdateTerrainWindow(levelTerrain);
    RenderLevelFrame(1);
    SaveFrame(GetParam() ? "-hardware" : "-software");

    // Count the page colours over the view, the lit green top of the first cube and the red of
    // the selected one in its highlight fog.
    int orange = 0, teal = 0, green = 0, red = 0, sky = 0;
    for (DWORD p : BackBuffer()) {
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
        if (r > 180 && g > 100 && g < 160 && b < 80)
            ++orange;
        else if (r < 70 && g > 130 && b > 130)
            ++teal;
        else if (g > r + 60 && g > b + 60)
            ++green;
        else if (r > 200 && g < 60 && b < 60)
            ++red;
        else if (r == 40 && g == 40 && b == 200)
            ++sky;
    }
    EXPECT_GT(orange, 2000);
    EXPECT_GT(teal, 2000);
    EXPECT_GT(green, 100);
    EXPECT_GT(red, 100);
    // The ground covers the view: the fog colour shows nowhere.
    EXPECT_EQ(sky, 0);
    // Orange on the left, teal on the right.
    const DWORD left = BackBufferPixel(10, 100), right = BackBufferPixel(150, 100);
    EXPECT_GT((left >> 16) & 255, 180u);
    EXPECT_LT((right >> 16) & 255, 70u);
    // Both cubes were seen.
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        EXPECT_NE(i->flags & OBJECT_ON_SCREEN, 0);
    EXPECT_EQ(zdRenderState.transformMode, GetParam());
}

TEST_P(LevelFrameDrawing, TheLevelFogFadesTheDistantGround) {
    LevelFolder level = SmallLevel();
    level.height = [](int, int) { return 0; };
    level.texel = [](int, int) { return 0x20C020u; };
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.visibilityRadius = 64;
        s.fogEnable = 1;
        s.fogRed = 250, s.fogGreen = 0, s.fogBlue = 250;
        s.fogNear = 300;
        s.fogFar = 2500;
    };
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    ZD_SetTransformMode(GetParam());
    // Low over the ground, looking along it towards the horizon.
    ZD_SetCameraPosition(camera, 6400, 60, 6400);
    ZD_SetCameraTarget(camera, 6400, 0, 7400);
    ZD_SetCamera(camera);
    UpdateTerrainWindow(levelTerrain);
    RenderLevelFrame(1);
    SaveFrame(GetParam() ? "-hardware" : "-software");
    // Near the camera the ground is its own green. Beyond the fog's end (and above the
    // horizon, where the frame is cleared to it) everything is the fog's magenta; the first row
    // that is not shows the ground fading into it, redder than the ground itself.
    const DWORD nearGround = BackBufferPixel(80, 115);
    EXPECT_LT((nearGround >> 16) & 255, 45u);
    EXPECT_GT((nearGround >> 8) & 255, 180u);
    int row = 0;
    while (row < 119 && (BackBufferPixel(80, row) & 0xFFFFFF) == 0xFA00FA) ++row;
    ASSERT_GT(row, 40);
    const DWORD fading = BackBufferPixel(80, row);
    EXPECT_GE((fading >> 16) & 255, 64u) << std::hex << fading;
    EXPECT_LT((fading >> 8) & 255, 190u) << std::hex << fading;
}

TEST_P(LevelFrameDrawing, IndoorsTheFrameIsClearedToTheFogColourAndHasNoTerrain) {
    LevelFolder level = SmallLevel();
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.visibilityRadius = 16;
        s.fogRed = 90, s.fogGreen = 10, s.fogBlue = 60;
    };
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    ZD_SetTransformMode(GetParam());
    ZD_SetCameraPosition(camera, 800, 700, 600);
    ZD_SetCameraTarget(camera, 800, 0, 700);
    ZD_SetCamera(camera);
    UpdateTerrainWindow(levelTerrain);
    levelOutdoors = 0;
    Record();
    RenderLevelScene(0);
    int draws = 0;
    for (const std::string& call : Calls())
        if (call.rfind("DrawIndexedPrimitive", 0) == 0) ++draws;
    StopRecording();
    EXPECT_EQ(draws, 0);
    zdDriver.ZD_EndScene();
    EXPECT_EQ(BackBufferPixel(80, 60) & 0xFFFFFF, 0x5A0A3Cu);
}

// The raster threads share the tiles of a level frame out among themselves; however many there
// are, the frame is the one a single thread draws: foggy hills, lit cubes before and behind each
// other and the highlight of a selected one, with draws long enough to be set up in pieces.
TEST_P(LevelFrameDrawing, ALevelFrameIsTheSameOnAnyNumberOfRasterThreads) {
    LevelFolder level = SmallLevel();
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 2;
        s.visibilityRadius = 16;
        s.fogEnable = 1;
        s.fogRed = 200, s.fogGreen = 180, s.fogBlue = 220;
        s.fogNear = 400;
        s.fogFar = 1800;
    };
    level.packages = {CubePackage("cubes.dat", "Cube", 5, 50)};
    for (int i = 0; i < 6; ++i)
        level.objects.push_back(
            {.type = "Cube",
             .number = i + 1,
             .position = {600.0f + 90.0f * (float)i, 60, 650.0f + 70.0f * (float)i},
             .rotation = {0, 20.0f * (float)i, 0}});
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (GetParam()) i->flags |= OBJECT_HARDWARE_TNL;
    instanceList->next->flags |= OBJECT_SELECTED;
    ZD_SetTransformMode(GetParam());
    ZD_SetCameraPosition(camera, 500, 400, 300);
    ZD_SetCameraTarget(camera, 900, 0, 900);
    ZD_SetCamera(camera);
    UpdateInstances(instanceList, 1);
    UpdateTerrainWindow(levelTerrain);
    std::vector<DWORD> one;
    for (int threads : {1, 2, 4, 13}) {
        ZdSetRasterThreads(threads);
        RenderLevelFrame(0);
        if (threads == 1) {
            one = BackBuffer();
            SaveFrame(GetParam() ? "-hardware" : "-software");
            // Something of each: ground, fog and cubes make more than a handful of colours.
            std::vector<DWORD> colours = one;
            std::sort(colours.begin(), colours.end());
            EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 100);
            continue;
        }
        EXPECT_TRUE(BackBuffer() == one) << threads << " threads";
    }
    ZdSetRasterThreads(0);
}

INSTANTIATE_TEST_SUITE_P(BothPipelines, LevelFrameDrawing, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                             return info.param ? "Hardware" : "Software";
                         });

} // namespace

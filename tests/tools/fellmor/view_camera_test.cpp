// The view's camera and picking on levels of known heights: the ground clamp and the wrap of the
// frame loop, heading and pitch, the screen ray, the ground pick, the cell of a world position
// and the placed object under the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/render_state.h"
#include "engine/scene/camera.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/editor_camera.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/view_picking.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/image_builders.h"

namespace {

using ViewCameraTest = FlatLevelTest;

TEST_F(ViewCameraTest, TheCameraWrapsIntoTheTerrainsExtent) {
    OpenFlat(256, 64);
    struct Case {
        float x, z;
        float wrappedX, wrappedZ;
    } cases[] = {
        {-1, 5, 16383, 5},    {16384, 16384, 0, 0},        {100, -64, 100, 16320},
        {16383, 0, 16383, 0}, {-16385, 50000, 16383, 848},
    };
    ZD_CAMERA* camera = terrainEditor.camera;
    for (const Case& c : cases) {
        camera->position[0] = c.x;
        camera->position[2] = c.z;
        camera->target[0] = 7;
        WrapCameraIntoTerrain(camera, levelTerrain);
        EXPECT_FLOAT_EQ(camera->position[0], c.wrappedX) << c.x;
        EXPECT_FLOAT_EQ(camera->position[2], c.wrappedZ) << c.z;
        EXPECT_EQ(camera->target[0], 7.0f) << "the target stays";
    }
    camera->position[0] = -1;
    TerrainEditorFrame();
    EXPECT_FLOAT_EQ(camera->position[0], 16383) << "the frame loop wraps it";
}

TEST_F(ViewCameraTest, TheCameraIsLiftedWithItsTargetButNeverPushedDown) {
    OpenFlat();
    struct Case {
        float y;
        float liftedY;
    } cases[] = {{0, kGround + 100},
                 {kGround, kGround + 100},
                 {kGround + 99, kGround + 100},
                 {kGround + 100, kGround + 100},
                 {5000, 5000}};
    ZD_CAMERA* camera = terrainEditor.camera;
    for (const Case& c : cases) {
        camera->position[0] = 3000;
        camera->position[2] = 3000;
        camera->position[1] = c.y;
        camera->target[1] = c.y - 40;
        ClampCameraAboveGround(camera, levelTerrain);
        EXPECT_FLOAT_EQ(camera->position[1], c.liftedY) << c.y;
        EXPECT_FLOAT_EQ(camera->target[1], c.liftedY - 40) << "the view does not tilt";
    }
    // The frame loop clamps unless underground movement is allowed.
    Command(IDM_ALLOW_UNDERGROUND_MOVEMENT);
    camera->position[1] = 0;
    TerrainEditorFrame();
    EXPECT_LT(camera->position[1], kGround);
    Command(IDM_ALLOW_UNDERGROUND_MOVEMENT);
    TerrainEditorFrame();
    EXPECT_FLOAT_EQ(camera->position[1], kGround + 100);
}

TEST_F(ViewCameraTest, WithoutALevelTheCameraRulesDoNotRun) {
    ZD_CAMERA* camera = terrainEditor.camera;
    camera->position[0] = -5;
    camera->position[1] = -7;
    TerrainEditorFrame();
    EXPECT_EQ(camera->position[0], -5.0f);
    EXPECT_EQ(camera->position[1], -7.0f);
}

TEST_F(ViewCameraTest, HeadingAndPitchStayInATurnAndKeepThePictureUpright) {
    ZD_CAMERA* camera = terrainEditor.camera;
    struct Heading {
        float from, by, to;
    } headings[] = {{350, 20, 10}, {10, -20, 350}, {0, 360, 0}, {180, 0, 180}, {0, -0.2f, 359.8f}};
    for (const Heading& h : headings) {
        camera->angles[1] = h.from;
        ChangeCameraHeading(camera, h.by);
        EXPECT_NEAR(camera->angles[1], h.to, 1e-3) << h.from << " + " << h.by;
    }
    struct Pitch {
        float from, by, to, roll;
    } pitches[] = {
        {80, 20, 100, 180}, {100, -20, 80, 180}, {260, 20, 280, -180}, {280, -20, 260, -180},
        {350, 20, 10, 0},   {10, -20, 350, 0},   {45, 10, 55, 0},      {200, -30, 170, 0},
    };
    for (const Pitch& p : pitches) {
        float roll = 0;
        camera->angles[0] = p.from;
        ChangeCameraPitch(camera, p.by, &roll);
        EXPECT_NEAR(camera->angles[0], p.to, 1e-3) << p.from << " + " << p.by;
        EXPECT_EQ(roll, p.roll) << p.from << " + " << p.by;
    }
    float roll = 0;
    camera->angles[0] = 80;
    ChangeCameraPitch(camera, 20, &roll);
    ChangeCameraPitch(camera, -20, &roll);
    EXPECT_EQ(roll, 360.0f) << "over the vertical and back flips the roll twice";
    // Steps that stop exactly on straight up or down, then go on or come back: the picture is
    // turned while past the vertical and upright again once back.
    struct Path {
        float from, first, second, rollBetween, rollAfter;
    } paths[] = {
        {80, 10, -10, 180, 360},     {80, 10, 10, 180, 180}, {280, -10, 10, -180, -360},
        {280, -10, -10, -180, -180}, {100, -10, 10, 0, 0},   {260, 10, -10, 0, 0},
    };
    for (const Path& p : paths) {
        roll = 0;
        camera->angles[0] = p.from;
        ChangeCameraPitch(camera, p.first, &roll);
        EXPECT_EQ(roll, p.rollBetween) << p.from << " + " << p.first;
        ChangeCameraPitch(camera, p.second, &roll);
        EXPECT_EQ(roll, p.rollAfter) << p.from << " + " << p.first << " + " << p.second;
        EXPECT_NEAR(camera->angles[0], p.from + p.first + p.second, 1e-3);
    }
}

TEST_F(ViewCameraTest, TheScreenRayReachesAsFarOutAsItIsDeep) {
    const ZD_VIEWPORT& v = zdEngine.currentViewport;
    // A pixel of the view, in the ray's units at its far end (positions are whole pixels).
    const float pixel = SCREEN_RAY_DEPTH / v.halfHeight;
    ScreenRay((int)v.centreX, (int)v.centreY);
    EXPECT_NEAR(terrainEditor.view.ray.end[0], 0, pixel);
    EXPECT_NEAR(terrainEditor.view.ray.end[1], 0, pixel);
    EXPECT_EQ(terrainEditor.view.ray.end[2], SCREEN_RAY_DEPTH);
    ScreenRay((int)(v.centreX + v.halfWidth), (int)(v.centreY - v.halfHeight));
    EXPECT_NEAR(terrainEditor.view.ray.end[0], SCREEN_RAY_DEPTH, pixel);
    EXPECT_NEAR(terrainEditor.view.ray.end[1], SCREEN_RAY_DEPTH, pixel) << "up on the screen is up";
    ScreenRay((int)(v.centreX - v.halfWidth), (int)(v.centreY + v.halfHeight));
    EXPECT_NEAR(terrainEditor.view.ray.end[0], -SCREEN_RAY_DEPTH, pixel);
    EXPECT_NEAR(terrainEditor.view.ray.end[1], -SCREEN_RAY_DEPTH, pixel);
    for (float o : terrainEditor.view.ray.origin) EXPECT_EQ(o, 0.0f);
}

TEST_F(ViewCameraTest, TheGroundPickFindsWhereTheRayMeetsAKnownGround) {
    // Heights rising one byte a row: the ground at x is x / 100 x 2 (spacing 100, scale 2).
    LevelFolder level;
    level.side = 128;
    level.height = [](int r, int) { return r < 100 ? r : 100; };
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 2;
    };
    ASSERT_TRUE(OpenLevel("Slope", level));
    auto ground = [](float x) { return x / 100.0f * 2.0f; };
    struct Case {
        float at[3], target[3];
    } cases[] = {
        {{2000, 600, 3000}, {3000, 0, 3000}},
        {{5000, 800, 1000}, {5200, 0, 1500}},
        {{3000, 900, 6000}, {3000, 0, 6001}},
    };
    for (const Case& c : cases) {
        Aim(c.at, c.target);
        PickGround(CentreX(), CentreY(), 200.0f);
        ASSERT_EQ(terrainEditor.view.pickFound, 1);
        const float* p = terrainEditor.view.pickPoint;
        EXPECT_NEAR(p[1], ground(p[0]), 0.5f) << "on the ground";
        // On the line of sight: the pick's offset from the eye points where the camera looks.
        float d[3], s[3];
        for (int i = 0; i < 3; ++i) {
            d[i] = p[i] - c.at[i];
            s[i] = c.target[i] - c.at[i];
        }
        const float cross[3] = {d[1] * s[2] - d[2] * s[1], d[2] * s[0] - d[0] * s[2],
                                d[0] * s[1] - d[1] * s[0]};
        const float sight = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        const float off =
            std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) / sight;
        EXPECT_LT(off, 4.0f) << "within a few units of the line of sight";
    }
    // Looking up at the sky finds no ground.
    const float up[3] = {2000, 600, 3000}, sky[3] = {2100, 5000, 3000};
    Aim(up, sky);
    PickGround(CentreX(), CentreY(), 200.0f);
    EXPECT_EQ(terrainEditor.view.pickFound, 0);
}

TEST_F(ViewCameraTest, WithoutATerrainThePickLiesTheDistanceAheadOfTheCamera) {
    const float at[3] = {100, 200, 300}, target[3] = {100, 200, 1300};
    Aim(at, target);
    PickGround(CentreX(), CentreY(), 250.0f);
    EXPECT_EQ(terrainEditor.view.pickFound, 1);
    EXPECT_NEAR(terrainEditor.view.pickPoint[0], 100, 0.5f);
    EXPECT_NEAR(terrainEditor.view.pickPoint[1], 200, 0.5f);
    EXPECT_NEAR(terrainEditor.view.pickPoint[2], 550, 0.5f);
}

TEST_F(ViewCameraTest, AWorldPositionFallsInTheCellItsRoundedCoordinatesGive) {
    int32_t row = -1, column = -1;
    EXPECT_FALSE(WorldToCell(100, 100, &row, &column)) << "no terrain, no cell";
    OpenFlat(128, 100);
    struct Case {
        float x, z;
        int row, column;
    } cases[] = {{0, 0, 0, 0},     {99.4f, 150, 0, 1},   {99.6f, 150, 1, 1}, {-1, -150, 127, 126},
                 {12800, 0, 0, 0}, {12850, 25650, 0, 0}, {1e9f, 0, 0, 0},    {-0.4f, 0, 0, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(WorldToCell(c.x, c.z, &row, &column)) << c.x;
        EXPECT_EQ(row, c.row) << c.x << ", " << c.z;
        EXPECT_EQ(column, c.column) << c.x << ", " << c.z;
    }
    EXPECT_FALSE(WorldToCell(NAN, 0, &row, &column));
}

TEST_F(ViewCameraTest, TheObjectUnderTheRayIsTheNearestOneDrawn) {
    const std::vector<LevelObject> cubes = {
        {.type = "Cube", .number = 1, .position = {5000, kGround, 5000}},
        {.type = "Cube", .number = 2, .position = {5000, kGround, 6000}},
        {.type = "Cube", .number = 3, .position = {8000, kGround, 5000}},
    };
    OpenFlat(128, 1024, cubes, {CubePackage("cubes.dat", "Cube", 4, 100)});
    // Looking along +z from z = 3000 through both of the first two cubes.
    const float at[3] = {5000, kGround + 20, 3000}, target[3] = {5000, kGround + 20, 9000};
    Aim(at, target);
    UpdateLevelFrame(1);
    ScreenRay(CentreX(), CentreY());
    OBJECT_INSTANCE* hit = PickInstance();
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->number, 1) << "the nearer cube";
    EXPECT_EQ(zdRenderState.transformMode, 1) << "the pipeline the editor draws with is back";
    ScreenRay(CentreX() + (int)(zdEngine.currentViewport.halfWidth * 0.9f), CentreY());
    EXPECT_EQ(PickInstance(), nullptr) << "beside the cubes";
    // An object not drawn in the last frame is not picked.
    const float away[3] = {5000, kGround + 20, 9000}, back[3] = {5000, kGround + 20, 3000};
    Aim(away, back);
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) i->flags &= ~OBJECT_ON_SCREEN;
    ScreenRay(CentreX(), CentreY());
    EXPECT_EQ(PickInstance(), nullptr);
}

TEST_F(ViewCameraTest, AnIconWinsUnlessAMeshFaceIsNearerThanFifty) {
    TgaBuilder icon(8, 8, 24);
    for (int i = 0; i < 64; ++i) icon.Pixel({200, 50, 50, 255});
    LevelPackage flags{"flags.dat",
                       {{"FLAG.FM", DescriptionText({"NAME: Flag", "ICON: FLAG.TGA"})},
                        {"FLAG.TGA", std::string(AsText(icon.bytes))}}};
    const std::vector<LevelObject> objects = {
        {.type = "Cube", .number = 1, .position = {5000, kGround + 5, 5000}},
        {.type = "Flag", .number = 1, .position = {5000, kGround + 20, 7000}},
    };
    OpenFlat(128, 1024, objects, {CubePackage("cubes.dat", "Cube", 4, 10), flags});
    OBJECT_INSTANCE* flag = FindInstanceByName("Flag1", instanceList);
    ASSERT_NE(flag, nullptr);
    ASSERT_NE(flag->meshEntity, nullptr) << "the editor shows an icon";
    const float at[3] = {5000, kGround + 20, 3000}, target[3] = {5000, kGround + 20, 9000};
    Aim(at, target);
    UpdateLevelFrame(1);
    ScreenRay(CentreX(), CentreY());
    EXPECT_EQ(PickInstance(), flag) << "the icon behind the cube";
    // A cube face nearer than 50 wins over the icon, though the icon comes later in the list.
    const float close[3] = {5000, kGround + 5, 4950};
    const float ahead[3] = {5000, kGround + 5, 9000};
    Aim(close, ahead);
    UpdateLevelFrame(1);
    ScreenRay(CentreX(), CentreY());
    OBJECT_INSTANCE* hit = PickInstance();
    ASSERT_NE(hit, nullptr);
    EXPECT_STREQ(hit->typeName, "Cube");
}

// A BSP object is hit where the segment from the camera to the ground pick stops in it, and
// that point competes by its depth from the camera with the meshes' faces.
TEST_F(ViewCameraTest, ABspObjectIsPickedWhereTheSegmentToTheGroundStopsInIt) {
    WriteBspLevelTextures(startFolder + "/leveltex");
    const struct {
        const char* what;
        float cubeZ;          // a cube on the line of sight when between the camera and the room
        const char* expected; // type picked
    } cases[] = {
        {"the room alone", 9000, "Castle"},
        // The room's wall stops the segment near world z 645, less than the cube's depth from
        // the camera: only depths compare the two rightly.
        {"a cube before the room", 1500, "Cube"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<LevelObject> objects = {
            {.type = "Cube", .number = 1, .position = {5000, kGround + 75, c.cubeZ}},
            {.type = "Castle", .number = 1, .position = {5000, kGround, 500}},
        };
        LevelFolder level;
        level.side = 128;
        level.height = [](int, int) { return 50; };
        level.settings = [](LEVEL_SETTINGS& s) { s.tileScale = 1024; };
        level.objects = objects;
        level.packages = {CubePackage("cubes.dat", "Cube", 4, 100),
                          BspObjectPackage("castle.zbs", "Castle", BspRoom(), BspRoomShaders())};
        ASSERT_TRUE(OpenLevel("Rooms" + std::to_string(n++), level));
        // Looking along -z and down to the ground at z = 0, through the room's +z wall.
        const float at[3] = {5000, kGround + 200, 4000}, target[3] = {5000, kGround, 0};
        Aim(at, target);
        UpdateLevelFrame(1);
        PickGround(CentreX(), CentreY(), 200.0f);
        ASSERT_EQ(terrainEditor.view.pickFound, 1);
        ScreenRay(CentreX(), CentreY());
        OBJECT_INSTANCE* hit = PickInstance();
        ASSERT_NE(hit, nullptr);
        EXPECT_STREQ(hit->typeName, c.expected);
        EXPECT_EQ(zdRenderState.transformMode, 1);
        // Looking up into the empty sky finds no ground and so no BSP object.
        const float up[3] = {5000, kGround + 5000, 0};
        Aim(at, up);
        UpdateLevelFrame(1);
        PickGround(CentreX(), CentreY(), 200.0f);
        ScreenRay(CentreX(), CentreY());
        EXPECT_EQ(terrainEditor.view.pickFound, 0);
        EXPECT_EQ(PickInstance(), nullptr);
    }
}

// In a BSP-only level the first object is the level itself: the camera stands in it, and a
// click picks what lies beyond its walls within the pick distance.
TEST_F(ViewCameraTest, ABspOnlyLevelNeverPicksItsFirstObject) {
    WriteBspLevelTextures(startFolder + "/leveltex");
    LevelFolder level;
    level.terrainFiles = false;
    level.objects = {{.type = "Castle", .number = 1, .position = {0, 0, 0}},
                     {.type = "Castle", .number = 2, .position = {300, 0, 0}}};
    level.packages = {BspObjectPackage("castle.zbs", "Castle", BspRoom(), BspRoomShaders())};
    ASSERT_TRUE(OpenLevel("Indoors", level));
    ASSERT_EQ(levelTerrain, nullptr);
    const struct {
        const char* what;
        float targetX; // looking along x from the middle of the level's room
        int expected;  // number of the castle picked; 0 none
    } cases[] = {
        {"through the +x wall into the next room's wall", 1000, 2},
        {"through the -x wall, nothing beyond", -1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float at[3] = {0, 64, 0}, target[3] = {c.targetX, 64, 0};
        Aim(at, target);
        UpdateLevelFrame(1);
        PickGround(CentreX(), CentreY(), 200.0f);
        ScreenRay(CentreX(), CentreY());
        OBJECT_INSTANCE* hit = PickInstance();
        EXPECT_EQ(hit ? hit->number : 0, c.expected);
    }
}

} // namespace

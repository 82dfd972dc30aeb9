// Lights: sets and their defaults, setters, the active-light table, the transform into camera
// space and the per-segment directions, with each routine set of the math table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "zdtest/math_sets.h"

namespace {

// Each test runs once for each math routine set through the MathSetTest base. SetUp and TearDown
// bracket the tracked allocator and the global light and camera state, so no test sees another
// test's lights or camera.
class LightTest : public MathSetTest {
  protected:
    void SetUp() override {
        MathSetTest::SetUp();
        ZD_MemInit();
        ZD_ResetLightState();
        ZD_ResetCameraState();
        // Integer lighting is the starting mode because the default intensity and falloff, and the
        // values the setters store, differ between the two modes.
        zdSettings.floatLighting = 0;
    }
    void TearDown() override {
        // The active table is freed before the reset, because the reset leaves its pointer null
        // (as ResetEmptiesTheState checks), and a free after it would find nothing to release.
        ZD_FreeLightSet(&zdLightState.activeLights);
        ZD_ResetLightState();
        ZD_ResetCameraState();
        zdSettings.floatLighting = 0;
        ZD_MemShutdown();
        MathSetTest::TearDown();
    }

    // Sets a new camera at (0, 0, -10) looking at the origin, aspect 1, with tan(fov / 2) =
    // 1 / scale: the view moves points by (0, 0, 10) and scales x and y by `scale`.
    static ZD_CAMERA* SetViewFromBehind(float scale) {
        ZD_CAMERA* cam = ZD_InitCamera(ZD_AllocCamera());
        ZD_SetCameraPosition(cam, 0, 0, -10);
        ZD_SetCameraTarget(cam, 0, 0, 0);
        // Target mode makes the camera face the point given to ZD_SetCameraTarget, here the
        // origin, so the view looks along world +z.
        ZD_SetCameraFlags(cam, ZD_CAMERA_TARGET_MODE);
        cam->fov = 2 * std::atan(1 / scale);
        cam->aspect = 1;
        // ZD_TransformLights works in the current camera's space, so the camera must be set before
        // it is called; the caller frees the camera.
        ZD_SetCamera(cam);
        return cam;
    }
    // A set of n enabled lights in use, light i with colour (tag, i, 0).
    ZD_LIGHT_SET EnabledSet(int n, float tag) {
        ZD_LIGHT_SET set;
        ZD_InitLightSet(&set, n);
        // ZD_InitLightSet leaves count at 0, so the records are marked in use here.
        // ZD_AddActiveLights looks only at the first count records.
        set.count = n;
        for (int i = 0; i < n; ++i) {
            ZD_EnableLight(&set, i);
            ZD_SetLightColor(&set, i, tag, (float)i, 0);
        }
        // The set is returned by value; its records stay the caller's to release with
        // ZD_FreeLightSet.
        return set;
    }
};
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(LightTest);

TEST_P(LightTest, SetDefaults) {
    struct Case {
        uint8_t floatLighting;
        float intensity, falloff;
    } cases[] = {{0, 1, 1024}, {1, 0.0009765625f, 1}};
    // With floatLighting 0 a light starts at intensity 1 and falloff 1024; with floatLighting 1
    // both are divided by 1024, giving 1/1024 and 1.
    for (const Case& c : cases) {
        zdSettings.floatLighting = c.floatLighting;
        ZD_LIGHT_SET set;
        ZD_InitLightSet(&set, 3);
        ASSERT_NE(set.lights, nullptr);
        EXPECT_EQ(set.capacity, 3);
        EXPECT_EQ(set.count, 0);
        for (int i = 0; i < 3; ++i) {
            const ZD_LIGHT& l = set.lights[i];
            EXPECT_EQ(l.type, ZD_LIGHT_DIRECTIONAL);
            EXPECT_EQ(l.colour[0] + l.colour[1] + l.colour[2], 3.0f);
            EXPECT_EQ(l.range, 1.0f);
            EXPECT_EQ(l.intensity, c.intensity);
            EXPECT_EQ(l.falloff, c.falloff);
            EXPECT_EQ(l.enabled, 0);
            EXPECT_EQ(l.attenuation[0], 1.0f);
            EXPECT_EQ(l.attenuation[1], 0.0027f);
            EXPECT_EQ(l.attenuation[2], 0.0f);
            // Position, view position, inner cone and target all start at zero; one component of
            // each is checked through a single sum.
            EXPECT_EQ(l.position[0] + l.viewPosition[2] + l.innerCone + l.target[1], 0.0f);
        }
        ZD_FreeLightSet(&set);
        // Freeing empties the whole set, so a freed set reads as having no records at all.
        EXPECT_EQ(set.lights, nullptr);
        EXPECT_EQ(set.capacity, 0);
        EXPECT_EQ(set.count, 0);
    }
    // Every block made by the init calls above has gone back to the tracked allocator.
    EXPECT_EQ(ZD_MemBlockCount(), 0);
    // Zero, a negative count and a count too big to allocate each leave no records and capacity 0,
    // replacing the 5s the set started with.
    for (int n : {0, -1, 0x7FFFFFFF}) {
        ZD_LIGHT_SET set{5, 5, nullptr};
        ZD_InitLightSet(&set, n);
        EXPECT_EQ(set.lights, nullptr) << n;
        EXPECT_EQ(set.capacity, 0) << n;
    }
}

TEST_P(LightTest, SettersShowInTheActiveTableAfterTheTransform) {
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    ZD_CAMERA* cam = SetViewFromBehind(1); // view = world + (0, 0, 10)

    ZD_LIGHT_SET set;
    ZD_InitLightSet(&set, 3);
    set.count = 3;
    ZD_SetLightColor(&set, 1, 255, 128, 0);
    ZD_SetLightPosition(&set, 1, 1, 2, 3);
    // Light 1 is a spot at (1, 2, 3) aimed at (1, 2, 13). In view space these are (1, 2, 13) and
    // (1, 2, 23), so its unit direction is (0, 0, 1).
    ZD_SetLightType(&set, 1, ZD_LIGHT_SPOT);
    set.lights[1].target[0] = 1;
    set.lights[1].target[1] = 2;
    set.lights[1].target[2] = 13;
    ZD_EnableLight(&set, 1);
    ZD_SetLightPosition(&set, 2, 4, 5, 6); // type 0: no spot direction
    ZD_EnableLight(&set, 2);
    // Light 0 is never enabled: it stays out of the table.
    ASSERT_EQ(ZD_TransformLights(&set), 2);
    // The table holds copies of the enabled lights only, in set order: entry 0 is light 1, and
    // entry 1 is light 2 at view z 6 + 10 = 16.
    const ZD_LIGHT* active = zdLightState.activeLights.lights;
    EXPECT_EQ(active[0].colour[0], 255.0f);
    EXPECT_EQ(active[0].colour[1], 128.0f);
    EXPECT_EQ(active[0].colour[2], 0.0f);
    EXPECT_NEAR(active[0].viewPosition[0], 1, 1e-5);
    EXPECT_NEAR(active[0].viewPosition[1], 2, 1e-5);
    EXPECT_NEAR(active[0].viewPosition[2], 13, 1e-5);
    EXPECT_NEAR(active[0].spotDirection[2], 1, 1e-5);
    EXPECT_NEAR(active[1].viewPosition[2], 16, 1e-5);
    EXPECT_EQ(active[1].colour[0], 1.0f); // the default colour
    EXPECT_EQ(active[1].spotDirection[2], 0.0f);
    ZD_FreeLightSet(&set);
    ZD_FreeCamera(cam);
}

TEST_P(LightTest, IntensityKeepsTheFalloffInStepAndBadIndicesAreIgnored) {
    ZD_LIGHT_SET set;
    ZD_InitLightSet(&set, 2);

    struct Case {
        uint8_t floatLighting;
        float x, range, intensity, falloff;
    } cases[] = {
        {0, 2, 4, 2, 512},
        {1, 2, 4, 0.001953125f, 0.5f},
        {0, 1000, 250, 1000, 4096},
    };
    // Falloff is 1024 / range x stored intensity: 1024 / 4 x 2 = 512. With floatLighting 1 the
    // intensity is stored as 2 / 1024 and the falloff becomes 256 x 2 / 1024 = 0.5. The last case
    // gives 1024 / 250 x 1000 = 4096.
    for (const Case& c : cases) {
        zdSettings.floatLighting = c.floatLighting;
        set.lights[0].range = c.range;
        ZD_SetLightIntensity(&set, 0, c.x);
        EXPECT_EQ(set.lights[0].intensity, c.intensity);
        EXPECT_EQ(set.lights[0].falloff, c.falloff);
    }

    // The range setter: falloff = 1024 / range x intensity; no range means no falloff.
    struct RangeCase {
        uint8_t floatLighting;
        float x, range, falloff;
    } ranges[] = {
        {0, 2, 512, 4}, {1, 2, 512, 0.00390625f}, {0, 2, 0, 0}, {0, 2, -8, 0},
    };
    // The intensity is set first and the range setter recomputes the falloff from it: 1024 / 512 x
    // 2 = 4, or 2 x 2 / 1024 = 0.00390625 in float mode. A range of zero or below gives falloff 0.
    for (const RangeCase& c : ranges) {
        zdSettings.floatLighting = c.floatLighting;
        ZD_SetLightIntensity(&set, 0, c.x);
        ZD_SetLightRange(&set, 0, c.range);
        EXPECT_EQ(set.lights[0].range, c.range);
        EXPECT_EQ(set.lights[0].falloff, c.falloff) << c.range;
    }
    // The disable is checked and then undone, so light 1 is enabled when the snapshot below is
    // taken.
    ZD_DisableLight(&set, 1);
    EXPECT_EQ(set.lights[1].enabled, 0);
    ZD_EnableLight(&set, 1);

    // Indices outside the records are ignored.
    ZD_LIGHT before[2];
    memcpy(before, set.lights, sizeof(before));
    // The indices are -1, exactly the capacity 2, and a far index. Every setter must leave both
    // records unchanged byte for byte.
    for (int n : {-1, 2, 1000}) {
        ZD_SetLightColor(&set, n, 1, 1, 1);
        ZD_SetLightRange(&set, n, 3);
        ZD_DisableLight(&set, n);
        ZD_EnableLight(&set, n);
        ZD_SetLightPosition(&set, n, 9, 9, 9);
        ZD_SetLightIntensity(&set, n, 9);
        ZD_SetLightType(&set, n, 1);
    }
    EXPECT_EQ(memcmp(before, set.lights, sizeof(before)), 0);
    ZD_FreeLightSet(&set);
    // After the free the capacity is 0, so index 0 lies outside the records too.
    ZD_EnableLight(&set, 0); // freed: nothing there
}

TEST_P(LightTest, ActiveTableTakesEnabledLightsUntilFull) {
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    ZD_LIGHT_SET first = EnabledSet(5, 1), second = EnabledSet(5, 2);
    first.lights[1].enabled = 0; // skipped
    // Light 1 of the first set is skipped, giving (1, 0), (1, 2), (1, 3), (1, 4). The return value
    // is the table count after the call, so the second set adds four lights and stops at capacity
    // 8.
    EXPECT_EQ(ZD_AddActiveLights(&first), 4);
    EXPECT_EQ(ZD_AddActiveLights(&second), 8);
    const ZD_LIGHT* active = zdLightState.activeLights.lights;
    const float want[8][2] = {{1, 0}, {1, 2}, {1, 3}, {1, 4}, {2, 0}, {2, 1}, {2, 2}, {2, 3}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(active[i].colour[0], want[i][0]) << i;
        EXPECT_EQ(active[i].colour[1], want[i][1]) << i;
    }
    // A full table takes nothing more, and the count stays 8.
    EXPECT_EQ(ZD_AddActiveLights(&second), 8);

    // Five and five into eight: the second set copies three.
    zdLightState.activeLights.count = 0;
    // Setting the count to zero restarts the table. With all five of the first set copied, the
    // second set has room for three, so entry 7 is (2, 2).
    first.lights[1].enabled = 1;
    EXPECT_EQ(ZD_AddActiveLights(&first), 5);
    EXPECT_EQ(ZD_AddActiveLights(&second), 8);
    EXPECT_EQ(active[7].colour[0], 2.0f);
    EXPECT_EQ(active[7].colour[1], 2.0f);

    // Only the lights in use count.
    zdLightState.activeLights.count = 0;
    // The second set has five enabled records, but with count 2 only two are copied.
    second.count = 2;
    EXPECT_EQ(ZD_AddActiveLights(&second), 2);
    ZD_FreeLightSet(&first);
    ZD_FreeLightSet(&second);
}

TEST_P(LightTest, TransformIntoCameraSpace) {
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    // With scale 2, the view takes a world point (x, y, z) to (2x, 2y, z + 10).
    ZD_CAMERA* cam = SetViewFromBehind(2);

    ZD_LIGHT_SET set;
    ZD_InitLightSet(&set, 3);
    set.count = 3;
    ZD_SetLightPosition(&set, 0, 1, 2, 0);
    // A disabled light still gets its view position, (6, 0, 15), but it is not copied into the
    // table.
    ZD_SetLightPosition(&set, 1, 3, 0, 5); // disabled: moved but not copied
    ZD_SetLightPosition(&set, 2, 0, 0, 0);
    ZD_SetLightType(&set, 2, ZD_LIGHT_SPOT);
    set.lights[2].target[0] = 4;
    set.lights[2].target[2] = 3;
    ZD_EnableLight(&set, 0);
    ZD_EnableLight(&set, 2);
    EXPECT_EQ(ZD_TransformLights(&set), 2);
    struct {
        int light;
        float x, y, z;
    } want[] = {{0, 2, 4, 10}, {1, 6, 0, 15}, {2, 0, 0, 10}};
    for (const auto& w : want) {
        const ZD_LIGHT& l = set.lights[w.light];
        EXPECT_NEAR(l.viewPosition[0], w.x, 1e-4) << w.light;
        EXPECT_NEAR(l.viewPosition[1], w.y, 1e-4) << w.light;
        EXPECT_NEAR(l.viewPosition[2], w.z, 1e-4) << w.light;
    }
    // The target (4, 0, 3) is at (8, 0, 13) in the scaled space: direction (8, 0, 3) / |...|.
    const ZD_LIGHT& spot = set.lights[2];
    EXPECT_NEAR(spot.spotDirection[0], 8 / std::sqrt(73.0), 1e-5);
    EXPECT_NEAR(spot.spotDirection[1], 0, 1e-6);
    EXPECT_NEAR(spot.spotDirection[2], 3 / std::sqrt(73.0), 1e-5);
    // Active entry 1 is light 2 and entry 0 is light 0, copied after their view values were
    // computed.
    EXPECT_EQ(zdLightState.activeLights.lights[1].spotDirection[0], spot.spotDirection[0]);
    EXPECT_EQ(zdLightState.activeLights.lights[0].viewPosition[1], set.lights[0].viewPosition[1]);

    // A spot light aimed at its own position gets no direction.
    memcpy(set.lights[2].target, set.lights[2].position, sizeof(set.lights[2].target));
    // The count is reset so the second transform fills the table from entry 0 instead of appending
    // to the full one.
    zdLightState.activeLights.count = 0;
    ZD_TransformLights(&set);
    // spot refers to set.lights[2], so it shows the recomputed record.
    EXPECT_EQ(spot.spotDirection[0], 0.0f);
    EXPECT_EQ(spot.spotDirection[1], 0.0f);
    EXPECT_EQ(spot.spotDirection[2], 0.0f);
    ZD_FreeLightSet(&set);
    ZD_FreeCamera(cam);
}

TEST_P(LightTest, SegmentLightDirections) {
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    ZD_LIGHT_SET& active = zdLightState.activeLights;
    // The active table is used directly: only enabled lights of type 0 get a direction and
    // distance.
    active.count = 3;
    ZD_EnableLight(&active, 0);
    ZD_EnableLight(&active, 1);
    ZD_SetLightType(&active, 1, ZD_LIGHT_POINT); // not a type-0 light: untouched
    ZD_SetLightPosition(&active, 1, 0, 0, 100);
    ZD_SetLightPosition(&active, 2, 0, 0, 100); // disabled: untouched
    ZD_MATRIX identity, turned, scaled, turnAndScale;
    ZD_MatrixIdentity(&identity);
    ZD_MatrixRotation(&turned, 0, 0, 90);
    ZD_MatrixScale(&scaled, 2, 2, 2);
    zdMath.ZD_MatrixMultiply(&scaled, &turned, &turnAndScale);
    struct Case {
        const char* name;
        float light[3];
        float segment[3];
        const ZD_MATRIX* world;
        int32_t direction[3];
        float distance;
    } cases[] = {
        {"straight ahead", {0, 0, 100}, {0, 0, 0}, &identity, {0, 0, 1024}, 100},
        {"from a moved segment", {10, 20, 30}, {10, 20, -70}, &identity, {0, 0, 1024}, 100},
        {"rounded", {1, 1, 0}, {0, 0, 0}, &identity, {724, 724, 0}, 1.4142135f},
        {"turned segment", {100, 0, 0}, {0, 0, 0}, &turned, {0, -1024, 0}, 100},
        {"scale kept in the rows", {100, 0, 0}, {0, 0, 0}, &turnAndScale, {0, -1024, 0}, 200},
        {"at the segment: kept", {5, 5, 5}, {5, 5, 5}, &turned, {0, -1024, 0}, 200},
    };
    // The light-minus-segment vector goes through the world matrix and is stored as an integer
    // vector of length 1024. For example, (1, 1, 0) / sqrt(2) x 1024 = 724.08 is stored as 724.
    // The distance is taken after the matrix: 100 x 2 = 200 in the scaled case. A zero vector
    // keeps the previous values.
    for (const Case& c : cases) {
        ZD_SetLightPosition(&active, 0, c.light[0], c.light[1], c.light[2]);
        ZD_ComputeLightDirectionsAt(c.segment, c.world);
        const ZD_LIGHT& l = active.lights[0];
        EXPECT_EQ(l.direction[0], c.direction[0]) << c.name;
        EXPECT_EQ(l.direction[1], c.direction[1]) << c.name;
        EXPECT_EQ(l.direction[2], c.direction[2]) << c.name;
        EXPECT_NEAR(l.distance, c.distance, 1e-3) << c.name;
    }
    // Lights 1 and 2 keep the zero direction and distance they were initialised with.
    for (int i : {1, 2}) {
        EXPECT_EQ(active.lights[i].direction[2], 0) << i;
        EXPECT_EQ(active.lights[i].distance, 0.0f) << i;
    }
}

TEST_P(LightTest, DirectionsOfADrawnSegment) {
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    ZD_LIGHT_SET& active = zdLightState.activeLights;
    active.count = 1;
    ZD_EnableLight(&active, 0);
    // The world matrix turns by 90 degrees about z and carries a translation that must not count.
    ZD_MATRIX identity, turnedAway;
    ZD_MatrixIdentity(&identity);
    ZD_MatrixRotation(&turnedAway, 0, 0, 90);
    turnedAway.m[12] = 500;
    turnedAway.m[13] = -300;
    turnedAway.m[14] = 40;
    // Only transforms[1] is read, because seg.index is 1.
    ZD_SEGMENT_TRANSFORM transforms[2] = {};
    ZD_SEGMENT seg = {};
    seg.index = 1;
    ZD_ENTITY entity = {};
    entity.transforms = transforms;
    struct Case {
        const char* name;
        float entity[3];
        float offset[3]; // the segment transform's position
        const ZD_MATRIX* world;
        float light[3];
        int32_t direction[3];
        float distance;
    } cases[] = {
        {"light above the origin", {0, 0, 0}, {0, 0, 0}, &identity, {0, 0, 100}, {0, 0, 1024}, 100},
        {"positions add", {10, 20, 30}, {5, -5, 0}, &identity, {45, 55, 30}, {614, 819, 0}, 50},
        {"turned, moved", {10, 20, 30}, {5, 0, -5}, &turnedAway, {15, 120, 25}, {1024, 0, 0}, 100},
        // The segment's offset is not turned with the entity.
        {"offset as it is", {0, 0, 0}, {10, 0, 0}, &turnedAway, {10, 50, 0}, {1024, 0, 0}, 50},
        // A light at the segment keeps the direction and distance of the case before.
        {"at the segment", {10, 20, 30}, {5, 0, -5}, &turnedAway, {15, 20, 25}, {1024, 0, 0}, 50},
    };
    // The segment sits at entity.position plus the transform's position, and the world matrix's
    // translation is ignored. Case 2: (45, 55, 30) - (15, 15, 30) = (30, 40, 0), of length 50, so
    // 0.6 and 0.8 of 1024 give 614 and 819. Case 3: (0, 100, 0) comes out of the turn as (100, 0,
    // 0).
    for (const Case& c : cases) {
        memcpy(entity.position, c.entity, sizeof(entity.position));
        memcpy(transforms[1].position, c.offset, sizeof(transforms[1].position));
        seg.world = *c.world;
        ZD_SetLightPosition(&active, 0, c.light[0], c.light[1], c.light[2]);
        ZD_ComputeLightDirections(&entity, &seg, &entity.transforms[seg.index]);
        const ZD_LIGHT& l = active.lights[0];
        EXPECT_EQ(l.direction[0], c.direction[0]) << c.name;
        EXPECT_EQ(l.direction[1], c.direction[1]) << c.name;
        EXPECT_EQ(l.direction[2], c.direction[2]) << c.name;
        EXPECT_NEAR(l.distance, c.distance, 1e-3) << c.name;
    }
}

TEST_P(LightTest, ResetEmptiesTheState) {
    ZD_SetAmbientLight(1, 2, 3);
    // The count is raised by hand on an empty table. The reset must zero the ambient colour, the
    // count and the table pointer.
    zdLightState.activeLights.count = 4;
    ZD_ResetLightState();
    EXPECT_EQ(zdLightState.ambientColour[1], 0.0f);
    EXPECT_EQ(zdLightState.activeLights.count, 0);
    EXPECT_EQ(zdLightState.activeLights.lights, nullptr);
}

} // namespace

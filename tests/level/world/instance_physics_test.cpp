// Instance physics: each mode as a row of where an instance (a mesh or a BSP object) ends and how
// it is tilted, on a terrain with a hill and a slope.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "bsp/bsp_model.h"
#include "engine/math/math_table.h"
#include "engine/scene/entity.h"
#include "level/terrain/terrain.h"
#include "level/world/instance_editing.h"
#include "level/world/instance_physics.h"
#include "level_runtime_fixture.h"

namespace {

// Height bytes of a 128-cell map of spacing 100 and height scale 2: flat at 0, a 300-unit
// plateau on rows and columns 20 to 29, and a slope rising 20 units a cell along x (rows) on
// rows 60 to 85.
int HillAndSlope(int r, int c) {
    if (r >= 20 && r < 30 && c >= 20 && c < 30) return 150;
    if (r >= 60 && r <= 85) return (r - 60) * 10;
    return 0;
}

class InstancePhysics : public LevelRuntimeFixture {
  protected:
    void SetUp() override {
        LevelRuntimeFixture::SetUp();
        LevelFolder level = SmallLevel();
        level.height = HillAndSlope;
        level.settings = [](LEVEL_SETTINGS& s) {
            s.tileScale = 100;
            s.heightScale = 2;
            s.visibilityRadius = 16;
            s.waterHeight = 55;
            s.waveAmplitudeX = 5, s.waveAmplitudeZ = 4;
            s.wavePeriodX = 0.001f, s.wavePeriodZ = 0.002f;
        };
        WriteLevelTextures();
        level.packages.push_back(
            BspObjectPackage("castle.zbs", "Castle", BspRoom(), BspRoomShaders()));
        ASSERT_EQ(Load(level), 1) << levelLoadMessage;
        ASSERT_NE(FindTypeByName("Cube", objectTypeList), nullptr);
        ASSERT_NE(FindTypeByName("Castle", objectTypeList), nullptr);
    }
    // A cube (or a BSP room) instance at (x, y, z) turned (0, ay, 0), of a physics mode and
    // hover height.
    OBJECT_INSTANCE* Place(float x, float y, float z, int mode, float hover = 0, float ay = 0,
                           bool bsp = false) {
        OBJECT_INSTANCE* instance =
            CreateInstance(FindTypeByName(bsp ? "Castle" : "Cube", objectTypeList), x, y, z);
        if (bsp) {
            BSP_ENTITY* e = instance->bspEntity;
            const float position[3] = {x, y, z}, angles[3] = {0, ay, 0};
            memcpy(e->position, position, sizeof position);
            memcpy(e->rotation, angles, sizeof angles);
        } else {
            ZD_SetEntityPosition(instance->meshEntity, x, y, z);
            ZD_SetEntityRotation(instance->meshEntity, 0, ay, 0);
        }
        instance->physicsMode = mode;
        instance->hoverHeight = hover;
        return instance;
    }
    // The position and angles of the instance's entity.
    static const float* Position(const OBJECT_INSTANCE* i) {
        return i->bspEntity ? i->bspEntity->position : i->meshEntity->position;
    }
    static const float* Angles(const OBJECT_INSTANCE* i) {
        return i->bspEntity ? i->bspEntity->rotation : i->meshEntity->angles;
    }
};

TEST_F(InstancePhysics, ModesPlaceAndTiltAsATable) {
    const float slope = (float)(std::atan(20.0 / 100.0) * 57.29578);
    levelSettings.waveOffsetX = 0.5f;
    levelSettings.waveOffsetZ = 0.25f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        int mode;
        float x, y, z, hover, ay;
        float endY, ax, endAy, az;
    } cases[] = {
        {"none", 0, 2500, 999, 2500, 10, 30, 999, 0, 30, 0},
        {"ground: on the plateau plus the hover height", 1, 2500, 0, 2500, 25, 0, 325, 0, 0, 0},
        {"ground: at the hill's foot", 1, 5000, 500, 5000, 25, 0, 25, 0, 0, 0},
        {"match slope: flat ground keeps the heading", 2, 1000, 80, 1000, 0, 40, 0, 0, 40, 0},
        // The first probe (x + 100) stands higher than the second (x - 100).
        {"match slope: rising along x", 2, 8000, 0, 1000, 0, 0, 400, 0, 0, slope},
        {"float: at the water, whatever the hover height", 3, 2500, 0, 2500, 50, 0, 55, 0, 0, 0},
        {"float wave: tilted by the wave", 4, 1000, 0, 3000, 0, 20, 55,
         5 * std::sin(0.001f * 1000 + 0.5f), 20, 4 * std::sin(0.002f * 3000 + 0.25f)},
        {"bounce", 5, 2500, 999, 2500, 10, 0, 999, 0, 0, 0},
        {"an unknown mode", 9, 2500, 999, 2500, 10, 0, 999, 0, 0, 0},
    };
    // A BSP object moves and tilts as a mesh does.
    for (bool bsp : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (bsp ? " (BSP object)" : " (mesh)"));
            OBJECT_INSTANCE* instance = Place(c.x, c.y, c.z, c.mode, c.hover, c.ay, bsp);
            ASSERT_TRUE(bsp ? instance->bspEntity != nullptr : instance->meshEntity != nullptr);
            ApplyInstancePhysics(instance);
            const float *p = Position(instance), *a = Angles(instance);
            EXPECT_FLOAT_EQ(p[0], c.x);
            EXPECT_NEAR(p[1], c.endY, 1e-3);
            EXPECT_FLOAT_EQ(p[2], c.z);
            EXPECT_NEAR(a[0], c.ax, 1e-3);
            EXPECT_NEAR(a[1], c.endAy, 1e-3);
            EXPECT_NEAR(a[2], c.az, 1e-3);
        }
    // An object thrown out of the world stays where it is.
    OBJECT_INSTANCE* lost = Place(0, 0, 0, 1, 10);
    ZD_SetEntityPosition(lost->meshEntity, nan, 0, 0);
    ApplyInstancePhysics(lost);
    EXPECT_TRUE(std::isnan(lost->meshEntity->position[0]));
    EXPECT_EQ(lost->meshEntity->position[1], 0.0f);
}

// The quicker math set takes its square roots from a reciprocal estimate that stays below the
// exact root, so on flat ground an edge's flat length over its length comes out just above 1:
// the tilt there is still none, not "no number", and a slope still tilts by its angle.
TEST_F(InstancePhysics, MatchingTheSlopeGivesAnAngleWithEitherMathSet) {
    const float slope = (float)(std::atan(20.0 / 100.0) * 57.29578);
    const ZD_MATH_TABLE saved = zdMath;
    const struct {
        const char* what;
        float x, z, ax, az;
    } cases[] = {
        {"flat", 1000, 1000, 0, 0},
        {"flat, off the cell corners", 1234.5f, 3333.3f, 0, 0},
        {"flat, far out", 11111, 4321, 0, 0},
        {"on the plateau", 2500, 2500, 0, 0},
        // Five maps out, the probes stand 200.0039 apart: the estimate's root falls short.
        {"flat, where the probes' distance rounds", 65436.2617f, 65436.2617f, 0, 0},
        {"rising along x", 7000, 1000, 0, slope},
    };
    for (bool quick : {false, true}) {
        ZD_InstallMathSet(quick);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (quick ? ", quick math" : ""));
            OBJECT_INSTANCE* instance = Place(c.x, 0, c.z, PHYSICS_MATCH_SLOPE);
            ApplyInstancePhysics(instance);
            EXPECT_NEAR(instance->meshEntity->angles[0], c.ax, 0.05f);
            EXPECT_NEAR(instance->meshEntity->angles[2], c.az, 0.05f);
            RemoveInstance(instance);
        }
    }
    zdMath = saved;
}

TEST_F(InstancePhysics, ANewInstanceStandsOnTheTerrainWhenItsTypeHasAMode) {
    OBJECT_TYPE* cube = FindTypeByName("Cube", objectTypeList);
    const int32_t mode = cube->physicsMode;
    const struct {
        const char* what;
        int32_t mode;
        float x, y, z, endY;
    } cases[] = {
        {"no mode: where it was put", PHYSICS_NONE, 2500, 5, 2500, 5},
        {"ground: on the plateau", PHYSICS_GROUND, 2500, 5, 2500, 300},
        {"ground: at the hill's foot", PHYSICS_GROUND, 5000, 5, 5000, 0},
        {"float: on the ground below the water too", PHYSICS_FLOAT, 2500, 999, 2500, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        cube->physicsMode = c.mode;
        EXPECT_FLOAT_EQ(CreateInstance(cube, c.x, c.y, c.z)->position[1], c.endY);
    }
    cube->physicsMode = mode;
}

TEST_F(InstancePhysics, MovingASelectedInstanceAppliesItsMode) {
    OBJECT_INSTANCE* instance = Place(5000, 0, 5000, 1, 10);
    // Creation of a grounded type's instance puts it on the terrain already.
    instance->flags |= OBJECT_SELECTED;
    MoveSelectedInstances(-2500, 0, -2500);
    EXPECT_FLOAT_EQ(instance->meshEntity->position[1], 310.0f);
    EXPECT_FLOAT_EQ(instance->position[1], 310.0f);
    // A BSP object lands on the plateau alike, and the instance takes its entity's place.
    OBJECT_INSTANCE* castle = Place(5000, 0, 5000, 1, 20, 0, true);
    instance->flags &= (uint16_t)~OBJECT_SELECTED;
    castle->flags |= OBJECT_SELECTED;
    MoveSelectedInstances(-2500, 0, -2500);
    EXPECT_FLOAT_EQ(castle->bspEntity->position[0], 2500.0f);
    EXPECT_FLOAT_EQ(castle->bspEntity->position[1], 320.0f);
    EXPECT_FLOAT_EQ(castle->position[1], 320.0f);
    // Without a terrain the ground modes change nothing.
    FreeLevel();
    EXPECT_FALSE(LevelTerrainHeight(0, 0, nullptr));
}

} // namespace

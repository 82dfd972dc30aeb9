// Instance update and drawing: callbacks, spin, animation frames and removal; level of detail by
// distance (fixed and dynamic) and the layout check of LOD meshes; the in-range and on-screen
// flags, the display modes and visibility classes, and the collision cylinder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/render_state.h"
#include "engine/core/work_steps.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "level_runtime_fixture.h"
#include "level/world/instance_editing.h"
#include "render/fog.h"
#include "zdtest/zdo_builder.h"

namespace {

// A cube object of side 2 x size, with one segment.
ZD_OBJECT* Cube(float size) {
    ZdoObject cube = ZdoCubeObject(4);
    for (ZdoSegment& segment : cube.segments)
        for (ZdoVertex& v : segment.vertices) v.x *= size, v.y *= size, v.z *= size;
    return ZdoLoadObject(cube, 0);
}

// The faces the face-list renderer was handed, and the lines among them.
int faceLists = 0;
std::vector<std::pair<float, float>> lines;
void CountFaceList(ZD_FACE* faces, ZD_VERTEX* vertices, ZD_SCREEN_VERTEX*, int count) {
    ++faceLists;
    if (count == 1 && (faces[0].flags & 0x02) && faces[0].material == ZD_FindMaterial("3DLineMat"))
        lines.emplace_back(vertices[0].y, vertices[1].y);
}

int updates = 0;
void CountUpdate(OBJECT_INSTANCE*, int32_t ticks) {
    updates += ticks;
}

// An update callback that removes another instance, once.
OBJECT_INSTANCE* victim = nullptr;
void RemoveVictim(OBJECT_INSTANCE*, int32_t) {
    RemoveInstance(victim);
    victim = nullptr;
}

class InstanceDrawing : public LevelRuntimeFixture {
  protected:
    void SetUp() override {
        LevelRuntimeFixture::SetUp();
        ZD_SetTransformMode(0);
        faceLists = 0;
        lines.clear();
        updates = 0;
        levelSettings.visibilityRadius = 10;
        levelSettings.tileScale = 100;
    }
    // A type "Tree" whose LOD meshes 1 to 5 are cubes of growing size (slots given as false stay
    // empty).
    OBJECT_TYPE* TreeType(std::vector<bool> loaded = {true, true, true, true, true}) {
        OBJECT_TYPE* type = AppendType(&objectTypeList);
        strcpy(type->name, "Tree");
        for (int k = 0; k < 5; ++k)
            if (loaded[(size_t)k]) type->lodMeshes[k] = Cube(10.0f * (float)(k + 1));
        type->visibilityClass = 3;
        return type;
    }
    // The index of the LOD mesh an entity draws; -1 for another object.
    static int DrawnLod(const OBJECT_INSTANCE* instance) {
        for (int k = 0; k < 5; ++k)
            if (instance->type->lodMeshes[k] == instance->meshEntity->object) return k;
        return -1;
    }
    // Draws the level's instances in the software pipeline, counting the face lists.
    int Draw() {
        zdDriver.ZD_RenderFaceList = CountFaceList;
        faceLists = 0;
        DrawInstances(instanceList);
        return faceLists;
    }
};

TEST_F(InstanceDrawing, FixedLevelOfDetailFollowsTheDistanceAsATable) {
    lodDistances[0] = 0, lodDistances[1] = 1000, lodDistances[2] = 2000, lodDistances[3] = 3000;
    const struct {
        const char* what;
        std::vector<bool> loaded;
        float distance, bias;
        int drawn; // the LOD mesh index drawn afterwards (the entity starts on mesh 0)
    } cases[] = {
        {"nearer than every distance", {1, 1, 1, 1, 1}, 0, 0, 0},
        {"between the second and third", {1, 1, 1, 1, 1}, 1500, 0, 2},
        {"beyond the fourth", {1, 1, 1, 1, 1}, 5000, 0, 4},
        {"the bias moves it on", {1, 1, 1, 1, 1}, 1500, 600, 3},
        {"LOD mesh 2 missing: index 1 is empty, the entity keeps its mesh",
         {1, 0, 1, 1, 1},
         1500,
         0,
         0},
        {"LOD mesh 5 missing", {1, 1, 1, 1, 0}, 5000, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OBJECT_TYPE* type = TreeType(c.loaded);
        OBJECT_INSTANCE* instance = CreateInstance(type, 0, 0, 0);
        ASSERT_NE(instance, nullptr);
        instance->lodBias = c.bias;
        SelectInstanceLod(instance, c.distance);
        EXPECT_EQ(DrawnLod(instance), c.drawn);
        // Back near the camera the first mesh is drawn again.
        instance->lodBias = 0;
        SelectInstanceLod(instance, 0);
        EXPECT_EQ(DrawnLod(instance), 0);
        FreeLevel();
    }
}

TEST_F(InstanceDrawing, AnLodMeshOfAnotherLayoutIsNeverDrawnInPlaceOfTheFirst) {
    OBJECT_TYPE* type = TreeType({true, false, false, false, false});
    // Two segments where the first mesh has one.
    ZdoObject two = ZdoCubeObject(4);
    two.segments.push_back(two.segments[0]);
    two.segments[1].name = "second";
    type->lodMeshes[1] = ZdoLoadObject(two, 0);
    ASSERT_NE(type->lodMeshes[1], nullptr);
    EXPECT_FALSE(LodMeshFits(type->lodMeshes[0], type->lodMeshes[1]));
    EXPECT_TRUE(LodMeshFits(type->lodMeshes[0], type->lodMeshes[0]));
    lodDistances[0] = 100;
    OBJECT_INSTANCE* instance = CreateInstance(type, 0, 0, 0);
    SelectInstanceLod(instance, 1000);
    EXPECT_EQ(DrawnLod(instance), 0);

    // Loaded from a package, such a mesh is not taken at all.
    LevelFolder level = SmallLevel();
    LevelPackage package = CubePackage("lod.dat", "Lod", 4, 50, "LODMESH2: TWO.ZDO");
    const std::vector<uint8_t> bytes = two.Build();
    package.entries.push_back({"TWO.ZDO", std::string(bytes.begin(), bytes.end())});
    level.packages = {package};
    FreeLevel();
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    ASSERT_NE(objectTypeList, nullptr);
    EXPECT_NE(objectTypeList->lodMeshes[0], nullptr);
    EXPECT_EQ(objectTypeList->lodMeshes[1], nullptr);
}

TEST_F(InstanceDrawing, DynamicLevelOfDetailFactorsAsATable) {
    OBJECT_TYPE* type = TreeType({true, false, false, false, false});
    OBJECT_INSTANCE* instance = CreateInstance(type, 0, 0, 0);
    ZD_SetCameraPosition(camera, 0, 0, 0);
    const struct {
        const char* what;
        float first, fourth, distance, factor;
    } cases[] = {
        {"nearer than the first distance", 1000, 3000, 500, 1.0f},
        {"halfway", 1000, 3000, 2000, 0.5f},
        {"a little further, in steps of 0.05", 1000, 3000, 2020, 0.45f},
        {"beyond the fourth distance", 1000, 3000, 4000, 0.01f},
        {"equal first and fourth distances", 1000, 1000, 1000, 0.01f},
        {"all distances 0", 0, 0, 0, 0.01f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        lodDistances[0] = c.first;
        lodDistances[3] = c.fourth;
        ZD_SetEntityPosition(instance->meshEntity, 0, 0, c.distance);
        EXPECT_FLOAT_EQ(SetDynamicLodFactor(instance), c.factor);
        EXPECT_FLOAT_EQ(zdRenderState.lodFactor, c.factor);
    }
    zdRenderState.lodFactor = 1;
}

// The instances marked for removal go in the update's one walk, however many there are; a callback
// that removes instances itself (the one before the instance it updates among them) leaves the
// walk sound.
TEST_F(InstanceDrawing, RemovalsAtTheUpdateTakeOneWalk) {
    constexpr int kInstances = 4000;
    OBJECT_TYPE* post = AppendType(&objectTypeList);
    snprintf(post->name, sizeof post->name, "%s", "Post");
    OBJECT_TYPE* trap = AppendType(&objectTypeList);
    snprintf(trap->name, sizeof trap->name, "%s", "Trap");
    trap->callbacks.OnInstanceUpdate = RemoveVictim;
    trap->callbacks.mask = CALLBACK_UPDATE;
    std::vector<OBJECT_INSTANCE*> kept;
    for (int i = 0; i < kInstances; ++i) {
        OBJECT_INSTANCE* instance = CreateInstance(post, 0, 0, 0);
        if (i % 2)
            instance->flags |= OBJECT_REMOVE;
        else
            kept.push_back(instance);
    }
    const uint64_t before = zdWorkSteps;
    UpdateInstances(instanceList, 1);
    EXPECT_LE(zdWorkSteps - before, 16u);
    EXPECT_EQ(Instances(), kept);

    const struct {
        const char* what;
        std::vector<int> marked; // of Post, Post, Trap, Post
        int victim;
        std::vector<int> left;
    } cases[] = {
        {"the one before the trap, the trap marked", {2}, 1, {0, 3}},
        {"the one before the trap, all after marked", {2, 3}, 1, {0}},
        {"the first, the trap marked", {2}, 0, {1, 3}},
        {"the one after the trap, which was marked", {3}, 3, {0, 1, 2}},
        {"the trap itself is not marked", {}, 1, {0, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        while (instanceList) RemoveInstanceAt(0, &instanceList);
        std::vector<OBJECT_INSTANCE*> all;
        for (OBJECT_TYPE* type : {post, post, trap, post})
            all.push_back(CreateInstance(type, 0, 0, 0));
        for (int m : c.marked) all[(size_t)m]->flags |= OBJECT_REMOVE;
        victim = all[(size_t)c.victim];
        UpdateInstances(instanceList, 1);
        std::vector<OBJECT_INSTANCE*> left;
        for (int l : c.left) left.push_back(all[(size_t)l]);
        EXPECT_EQ(Instances(), left);
    }
}

TEST_F(InstanceDrawing, UpdatesRunCallbacksSpinAnimateAndRemove) {
    OBJECT_TYPE* type = TreeType({true, false, false, false, false});
    type->lodMeshes[0]->lastKeyFrame = 40;
    type->callbacks.OnInstanceUpdate = CountUpdate;
    type->callbacks.mask = CALLBACK_UPDATE;
    OBJECT_INSTANCE* spinning = CreateInstance(type, 0, 0, 0);
    OBJECT_INSTANCE* doomed = CreateInstance(type, 100, 0, 0);
    OBJECT_INSTANCE* animated = CreateInstance(type, 200, 0, 0);
    spinning->spin[1] = 2;
    doomed->flags |= OBJECT_REMOVE;
    animated->flags |= OBJECT_ANIMATE;
    animated->animationSpeed = 1.5f;

    // 3 ticks of 1.5 frames advance 4.5 frames an update; the fraction is kept.
    const int frames[] = {4, 9, 13, 18};
    for (int i = 0; i < 4; ++i) {
        UpdateInstances(instanceList, 3);
        EXPECT_EQ(animated->frame, frames[i]);
        if (i == 0) {
            // The instance flagged for removal is gone; the one after it was still updated.
            EXPECT_EQ(Instances(), (std::vector<OBJECT_INSTANCE*>{spinning, animated}));
            EXPECT_EQ(updates, 3 * 3);
        }
    }
    EXPECT_FLOAT_EQ(spinning->rotation[1], 2.0f * 3 * 4);
    EXPECT_FLOAT_EQ(spinning->meshEntity->angles[1], 2.0f * 3 * 4);
    // Past the last frame the animation starts over: 38 + 4.5 is frame 2.
    animated->frame = 38;
    animated->frameFraction = 0;
    UpdateInstances(instanceList, 3);
    EXPECT_EQ(animated->frame, 2);
    // A quarter frame per tick still plays.
    animated->frame = 0;
    animated->frameFraction = 0;
    animated->animationSpeed = 0.25f;
    for (int i = 0; i < 4; ++i) UpdateInstances(instanceList, 1);
    EXPECT_EQ(animated->frame, 1);
    // Without the animate flag the frame stays.
    animated->flags &= (uint16_t)~OBJECT_ANIMATE;
    UpdateInstances(instanceList, 10);
    EXPECT_EQ(animated->frame, 1);
}

TEST_F(InstanceDrawing, RangeDisplayModesAndVisibilityClassesAsATable) {
    OBJECT_TYPE* type = TreeType({true, false, false, false, false});
    OBJECT_INSTANCE* instance = CreateInstance(type, 0, 0, 400);
    ZD_SetCameraPosition(camera, 0, 0, 0);
    ZD_SetCameraTarget(camera, 0, 0, 1);
    ZD_SetCamera(camera);
    const struct {
        const char* what;
        float z;     // the instance's distance ahead of the camera
        int mode;    // display mode
        int editor;  // editor mode
        int visible; // visibility class
        int outdoorsBefore;
        bool drawn, inRange;
    } cases[] = {
        {"in range", 400, 1, 1, 3, 1, true, true},
        {"10 cells beyond the visibility radius", 2000, 1, 1, 3, 1, false, false},
        {"display mode hidden", 400, 0, 1, 3, 1, false, false},
        {"indoors only after an outdoors pass, in the game", 400, 1, 0, 2, 1, false, false},
        {"indoors only after an indoors pass, in the game", 400, 1, 0, 2, 0, true, true},
        {"indoors only, in the editor", 400, 1, 1, 2, 1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetObjectDisplayMode(c.mode);
        terrainEngineConfig.editorMode = c.editor;
        instance->visibilityClass = (uint8_t)c.visible;
        levelOutdoors = c.outdoorsBefore;
        instance->flags |= OBJECT_ON_SCREEN | OBJECT_IN_RANGE;
        ZD_SetEntityPosition(instance->meshEntity, 0, 0, c.z);
        EXPECT_EQ(Draw() > 0, c.drawn);
        if (c.mode == 1 && (c.editor || c.visible & (c.outdoorsBefore ? 1 : 2))) {
            EXPECT_EQ((instance->flags & OBJECT_IN_RANGE) != 0, c.inRange);
            EXPECT_EQ((instance->flags & OBJECT_ON_SCREEN) != 0, c.drawn);
        }
        // Every pass starts outdoors.
        EXPECT_EQ(levelOutdoors, 1);
    }
    // The pipeline is the one the pass started with.
    EXPECT_EQ(zdRenderState.transformMode, 0);
}

TEST_F(InstanceDrawing, TheCollisionCylinderIsSixteenStepsOfThreeLines) {
    OBJECT_TYPE* type = TreeType({true, false, false, false, false});
    OBJECT_INSTANCE* instance = CreateInstance(type, 0, 100, 400);
    instance->collisionRadius = 30;
    instance->collisionBottom = -10;
    instance->collisionTop = 50;
    collisionWireframes = 1;
    Draw();
    ASSERT_EQ(lines.size(), 48u);
    // Bottom edge, top edge, then the upright between them.
    EXPECT_EQ(lines[0], (std::pair<float, float>{90, 90}));
    EXPECT_EQ(lines[1], (std::pair<float, float>{150, 150}));
    EXPECT_EQ(lines[2], (std::pair<float, float>{90, 150}));
    const int line = ZD_FindMaterial("3DLineMat");
    ASSERT_GE(line, 0);
    const float* colour = zdMaterials.materials[line].colour;
    EXPECT_EQ(std::vector<float>(colour, colour + 3), (std::vector<float>{0, 255, 255}));
}

} // namespace

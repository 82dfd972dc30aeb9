// Entities: creation and release, placement and orientation, the start of the world transform,
// and key-frame posing (slerp of cumulative rotations, the TCB spline, the linear flag, loops,
// captured poses and blends), against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/math/matrix.h"
#include "engine/scene/entity.h"
#include "engine/scene/render_links.h"
#include "engine/scene/tnl_data.h"
#include "zdtest/math_sets.h"

namespace {

// A position key of the value (v, 0, 0) with tension, continuity and bias.
ZD_VECTOR_KEY Key(int32_t frame, float v, float tension = 0, float continuity = 0, float bias = 0,
                  int32_t flags = 0) {
    ZD_VECTOR_KEY k = {};
    k.frame = frame;
    k.flags = flags;
    k.tension = tension;
    k.continuity = continuity;
    k.bias = bias;
    k.value[0] = v;
    return k;
}

// A rotation key turning by `degrees` about z relative to the key before.
ZD_ROTATION_KEY TurnKey(int32_t frame, double degrees) {
    ZD_ROTATION_KEY k = {};
    k.frame = frame;
    double half = degrees * M_PI / 360;
    k.delta = {0, 0, (float)sin(half), (float)cos(half)};
    return k;
}

class EntityTest : public MathSetTest {
  protected:
    void SetUp() override {
        MathSetTest::SetUp();
        ZD_MemInit();
        ZD_MatrixIdentity(&zdEngine.worldTransform);
        zdRenderLinks = ZD_RENDER_LINKS{};
    }
    void TearDown() override {
        for (ZD_ENTITY* e : entities) ZD_FreeEntity(e);
        for (ZD_OBJECT* o : objects) ZD_FreeObject(o);
        zdRenderLinks = ZD_RENDER_LINKS{};
        EXPECT_EQ(ZD_MemBlockCount(), 0) << "the test left tracked blocks";
        ZD_MemShutdown();
        MathSetTest::TearDown();
    }

    // An object of n segments, freed by the fixture; animated when lastKeyFrame >= 0.
    ZD_OBJECT* MakeObject(int n, int32_t lastKeyFrame = -1) {
        ZD_OBJECT* obj = ZD_AllocObject();
        obj->segmentCount = n;
        obj->segments = (ZD_SEGMENT*)ZD_MALLOC(sizeof(ZD_SEGMENT) * n);
        for (int i = 0; i < n; ++i) {
            obj->segments[i].index = i;
            ZD_MatrixIdentity(&obj->segments[i].local);
        }
        obj->lastKeyFrame = lastKeyFrame;
        objects.push_back(obj);
        return obj;
    }
    static void SetPositionKeys(ZD_SEGMENT* seg, const std::vector<ZD_VECTOR_KEY>& keys) {
        seg->positionKeyCount = (int32_t)keys.size();
        seg->positionKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(sizeof(ZD_VECTOR_KEY) * keys.size());
        memcpy(seg->positionKeys, keys.data(), sizeof(ZD_VECTOR_KEY) * keys.size());
    }
    static void SetScaleKeys(ZD_SEGMENT* seg, const std::vector<ZD_VECTOR_KEY>& keys) {
        seg->scaleKeyCount = (int32_t)keys.size();
        seg->scaleKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(sizeof(ZD_VECTOR_KEY) * keys.size());
        memcpy(seg->scaleKeys, keys.data(), sizeof(ZD_VECTOR_KEY) * keys.size());
    }
    static void SetRotationKeys(ZD_SEGMENT* seg, const std::vector<ZD_ROTATION_KEY>& keys) {
        seg->rotationKeyCount = (int32_t)keys.size();
        seg->rotationKeys = (ZD_ROTATION_KEY*)ZD_MALLOC(sizeof(ZD_ROTATION_KEY) * keys.size());
        memcpy(seg->rotationKeys, keys.data(), sizeof(ZD_ROTATION_KEY) * keys.size());
    }
    ZD_ENTITY* Create(ZD_OBJECT* obj, const char* name = nullptr) {
        ZD_ENTITY* e = ZD_CreateEntity(obj, name);
        if (e) entities.push_back(e);
        return e;
    }
    // The entity's x position of segment 0 at a frame, from a one-segment object with these
    // position keys.
    float XAt(const std::vector<ZD_VECTOR_KEY>& keys, int32_t frame, uint32_t flags = 0) {
        ZD_OBJECT* obj = MakeObject(1, keys.back().frame);
        obj->segments[0].flags = flags;
        SetPositionKeys(&obj->segments[0], keys);
        ZD_ENTITY* e = Create(obj);
        ZD_SetEntityFrame(e, frame);
        return e->transforms[0].position[0];
    }

    std::vector<ZD_OBJECT*> objects;
    std::vector<ZD_ENTITY*> entities;
};
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(EntityTest);

TEST_P(EntityTest, CreationStartsAtTheRestTransform) {
    ZD_OBJECT* obj = MakeObject(2);
    obj->segments[1].local.m[12] = 4;
    obj->segments[1].local.m[13] = 5;
    obj->segments[1].local.m[14] = 6;
    ZD_ENTITY* e = Create(obj, "Lamp Post");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->name, "lamp post");
    EXPECT_EQ(e->object, obj);
    ZD_MATRIX identity;
    ZD_MatrixIdentity(&identity);
    EXPECT_EQ(memcmp(&e->orientation, &identity, sizeof(identity)), 0);
    EXPECT_EQ(e->scale[0], 1);
    EXPECT_EQ(e->scale[2], 1);
    EXPECT_EQ(e->reorthoCountdown, 0);
    const ZD_SEGMENT_TRANSFORM& t = e->transforms[1];
    EXPECT_EQ(t.position[0], 4);
    EXPECT_EQ(t.position[2], 6);
    EXPECT_EQ(t.scale[1], 1);
    EXPECT_EQ(t.facingAngle, 0);
    EXPECT_EQ(memcmp(&t.rotation, &identity, sizeof(identity)), 0);
    EXPECT_EQ(e->perSegment[1], 0);
    EXPECT_EQ(Create(nullptr), nullptr);
    ZD_OBJECT* unnamed = MakeObject(1);
    EXPECT_EQ(Create(unnamed)->name, nullptr);
}

TEST_P(EntityTest, CreationFreesWhatItMadeWhenMemoryRunsOut) {
    // So many segments that the transform array is refused; the name made before it goes back.
    ZD_OBJECT* obj = ZD_AllocObject();
    ZD_SEGMENT one = {};
    obj->segments = &one;
    obj->segmentCount = 20000000;
    int blocks = ZD_MemBlockCount();
    EXPECT_EQ(ZD_CreateEntity(obj, "huge"), nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocks);
    obj->segments = nullptr;
    obj->segmentCount = 0;
    ZD_FreeObject(obj);
}

TEST_P(EntityTest, PlacementSetters) {
    ZD_ENTITY* e = Create(MakeObject(1));
    ZD_SetEntityPosition(e, 1, 2, 3);
    ZD_MoveEntity(e, 10, 20, 30);
    ZD_SetEntityScale(e, 2, 3, 4);
    ZD_ScaleEntity(e, 0.5f, 2, 1);
    EXPECT_EQ(e->position[0], 11);
    EXPECT_EQ(e->position[2], 33);
    EXPECT_EQ(e->scale[0], 1);
    EXPECT_EQ(e->scale[1], 6);
    EXPECT_EQ(e->scale[2], 4);
    ZD_SetEntityRotation(e, 10, 20, 30);
    ZD_MATRIX expected;
    ZD_MatrixRotation(&expected, 10, 20, 30);
    EXPECT_EQ(memcmp(&e->orientation, &expected, sizeof(expected)), 0);
    EXPECT_EQ(e->angles[1], 20);
}

// The row vector p through the orientation.
ZD_VECTOR Turn(const ZD_MATRIX& m, ZD_VECTOR p) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8], p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10]};
}

TEST_P(EntityTest, RotationTurnsAboutTheEntitysOwnAxes) {
    ZD_ENTITY* e = Create(MakeObject(1));
    ZD_RotateEntity(e, 90, 90, 0);
    EXPECT_EQ(e->angles[0], 90);
    EXPECT_EQ(e->angles[1], 90);
    // Through Rx(90), then Ry(90): (0, 0, 1) -> (0, -1, 0) -> (0, -1, 0); (1, 0, 0) -> (0, 0, -1).
    ZD_VECTOR a = Turn(e->orientation, {0, 0, 1}), b = Turn(e->orientation, {1, 0, 0});
    EXPECT_NEAR(a.x, 0, 1e-6);
    EXPECT_NEAR(a.y, -1, 1e-6);
    EXPECT_NEAR(a.z, 0, 1e-6);
    EXPECT_NEAR(b.x, 0, 1e-6);
    EXPECT_NEAR(b.y, 0, 1e-6);
    EXPECT_NEAR(b.z, -1, 1e-6);
    // A further turn about z applies before the earlier ones: (1, 0, 0) -> (0, 1, 0) first, then
    // (0, 0, 1) and (1, 0, 0).
    ZD_RotateEntity(e, 0, 0, 90);
    ZD_VECTOR c = Turn(e->orientation, {1, 0, 0});
    EXPECT_NEAR(c.x, 1, 1e-6);
    EXPECT_NEAR(c.y, 0, 1e-6);
    EXPECT_NEAR(c.z, 0, 1e-6);
}

// A skewed orientation: columns c0 = (5, 1, 1), c1 = (0, 1, 0), c2 = (0, 3, 4).
void Skew(ZD_MATRIX* m) {
    ZD_MatrixIdentity(m);
    m->m[0] = 5, m->m[4] = 1, m->m[8] = 1;
    m->m[1] = 0, m->m[5] = 1, m->m[9] = 0;
    m->m[2] = 0, m->m[6] = 3, m->m[10] = 4;
    m->m[12] = 7;
}

TEST_P(EntityTest, ReorthonormalisationOnTheFirstTurnAndEvery2000) {
    ZD_ENTITY* e = Create(MakeObject(1));
    Skew(&e->orientation);
    ZD_RotateEntity(e, 0, 0, 0);
    // c2 = (0, 0.6, 0.8); c1 = (0, 1, 0); c0 = c1 x c2 = (0.8, 0, 0); c1 = c2 x c0 =
    // (0, 0.64, -0.48). The translation stays.
    const float expected[12] = {0.8f, 0, 0, 0, 0, 0.64f, 0.6f, 0, 0, -0.48f, 0.8f, 0};
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(e->orientation.m[k], expected[k], 1e-6) << k;
    EXPECT_EQ(e->orientation.m[12], 7);
    EXPECT_EQ(e->reorthoCountdown, 2000);
    Skew(&e->orientation);
    for (int k = 0; k < 1999; ++k) ZD_RotateEntity(e, 0, 0, 0);
    EXPECT_EQ(e->orientation.m[0], 5) << "not yet";
    ZD_RotateEntity(e, 0, 0, 0);
    EXPECT_NEAR(e->orientation.m[0], 0.8f, 1e-6);
}

TEST_P(EntityTest, TransformStartsAtEveryRootWithTheWorldMatrix) {
    struct Call {
        ZD_SEGMENT* seg;
        bool billboard;
        ZD_MATRIX world, rotation;
        const ZD_MATRIX* view;
    };
    static std::vector<Call> calls;
    calls.clear();
    zdRenderLinks.transformSegmentTree = [](ZD_ENTITY*, ZD_SEGMENT* seg, const ZD_MATRIX* w,
                                            const ZD_MATRIX* r, const ZD_MATRIX* v) {
        calls.push_back({seg, false, *w, *r, v});
    };
    zdRenderLinks.transformBillboardSegment = [](ZD_ENTITY*, ZD_SEGMENT* seg, const ZD_MATRIX* w,
                                                 const ZD_MATRIX* r, const ZD_MATRIX* v) {
        calls.push_back({seg, true, *w, *r, v});
    };
    ZD_OBJECT* obj = MakeObject(3);
    obj->segments[1].flags = ZD_SEGMENT_HAS_PARENT;
    obj->segments[2].flags = ZD_SEGMENT_FACING;
    ZD_ENTITY* e = Create(obj);
    ZD_SetEntityScale(e, 2, 3, 4);
    ZD_SetEntityPosition(e, 1, 2, 3);
    ZD_SetEntityRotation(e, 0, 0, 90);
    ZD_MatrixTranslation(&zdEngine.worldTransform, 0, 0, 100);
    ZD_TransformEntity(e);
    ZD_MatrixIdentity(&zdEngine.worldTransform);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].seg, &obj->segments[0]);
    EXPECT_FALSE(calls[0].billboard);
    EXPECT_EQ(calls[1].seg, &obj->segments[2]);
    EXPECT_TRUE(calls[1].billboard);
    // W = Scale x Rz(90) x Translation x worldTransform: x scales by 2 and turns onto y.
    const ZD_MATRIX& w = calls[0].world;
    EXPECT_NEAR(w.m[0], 0, 1e-6);
    EXPECT_NEAR(w.m[1], 2, 1e-6);
    EXPECT_NEAR(w.m[4], -3, 1e-6);
    EXPECT_NEAR(w.m[10], 4, 1e-6);
    EXPECT_EQ(w.m[12], 1);
    EXPECT_EQ(w.m[13], 2);
    EXPECT_EQ(w.m[14], 103);
    EXPECT_EQ(memcmp(&calls[0].rotation, &e->orientation, sizeof(ZD_MATRIX)), 0);
    // A frozen entity is left alone.
    calls.clear();
    e->flags |= ZD_ENTITY_FROZEN;
    ZD_TransformEntity(e);
    EXPECT_TRUE(calls.empty());
}

TEST_P(EntityTest, SplineAtAndBetweenKeys) {
    // Keys 0, 10, 40 at frames 0, 10, 20 (tension, continuity, bias 0 unless given).
    struct Case {
        const char* what;
        std::vector<ZD_VECTOR_KEY> keys;
        int32_t frame;
        float expected;
    } cases[] = {
        // u = 0.5, both tangents 10: the midpoint.
        {"two keys", {Key(0, 0), Key(10, 10)}, 5, 5},
        {"at key 1", {Key(0, 0), Key(10, 10), Key(20, 40)}, 10, 10},
        // Outgoing (10 + 30) x 10 / 20 = 20, incoming 0.5 x 2 x 30 = 30:
        // 0.5 x 10 + 0.5 x 40 + 0.125 x 20 - 0.125 x 30.
        {"tcb 0", {Key(0, 0), Key(10, 10), Key(20, 40)}, 15, 23.75f},
        // Tension 0.5 at key 1 halves its outgoing tangent to 10.
        {"tension", {Key(0, 0), Key(10, 10, 0.5f), Key(20, 40)}, 15, 22.5f},
        // Continuity 0.5: (1.5 x 10 + 0.5 x 30) x 10 / 20 = 15.
        {"continuity", {Key(0, 0), Key(10, 10, 0, 0.5f), Key(20, 40)}, 15, 23.125f},
        // Bias 0.5 at key 2, which has a key after it: incoming (0.5 x 0 + 1.5 x 30) x 10 / 20.
        {"bias", {Key(0, 0), Key(10, 10), Key(20, 40, 0, 0, 0.5f), Key(30, 40)}, 15, 24.6875f},
        // The linear flag on key 2 makes the interval ending there a straight line.
        {"linear", {Key(0, 0), Key(10, 10), Key(20, 40, 0.3f, 0.2f, 0.1f, ZD_KEY_LINEAR)}, 15, 25},
        {"single key", {Key(7, 3)}, 100, 3},
        // Before the first key: key 0 on both sides.
        {"before", {Key(5, 2), Key(10, 10)}, 0, 2},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(XAt(c.keys, c.frame), c.expected) << c.what;
}

TEST_P(EntityTest, DuplicateKeyFramesGiveAZeroTangent) {
    // Keys 1 to 3 share frame 10: at frame 10 the span around key 2 is 0.
    std::vector<ZD_VECTOR_KEY> keys = {Key(0, 0), Key(10, 5), Key(10, 6), Key(10, 7)};
    float x = XAt(keys, 10);
    EXPECT_FALSE(std::isnan(x));
    EXPECT_EQ(x, 6);
    keys.push_back(Key(20, 20));
    EXPECT_EQ(XAt(keys, 10), 6);
}

TEST_P(EntityTest, FramesBeyondTheTrackClampOrLoop) {
    std::vector<ZD_VECTOR_KEY> keys = {Key(0, 0, 0, 0, 0, ZD_KEY_LINEAR),
                                       Key(10, 10, 0, 0, 0, ZD_KEY_LINEAR),
                                       Key(20, 40, 0, 0, 0, ZD_KEY_LINEAR)};
    EXPECT_EQ(XAt(keys, 25), 40);
    EXPECT_EQ(XAt(keys, 25, ZD_SEGMENT_LOOP_KEYS), 5);
    EXPECT_EQ(XAt(keys, 20, ZD_SEGMENT_LOOP_KEYS), 40);
}

TEST_P(EntityTest, RotationsSlerpBetweenCumulativeKeys) {
    ZD_OBJECT* obj = MakeObject(1, 20);
    // Each key turns 30 degrees further about z: 0, 30, 60.
    SetRotationKeys(&obj->segments[0], {TurnKey(0, 0), TurnKey(10, 30), TurnKey(20, 30)});
    ZD_ENTITY* e = Create(obj);
    const ZD_ROTATION_KEY* keys = obj->segments[0].rotationKeys;
    EXPECT_NEAR(keys[2].absolute.z, sin(M_PI / 6), 1e-6);
    EXPECT_NEAR(keys[2].absolute.w, cos(M_PI / 6), 1e-6);
    // The engine's matrix of a turn by a about z holds cos a in m[0] and -sin a in m[1].
    struct Case {
        int32_t frame;
        double degrees;
    } cases[] = {{0, 0}, {10, 30}, {20, 60}, {5, 15}, {15, 45}, {25, 60}};
    for (const Case& c : cases) {
        ZD_SetEntityFrame(e, c.frame);
        EXPECT_NEAR(e->transforms[0].rotation.m[0], cos(c.degrees * M_PI / 180), 1e-5) << c.frame;
        EXPECT_NEAR(e->transforms[0].rotation.m[1], -sin(c.degrees * M_PI / 180), 1e-5) << c.frame;
    }
    // Creating a second entity accumulates again to the same values.
    ZD_QUATERNION before = keys[2].absolute;
    Create(obj);
    EXPECT_EQ(memcmp(&before, &keys[2].absolute, sizeof(before)), 0);
}

TEST_P(EntityTest, PositionsLoseThePivotAndScalesFollowTheirTrack) {
    ZD_OBJECT* obj = MakeObject(2, 10);
    ZD_SEGMENT* seg = &obj->segments[0];
    seg->pivot[0] = 1, seg->pivot[1] = 2, seg->pivot[2] = 3;
    SetPositionKeys(seg, {Key(0, 10), Key(10, 20, 0, 0, 0, ZD_KEY_LINEAR)});
    SetScaleKeys(seg, {Key(0, 1), Key(10, 3, 0, 0, 0, ZD_KEY_LINEAR)});
    ZD_ENTITY* e = Create(obj);
    EXPECT_EQ(e->transforms[0].position[0], 9); // posed at frame 0 on creation
    ZD_SetEntityFrame(e, 5);
    EXPECT_EQ(e->transforms[0].position[0], 14);
    EXPECT_EQ(e->transforms[0].position[1], -2);
    EXPECT_EQ(e->transforms[0].position[2], -3);
    EXPECT_EQ(e->transforms[0].scale[0], 2);
    EXPECT_EQ(e->transforms[0].scale[1], 0);
    // Segment 1 has no tracks: its rest transform stays.
    EXPECT_EQ(e->transforms[1].scale[0], 1);
}

TEST_P(EntityTest, CapturedPosesAndBlends) {
    ZD_OBJECT* obj = MakeObject(2, 10);
    ZD_SEGMENT* seg = &obj->segments[0];
    seg->pivot[0] = 1;
    SetPositionKeys(seg, {Key(0, 0), Key(10, 20, 0, 0, 0, ZD_KEY_LINEAR)});
    SetScaleKeys(seg, {Key(0, 2), Key(10, 4, 0, 0, 0, ZD_KEY_LINEAR)});
    SetRotationKeys(seg, {TurnKey(0, 0), TurnKey(10, 80)});
    ZD_ENTITY* e = Create(obj);
    // Segment 1 has no track: its elements keep what the caller put there.
    ZD_QUATERNION rotations[2] = {{}, {9, 9, 9, 9}};
    ZD_VECTOR positions[2] = {{}, {9, 9, 9}}, scales[2] = {{}, {9, 9, 9}};
    ZD_GetEntityFramePose(e, 5, rotations, positions, scales);
    EXPECT_EQ(positions[0].x, 10); // before the pivot is taken off
    EXPECT_EQ(e->transforms[0].position[0], 9);
    EXPECT_EQ(scales[0].x, 3);
    EXPECT_NEAR(rotations[0].z, sin(40 * M_PI / 360), 1e-6);
    EXPECT_EQ(rotations[1].x, 9);
    EXPECT_EQ(positions[1].x, 9);
    EXPECT_EQ(scales[1].x, 9);
    // Half way from the pose at frame 5 (40 degrees, x 10, scale 3) to frame 10 (80, 20, 4).
    ZD_BlendEntityFrame(e, 10, rotations, positions, scales, 0.5f);
    EXPECT_EQ(e->transforms[0].position[0], 14);
    EXPECT_EQ(e->transforms[0].scale[0], 3.5f);
    EXPECT_NEAR(e->transforms[0].rotation.m[0], cos(60 * M_PI / 180), 1e-5);
    // f = 0 is the captured pose, f = 1 the key pose.
    ZD_BlendEntityFrame(e, 10, rotations, positions, scales, 0);
    EXPECT_EQ(e->transforms[0].position[0], 9);
    EXPECT_NEAR(e->transforms[0].rotation.m[0], cos(40 * M_PI / 180), 1e-5);
    ZD_BlendEntityFrame(e, 10, rotations, positions, scales, 1);
    EXPECT_EQ(e->transforms[0].position[0], 19);
    EXPECT_NEAR(e->transforms[0].rotation.m[0], cos(80 * M_PI / 180), 1e-5);
}

TEST_P(EntityTest, HardwareIndexSetsThroughTheRenderer) {
    static int created, updated, freed;
    created = updated = freed = 0;
    zdRenderLinks.createEntityTnl = [](ZD_ENTITY* e) {
        ++created;
        e->indexSets[0] = (ZD_TNL_INDEX_SET***)e; // any non-null mark
    };
    zdRenderLinks.updateEntityLOD = [](ZD_ENTITY*, int table) { updated += table == 0; };
    zdRenderLinks.freeEntityTnl = [](ZD_ENTITY* e) {
        ++freed;
        e->indexSets[0] = nullptr;
    };
    ZD_OBJECT* obj = MakeObject(1);
    obj->tnl = (ZD_TNL_SEGMENT*)ZD_MALLOC(sizeof(ZD_TNL_SEGMENT));
    Create(obj);
    EXPECT_EQ(created, 0) << "no collapse map: no index sets";
    obj->tnl[0].collapseMap = (int32_t*)ZD_MALLOC(4);
    ZD_ENTITY* e = Create(obj);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(updated, 1);
    entities.pop_back();
    ZD_FreeEntity(e);
    EXPECT_EQ(freed, 1);
}

} // namespace

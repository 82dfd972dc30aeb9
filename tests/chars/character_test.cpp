// Character instances: the animation tables (start, ticks, end, block), motions finding their
// data by name, morph keys and factors, bone world matrices of a small rig, skinning of a
// two-influence vertex, skinned characters blending into a motion, attached layers, the event
// window, events and trails, and drawing with the transform mode kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "chars/character_script.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/math/matrix.h"
#include "engine/scene/render_links.h"
#include "engine/zdo_reader.h"
#include "platform/dsound/audio_output.h"
#include "render/fog.h"
#include "zdtest/character_fixture.h"
#include "zdtest/hostile_files.h"
#include "zdtest/sound_support.h"

namespace {

using namespace character_fixture;

// ---- animation tables

struct AnimationCase {
    const char* what;
    int motion;
    bool release;             // blockHold cleared after the motion starts
    std::vector<int> ticks;   // one animate each
    std::vector<int> frames;  // the frame after each
    std::vector<int> motions; // the motion after each
};

// Each case makes a fresh character, starts its motion and records frame and motion after every
// tick. Run is clamped at its end frame of 20 and then reads -2, the ended value. Walk's first 25
// ticks land on 25, and the next 10 stop at 30 instead of 35. The block motion stops at frame 10
// however many ticks follow (5, 9, 10, 10). Released, it runs on to 40 and ends there.
TEST_F(CharacterTest, AnimationTablesStartAdvanceEndAndBlock) {
    LoadPackage("ANIM", AnimPackage());
    // Ticks of 0 leave the frame and motion where CHR_SetMotion put them, as the last case shows.
    const AnimationCase cases[] = {
        {"Run to its end (20, from its data)",
         0,
         false,
         {10, 5, 10, 1},
         {10, 15, 20, 20},
         {0, 0, -2, -2}},
        {"Walk from 25 by 10 ends at 30", 1, false, {25, 10}, {25, 30}, {1, -2}},
        {"Block holds at its block frame", 2, false, {5, 4, 3, 7}, {5, 9, 10, 10}, {2, 2, 2, 2}},
        {"Block released runs to its end", 2, true, {5, 10, 30}, {5, 15, 40}, {2, 2, -2}},
        {"no ticks", 1, false, {0, 0}, {0, 0}, {1, 1}},
    };
    for (const AnimationCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance per case, so no frame, motion or blockHold carries over from the case
        // before.
        CHR_CHARACTER* ch = Make("ANIM");
        ASSERT_NE(ch, nullptr);
        // CHR_SetMotion returns the motion it started; every case here uses a valid index, so
        // anything else means the table refused it.
        ASSERT_EQ(CHR_SetMotion(ch, c.motion), c.motion);
        // Starting a motion always puts the frame back at 0, before any tick.
        EXPECT_EQ(ch->frame, 0);
        // Cleared only after CHR_SetMotion, so this overrides whatever the start left in
        // blockHold.
        if (c.release) ch->blockHold = 0;
        std::vector<int> frames, motions;
        // Frame and motion are read after each animate, so the expected lists line up one-to-one
        // with the ticks.
        for (int t : c.ticks) {
            CHR_AnimateCharacter(ch, t);
            frames.push_back(ch->frame);
            motions.push_back(ch->motion);
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(motions, c.motions);
        // Once a motion has ended, previousMotion keeps the index of the motion that ran, which is
        // the one the case started.
        if (ch->motion == CHR_MOTION_ENDED) {
            EXPECT_EQ(ch->previousMotion, c.motion);
        }
    }
}

// The motion script and the motion data list their motions in different orders, so each motion
// must be matched to its data by name rather than by position.
TEST_F(CharacterTest, MotionsFindTheirDataByNameForStartingAndPosing) {
    LoadPackage("ANIM", AnimPackage());
    CHR_CHARACTER* c = Make("ANIM");
    ASSERT_NE(c, nullptr);
    const CHR_TYPE* type = c->type;
    // For this animated layer the opaque motionData pointer holds a CHR_MOTION_DATA, whose motions
    // are in file order.
    const CHR_MOTION_DATA* body = (const CHR_MOTION_DATA*)type->layers[0].motionData;
    // Motion 0 is Run, which the data holds second.
    EXPECT_EQ(c->motion, 0);
    EXPECT_EQ(type->layers[0].motions->motions[0].dataIndex, 1);
    EXPECT_EQ(type->layers[0].motions->motions[0].endFrame, 20) << "Run's frames, not Walk's";
    // The segment's position keys are the very pointer of Run's first track, so posing points the
    // mesh at the data's keys rather than holding its own.
    EXPECT_EQ(c->layerEntities[0]->object->segments[0].positionKeys,
              body->motions[1].tracks[0].positionKeys);
    // At frame 0 Run's keys put the body at x 2 and the arm layer at x 102; Walk's keys (lines
    // below) give 1 and 101.
    EXPECT_EQ(c->layerEntities[0]->transforms[0].position[0], 2) << "posed with Run's keys";
    EXPECT_EQ(c->layerEntities[1]->transforms[0].position[0], 102) << "and so is the arm";
    EXPECT_STREQ(type->layers[0].motions->motions[0].name, "Run") << "the name as written";

    // After switching to Walk, 3 ticks pose both layers from Walk's keys at frame 3.
    EXPECT_EQ(CHR_SetMotion(c, 1), 1);
    CHR_AnimateCharacter(c, 3);
    EXPECT_EQ(c->layerEntities[0]->transforms[0].position[0], 1) << "Walk";
    EXPECT_EQ(c->layerEntities[1]->transforms[0].position[0], 101);
    // Layer 1 has its own motion table, and its Walk also ends at 30.
    EXPECT_EQ(type->layers[1].motions->motions[1].endFrame, 30);

    // Motions outside the table are refused and change nothing; a negative one does nothing.
    for (int m : {3, 63, 64, 1000}) {
        // Index 3 is just past the three motions and 63, 64 and 1000 are further out; each returns
        // -1 and leaves motion 1 at frame 3 as it was.
        EXPECT_EQ(CHR_SetMotion(c, m), -1) << m;
        EXPECT_EQ(c->motion, 1);
        EXPECT_EQ(c->frame, 3);
    }
    // A negative index also returns -1 and keeps the current motion.
    EXPECT_EQ(CHR_SetMotion(c, -1), -1);
    EXPECT_EQ(c->motion, 1);
}

// Starting a motion zeroes the x and z speed but keeps the y speed, and puts previousMotion back
// to 0 whatever it held.
TEST_F(CharacterTest, StartingAMotionKeepsTheVerticalSpeedAndMorphsStartAtTheirFirstFrame) {
    LoadPackage("ANIM", AnimPackage());
    LoadPackage("BLOB", MorphPackage());
    CHR_CHARACTER* c = Make("ANIM");
    c->speed[0] = 1, c->speed[1] = 2, c->speed[2] = 3;
    c->previousMotion = 7;
    CHR_SetMotion(c, 1);
    EXPECT_EQ(c->speed[0], 0);
    EXPECT_EQ(c->speed[1], 2);
    EXPECT_EQ(c->speed[2], 0);
    EXPECT_EQ(c->previousMotion, 0);
    // The morphing type's motion does not begin at frame 0, and a new instance starts at that
    // motion's first frame, 3.
    CHR_CHARACTER* blob = Make("BLOB");
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->frame, 3);
    // A type name that was never loaded gives no character.
    char none[] = "nosuch";
    EXPECT_EQ(CHR_CreateCharacter(none), nullptr);
}

// ---- morphing

TEST_F(CharacterTest, MorphKeysAndFactors) {
    // Only the frame numbers 0, 6 and 12 matter for finding keys and factors; the vertex pointers
    // are never read here.
    CHR_MORPH_FRAME frames[3] = {{0, nullptr, nullptr, nullptr},
                                 {6, nullptr, nullptr, nullptr},
                                 {12, nullptr, nullptr, nullptr}};
    CHR_MORPH_DATA data = {3, 0, frames};
    struct Case {
        int frame, key;
        float factor;
    };
    // The key is the one whose span holds the frame, clamped to 0 below and to count-2 above; at
    // exactly 6 the key is still 0 with factor 1. The factor is (frame - key frame) / (next frame
    // - key frame) and is not clamped: frame 20 gives key 1 with (20 - 6) / 6 = 14/6, and -3 gives
    // -3/6.
    const Case cases[] = {{-3, 0, -0.5f},   {0, 0, 0},  {3, 0, 0.5f},      {6, 0, 1},
                          {7, 1, 1 / 6.0f}, {12, 1, 1}, {20, 1, 14 / 6.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        int k = CHR_FindMorphKey(c.frame, &data);
        EXPECT_EQ(k, c.key);
        EXPECT_FLOAT_EQ(CHR_MorphKeyFactor(k, c.frame, &data), c.factor);
    }
    // With one frame there is no next frame to divide by, so the key is 0 and the factor 0 for any
    // frame.
    data.frameCount = 1;
    EXPECT_EQ(CHR_FindMorphKey(9, &data), 0);
    EXPECT_EQ(CHR_MorphKeyFactor(0, 9, &data), 0) << "one frame: nothing to move towards";
}

// Creation poses a morphing layer at its first frame, so the vertices already lie between the two
// stored frames.
TEST_F(CharacterTest, AMorphingLayerIsPosedBetweenItsFrames) {
    LoadPackage("BLOB", MorphPackage());
    CHR_CHARACTER* c = Make("BLOB");
    const ZD_VERTEX* v = c->layerEntities[0]->object->segments[0].vertices;
    // Frame 3: half way from frame 0 to frame 6.
    EXPECT_EQ(v[0].x, 3);
    EXPECT_EQ(v[2].y, 6);
    // 6 ticks from frame 3 reach frame 9.
    CHR_AnimateCharacter(c, 6);
    EXPECT_EQ(v[0].x, 6);
    EXPECT_EQ(v[0].y, 3) << "frame 9: half way from frame 6 to frame 12";
    // 10 more ticks would pass the end frame 12, so the motion ends and the mesh is left at the
    // end frame's shape.
    CHR_AnimateCharacter(c, 10);
    EXPECT_EQ(c->motion, CHR_MOTION_ENDED);
    EXPECT_EQ(v[2].y, 12) << "posed at the end frame";
}

// ---- bones and skinning

// An object of n segments, each with the given vertex count, linked as flat roots.
ZD_OBJECT* Objects(int n, int vertices) {
    // Segments are linked as flat roots: no parent, child or sibling pointers are set here, and
    // each test wires its own hierarchy.
    ZD_OBJECT* obj = ZD_AllocObject();
    obj->segments = (ZD_SEGMENT*)ZD_MALLOC(n * sizeof(ZD_SEGMENT));
    obj->segmentCount = n;
    // lastKeyFrame starts at -1, as for an object that holds no keys.
    obj->lastKeyFrame = -1;
    for (int s = 0; s < n; ++s) {
        obj->segments[s].index = s;
        obj->segments[s].vertexCount = vertices;
        // With a vertex count of 0 no vertex buffer is allocated, which fits a pure bone rig.
        if (vertices)
            obj->segments[s].vertices = (ZD_VERTEX*)ZD_MALLOC(vertices * sizeof(ZD_VERTEX));
        // World and local start at the identity, so a test that sets nothing sees untransformed
        // points.
        ZD_MatrixIdentity(&obj->segments[s].world);
        ZD_MatrixIdentity(&obj->segments[s].local);
    }
    return obj;
}

// Applies m to a row vector: out = in times m, with the translation in m[12..14], matching the
// layout ZD_MatrixTranslation fills in these tests.
void Transform(const ZD_MATRIX& m, const float in[3], float out[3]) {
    for (int k = 0; k < 3; ++k)
        out[k] = in[0] * m.m[k] + in[1] * m.m[4 + k] + in[2] * m.m[8 + k] + m.m[12 + k];
}

// A quarter turn about z in row-vector form: x goes to y, y to -x.
ZD_MATRIX QuarterTurn() {
    // With this layout m[0] and m[1] are where x goes and m[4] and m[5] where y goes: (1, 0, 0)
    // gives (0, 1, 0), and (0, 1, 0) gives (-1, 0, 0).
    ZD_MATRIX m;
    ZD_MatrixIdentity(&m);
    m.m[0] = 0, m.m[1] = 1, m.m[4] = -1, m.m[5] = 0;
    return m;
}

// Bone 1's point (1, 0, 0) is scaled to (2, 0, 0), moved by 5 to (7, 0, 0) and turned by bone 0 to
// (0, 7, 0). Bone 2's point (2, 0, 0) is 1 from its pivot and turns to (1, 1, 0). Bone 1 then
// takes it to (7, 2, 0), and bone 0 to (-2, 7, 0).
TEST_F(CharacterTest, BoneWorldMatricesOfASmallRig) {
    // Bone 0: a root turned a quarter about z; bone 1 its child, 5 along x and scaled by 2;
    // bone 2 bone 1's child, turned a quarter about its pivot (1, 0, 0).
    ZD_OBJECT* rig = Objects(3, 0);
    ZD_SEGMENT* b = rig->segments;
    b[0].child = &b[1];
    b[1].parent = &b[0];
    b[1].child = &b[2];
    b[2].parent = &b[1];
    // Only the two children are flagged as having a parent; bone 0 is the root the build starts
    // from.
    b[1].flags = b[2].flags = ZD_SEGMENT_HAS_PARENT;
    b[2].pivot[0] = 1;
    // Bone 0 is given three scale keys, although the rig allocated no key buffers, to show the
    // build cuts the count to one.
    b[0].scaleKeyCount = 3;
    ZD_ENTITY* bones = ZD_CreateEntity(rig, "bones");
    bones->transforms[0].rotation = QuarterTurn();
    bones->transforms[1].position[0] = 5;
    for (float& s : bones->transforms[1].scale) s = 2;
    bones->transforms[2].rotation = QuarterTurn();

    struct Case {
        int bone;
        float in[3], out[3];
    };
    // The lambda reads the world matrices the last build left, so every check must follow a
    // CHR_BuildBoneMatrices call.
    auto check = [&](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            float out[3];
            Transform(rig->segments[c.bone].world, c.in, out);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(out[k], c.out[k], 1e-5) << "bone " << c.bone << " axis " << k;
        }
    };
    // No extra matrices and a flag of 0: only each bone's own transform and its parents' are used.
    CHR_BuildBoneMatrices(bones, nullptr, 0);
    check({{0, {1, 0, 0}, {0, 1, 0}},
           {1, {1, 0, 0}, {0, 7, 0}},
           {1, {0, 0, 1}, {0, 5, 2}},
           {2, {2, 0, 0}, {-2, 7, 0}},
           {2, {1, 0, 0}, {0, 7, 0}}});
    EXPECT_EQ(b[0].scaleKeyCount, 1) << "bones use their first scale key only";
    EXPECT_EQ(b[1].scaleKeyCount, 0) << "a bone without scale keys gets none";

    // An extra matrix on bone 1 comes before its own transform and so moves bone 2 too.
    ZD_MATRIX extra[3];
    for (ZD_MATRIX& m : extra) ZD_MatrixIdentity(&m);
    ZD_MatrixTranslation(&extra[1], 0, 0, 3);
    // The extra matrices are passed but the flag is 0, so bone 1 stays at (0, 7, 0), unmoved by
    // the 3 along z.
    CHR_BuildBoneMatrices(bones, extra, 0);
    check({{1, {1, 0, 0}, {0, 7, 0}}});
    // With the flag at 1, bone 1's point goes to (1, 0, 3), is scaled to (2, 0, 6), moved to (7,
    // 0, 6) and turned to (0, 7, 6). Bone 2 inherits the same z of 6.
    CHR_BuildBoneMatrices(bones, extra, 1);
    check({{1, {1, 0, 0}, {0, 7, 6}}, {2, {2, 0, 0}, {-2, 7, 6}}});

    // A hierarchy that loops ends after as many bones as there are.
    b[2].sibling = &b[2];
    b[2].child = &b[0];
    CHR_BuildBoneMatrices(bones, nullptr, 0);
    // The build stops after three bones, and bone 0's matrix is still the plain quarter turn.
    check({{0, {1, 0, 0}, {0, 1, 0}}});
    // The rig never allocated scale keys, so the count set above goes back to zero before the
    // entity and object are freed.
    b[0].scaleKeyCount = 0;
    ZD_FreeEntity(bones);
    ZD_FreeObject(rig);
}

// A chain puts the last bone at x 30,000, one unit per link. In the sibling layout each bone sits
// under the root alone, at 1 + 1 = 2.
TEST_F(CharacterTest, BonesThousandsDeepOrWideGetTheirMatrices) {
    // 30,000 bones from a file, in one chain or one root above a sibling list, each one unit
    // along x from its parent.
    constexpr int kBones = 30000;
    for (bool siblings : {false, true}) {
        std::vector<uint8_t> bytes = HostileDeepZdo(kBones, siblings);
        ZD_MEMFILE file = {(char*)bytes.data(), (char*)bytes.data(), (int32_t)bytes.size(), 0};
        // The bones are loaded from a ZDO in memory, with materials skipped.
        ZD_OBJECT* rig = ZD_LoadZDOMemFile(&file, ZD_ZDO_SKIP_MATERIALS);
        ASSERT_NE(rig, nullptr);
        ZD_ENTITY* bones = ZD_CreateEntity(rig, "bones");
        // Each bone's own transform moves it one unit along x from its parent.
        for (int i = 0; i < kBones; ++i) bones->transforms[i].position[0] = 1;
        CHR_BuildBoneMatrices(bones, nullptr, 0);
        EXPECT_FLOAT_EQ(rig->segments[kBones - 1].world.m[12], siblings ? 2.0f : (float)kBones)
            << siblings;
        ZD_FreeEntity(bones);
        ZD_FreeObject(rig);
    }
}

// Bone 0's world moves by 10 along x. Bone 1 is the quarter turn plus 20 along y, so bone 1 takes
// (4, 5, 6) to (-5, 4, 6) and then to (-5, 24, 6).
TEST_F(CharacterTest, ATwoInfluenceVertexIsTheWeightedSumOfItsBones) {
    ZD_OBJECT* skeleton = Objects(2, 0);
    ZD_MatrixTranslation(&skeleton->segments[0].world, 10, 0, 0);
    skeleton->segments[1].world = QuarterTurn();
    skeleton->segments[1].world.m[13] = 20;
    ZD_ENTITY* bones = ZD_CreateEntity(skeleton, "bones");
    // Two mesh segments: weights record 0 belongs to segment 1.
    ZD_OBJECT* mesh = Objects(2, 2);
    // A marked normal to show that skinning writes positions only.
    mesh->segments[0].vertices[0].normal[0] = 77;
    // Each influence holds a bone, an offset in that bone's space and a weight; here the weights
    // 0.25 and 0.75 sum to 1.
    CHR_INFLUENCE two[2] = {{0, 1, 2, 3, 0.25f}, {1, 4, 5, 6, 0.75f}};
    // One full-weight influence on bone 0 with offset (-1, 0, 0) gives 10 - 1 = 9 along x, as
    // checked below.
    CHR_INFLUENCE one[1] = {{0, -1, 0, 0, 1}};
    // Bone 5 lies outside the two-bone skeleton; this influence sits on segment 0's second vertex,
    // which no check reads.
    CHR_INFLUENCE bad[1] = {{5, 1, 1, 1, 1}};
    CHR_WEIGHT_VERTEX last[1] = {{2, two}};
    CHR_WEIGHT_VERTEX first[2] = {{1, one}, {1, bad}};
    // Each record gives its vertex count first: record 0 has one vertex and record 1 has two.
    CHR_WEIGHT_SEGMENT records[2] = {{1, last}, {2, first}};
    CHR_WEIGHTS weights = {2, records};
    CHR_SkinVertices(mesh, bones, &weights);
    const ZD_VERTEX& v = mesh->segments[1].vertices[0];
    // 0.25 x (11, 2, 3) + 0.75 x (-5, 24, 6).
    EXPECT_FLOAT_EQ(v.x, 0.25f * 11 + 0.75f * -5);
    EXPECT_FLOAT_EQ(v.y, 0.25f * 2 + 0.75f * 24);
    EXPECT_FLOAT_EQ(v.z, 0.25f * 3 + 0.75f * 6);
    EXPECT_EQ(mesh->segments[0].vertices[0].x, 9);
    EXPECT_EQ(mesh->segments[0].vertices[0].normal[0], 77) << "normals stay";
    ZD_FreeEntity(bones);
    ZD_FreeObject(skeleton);
    ZD_FreeObject(mesh);
}

// Vertex n of segment 0 of layer j's mesh.
const ZD_VERTEX& SkinVertex(const CHR_CHARACTER* c, int j, int n) {
    // Reads the shared mesh of layer j, which whichever instance posed it last has written.
    return c->layerEntities[j]->object->segments[0].vertices[n];
}

// A tolerance of 1e-4 absorbs float error from the bone blending.
void ExpectVertex(const ZD_VERTEX& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4);
    EXPECT_NEAR(v.y, y, 1e-4);
    EXPECT_NEAR(v.z, z, 1e-4);
}

// Skinned types create bone entities per skinned layer, and the attached layer hangs from a bone
// of layer 0.
TEST_F(CharacterTest, SkinnedLayersBlendIntoAMotionAndCarryTheirAttachedLayer) {
    LoadPackage("SKIN", SkinPackage());
    CHR_CHARACTER* c = Make("SKIN");
    ASSERT_NE(c, nullptr);
    // bonesEntities is indexed by layer, with null entries for layers that are not skinned.
    ASSERT_NE(c->bonesEntities, nullptr);
    EXPECT_EQ(c->bonesEntities[1], nullptr) << "the attached layer has no bones";
    ASSERT_NE(c->bonesEntities[2], nullptr) << "each skinned layer has its own";
    // At rest the two vertices of layer 0 sit at x 5 and 11, and layer 2's first vertex at x 3.
    ExpectVertex(SkinVertex(c, 0, 0), 5, 0, 0);
    ExpectVertex(SkinVertex(c, 0, 1), 11, 0, 0);
    ExpectVertex(SkinVertex(c, 2, 0), 3, 0, 0);

    // Jump raises the root by 20; the first 20 frames blend from the pose last shown.
    CHR_SetMotion(c, 1);
    // Half way through the blend the vertex has risen 5; at frame 20 it has risen 10.
    CHR_AnimateCharacter(c, 10);
    ExpectVertex(SkinVertex(c, 0, 0), 5, 5, 0);
    ExpectVertex(SkinVertex(c, 2, 0), 4.5f, 0, 0); // the third bone of layer 2 blends too
    CHR_AnimateCharacter(c, 10);
    ExpectVertex(SkinVertex(c, 0, 0), 5, 10, 0);
    ExpectVertex(SkinVertex(c, 2, 0), 6, 0, 0);

    // The sword hangs from the hand: the hand's world matrix, at the layer's offset.
    const ZD_SEGMENT_TRANSFORM& sword = c->layerEntities[1]->transforms[0];
    EXPECT_EQ(c->type->layers[1].attachBoneIndex, 1);
    EXPECT_NEAR(sword.rotation.m[12], 10, 1e-5);
    EXPECT_EQ(sword.position[1], 5);

    // Extra bone matrices act when switched on.
    ZD_MatrixTranslation(&c->boneMatrices[0][0], 0, 0, 7);
    // Animating by 0 ticks poses again at the same frame, so only the switch below changes the
    // result.
    CHR_AnimateCharacter(c, 0);
    ExpectVertex(SkinVertex(c, 0, 0), 5, 10, 0);
    c->useBoneMatrices = 1;
    CHR_AnimateCharacter(c, 0);
    // Switched on, the extra matrix moves the vertex 3.5 along z.
    ExpectVertex(SkinVertex(c, 0, 0), 5, 10, 3.5f);
    c->useBoneMatrices = 0;

    // Ended, it keeps showing its last frame although another instance posed the shared mesh.
    CHR_AnimateCharacter(c, 30);
    EXPECT_EQ(c->motion, CHR_MOTION_ENDED);
    // Creating another instance poses the shared mesh at rest, so c's view of the vertex drops
    // back to (5, 0, 0).
    CHR_CHARACTER* other = Make("SKIN");
    ExpectVertex(SkinVertex(c, 0, 0), 5, 0, 0);
    // Animating the ended character poses the mesh again at its last frame, 40, restoring the
    // raised vertex.
    CHR_AnimateCharacter(c, 5);
    EXPECT_EQ(c->frame, 40);
    ExpectVertex(SkinVertex(c, 0, 0), 5, 10, 0);
    // The other instance poses at rest again, overwriting c's pose in the shared mesh.
    CHR_AnimateCharacter(other, 0);
    ExpectVertex(SkinVertex(c, 0, 0), 5, 0, 0);
}

// ---- events

struct WindowCase {
    // Used only as the scoped trace label.
    const char* what;
    int motion;
    std::vector<int> ticks; // -1 releases the block
    // The event frames Fired reports after each step, counted from the pool reset after creation,
    // so each list includes everything fired earlier.
    std::vector<std::vector<int>> fired;
};

// A tick from frame a to frame b fires events from a up to but not including b. From 0 to 5 fires
// 0, 5 to 10 fires 5, and 5 to 11 also reaches 10. Held at the block frame 10, the motion fires 10
// once and later ticks add nothing. After release, 10 is not fired again, and the event at 11
// fires on the second tick.
TEST_F(CharacterTest, EventsFireForTheFramesTheMotionPasses) {
    LoadPackage("ANIM", AnimPackage());
    const WindowCase cases[] = {
        {"5 by 5 stops short of 10", 0, {5, 5}, {{0}, {0, 5}}},
        {"5 by 6 reaches 10", 0, {5, 6}, {{0}, {0, 5, 10}}},
        {"no ticks fire nothing", 0, {0, 0, 1}, {{}, {}, {0}}},
        {"a held block frame fires once", 2, {12, 1, 5}, {{0, 5, 10}, {0, 5, 10}, {0, 5, 10}}},
        {"released, the motion goes on past it",
         2,
         {12, 1, -1, 1, 1, 1},
         {{0, 5, 10}, {0, 5, 10}, {0, 5, 10}, {0, 5, 10}, {0, 5, 10, 11}, {0, 5, 10, 11}}},
    };
    for (const WindowCase& w : cases) {
        SCOPED_TRACE(w.what);
        // Reset before creating, so the pool holds room for what creation fires.
        CHR_InitEmitterPool(32);
        CHR_CHARACTER* c = Make("ANIM");
        CHR_InitEmitterPool(32); // what the creation fired
        CHR_SetMotion(c, w.motion);
        for (size_t n = 0; n < w.ticks.size(); ++n) {
            if (w.ticks[n] < 0)
                c->blockHold = 0;
            else
                CHR_AnimateCharacter(c, w.ticks[n]);
            // The comparison runs after every step, including the release step, which fires
            // nothing by itself.
            EXPECT_EQ(Fired(), w.fired[n]) << "step " << n;
        }
    }
}

// Gives motion 1 (Walk) of layer 0 these events.
void SetEvents(CHR_CHARACTER* c, const std::vector<CHR_EVENT>& events) {
    // Only layer 0's Walk is changed, and the copy belongs to the type, so every instance of it
    // sees these events.
    CHR_MOTION* walk = &c->type->layers[0].motions->motions[1];
    // Frees whatever events Walk held, the loaded ones or those of an earlier call, before the
    // copy.
    if (walk->events) ZD_FREE(walk->events);
    walk->events = (CHR_EVENT*)ZD_MALLOC(events.size() * sizeof(CHR_EVENT));
    // CHR_EVENT is copied bytewise, so the caller's vector can go away after this call.
    memcpy(walk->events, events.data(), events.size() * sizeof(CHR_EVENT));
    walk->numEvents = (int32_t)events.size();
}

// The emitter's offset (1, 2, 3) is scaled by 2 to (2, 4, 6), then turned half round y to (-2, 4,
// -6) and placed at x 100, giving (98, 4, -6). Its velocity (0, 0, 3) turns to (0, 0, -3).
TEST_F(CharacterTest, EventsSetSpeedAndTrailAndStartEmittersWhereTheLayerIs) {
    LoadPackage("ANIM", AnimPackage());
    CHR_CHARACTER* c = Make("ANIM");
    CHR_InitEmitterPool(8);
    std::vector<CHR_EVENT> events(5);
    events[0].type = CHR_EVENT_SPEED;
    events[0].speed = {{1.5f, -2, 3}};
    events[1].type = CHR_EVENT_TRAIL_COLOR;
    // The colour packs red in the lowest byte, then green and blue: 1 + 2 x 256 + 3 x 65536.
    events[1].trailColor.colour = CHR_PackColor(1, 2, 3);
    events[2].type = CHR_EVENT_TRAIL;
    events[2].trail = {5, 0, 1, 0, 2};
    events[3].type = CHR_EVENT_EMITTER;
    events[3].emitter = {0, {1, 2, 3}, {0, 0, 3}, 0};
    events[4] = events[3];
    events[4].emitter.opposite = 1;
    SetEvents(c, events);
    CHR_SetCharacterPosition(c, 100, 0, 0);
    CHR_SetCharacterRotation(c, 0, 180, 0);
    ZD_SetEntityScale(c->layerEntities[0], 2, 2, 2);
    // Where the last transform put the mesh.
    ZD_MatrixTranslation(&c->layerEntities[0]->object->segments[0].world, 0, 0, 7);
    CHR_SetMotion(c, 1);
    // One tick from frame 0 fires every Walk event, including the two emitters.
    CHR_AnimateCharacter(c, 1);

    EXPECT_EQ(c->speed[0], 1.5f);
    EXPECT_EQ(c->speed[1], -2);
    EXPECT_EQ(c->speed[2], 3);
    EXPECT_EQ(c->trailColor, 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(c->trailActive, 1) << "any non-zero active flag is 1";
    EXPECT_EQ(c->trailLayer, 0);
    EXPECT_EQ(c->trailPoint1[0], 1);
    EXPECT_EQ(c->trailPoint1[1], 10);
    EXPECT_EQ(c->trailPoint2[2], 7);

    // Both emitters (the opposite flag changes nothing) start at the scaled, turned location.
    ASSERT_EQ(LiveEmitters(), 2);
    // Walks the active list from activeHead through next links until a negative index.
    for (int i = chrEmitterPool.activeHead; i >= 0; i = chrEmitterPool.slots[i].next) {
        const CHR_EMITTER& e = chrEmitterPool.slots[i];
        EXPECT_NEAR(e.position[0], 98, 1e-4);
        EXPECT_NEAR(e.position[1], 4, 1e-4);
        EXPECT_NEAR(e.position[2], -6, 1e-4);
        EXPECT_NEAR(e.velocity[2], -3, 1e-4);
        EXPECT_NEAR(e.orientation.m[0], 1, 1e-6) << "no spray: the identity";
    }

    // A spray type turns the emitter's orientation by its angles after the layer's.
    c->type->layers[0].particleSystem->emitterTypes[0].flags |= CHR_EMITTER_SPRAY;
    // The layer's half turn about y followed by the spray's half turn gives a full turn, so m[0]
    // and m[10] are back at 1.
    c->type->layers[0].particleSystem->emitterTypes[0].sprayAngles[1] = 180;
    // Reset so only the emitters of this second start are counted.
    CHR_InitEmitterPool(8);
    CHR_SetMotion(c, 1);
    CHR_AnimateCharacter(c, 1);
    ASSERT_EQ(LiveEmitters(), 2);
    const ZD_MATRIX& turned = chrEmitterPool.slots[chrEmitterPool.activeHead].orientation;
    EXPECT_NEAR(turned.m[0], 1, 1e-5) << "half a turn and half a turn";
    EXPECT_NEAR(turned.m[10], 1, 1e-5);

    // A trail with active 0 stops it.
    events[2].trail.active = 0;
    // Walk now has a single trail event with active 0, and firing it turns the trail off.
    SetEvents(c, {events[2]});
    CHR_SetMotion(c, 1);
    CHR_AnimateCharacter(c, 1);
    EXPECT_EQ(c->trailActive, 0);
}

TEST_F(CharacterTest, TrailsLeaveQuadsInTheHostsPoolWhileThereIsRoom) {
    LoadPackage("ANIM", AnimPackage());
    CHR_CHARACTER* c = Make("ANIM");
    ZD_SEGMENT* seg = &c->layerEntities[0]->object->segments[0];
    // Both trail points come from segment 0 of layer 0, vertices 1 and 2.
    c->trailSegment1 = 0, c->trailVertex1 = 1, c->trailSegment2 = 0, c->trailVertex2 = 2;
    c->trailColor = 0x030201;
    ZD_MatrixIdentity(&seg->world);
    // Starting the trail records the two points at the identity world as the previous points.
    CHR_StartTrail(c, 0);
    c->trailActive = 1;
    ZD_MatrixTranslation(&seg->world, 0, 0, 5);
    // With no pool the new points are still computed, which is what the check of z 5 reads, but no
    // quad is stored.
    CHR_UpdateTrail(c); // no pool: computed and dropped
    EXPECT_EQ(CHR_FindFreeTrail(), -1);
    EXPECT_EQ(c->trailPoint1[2], 5);

    CHR_TRAIL_QUAD quads[2] = {};
    // Slot 0 is already used, so the first free slot is 1.
    quads[0].used = 1;
    // The pool points at this local array of two quads.
    chrTrailPool = {quads, 2};
    EXPECT_EQ(CHR_FindFreeTrail(), 1);
    ZD_MatrixTranslation(&seg->world, 0, 0, 9);
    // Animating poses first and then updates the trail, so the quad spans the previous z of 5 and
    // the new z of 9.
    CHR_AnimateCharacter(c, 1); // posing, then the trail
    const CHR_TRAIL_QUAD& q = quads[1];
    EXPECT_EQ(q.used, 1);
    // A new quad starts fully opaque at 255.
    EXPECT_EQ(q.alpha, 255);
    EXPECT_EQ(q.corners[0].x, 1) << "previous point 1";
    EXPECT_EQ(q.corners[0].z, 5);
    EXPECT_EQ(q.corners[1].y, 20) << "previous point 2";
    EXPECT_EQ(q.corners[2].z, 9) << "new point 1";
    EXPECT_EQ(q.corners[3].x, 2) << "new point 2";
    // Every corner gets the trail's packed colour.
    for (int colour : q.colour) EXPECT_EQ(colour, 0x030201);
    // With both slots used the pool is full.
    EXPECT_EQ(CHR_FindFreeTrail(), -1);
    CHR_AnimateCharacter(c, 1);
    // The update still moves the trail points although no quad could be stored.
    EXPECT_EQ(c->trailPoint1[2], 9) << "full: the quad is dropped, the trail goes on";
}

TEST_F(CharacterTest, SoundEventsPlayAtTheCharacterAndAFullTableIsSkipped) {
    // Sound goes to the loopback output, so no device is needed.
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
    ASSERT_EQ(SND_InitializeSound(), 1);
    // A single instance slot: the first step sound takes it and a later one finds the table full.
    SND_CreateInstanceTable(1);
    WavSpec wav;
    wav.data = SampleBytes(SineSamples(256, 0.5f));
    WriteBytes("step.wav", BuildWav(wav));
    char step[] = "step.wav";
    ASSERT_GE(SND_LoadWav(step), 0);
    LoadPackage("ANIM", AnimPackage());
    CHR_CHARACTER* c = Make("ANIM");
    std::vector<CHR_EVENT> events(3);
    for (CHR_EVENT& e : events) {
        e.type = CHR_EVENT_SOUND;
        // Events 0 and 2 name the loaded sample; event 1, changed below, names a sample never
        // loaded.
        strcpy(e.sound.soundName, "STEP.WAV");
        e.sound.minDistance = 10;
        e.sound.maxDistance = 900;
    }
    strcpy(events[1].sound.soundName, "NONE.WAV");
    SetEvents(c, events);
    CHR_SetMotion(c, 1);
    CHR_AnimateCharacter(c, 1);
    // Slot 0 holds the sound of event 0.
    const SND_INSTANCE& played = sndState.instances[0];
    EXPECT_EQ(played.used, 1);
    EXPECT_EQ(played.source, c->layerEntities[0]) << "it follows the character";
    // The event's maximum distance of 900 is stored squared.
    EXPECT_EQ(played.maxDistanceSquared, 900.0f * 900.0f);
    EXPECT_STREQ(events[0].sound.soundName, "STEP.WAV");
    CHR_DestroyCharacter(c);
    // The character is already destroyed, so the fixture's list of made characters is emptied.
    made.clear();
    // Destroying the character clears the source of the sound it started.
    EXPECT_EQ(played.source, nullptr) << "left where the character was";
    SND_FreeInstanceTable();
    SND_ShutdownSound();
    // Puts the device output back for the tests that follow.
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
}

// ---- drawing and lifetime

std::vector<int> g_drawModes;

// Layer 2 is switched off, so only two layers of the skinned character are drawn. Each is drawn in
// transform mode 0 whatever mode was set, and the mode is restored afterwards. The unskinned
// character draws both layers in the current mode.
TEST_F(CharacterTest, DrawingSkinnedCharactersUsesTheSoftwarePipelineAndKeepsTheMode) {
    LoadPackage("ANIM", AnimPackage());
    LoadPackage("SKIN", SkinPackage());
    CHR_CHARACTER* anim = Make("ANIM");
    CHR_CHARACTER* skin = Make("SKIN");
    skin->layerActive[2] = 0;
    // The draw hook records the transform mode in force at each entity draw.
    zdRenderLinks.drawEntity = [](ZD_ENTITY*) {
        g_drawModes.push_back(zdRenderState.transformMode);
    };
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        ZD_SetTransformMode(mode);
        g_drawModes.clear();
        CHR_DrawCharacter(skin);
        EXPECT_EQ(g_drawModes, (std::vector<int>{0, 0})) << "two active layers";
        EXPECT_EQ(zdRenderState.transformMode, mode);
        g_drawModes.clear();
        CHR_DrawCharacter(anim);
        EXPECT_EQ(g_drawModes, (std::vector<int>{mode, mode}));
    }
    // Leaves mode 0 for later tests.
    ZD_SetTransformMode(0);
}

// Position (1, 2, 3) plus a move of (1, 1, 1) gives (2, 3, 4). Layer 1 is also raised by its
// offset of 5 on y, while the bones entity stays at the origin.
TEST_F(CharacterTest, PlacementMovesEveryLayerButNotTheBones) {
    LoadPackage("SKIN", SkinPackage());
    CHR_CHARACTER* c = Make("SKIN");
    CHR_SetCharacterPosition(c, 1, 2, 3);
    CHR_MoveCharacter(c, 1, 1, 1);
    EXPECT_EQ(c->layerEntities[1]->position[1], 3 + 5) << "plus the layer's offset";
    float at[3];
    CHR_GetCharacterPosition(c, at);
    EXPECT_EQ(at[0], 2);
    EXPECT_EQ(at[2], 4);
    EXPECT_EQ(c->bonesEntities[0]->position[0], 0);
    CHR_SetCharacterRotation(c, 0, 90, 0);
    EXPECT_EQ(c->layerEntities[2]->angles[1], 90);
    // 90 set and 90 more give half a turn about y, so orientation m[0] is -1.
    CHR_RotateCharacter(c, 0, 90, 0);
    EXPECT_NEAR(c->layerEntities[0]->orientation.m[0], -1, 1e-5);
}

TEST_F(CharacterTest, DestroyingACharacterGivesBackAllItMade) {
    LoadPackage("SKIN", SkinPackage());
    LoadPackage("ANIM", AnimPackage());
    CHR_InitEmitterPool(32);
    // The pool exists before the baseline is counted, so its blocks are not counted as made by the
    // character.
    int blocks = ZD_MemBlockCount();
    for (const char* name : {"SKIN", "ANIM"}) {
        CHR_CHARACTER* c = Make(name);
        ASSERT_NE(c, nullptr);
        // Animating 12 ticks exercises posing and events before the destroy.
        CHR_AnimateCharacter(c, 12);
        CHR_DestroyCharacter(c);
        made.clear();
        EXPECT_EQ(ZD_MemBlockCount(), blocks) << name;
    }
    // A null character is accepted and does nothing.
    CHR_DestroyCharacter(nullptr);
}

} // namespace

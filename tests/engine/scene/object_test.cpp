// Objects and segments: release, lookup, per-segment setters, vertex addressing, boxes, the
// vertex-array blend and clip codes.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/scene/render_links.h"
#include "engine/scene/segment_transform.h"
#include "engine/scene/tnl_data.h"
#include "engine/textures/texture_table.h"
#include "zdtest/math_sets.h"

namespace {

class ObjectTest : public MathSetTest {
  protected:
    void SetUp() override {
        MathSetTest::SetUp();
        // Tracked-block counting starts here, so the zero check in TearDown sees only blocks made
        // during this test.
        ZD_MemInit();
    }
    void TearDown() override {
        // Every test must release all it took through ZD_MALLOC, including strings from Copy, or
        // this check fails under both math sets.
        EXPECT_EQ(ZD_MemBlockCount(), 0) << "the test left tracked blocks";
        ZD_MemShutdown();
        MathSetTest::TearDown();
    }

    // A tracked copy of a string.
    static char* Copy(const char* text) {
        // Tracked allocation so the engine's release calls can free it and the block count
        // includes it; the +1 holds the terminator.
        char* s = (char*)ZD_MALLOC(strlen(text) + 1);
        strcpy(s, text);
        return s;
    }

    // An object of named segments, each with the vertices given (as x, y, z triples).
    static ZD_OBJECT* MakeObject(std::initializer_list<const char*> names,
                                 std::initializer_list<std::vector<float>> points = {}) {
        ZD_OBJECT* obj = ZD_AllocObject();
        obj->segmentCount = (int32_t)names.size();
        // The segment array comes from ZD_MALLOC, so ZD_FreeObject can release it together with
        // the object.
        obj->segments = (ZD_SEGMENT*)ZD_MALLOC(sizeof(ZD_SEGMENT) * names.size());
        // -1 is the same value ZD_CreateSpriteObject leaves in a new object.
        obj->lastKeyFrame = -1;
        int i = 0;
        for (const char* name : names) {
            obj->segments[i].name = Copy(name);
            obj->segments[i].index = i;
            ++i;
        }
        i = 0;
        // The i-th list fills segment i, so later segments can be left without vertices. A list of
        // nine floats gives three vertices.
        for (const std::vector<float>& p : points) {
            ZD_SEGMENT* seg = &obj->segments[i++];
            // Integer division, so a trailing partial triple is dropped.
            seg->vertexCount = (int32_t)p.size() / 3;
            seg->vertices = (ZD_VERTEX*)ZD_MALLOC(sizeof(ZD_VERTEX) * seg->vertexCount);
            for (int k = 0; k < seg->vertexCount; ++k) {
                seg->vertices[k].x = p[3 * k];
                seg->vertices[k].y = p[3 * k + 1];
                seg->vertices[k].z = p[3 * k + 2];
            }
        }
        return obj;
    }
};
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(ObjectTest);

TEST_P(ObjectTest, FreeObjectReleasesEverySegmentArray) {
    // Segment A gets one vertex and every other array a segment can own. Segment B gets names
    // only.
    ZD_OBJECT* obj = MakeObject({"A", "B"}, {{0, 0, 0}});
    obj->name = Copy("thing");
    ZD_SEGMENT* seg = &obj->segments[0];
    seg->faceCount = 1;
    seg->faces = (ZD_FACE*)ZD_MALLOC(sizeof(ZD_FACE));
    seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC(sizeof(ZD_SCREEN_VERTEX));
    // The reader's arrays beyond the geometry: extra coordinate sets and collapse tables.
    seg->extraUVCount = 2;
    seg->extraUV[0] = (float*)ZD_MALLOC(24);
    seg->extraUV[1] = (float*)ZD_MALLOC(24);
    seg->collapseMap = (int32_t*)ZD_MALLOC(4);
    seg->collapseOrder = (int32_t*)ZD_MALLOC(4);
    seg->rotationKeyCount = seg->positionKeyCount = seg->scaleKeyCount = 1;
    seg->rotationKeys = (ZD_ROTATION_KEY*)ZD_MALLOC(sizeof(ZD_ROTATION_KEY));
    seg->positionKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(sizeof(ZD_VECTOR_KEY));
    seg->scaleKeys = (ZD_VECTOR_KEY*)ZD_MALLOC(sizeof(ZD_VECTOR_KEY));
    // Hardware-path data with one group of two nodes.
    obj->tnl = (ZD_TNL_SEGMENT*)ZD_MALLOC(2 * sizeof(ZD_TNL_SEGMENT));
    obj->tnl[0].groupCount = 1;
    obj->tnl[0].groups = (ZD_TNL_GROUP*)ZD_MALLOC(sizeof(ZD_TNL_GROUP));
    obj->tnl[0].collapseMap = (int32_t*)ZD_MALLOC(4);
    for (int k = 0; k < 2; ++k) {
        ZD_TNL_NODE* node = (ZD_TNL_NODE*)ZD_MALLOC(sizeof(ZD_TNL_NODE));
        node->indexCopy = (uint16_t*)ZD_MALLOC(6);
        node->segmentVertex = (int32_t*)ZD_MALLOC(12);
        node->vertexData = (uint8_t*)ZD_MALLOC(36);
        // Each node is pushed at the head, so the group holds a two-node chain and each node's
        // three arrays.
        node->next = obj->tnl[0].groups[0].nodes;
        obj->tnl[0].groups[0].nodes = node;
    }
    // The count returning to zero shows that one call frees the object name, each segment's arrays
    // and keys, and the hardware-path groups with their whole node chains.
    ZD_FreeObject(obj);
    EXPECT_EQ(ZD_MemBlockCount(), 0);
    // A null object is accepted and does nothing.
    ZD_FreeObject(nullptr);
}

TEST_P(ObjectTest, FreeSegmentDataClearsTheRecord) {
    ZD_SEGMENT* seg = ZD_AllocSegment();
    ASSERT_NE(seg, nullptr);
    seg->name = Copy("S");
    seg->extraUVCount = 1;
    seg->extraUV[0] = (float*)ZD_MALLOC(24);
    seg->collapseMap = (int32_t*)ZD_MALLOC(4);
    // Each freed field is set back to null and the extra coordinate count to zero. The segment
    // record itself stays allocated and is freed with ZD_FREE below.
    ZD_FreeSegmentData(seg);
    EXPECT_EQ(seg->name, nullptr);
    EXPECT_EQ(seg->extraUV[0], nullptr);
    EXPECT_EQ(seg->extraUVCount, 0);
    EXPECT_EQ(seg->collapseMap, nullptr);
    ZD_FreeSegmentData(seg); // a second release finds nothing to free
    ZD_FREE(seg);
}

// Segments are tried in order with a case-insensitive prefix compare, and the first match wins.
// "arm" hits ARM_LEFT (1) before arm_right, and "" matches segment 0. "BODYX" is longer than
// "BODY", so it fails.
TEST_P(ObjectTest, FindSegmentByPrefixInAnyCase) {
    ZD_OBJECT* obj = MakeObject({"BODY", "ARM_LEFT", "arm_right"});
    // The lookup reaches the segments through the entity's object, so a stack entity with only
    // that field set is enough.
    ZD_ENTITY entity = {};
    entity.object = obj;
    struct Case {
        const char* prefix;
        int expected; // segment index, -1 none
    } cases[] = {{"arm", 1}, {"ARM_R", 2}, {"", 0}, {"body", 0}, {"leg", -1}, {"BODYX", -1}};
    for (const Case& c : cases) {
        ZD_SEGMENT* found = ZD_FindSegment(&entity, c.prefix);
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr) << c.prefix;
        else
            EXPECT_EQ(found, &obj->segments[c.expected]) << c.prefix;
    }
    EXPECT_EQ(ZD_FindSegment(nullptr, "arm"), nullptr);
    EXPECT_EQ(ZD_FindSegment(&entity, nullptr), nullptr);
    ZD_FreeObject(obj);
}

TEST_P(ObjectTest, SegmentSettersIgnoreABadIndex) {
    ZD_OBJECT* obj = MakeObject({"A", "B"});
    // The entity holds one transform per segment of the object.
    ZD_ENTITY* e = ZD_CreateEntity(obj, nullptr);
    ASSERT_NE(e, nullptr);
    ZD_SetSegmentPosition(e, 1, 1, 2, 3);
    // The move adds to the position just set: (1,2,3) + (10,20,30) gives (11,22,33).
    ZD_MoveSegment(e, 1, 10, 20, 30);
    ZD_SetSegmentScale(e, 0, 4, 5, 6);
    EXPECT_EQ(e->transforms[1].position[0], 11);
    EXPECT_EQ(e->transforms[1].position[2], 33);
    EXPECT_EQ(e->transforms[0].scale[1], 5);
    ZD_SEGMENT_TRANSFORM before[2];
    // Snapshot of both transforms, compared byte for byte after the bad calls.
    memcpy(before, e->transforms, sizeof(before));
    // -1, 2 (equal to segmentCount) and a huge index must all be ignored by each setter.
    for (int32_t n : {-1, 2, 1000000}) {
        ZD_SetSegmentPosition(e, n, 9, 9, 9);
        ZD_MoveSegment(e, n, 9, 9, 9);
        ZD_SetSegmentScale(e, n, 9, 9, 9);
    }
    // A null entity is ignored as well.
    ZD_SetSegmentPosition(nullptr, 0, 9, 9, 9);
    EXPECT_EQ(memcmp(before, e->transforms, sizeof(before)), 0);
    ZD_FreeEntity(e);
    ZD_FreeObject(obj);
}

TEST_P(ObjectTest, VertexAddressing) {
    ZD_VERTEX v[5] = {};
    // The two calls are inverses: pointer from index, and index from pointer distance.
    EXPECT_EQ(ZD_GetVertex(v, 3), &v[3]);
    EXPECT_EQ(ZD_VertexIndex(v, &v[3]), 3);
}

TEST_P(ObjectTest, BoxRadiusIsTheLargestHalfExtent) {
    ZD_BOX box = {};
    box.minX = -1, box.maxX = 3, box.minY = 0, box.maxY = 1, box.minZ = 0, box.maxZ = 10;
    box.centre[0] = 1, box.centre[1] = 0.5f, box.centre[2] = 5;
    // Half extents are (3-(-1))/2 = 2, (1-0)/2 = 0.5 and (10-0)/2 = 5, so the radius is 5.
    EXPECT_EQ(ZD_BoxRadius(&box), 5);
}

TEST_P(ObjectTest, SegmentAndObjectBoxes) {
    ZD_OBJECT* obj =
        MakeObject({"A", "B", "EMPTY"}, {{-1, 0, 0, 3, 1, 10, 0, 0.5f, 2}, {5, -2, 1}, {}});
    obj->segments[2].box.maxZ = 42; // a segment without vertices keeps its box
    ZD_ComputeObjectBox(obj);
    const ZD_BOX& a = obj->segments[0].box;
    EXPECT_EQ(a.minX, -1);
    EXPECT_EQ(a.maxX, 3);
    EXPECT_EQ(a.maxZ, 10);
    // Corner order: the minZ face first, as (minX,minY), (maxX,minY), (maxX,maxY), (minX,maxY),
    // then the same four at maxZ.
    const float corners[8][3] = {{-1, 0, 0},  {3, 0, 0},  {3, 1, 0},  {-1, 1, 0},
                                 {-1, 0, 10}, {3, 0, 10}, {3, 1, 10}, {-1, 1, 10}};
    EXPECT_EQ(memcmp(a.corner, corners, sizeof(corners)), 0);
    EXPECT_EQ(a.centre[0], 1);
    EXPECT_EQ(a.centre[1], 0.5f);
    EXPECT_EQ(a.radius, 5);
    EXPECT_EQ(obj->segments[2].box.maxZ, 42);
    // The object box starts from segment 0 and takes in every segment's box, the kept one too.
    const ZD_BOX& o = obj->box;
    // Object extents: x from A's -1 to B's 5, y from B's -2, z up to EMPTY's kept 42.
    EXPECT_EQ(o.minX, -1);
    EXPECT_EQ(o.maxX, 5);
    EXPECT_EQ(o.minY, -2);
    EXPECT_EQ(o.maxZ, 42);
    const float far[3] = {5, 1, 42};
    // Corner 6 is (maxX, maxY, maxZ).
    EXPECT_EQ(memcmp(o.corner[6], far, sizeof(far)), 0);
    EXPECT_EQ(o.centre[0], 2);
    // Half extents are 3, 1.5 and 21, so the radius is 21. The centre x is (-1+5)/2 = 2.
    EXPECT_EQ(o.radius, 21);
    ZD_FreeObject(obj);
}

TEST_P(ObjectTest, ObjectWithoutSegmentsGetsAZeroBox) {
    ZD_OBJECT* obj = ZD_AllocObject();
    // Fills the box with nonzero bytes, so the check shows a segmentless object overwrites it
    // rather than leaving it alone.
    memset(&obj->box, 0x7F, sizeof(obj->box));
    ZD_ComputeObjectBox(obj);
    ZD_BOX zero = {};
    EXPECT_EQ(memcmp(&obj->box, &zero, sizeof(zero)), 0);
    ZD_FreeObject(obj);
}

TEST_P(ObjectTest, LerpVertexArrayTruncatesNormals) {
    ZD_VERTEX a[2] = {}, b[2] = {}, out[2] = {};
    a[0] = {0, 10, -4, {1023, -1023, 7}, nullptr, {}};
    b[0] = {10, 20, 4, {0, 0, 8}, nullptr, {}};
    a[1].normal[0] = 100;
    ZD_SCREEN_VERTEX work;
    out[0].work = &work;
    out[0].turnedNormal[0] = 77;
    // With t = 0.5, position becomes (0+10)/2 = 5, (10+20)/2 = 15 and (-4+4)/2 = 0. Normals are
    // truncated toward zero: 511.5 gives 511, -511.5 gives -511, and 7.5 gives 7.
    ZD_LerpVertexArray(a, b, out, 2, 0.5f);
    EXPECT_EQ(out[0].x, 5);
    EXPECT_EQ(out[0].y, 15);
    EXPECT_EQ(out[0].z, 0);
    EXPECT_EQ(out[0].normal[0], 511);
    EXPECT_EQ(out[0].normal[1], -511);
    EXPECT_EQ(out[0].normal[2], 7);
    EXPECT_EQ(out[1].normal[0], 50);
    // Only position and normal are written. The output's work pointer and turned normal are left
    // as they were.
    EXPECT_EQ(out[0].work, &work);
    EXPECT_EQ(out[0].turnedNormal[0], 77);
}

TEST_P(ObjectTest, OutcodesOfCameraPoints) {
    struct Case {
        float x, y, z;
        uint16_t code;
    } cases[] = {{11, 0, 10, 0x10},   {0, -11, 10, 0x02}, {0, 0, 70000, 0x01},
                 {-20, 20, 10, 0x0C}, {5, 5, 10, 0},      {-80000, -80000, 70000, 0x0B},
                 {10, -10, 10, 0}};
    const float far = 65535;
    for (const Case& c : cases) {
        ZD_SCREEN_VERTEX v = {};
        v.camX = c.x, v.camY = c.y, v.z = c.z;
        ZD_ComputeOutcode(&v, &far);
        EXPECT_EQ(v.outcode, c.code) << c.x << " " << c.y << " " << c.z;
        // The reciprocal depth is stored alongside the code.
        EXPECT_EQ(v.invZ, 1.0f / c.z);
    }
}

// A material table of two materials (0 on texture 0, 1 on texture 1) and a texture table of a
// 64 x 32 texture named "spark" and an unnamed record.
class SpriteTest : public ObjectTest {
  protected:
    void SetUp() override {
        ObjectTest::SetUp();
        ZD_ResetMaterialState();
        ZD_InitMaterials(2);
        ZD_ResetTextureState();
        // Only record 0 is filled. Record 1 has no name set, which makes material 1 unusable for
        // sprites.
        zdTextures.textureTable = (ZD_TEXTURE*)ZD_MALLOC(2 * sizeof(ZD_TEXTURE));
        zdTextures.textureCapacity = 2;
        ZD_TEXTURE& t = zdTextures.textureTable[0];
        t.name = Copy("spark");
        t.width = 64, t.height = 32, t.uScale = 1, t.vScale = 1;
        for (int m = 0; m < 2; ++m) {
            ZD_SetMaterialName(&zdMaterials.materials[m], m ? "bare" : "flare");
            zdMaterials.materials[m].textures[0] = m;
        }
        // The sprite's low texture coordinates come out as this value rather than 0.
        zdSettings.texCoordMin = 0.01f;
    }
    void TearDown() override {
        // Only record 0's name was copied, so it is the only name freed here.
        ZD_FREE(zdTextures.textureTable[0].name);
        ZD_FREE(zdTextures.textureTable);
        ZD_ResetTextureState();
        ZD_FreeMaterials();
        // Drops the draw callback a test may install, so no stale lambda outlives the test.
        zdRenderLinks = ZD_RENDER_LINKS{};
        ObjectTest::TearDown();
    }
};
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(SpriteTest);

TEST_P(SpriteTest, SpriteQuadOfTheStageZeroTexture) {
    // Material 0 leads to texture 0 (64 x 32). That gives a centre vertex plus corners at ±64 and
    // ±32 in x and y, all facing +z.
    ZD_OBJECT* obj = ZD_CreateSpriteObject(0);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->lastKeyFrame, -1);
    ASSERT_EQ(obj->segmentCount, 1);
    const ZD_SEGMENT& seg = obj->segments[0];
    EXPECT_EQ(seg.flags, (uint32_t)ZD_SEGMENT_FACING);
    ASSERT_EQ(seg.vertexCount, 5);
    ASSERT_EQ(seg.faceCount, 2);
    const float corners[5][2] = {{0, 0}, {-64, -32}, {64, -32}, {64, 32}, {-64, 32}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(seg.vertices[i].x, corners[i][0]) << i;
        EXPECT_EQ(seg.vertices[i].y, corners[i][1]) << i;
        EXPECT_EQ(seg.vertices[i].normal[2], 1023);
        EXPECT_EQ(seg.vertices[i].work, &seg.work[i]);
    }
    // Radius is 128, while maxX stays 0, so the box is not filled from these vertices.
    EXPECT_EQ(seg.box.radius, 128);
    EXPECT_EQ(seg.box.maxX, 0);
    const ZD_FACE& f0 = seg.faces[0];
    const ZD_FACE& f1 = seg.faces[1];
    // Face 0 starts at vertex 2, and face 1 ends at vertex 4.
    EXPECT_EQ(f0.corner[0], &seg.vertices[2]);
    EXPECT_EQ(f1.cornerIndex[2], 4);
    EXPECT_EQ(f0.flags, 6);
    EXPECT_EQ(f1.material2, 0);
    EXPECT_EQ(f0.normal[2], 1023);
    // Corner 2 at (254, 254), corner 1 at (min, 254), corner 3 at (254, min), corner 4 at (min,
    // min).
    EXPECT_EQ(f0.u[0], 254);
    EXPECT_EQ(f0.v[0], 254);
    EXPECT_EQ(f0.u[1], 0.01f);
    EXPECT_EQ(f0.v[1], 254);
    EXPECT_EQ(f0.u[2], 254);
    EXPECT_EQ(f0.v[2], 0.01f);
    EXPECT_EQ(f1.u[2], 0.01f);
    EXPECT_EQ(f1.v[2], 0.01f);
    ZD_FreeObject(obj);
}

TEST_P(SpriteTest, NoSpriteWithoutAValidStageZeroTexture) {
    // Each refusal below must leave no tracked block behind.
    int blocks = ZD_MemBlockCount();
    EXPECT_EQ(ZD_CreateSpriteObject(1), nullptr) << "texture record without a name";
    // Index 2 is one past the two-material table.
    EXPECT_EQ(ZD_CreateSpriteObject(2), nullptr) << "material past the table";
    EXPECT_EQ(ZD_CreateSpriteObject(-1), nullptr);
    zdMaterials.materials[1].textures[0] = -1;
    EXPECT_EQ(ZD_CreateSpriteObject(1), nullptr) << "no texture";
    zdMaterials.materials[1].textures[0] = 7;
    // Texture 7 is past the table's capacity of 2.
    EXPECT_EQ(ZD_CreateSpriteObject(1), nullptr) << "texture past the table";
    EXPECT_EQ(ZD_MemBlockCount(), blocks);
}

TEST_P(SpriteTest, ScreenSpriteCornersInCameraSpace) {
    // Static so a captureless lambda, which converts to a plain function pointer, can record the
    // entity.
    static ZD_ENTITY* drawn;
    drawn = nullptr;
    zdRenderLinks.drawEntity = [](ZD_ENTITY* e) { drawn = e; };
    ZD_VIEWPORT& view = zdEngine.currentViewport;
    view.centreX = 320, view.centreY = 240, view.halfWidth = 320, view.halfHeight = 240;
    ZD_OBJECT* obj = ZD_CreateSpriteObject(0);
    ZD_ENTITY* e = ZD_CreateEntity(obj, nullptr);
    // Screen rectangle (10,20)-(110,60) at depth 100. Corner 1 takes (left, bottom) and corner 3
    // (right, top).
    ZD_DrawScreenSprite(e, 10, 20, 110, 60, 100);
    EXPECT_EQ(drawn, e);
    const ZD_SEGMENT& seg = obj->segments[0];
    EXPECT_TRUE(seg.flags & ZD_SEGMENT_VISIBLE);
    const ZD_SCREEN_VERTEX& v1 = seg.work[1];
    const ZD_SCREEN_VERTEX& v3 = seg.work[3];
    EXPECT_EQ(v1.x, 10);
    EXPECT_EQ(v1.y, 60);
    EXPECT_EQ(v3.x, 110);
    EXPECT_EQ(v3.y, 20);
    // Computed as (10 - 320) / 320 * 100 = -96.875.
    EXPECT_EQ(v1.camX, -96.875f);
    // Y is flipped: (240 - 60) / 240 * 100 = 75.
    EXPECT_EQ(v1.camY, 75);
    EXPECT_EQ(v1.z, 100);
    EXPECT_EQ(v1.lightStamp, 0xFBFF);
    EXPECT_EQ(v1.outcode, 0);
    // 1/100. The corner lies inside the view, so its outcode is 0.
    EXPECT_EQ(v1.invZ, 0.01f);
    ZD_FreeEntity(e);
    ZD_FreeObject(obj);
}

} // namespace

// The software segment transform and object drawing: outcodes and projection, points, box
// culling, the hierarchy's world matrices and turned normals, segment lights, camera-facing
// segments, and the entity drawing that hands visible segments to the face-list renderer.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "engine/files/memfile.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/scene/entity.h"
#include "engine/scene/render_links.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "import/importer_3ds.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "zdtest/hostile_files.h"
#include "zdtest/image_builders.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/render_fixture.h"
#include "zdtest/zdo_builder.h"

namespace {

constexpr uint16_t kUntouched = 0x7777;

ZD_MATRIX Identity() {
    ZD_MATRIX m;
    ZD_MatrixIdentity(&m);
    return m;
}

// A segment of the given vertices (each normal +z) and no faces.
ZdoSegment PointSegment(const std::string& name, const std::vector<std::array<float, 3>>& points) {
    ZdoSegment s;
    s.name = name;
    for (const auto& p : points) {
        ZdoVertex v;
        v.x = p[0], v.y = p[1], v.z = p[2];
        s.vertices.push_back(v);
    }
    return s;
}

// A front-facing unit quad from (0, 0) to (1, 1) in the xy plane of the segment, two faces.
ZdoSegment QuadSegment(const std::string& name, uint16_t material = 0) {
    ZdoSegment s = PointSegment(name, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
    ZdoFace a, b;
    a.material = a.material2 = b.material = b.material2 = material;
    const uint32_t ca[3] = {0, 1, 3}, cb[3] = {1, 2, 3};
    for (int k = 0; k < 3; ++k) a.corner[k] = ca[k], b.corner[k] = cb[k];
    s.faces = {a, b};
    return s;
}

class SegmentTransform : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZD_SetRenderMethod(kRecordingType, RecordingMethod, 0);
        ZD_InitLightSet(&zdLightState.activeLights, 4);
    }
    void TearDown() override {
        if (entity) ZD_FreeEntity(entity);
        if (object) ZD_FreeObject(object);
        zdRenderState.transformMode = 0;
        billboardRollOffset = 0;
        zdDrawEntityTnl = nullptr;
        ZD_FreeLightSet(&zdLightState.activeLights);
        RenderFixture::TearDown();
    }
    // Loads the object from memory and places an entity of it; both are freed by the fixture.
    void Place(const ZdoObject& file, float x, float y, float z) {
        std::vector<uint8_t> bytes = file.Build();
        ZD_MEMFILE memory = {};
        memory.data = (char*)bytes.data();
        memory.current = memory.data;
        memory.size = (int32_t)bytes.size();
        object = ZD_LoadZDOMemFile(&memory, 0);
        ASSERT_NE(object, nullptr);
        entity = ZD_CreateEntity(object, "test");
        ASSERT_NE(entity, nullptr);
        ZD_SetEntityPosition(entity, x, y, z);
    }
    ZD_SEGMENT& Segment(int i) { return object->segments[i]; }
    // Marks every work record of a segment so that untouched ones can be told apart.
    void MarkWork(ZD_SEGMENT& seg) {
        for (int i = 0; i < seg.vertexCount; ++i) seg.work[i].lightStamp = kUntouched;
    }
    // Sets the current viewport's fields directly: pixel bounds, centre and half sizes.
    static void Viewport(int right, int bottom, float hw, float hh) {
        ZD_VIEWPORT& vp = zdEngine.currentViewport;
        vp.left = vp.top = 0;
        vp.right = right;
        vp.bottom = bottom;
        vp.halfWidth = hw;
        vp.halfHeight = hh;
        vp.centreX = hw;
        vp.centreY = hh;
    }

    ZD_OBJECT* object = nullptr;
    ZD_ENTITY* entity = nullptr;
};

} // namespace

TEST_F(SegmentTransform, VertexOutcodesAndProjectionAsATable) {
    camera->near = 10;
    camera->far = 65535;
    Viewport(639, 479, 320, 240);
    const struct {
        float x, y, z;
        uint16_t outcode;
        float sx, sy; // screen position when projected
    } cases[] = {
        {0, 0, 5, 0x20, -1, -1},     // nearer than the near plane: not projected
        {11, 0, 10, 0x10, -1, -1},   // right of the view
        {0, -11, 10, 0x02, -1, -1},  // below
        {0, 0, 70000, 0x01, -1, -1}, // beyond the far plane
        {-20, 20, 10, 0x0C, -1, -1}, // left and above
        {5, 5, 10, 0, 480, 120},     // inside
        {0, 0, 10, 0, 320, 240},     // the centre
        {10, 10, 10, 0, 639, 0},     // on the edge: 640 clamped to the last column
        {-10, -10, 10, 0, 0, 479},   // the opposite corner, 480 clamped to the last row
    };
    std::vector<ZD_VERTEX> vertices;
    for (const auto& c : cases) {
        ZD_VERTEX v = {};
        v.x = c.x, v.y = c.y, v.z = c.z;
        vertices.push_back(v);
    }
    std::vector<ZD_SCREEN_VERTEX> work(vertices.size());
    for (ZD_SCREEN_VERTEX& w : work) w.x = w.y = -1;
    const ZD_MATRIX identity = Identity();
    ZD_TransformVertices(vertices.data(), work.data(), (int)work.size(), &identity);
    for (size_t i = 0; i < work.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(work[i].outcode, cases[i].outcode);
        EXPECT_EQ(work[i].lightStamp, 0xFBFF);
        EXPECT_FLOAT_EQ(work[i].x, cases[i].sx);
        EXPECT_FLOAT_EQ(work[i].y, cases[i].sy);
        if (cases[i].outcode != 0x20) {
            EXPECT_EQ(work[i].q, 1.0f / cases[i].z);
        }
    }
    // The union leaves out the vertex before the near plane.
    EXPECT_EQ(zdOutcodeUnion, 0x1Fu);

    // Projected texture coordinates (the water's factors) only in projection mode 1.
    zdSettings.projectionCentreU = zdSettings.projectionCentreV = 0.5f;
    zdSettings.projectionScaleU = zdSettings.projectionScaleV = 0.45f;
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        zdSettings.textureProjectionMode = (uint8_t)mode;
        ZD_SCREEN_VERTEX w = {};
        w.u = w.v = -1;
        ZD_TransformVertices(&vertices[5], &w, 1, &identity);
        EXPECT_FLOAT_EQ(w.u, mode == 1 ? 0.5f + 0.5f * 0.45f : -1);
        EXPECT_FLOAT_EQ(w.v, mode == 1 ? 0.5f - 0.5f * 0.45f : -1);
    }
    zdSettings.textureProjectionMode = 0;
}

TEST_F(SegmentTransform, PointsKeepCameraCoordinatesAndOutcodes) {
    camera->near = 10;
    camera->far = 1000;
    ZD_MATRIX shift;
    ZD_MatrixTranslation(&shift, 0, 0, 10);
    const float points[4][3] = {{0, 0, -6}, {3, -2, 0}, {30, 0, 0}, {0, 0, 1200}};
    const float expected[4][3] = {{0, 0, 4}, {3, -2, 10}, {30, 0, 10}, {0, 0, 1210}};
    const uint32_t codes[4] = {0x20, 0, 0x10, 0x01};
    float out[4][3];
    uint32_t outcodes[4];
    ZD_TransformPoints(points, out, outcodes, 4, &shift);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcodes[i], codes[i]);
        for (int c = 0; c < 3; ++c) EXPECT_FLOAT_EQ(out[i][c], expected[i][c]);
    }
}

TEST_F(SegmentTransform, BoxCullingAsATable) {
    const struct {
        const char* what;
        float x, y, z;
        uint32_t flags;
        int hardware;
        bool visible, transformed, inside;
    } cases[] = {
        {"inside the view", -0.5f, -0.5f, 10, 0, 0, true, true, true},
        {"every corner right of the view", 20, 0, 10, 0, 0, false, false, false},
        {"across the right plane", 9.5f, 0, 10, 0, 0, true, true, false},
        {"behind the camera", 0, 0, -5, 0, 0, false, false, false},
        {"beyond the far plane", 0, 0, 2000, 0, 0, false, false, false},
        {"outside, never culled", 20, 0, 10, ZD_SEGMENT_NEVER_CULL, 0, true, true, false},
        {"hardware segment, hardware pipeline", 0, 0, 10, ZD_SEGMENT_HARDWARE, 1, true, false,
         false},
        {"hardware segment, software pipeline", -0.5f, -0.5f, 10, ZD_SEGMENT_HARDWARE, 0, true,
         true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZdoObject file;
        file.segments = {QuadSegment("quad")};
        Place(file, c.x, c.y, c.z);
        ZD_SEGMENT& seg = Segment(0);
        MarkWork(seg);
        // The reader keeps the hardware flag only with hardware-path data: set it here.
        seg.flags |= c.flags | ZD_SEGMENT_VISIBLE | ZD_SEGMENT_INSIDE_VIEW;
        zdRenderState.transformMode = c.hardware;
        ZD_TransformEntity(entity);
        zdRenderState.transformMode = 0;
        EXPECT_EQ((seg.flags & ZD_SEGMENT_VISIBLE) != 0, c.visible);
        EXPECT_EQ(seg.work[0].lightStamp != kUntouched, c.transformed);
        if (c.transformed) {
            EXPECT_EQ((seg.flags & ZD_SEGMENT_INSIDE_VIEW) != 0, c.inside);
        }
        // The box corners are in camera space whatever the verdict: corner 0 is (min x, min y).
        EXPECT_FLOAT_EQ(seg.box.viewCorner[0][0], c.x);
        EXPECT_FLOAT_EQ(seg.box.viewCorner[0][2], c.z);
        ZD_FreeEntity(entity);
        ZD_FreeObject(object);
        entity = nullptr;
        object = nullptr;
    }
}

TEST_F(SegmentTransform, LevelOfDetailTransformsTheFirstVerticesOnly) {
    std::vector<std::array<float, 3>> points;
    for (int i = 0; i < 101; ++i) points.push_back({(float)i * 0.01f, 0, 0});
    ZdoObject file;
    file.segments = {PointSegment("detail", points)};
    for (int i = 0; i < 101; ++i) {
        file.segments[0].collapseMap.push_back(i > 0 ? i - 1 : 0);
        file.segments[0].collapseOrder.push_back(i);
    }
    Place(file, 0, 0, 10);
    ZD_SEGMENT& seg = Segment(0);
    ASSERT_NE(seg.collapseMap, nullptr);
    for (float factor : {0.5f, 1.0f}) {
        SCOPED_TRACE(factor);
        MarkWork(seg);
        zdRenderState.lodFactor = factor;
        ZD_TransformEntity(entity);
        const int n = factor == 1.0f ? 101 : 50;
        EXPECT_EQ(zdRenderState.lodLimit, n);
        EXPECT_NE(seg.work[n - 1].lightStamp, kUntouched);
        if (n < 101) {
            EXPECT_EQ(seg.work[n].lightStamp, kUntouched);
        }
    }
    zdRenderState.lodFactor = 1.0f;
}

TEST_F(SegmentTransform, HierarchyPlacesChildrenAndTurnsTheirNormals) {
    // Root A (pivot (1, 0, 0)) with child B; B has a sibling C. B and C turn their normals.
    ZdoObject file;
    file.segments = {PointSegment("a", {{2, 0, 0}}), PointSegment("b", {{1, 0, 0}}),
                     PointSegment("c", {{0, 0, 0}})};
    file.segments[0].pivot[0] = 1;
    file.segments[0].child = 1;
    file.segments[1].parent = 0;
    file.segments[1].sibling = 2;
    file.segments[2].parent = 0;
    file.segments[1].local[12] = 3; // B rests 3 along x in A's space
    for (int s : {1, 2}) {
        file.segments[s].flags = ZD_SEGMENT_TURN_NORMALS | ZD_SEGMENT_HAS_PARENT;
        file.segments[s].vertices[0].normal[0] = 1024;
        file.segments[s].vertices[0].normal[2] = 0;
    }
    Place(file, 0, 0, 10);
    // A is scaled by 2 and turned a quarter about z (+x to +y) about its pivot.
    ZD_MatrixRotation(&entity->transforms[0].rotation, 0, 0, 90);
    entity->transforms[0].scale[0] = entity->transforms[0].scale[1] = 2;
    entity->transforms[0].scale[2] = 2;
    // C turns a quarter about y of its own (+x to -z).
    ZD_MatrixRotation(&entity->transforms[2].rotation, 0, 90, 0);
    ZD_TransformEntity(entity);

    const struct {
        int segment;
        float x, y, z;
    } positions[] = {
        {0, 1, 2, 10},  // (2,0,0) -> pivot -> (1,0,0) x2 -> (2,0,0) turned -> (0,2,0) + pivot
        {1, 1, 6, 10},  // B's (1,0,0) + rest (3,0,0) = (4,0,0) through A: (3,0,0)x2 turned + pivot
        {2, 1, -2, 10}, // C's origin sits at A's pivot, turned: (-1,0,0)x2 -> (0,-2,0) + pivot
    };
    for (const auto& p : positions) {
        SCOPED_TRACE(p.segment);
        const ZD_SCREEN_VERTEX& w = Segment(p.segment).work[0];
        EXPECT_NEAR(w.camX, p.x, 1e-4);
        EXPECT_NEAR(w.camY, p.y, 1e-4);
        EXPECT_NEAR(w.z, p.z, 1e-4);
    }
    // The children's normals turn with their parent: B's +x becomes +y; C turns +x to -z first
    // and A's turn about z leaves that alone.
    const ZD_VERTEX& b = Segment(1).vertices[0];
    EXPECT_EQ(b.turnedNormal[0], 0);
    EXPECT_EQ(b.turnedNormal[1], 1024);
    EXPECT_EQ(b.turnedNormal[2], 0);
    const ZD_VERTEX& c = Segment(2).vertices[0];
    EXPECT_EQ(c.turnedNormal[0], 0);
    EXPECT_EQ(c.turnedNormal[1], 0);
    EXPECT_EQ(c.turnedNormal[2], -1024);
    // Both children were handed A's rotation (after the entity's orientation); A the entity's.
    for (int s : {1, 2}) EXPECT_EQ(Segment(s).parentRotation.m[1], 1.0f) << s;
    EXPECT_EQ(Segment(0).parentRotation.m[0], 1.0f);
    // A's world matrix takes its origin round the pivot: (-1,0,0) x2, turned, + pivot + entity.
    ZD_SCREEN_VERTEX origin = {};
    const float zero[3] = {0, 0, 0};
    zdMath.ZD_TransformVertex(zero, &Segment(0).world, &origin);
    EXPECT_NEAR(origin.camX, 1, 1e-4);
    EXPECT_NEAR(origin.camY, -2, 1e-4);
    EXPECT_NEAR(origin.z, 10, 1e-4);
}

TEST_F(SegmentTransform, SegmentLightsMoveIntoCameraSpace) {
    ZdoObject file;
    file.segments = {QuadSegment("lamp")};
    Place(file, 0, 0, 10);
    ZD_SEGMENT& seg = Segment(0);
    ZD_InitLightSet(&seg.lights, 2);
    seg.lights.count = 2;
    ZD_SetLightPosition(&seg.lights, 0, 0, 1, 0);
    ZD_SetLightPosition(&seg.lights, 1, 3, 0, 0);
    ZD_EnableLight(&seg.lights, 0);
    zdLightState.activeLights.count = 0;
    ZD_TransformEntity(entity);
    EXPECT_FLOAT_EQ(seg.lights.lights[0].viewPosition[1], 1);
    EXPECT_FLOAT_EQ(seg.lights.lights[0].viewPosition[2], 10);
    EXPECT_FLOAT_EQ(seg.lights.lights[1].viewPosition[0], 3);
    // Only the enabled light joins the frame's active lights.
    EXPECT_EQ(zdLightState.activeLights.count, 1);
    EXPECT_FLOAT_EQ(zdLightState.activeLights.lights[0].viewPosition[2], 10);
    ZD_FreeLightSet(&seg.lights);
}

TEST_F(SegmentTransform, CameraFacingSegmentsAsATable) {
    const struct {
        const char* what;
        float roll, offset, facing, sx, sy;
        float x1, y1; // camera x, y of corner 1 (vertex (-1, -1))
    } cases[] = {
        {"unturned", 0, 0, 0, 1, 1, -1, -1},
        {"facing a quarter", 0, 0, 90, 1, 1, 1, -1},
        {"camera roll and facing angle add", 30, 0, 60, 1, 1, 1, -1},
        {"roll offset takes the roll back", 90, 90, 0, 1, 1, -1, -1},
        {"entity scale", 0, 0, 0, 2, 3, -2, -3},
    };
    ZdoObject file;
    file.segments = {
        PointSegment("sprite", {{0, 0, 0}, {-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}})};
    file.segments[0].flags = ZD_SEGMENT_FACING;
    Place(file, 0, 0, 10);
    ZD_SEGMENT& seg = Segment(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        camera->roll = c.roll;
        billboardRollOffset = c.offset;
        entity->transforms[0].facingAngle = c.facing;
        ZD_SetEntityScale(entity, c.sx, c.sy, 1);
        ZD_TransformEntity(entity);
        ASSERT_TRUE(seg.flags & ZD_SEGMENT_VISIBLE);
        EXPECT_FLOAT_EQ(seg.box.viewCentre[2], 10);
        const ZD_SCREEN_VERTEX& w = seg.work[1];
        EXPECT_NEAR(w.camX, c.x1, 1e-5);
        EXPECT_NEAR(w.camY, c.y1, 1e-5);
        EXPECT_FLOAT_EQ(w.z, 10);
        EXPECT_EQ(w.outcode, 0);
        EXPECT_EQ(w.lightStamp, 0xFBFF);
        // Projected on the 64 x 64 viewport (centre 32, half size 32).
        EXPECT_NEAR(w.x, 32 + c.x1 / 10 * 32, 1e-3);
        EXPECT_NEAR(w.y, 32 - c.y1 / 10 * 32, 1e-3);
    }
    camera->roll = 0;
    billboardRollOffset = 0;

    // Culled by the centre's depth and the box radius (1) against near 1 and far 1000.
    const struct {
        float z;
        uint32_t flags;
        bool visible;
    } depths[] = {{0.5f, 0, true},
                  {-0.5f, 0, false},
                  {1000.5f, 0, true},
                  {1001.5f, 0, false},
                  {-0.5f, ZD_SEGMENT_NEVER_CULL, true}};
    for (const auto& d : depths) {
        SCOPED_TRACE(d.z);
        seg.flags = ZD_SEGMENT_FACING | d.flags;
        ZD_SetEntityPosition(entity, 0, 0, d.z);
        ZD_TransformEntity(entity);
        EXPECT_EQ((seg.flags & ZD_SEGMENT_VISIBLE) != 0, d.visible);
    }
}

TEST_F(SegmentTransform, EntityDrawingHandsVisibleSegmentsToTheFaceList) {
    const int material = 0;
    ZdoObject file;
    ZdoMaterial m;
    m.name = "rec";
    m.type = kRecordingType;
    file.materials = {m};
    file.segments = {QuadSegment("near", material), QuadSegment("far", material)};
    file.segments[0].extraUV = {std::vector<float>(12, 0.25f), std::vector<float>(12, 0.5f)};
    file.segments[1].local[14] = 5000; // beyond the far plane: culled
    Place(file, -0.5f, -0.5f, 10);
    Record();
    ZD_TransformEntity(entity);
    Calls();
    ZD_DrawEntity(entity);
    // One segment drawn: its two faces, each with its method call, after the one-pair format.
    EXPECT_EQ(g_methodCalls.size(), 2u);
    EXPECT_EQ(Draws().size(), 2u);
    EXPECT_EQ(Calls().front(), "SetVertexShader(0x000001C4)");
    EXPECT_EQ(zdRenderState.layerSetCount, 2);
    EXPECT_EQ(zdRenderState.layerSets, Segment(0).extraUV);
    EXPECT_EQ(zdRenderState.lodVertexCount, 4);

    // In the hardware pipeline, an object without hardware-path data is drawn by the software
    // pipeline and the mode is on again afterwards.
    ZD_SetTransformMode(1);
    g_methodCalls.clear();
    Calls();
    ZD_DrawEntity(entity);
    EXPECT_EQ(g_methodCalls.size(), 2u);
    EXPECT_EQ(zdRenderState.transformMode, 1);
    std::vector<std::string> calls = Calls();
    EXPECT_EQ(calls.back(), "SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW)");

    // With hardware-path data the hardware pipeline's drawing takes the entity.
    static ZD_ENTITY* handed;
    handed = nullptr;
    zdDrawEntityTnl = [](ZD_ENTITY* e) { handed = e; };
    ZD_TNL_SEGMENT* keep = object->tnl;
    object->tnl = reinterpret_cast<ZD_TNL_SEGMENT*>(&handed); // any non-null marker
    g_methodCalls.clear();
    ZD_DrawEntity(entity);
    object->tnl = keep;
    EXPECT_EQ(handed, entity);
    EXPECT_TRUE(g_methodCalls.empty());
    ZD_SetTransformMode(0);

    // A hidden entity draws nothing.
    entity->flags |= ZD_ENTITY_HIDDEN;
    Calls();
    ZD_DrawEntity(entity);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(SegmentTransform, TheWalkKeepsTheOrderOfTheRecursion) {
    // Root a with children b and c (b's sibling), b with child d, c with child e; root f. Each
    // segment finishes (lights, culling, vertices) after its later siblings and its children:
    // the frame's active lights come in that order.
    constexpr uint32_t P = ZD_SEGMENT_HAS_PARENT;
    const struct {
        const char* name;
        uint32_t flags;
        int32_t child, sibling, parent;
    } tree[] = {{"a", 0, 1, -1, -1}, {"b", P, 3, 2, 0},   {"c", P, 4, -1, 0},
                {"d", P, -1, -1, 1}, {"e", P, -1, -1, 2}, {"f", 0, -1, -1, -1}};
    ZdoObject file;
    for (const auto& t : tree) {
        ZdoSegment s = QuadSegment(t.name);
        s.flags = t.flags;
        s.child = t.child, s.sibling = t.sibling, s.parent = t.parent;
        file.segments.push_back(s);
    }
    Place(file, 0, 0, 10);
    for (int i = 0; i < 6; ++i) {
        ZD_LIGHT_SET& set = Segment(i).lights;
        ZD_InitLightSet(&set, 1);
        set.count = 1;
        ZD_SetLightPosition(&set, 0, (float)i, 0, 0);
        ZD_EnableLight(&set, 0);
    }
    ZD_FreeLightSet(&zdLightState.activeLights);
    ZD_InitLightSet(&zdLightState.activeLights, 8);
    ZD_TransformEntity(entity);
    std::string order;
    for (int i = 0; i < zdLightState.activeLights.count; ++i)
        order += tree[(int)zdLightState.activeLights.lights[i].viewPosition[0]].name;
    EXPECT_EQ(order, "ecdbaf");
    for (int i = 0; i < 6; ++i) ZD_FreeLightSet(&Segment(i).lights);
}

TEST_F(SegmentTransform, HierarchiesThousandsDeepOrWideArePosedAndDrawn) {
    // 10,000 segments in a child chain, or one root above a sibling list of the rest, from a ZDO
    // file and from a 3DS keyframer: each segment is placed one unit above its parent.
    constexpr int kSegments = 10000;
    const struct {
        const char* what;
        bool tds, siblings;
        float lastY; // the last segment's height above the entity
    } cases[] = {{"ZDO chain", false, false, kSegments},
                 {"ZDO sibling list", false, true, 2},
                 {"3DS chain", true, false, kSegments},
                 {"3DS sibling list", true, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes =
            c.tds ? HostileDeep3ds(kSegments, c.siblings) : HostileDeepZdo(kSegments, c.siblings);
        ZD_MEMFILE memory = {(char*)bytes.data(), (char*)bytes.data(), (int32_t)bytes.size(), 0};
        object = c.tds ? ZD_Load3DSMemFile(&memory, 1.0f, 0) : ZD_LoadZDOMemFile(&memory, 0);
        ASSERT_NE(object, nullptr);
        ASSERT_EQ(object->segmentCount, kSegments);
        entity = ZD_CreateEntity(object, "deep");
        ASSERT_NE(entity, nullptr);
        ZD_SetEntityPosition(entity, 0, 0, 10);
        for (int i = 0; i < kSegments; ++i) {
            entity->transforms[i].position[0] = entity->transforms[i].position[2] = 0;
            entity->transforms[i].position[1] = 1;
        }
        ZD_SetEntityFrame(entity, 0);
        ZD_TransformEntity(entity);
        ZD_DrawEntity(entity);
        EXPECT_FLOAT_EQ(Segment(kSegments - 1).world.m[13], c.lastY);
        EXPECT_FLOAT_EQ(Segment(kSegments - 1).world.m[14], 10);
        ZD_FreeEntity(entity);
        ZD_FreeObject(object);
        entity = nullptr;
        object = nullptr;
    }
}

namespace {

// A 128 x 128 frame for the picture of a whole object.
class ObjectPicture : public SegmentTransform {
  protected:
    ObjectPicture() { frameWidth = frameHeight = 128; }
    void SetUp() override {
        SegmentTransform::SetUp();
        ZDGFX_InitTextures(4);
        zdSettings.maxTextureWidth = zdSettings.maxTextureHeight = 256;
        ZD_SetTextureFormat(ZD_TEXFMT_ARGB_8888);
    }
    void TearDown() override {
        if (entity) ZD_FreeEntity(entity);
        if (object) ZD_FreeObject(object);
        entity = nullptr;
        object = nullptr;
        ZDGFX_FreeAllTextures();
        ZD_FreeLightSet(&lights);
        SegmentTransform::TearDown();
    }
    // The frame: lights into camera space, the entity transformed and drawn, the scene ended.
    void DrawFrame() {
        ZD_BeginFrame();
        ZD_TransformLights(&lights);
        ZD_TransformEntity(entity);
        ZD_DrawEntity(entity);
        ZD_EndScene();
    }
    ZD_LIGHT_SET lights = {};
};

} // namespace

TEST_F(ObjectPicture, ZdoCubeLitAndTextured) {
    // The checkered texture; no ambient light, one white light above, left and in front.
    CubeSceneTextureAndLight(&lights);
    ZdoSave("cube.zdo", ZdoCubeObject(T_GOURAUD_TEXTURED8).Build());
    object = LoadZDO("cube.zdo", 0);
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->segments[0].faceCount, 12);
    entity = ZD_CreateEntity(object, "cube");
    ZD_SetEntityPosition(entity, 0, 0, 4.5f);
    // Turned so that the top (+y), the +x and the -z faces look at the camera.
    ZD_SetEntityRotation(entity, -30, 40, 0);
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
    DrawFrame();
    SaveFrame();

    // The corners of the frame keep the background.
    for (const auto& p :
         {std::pair{2, 2}, std::pair{125, 2}, std::pair{2, 125}, std::pair{125, 125}})
        EXPECT_EQ(BackBufferPixel(p.first, p.second) & 0xFFFFFF, 0x203040u);
    // One point on each face that looks at the camera: the face's own material colour (the
    // other channels stay dark without ambient light), lit by how the turned face looks at the
    // light. With the face normals turned by x -30 then y 40 degrees, the light's unit direction
    // (-0.31, 0.41, -0.86) gives cosines of 0.78 (top), 0.54 (front) and 0.32 (right): the top's
    // point on a white texel is 0.78 x 255; the others lie on the checker's 150 or 255 or
    // between.
    const struct {
        const char* face;
        int x, y;
        int channel; // bit shift of the lit channel
        double low, high;
    } points[] = {{"top, +y, green", 62, 53, 8, 195, 203},
                  {"front, -z, blue", 54, 70, 0, 0.54 * 150 - 4, 0.54 * 255 + 4},
                  {"front, -z, blue, at the centre", 64, 64, 0, 0.54 * 150 - 4, 0.54 * 255 + 4},
                  {"right, +x, red", 75, 65, 16, 0.32 * 150 - 4, 0.32 * 255 + 4}};
    for (const auto& p : points) {
        SCOPED_TRACE(p.face);
        const DWORD pixel = BackBufferPixel(p.x, p.y);
        for (int shift : {0, 8, 16}) {
            const int value = (int)((pixel >> shift) & 0xFF);
            if (shift == p.channel) {
                EXPECT_GE(value, p.low);
                EXPECT_LE(value, p.high);
            } else {
                EXPECT_LE(value, 2) << shift;
            }
        }
    }
}

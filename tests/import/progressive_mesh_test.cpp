// The progressive-mesh builder on meshes made in code, through both variants (segment vertices
// and faces; hardware-path nodes): the collapse order of a triangle, an unused vertex and a flat
// square, the tie-break between equal costs, the detail property over every vertex limit,
// degenerate faces, refused meshes that keep their old tables, several buffer nodes, device
// buffers renumbered with the tables, and tables that survive the object writer and reader.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/tnl_data.h"
#include "engine/zdo_reader.h"
#include "import_fixture.h"
#include "import/progressive_mesh.h"
#include "import/zdo_writer.h"
#include "import_fixture.h"
#include "zdtest/soft_device.h"
#include "zdtest/test_folder.h"
#include "zdtest/zdo_builder.h"

namespace {

struct P3 {
    float x, y, z;
    bool operator==(const P3& o) const { return x == o.x && y == o.y && z == o.z; }
};

// A segment of the given vertices and triangles, with a hardware-path twin: one node (or one
// node per part, when `parts` splits the vertices) holding the same positions and indices.
ZdoSegment MeshSegment(const std::vector<P3>& points, const std::vector<uint32_t>& triangles,
                       int parts = 1) {
    ZdoSegment s;
    s.name = "mesh";
    for (const P3& p : points) {
        ZdoVertex v;
        v.x = p.x, v.y = p.y, v.z = p.z;
        s.vertices.push_back(v);
    }
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        ZdoFace f;
        for (int k = 0; k < 3; k++) f.corner[k] = triangles[i + k];
        s.faces.push_back(f);
    }
    s.hasTnl = true;
    const uint32_t per = (uint32_t)points.size() / (uint32_t)parts;
    for (int part = 0; part < parts; part++) {
        const uint32_t first = per * (uint32_t)part;
        ZdoTnlNode node;
        node.fvf = 0x002;
        node.stride = 12;
        node.vertexCount = per;
        for (uint32_t i = 0; i < per; i++) {
            node.segmentVertex.push_back((int32_t)(first + i));
            const P3& p = points[first + i];
            const uint8_t* b = (const uint8_t*)&p;
            node.vertexData.insert(node.vertexData.end(), b, b + 12);
        }
        for (size_t i = 0; i + 2 < triangles.size(); i += 3)
            if (triangles[i] >= first && triangles[i] < first + per)
                for (int k = 0; k < 3; k++)
                    node.indices.push_back((uint16_t)(triangles[i + k] - first));
        s.tnl.groups.push_back({0, {node}});
    }
    return s;
}

// A grid of quads in x and z with heights from `height`, two triangles a quad.
ZdoSegment GridSegment(int quads, const std::function<float(int, int)>& height) {
    std::vector<P3> points;
    for (int z = 0; z <= quads; z++)
        for (int x = 0; x <= quads; x++) points.push_back({(float)x, height(x, z), (float)z});
    std::vector<uint32_t> triangles;
    auto at = [&](int x, int z) { return (uint32_t)(z * (quads + 1) + x); };
    for (int z = 0; z < quads; z++)
        for (int x = 0; x < quads; x++) {
            const uint32_t c[4] = {at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1)};
            triangles.insert(triangles.end(), {c[0], c[2], c[1], c[0], c[3], c[2]});
        }
    return MeshSegment(points, triangles);
}

float Bumps(int x, int z) {
    return std::sin((float)x * 1.3f) * std::cos((float)z * 0.7f) + 0.1f * (float)(x * z % 3);
}

// The two views of a built segment: positions in the new numbering, triangles, and tables.
struct Built {
    std::vector<P3> positions;
    std::vector<int32_t> triangles;
    std::vector<int32_t> map;
    std::vector<int32_t> order;
    int32_t ordered = 0;
};

Built Software(const ZD_SEGMENT& s) {
    Built b;
    for (int32_t i = 0; i < s.vertexCount; i++)
        b.positions.push_back({s.vertices[i].x, s.vertices[i].y, s.vertices[i].z});
    for (int32_t f = 0; f < s.faceCount; f++)
        for (int k = 0; k < 3; k++) {
            const ZD_FACE& face = s.faces[f];
            if (face.corner[k]) {
                EXPECT_EQ(face.corner[k], &s.vertices[face.cornerIndex[k]]);
            }
            b.triangles.push_back(face.cornerIndex[k]);
        }
    if (s.collapseMap) {
        b.map.assign(s.collapseMap, s.collapseMap + s.vertexCount);
        b.order.assign(s.collapseOrder, s.collapseOrder + s.vertexCount);
    }
    b.ordered = s.collapseOrdered;
    return b;
}

Built Hardware(const ZD_TNL_SEGMENT& t) {
    Built b;
    for (int32_t g = 0; g < t.groupCount; g++)
        for (const ZD_TNL_NODE* n = t.groups[g].nodes; n; n = n->next) {
            const int32_t base = (int32_t)b.positions.size();
            for (int32_t e = 0; e < n->vertexCount; e++) {
                P3 p;
                memcpy(&p, n->vertexData + (size_t)e * (size_t)n->stride, 12);
                b.positions.push_back(p);
            }
            for (int32_t i = 0; i < n->indexCount; i++)
                b.triangles.push_back(base + n->indexCopy[i]);
        }
    if (t.collapseMap) {
        b.map.assign(t.collapseMap, t.collapseMap + t.vertexCount);
        b.order.assign(t.collapseOrder, t.collapseOrder + t.vertexCount);
    }
    b.ordered = t.collapseOrdered;
    return b;
}

// The place of the vertex at p in the new numbering.
int32_t PlaceOf(const Built& b, P3 p) {
    for (size_t i = 0; i < b.positions.size(); i++)
        if (b.positions[i] == p) return (int32_t)i;
    return -1;
}

// Follows the map from a vertex until it is below the limit (at most n steps); -1 when it
// never gets there.
int32_t Walk(const Built& b, int32_t index, int32_t limit) {
    const int32_t n = (int32_t)b.map.size();
    for (int32_t steps = 0; steps <= n; steps++) {
        if (index < limit) return index;
        const int32_t next = b.map[(size_t)index];
        if (next == index) return -1;
        index = next;
    }
    return -1;
}

class ProgressiveMeshTest : public ImportFixture, public testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ImportFixture::SetUp();
        ZD_ResetRenderState();
        ZDGFX_InitTextures(10);
    }
    void TearDown() override {
        for (ZD_OBJECT* o : objects) ZD_FreeObject(o);
        ZD_ResetRenderState();
        ImportFixture::TearDown();
    }
    bool hardware() const { return GetParam(); }

    ZD_OBJECT* Object(const std::vector<ZdoSegment>& segments) {
        ZdoObject d;
        d.segments = segments;
        ZD_OBJECT* obj = ZdoLoadObject(d, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
        EXPECT_NE(obj, nullptr);
        if (obj) objects.push_back(obj);
        return obj;
    }
    // Builds through the chosen variant and returns segment s.
    Built Build(ZD_OBJECT* obj, int32_t s = 0, int32_t expected = 1) {
        EXPECT_EQ(hardware() ? ZD_BuildProgressiveMeshTnl(obj) : ZD_BuildProgressiveMesh(obj),
                  expected)
            << ZD_ProgressiveMeshError();
        return View(obj, s);
    }
    Built View(ZD_OBJECT* obj, int32_t s = 0) {
        return hardware() ? Hardware(obj->tnl[s]) : Software(obj->segments[s]);
    }
    std::vector<ZD_OBJECT*> objects;
};

// The mesh keeps its shape through the renumbering: each triangle has its old corners.
void ExpectSameTriangles(const Built& before, const Built& after, const char* what) {
    ASSERT_EQ(before.triangles.size(), after.triangles.size()) << what;
    for (size_t i = 0; i < before.triangles.size(); i++)
        EXPECT_TRUE(before.positions[(size_t)before.triangles[i]] ==
                    after.positions[(size_t)after.triangles[i]])
            << what << " corner " << i;
}

// After renumbering every vertex collapses into one that stays longer: for each limit L the
// first L vertices stay and every other one reaches one of them through the map.
void ExpectDetailProperty(const Built& b, const char* what) {
    const int32_t n = (int32_t)b.map.size();
    ASSERT_GT(n, 0) << what;
    EXPECT_EQ(b.map[0], 0) << what;
    for (int32_t i = 1; i < n; i++) EXPECT_LT(b.map[(size_t)i], i) << what << " vertex " << i;
    for (int32_t limit = 1; limit <= n; limit++)
        for (int32_t i = 0; i < n; i++) {
            const int32_t reached = Walk(b, i, limit);
            if (i < limit)
                EXPECT_EQ(reached, i) << what << " limit " << limit;
            else
                EXPECT_TRUE(reached >= 0 && reached < limit) << what << " limit " << limit;
        }
}

INSTANTIATE_TEST_SUITE_P(Variants, ProgressiveMeshTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "Hardware" : "Software";
                         });

// Two collapses: the vertex removed first ends last (order 2), the survivor first; each of the
// others collapses into one before it.
TEST_P(ProgressiveMeshTest, SingleTriangle) {
    ZD_OBJECT* obj = Object({MeshSegment({{0, 0, 0}, {2, 0, 0}, {0, 0, 1}}, {0, 1, 2})});
    const Built before = View(obj);
    const Built b = Build(obj);
    EXPECT_EQ(b.ordered, 1);
    ASSERT_EQ(b.map.size(), 3u);
    EXPECT_EQ(b.map[0], 0);
    EXPECT_EQ(b.map[1], 0);
    EXPECT_LT(b.map[2], 2);
    EXPECT_EQ(b.order, (std::vector<int32_t>{0, 1, 2}));
    ExpectSameTriangles(before, b, "triangle");
}

// A vertex no face uses costs least and goes first; with nothing to collapse into, it maps to
// itself (not to vertex 0, which may lie in another part of the mesh).
TEST_P(ProgressiveMeshTest, UnusedVertexGoesFirstAndKeepsItself) {
    ZD_OBJECT* obj = Object({MeshSegment({{0, 0, 0}, {5, 5, 5}, {2, 0, 0}, {0, 0, 1}}, {0, 2, 3})});
    const Built b = Build(obj);
    ASSERT_EQ(b.map.size(), 4u);
    const int32_t unused = PlaceOf(b, {5, 5, 5});
    EXPECT_EQ(unused, 3);
    EXPECT_EQ(b.map[3], 3);
    EXPECT_EQ(b.map[0], 0);
    EXPECT_LT(b.map[1], 1);
    EXPECT_LT(b.map[2], 2);
}

// A flat 2 x 2 square: the centre and the edge midpoints cost nothing and go first, each
// midpoint along its own edge; the four corners, which hold the outline, stay longest.
TEST_P(ProgressiveMeshTest, FlatSquareKeepsItsOutline) {
    ZD_OBJECT* obj = Object({GridSegment(2, [](int, int) { return 0.0f; })});
    const Built b = Build(obj);
    ASSERT_EQ(b.map.size(), 9u);
    for (int32_t i = 0; i < 4; i++) {
        const P3 p = b.positions[(size_t)i];
        EXPECT_TRUE((p.x == 0 || p.x == 2) && (p.z == 0 || p.z == 2)) << "place " << i;
    }
    for (int32_t i = 4; i < 9; i++) {
        const P3 p = b.positions[(size_t)i], t = b.positions[(size_t)b.map[(size_t)i]];
        if (p.x == 1 && p.z == 1) continue; // the centre
        // A midpoint stays on its edge of the outline.
        if (p.x == 0 || p.x == 2)
            EXPECT_EQ(t.x, p.x) << "place " << i;
        else
            EXPECT_EQ(t.z, p.z) << "place " << i;
    }
    ExpectDetailProperty(b, "square");
}

// Equal costs: the lowest-numbered vertex of the least cost goes first, unless the
// highest-numbered active vertex has that cost. Unused vertices all cost the same.
TEST_P(ProgressiveMeshTest, TieBreakBetweenEqualCosts) {
    struct Case {
        const char* what;
        std::vector<P3> points;
        std::vector<uint32_t> triangle;
        std::vector<P3> firstRemoved; // in removal order
    } cases[] = {
        {"unused vertices first in the numbering",
         {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}},
         {3, 4, 5},
         {{10, 0, 0}, {11, 0, 0}, {12, 0, 0}}},
        {"unused vertices last in the numbering",
         {{0, 0, 0}, {2, 0, 0}, {0, 0, 1}, {10, 0, 0}, {11, 0, 0}, {12, 0, 0}},
         {0, 1, 2},
         {{12, 0, 0}, {11, 0, 0}, {10, 0, 0}}},
    };
    for (const Case& c : cases) {
        ZD_OBJECT* obj = Object({MeshSegment(c.points, c.triangle)});
        const Built b = Build(obj);
        for (size_t i = 0; i < c.firstRemoved.size(); i++)
            EXPECT_EQ(PlaceOf(b, c.firstRemoved[i]), 5 - (int32_t)i) << c.what << " " << i;
    }
}

// Over every limit of a bumpy grid: kept vertices stay, the others reach a kept one; both
// variants give the same tables and numbering.
TEST_P(ProgressiveMeshTest, DetailPropertyAndBothVariantsAgree) {
    ZD_OBJECT* obj = Object({GridSegment(5, Bumps)});
    const Built before = View(obj);
    const Built b = Build(obj);
    EXPECT_EQ(b.ordered, 1);
    ExpectDetailProperty(b, "grid");
    ExpectSameTriangles(before, b, "grid");
    // The other variant on a fresh copy.
    ZD_OBJECT* twin = Object({GridSegment(5, Bumps)});
    EXPECT_EQ(hardware() ? ZD_BuildProgressiveMesh(twin) : ZD_BuildProgressiveMeshTnl(twin), 1);
    const Built other = hardware() ? Software(twin->segments[0]) : Hardware(twin->tnl[0]);
    EXPECT_EQ(other.map, b.map);
    EXPECT_EQ(other.order, b.order);
    EXPECT_TRUE(other.positions == b.positions);
    if (hardware()) {
        // The node's source-vertex list moves with its vertices.
        const ZD_TNL_NODE* node = obj->tnl[0].groups[0].nodes;
        for (int32_t e = 0; e < node->vertexCount; e++)
            EXPECT_TRUE(before.positions[(size_t)node->segmentVertex[e]] == b.positions[(size_t)e]);
    }
}

// A digest of a built segment (tables, then positions and corners in the new numbering), to
// hold results still while the builder's inner workings change.
uint64_t Digest(const Built& b) {
    uint64_t h = 1469598103934665603ull;
    auto add = [&](const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; i++) h = (h ^ ((const uint8_t*)data)[i]) * 1099511628211ull;
    };
    add(b.map.data(), b.map.size() * 4);
    add(b.order.data(), b.order.size() * 4);
    add(b.positions.data(), b.positions.size() * sizeof(P3));
    add(b.triangles.data(), b.triangles.size() * 4);
    return h;
}

// Mid-size grids, one bumpy and one of flat terraces full of equal costs: both variants give the
// tables (and numbering) they have always given.
TEST_P(ProgressiveMeshTest, TablesOfLargerGridsStayPinned) {
    struct Case {
        const char* what;
        std::function<float(int, int)> height;
        uint64_t digest;
    };
    const Case cases[] = {
        {"bumps", Bumps, 0xf16a8cc2448923a1ull},
        {"terraces", [](int x, int z) { return (float)((x / 7 + z / 5) % 3); },
         0xdf8c0c44a1404e47ull},
    };
    for (const Case& c : cases) {
        ZD_OBJECT* obj = Object({GridSegment(60, c.height)});
        EXPECT_EQ(Digest(Build(obj)), c.digest) << c.what;
    }
}

// A bumpy wheel: a hub with a spoke to each vertex of the first of `rings` rings around it.
ZdoSegment WheelSegment(int spokes, int rings) {
    std::vector<P3> points = {{0, 0.5f, 0}};
    for (int r = 1; r <= rings; r++)
        for (int s = 0; s < spokes; s++) {
            const float a = 6.2831853f * (float)s / (float)spokes;
            points.push_back({(float)r * std::cos(a), 0.3f * Bumps(s, r), (float)r * std::sin(a)});
        }
    auto at = [&](int r, int s) {
        return r == 0 ? 0u : (uint32_t)(1 + (r - 1) * spokes + s % spokes);
    };
    std::vector<uint32_t> triangles;
    for (int s = 0; s < spokes; s++)
        triangles.insert(triangles.end(), {0u, at(1, s), at(1, s + 1)});
    for (int r = 1; r < rings; r++)
        for (int s = 0; s < spokes; s++) {
            const uint32_t c[4] = {at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)};
            triangles.insert(triangles.end(), {c[0], c[2], c[1], c[0], c[3], c[2]});
        }
    return MeshSegment(points, triangles);
}

// A hub of forty spokes starts with lists far longer than the room a vertex has for them in
// place, and collapses pile more onto the vertices that stay: the tables keep the detail
// property and are the ones the builder has always given.
TEST_P(ProgressiveMeshTest, HubOfManySpokes) {
    ZD_OBJECT* obj = Object({WheelSegment(40, 4)});
    const Built before = View(obj);
    const Built b = Build(obj);
    ExpectDetailProperty(b, "wheel");
    ExpectSameTriangles(before, b, "wheel");
    EXPECT_EQ(Digest(b), 0xb386971631f1e68eull);
}

// The builder keeps its memory from one build to the next: after a larger mesh and a smaller
// one, a mesh gets the tables its first build gave.
TEST_P(ProgressiveMeshTest, LaterBuildsGiveTheSameTables) {
    const Built first = Build(Object({GridSegment(8, Bumps)}));
    Build(Object({WheelSegment(40, 4)}));
    Build(Object({GridSegment(2, Bumps)}));
    EXPECT_EQ(Digest(Build(Object({GridSegment(8, Bumps)}))), Digest(first));
}

// Faces with a repeated corner or without area are left out of the build: the rest simplifies
// and every corner still follows the numbering.
TEST_P(ProgressiveMeshTest, DegenerateFacesAreLeftOut) {
    ZdoSegment s = GridSegment(3, Bumps);
    const std::vector<uint32_t> extra = {0, 0, 5, 1, 1, 1, 0, 1, 2}; // 0, 1, 2 lie on a line
    for (size_t i = 0; i < extra.size(); i += 3) {
        ZdoFace f;
        for (int k = 0; k < 3; k++) f.corner[k] = extra[i + k];
        s.faces.push_back(f);
        for (int k = 0; k < 3; k++)
            s.tnl.groups[0].nodes[0].indices.push_back((uint16_t)extra[i + k]);
    }
    ZD_OBJECT* obj = Object({s});
    const Built before = View(obj);
    const Built b = Build(obj);
    ExpectDetailProperty(b, "with degenerate faces");
    ExpectSameTriangles(before, b, "with degenerate faces");
}

// A segment that names vertices it lacks is refused with a reason; it keeps its old tables and
// its numbering, and the other segments are built.
TEST_P(ProgressiveMeshTest, RefusedSegmentsKeepTheirOldTables) {
    ZdoSegment bad = GridSegment(2, Bumps);
    bad.collapseMap = bad.tnl.collapseMap = std::vector<int32_t>(9, 0);
    bad.collapseOrder = bad.tnl.collapseOrder = {8, 7, 6, 5, 4, 3, 2, 1, 0};
    ZD_OBJECT* obj = Object({bad, GridSegment(2, Bumps)});
    if (hardware())
        obj->tnl[0].groups[0].nodes->indexCopy[4] = 9;
    else
        obj->segments[0].faces[1].corner[2] = nullptr;
    const Built before = View(obj, 0);
    const Built b = Build(obj, 0, 0);
    EXPECT_NE(std::string(ZD_ProgressiveMeshError()).find("egment 0"), std::string::npos)
        << ZD_ProgressiveMeshError();
    EXPECT_EQ(b.map, before.map);
    EXPECT_EQ(b.order, before.order);
    EXPECT_TRUE(b.positions == before.positions);
    EXPECT_EQ(b.ordered, 0);
    ExpectDetailProperty(View(obj, 1), "the sound segment");
}

// Vertices cannot move between buffers: a segment of several nodes gets tables in the buffers'
// own numbering (each node from its base vertex), not marked ordered, and every vertex
// collapses within its own node.
using ProgressiveMeshTnl = ImportFixture;

TEST_F(ProgressiveMeshTnl, SeveralNodesKeepTheirNumbering) {
    std::vector<P3> points;
    std::vector<uint32_t> triangles;
    for (int part = 0; part < 2; part++)
        for (int i = 0; i < 6; i++) {
            const float a = (float)i, r = 1.0f + 0.1f * (float)(i + part);
            points.push_back({r * std::cos(a), (float)part + 0.2f * (float)i, r * std::sin(a)});
        }
    for (uint32_t base : {0u, 6u})
        for (uint32_t i = 1; i + 1 < 6; i++)
            triangles.insert(triangles.end(), {base, base + i, base + i + 1});
    ZdoObject d;
    d.segments = {MeshSegment(points, triangles, 2)};
    obj = ZdoLoadObject(d, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
    ASSERT_NE(obj, nullptr);
    const Built before = Hardware(obj->tnl[0]);
    ASSERT_EQ(ZD_BuildProgressiveMeshTnl(obj), 1) << ZD_ProgressiveMeshError();
    const Built b = Hardware(obj->tnl[0]);
    EXPECT_EQ(b.ordered, 0);
    EXPECT_TRUE(b.positions == before.positions);
    EXPECT_EQ(b.triangles, before.triangles);
    std::vector<int32_t> seen(12, 0);
    for (int32_t v = 0; v < 12; v++) {
        EXPECT_EQ(b.map[(size_t)v] / 6, v / 6) << v;
        seen[(size_t)b.order[(size_t)v]]++;
    }
    EXPECT_EQ(seen, std::vector<int32_t>(12, 1));
}

// A node with device buffers: the vertex buffer, the index copy and the device's index buffer
// are renumbered together, so that plain drawing sees the mesh it saw before.
TEST_F(ProgressiveMeshTnl, DeviceBuffersFollowTheNumbering) {
    ZdoObject d;
    d.segments = {GridSegment(3, Bumps)};
    obj = ZdoLoadObject(d, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
    ASSERT_NE(obj, nullptr);
    const Built before = Hardware(obj->tnl[0]);
    {
        TestDevice device(16, 16);
        ZD_TNL_NODE* node = obj->tnl[0].groups[0].nodes;
        const UINT vertexBytes = (UINT)node->vertexCount * 12,
                   indexBytes = (UINT)node->indexCount * 2;
        ASSERT_EQ(device->CreateVertexBuffer(vertexBytes, 0, D3DFVF_XYZ, D3DPOOL_MANAGED,
                                             &node->vertexBuffer),
                  D3D_OK);
        ASSERT_EQ(device->CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                            &node->indexBuffer),
                  D3D_OK);
        BYTE* p = nullptr;
        ASSERT_EQ(node->vertexBuffer->Lock(0, 0, &p, 0), D3D_OK);
        memcpy(p, node->vertexData, vertexBytes);
        node->vertexBuffer->Unlock();
        ASSERT_EQ(node->indexBuffer->Lock(0, 0, &p, 0), D3D_OK);
        memcpy(p, node->indexCopy, indexBytes);
        node->indexBuffer->Unlock();
        ZD_FREE(node->vertexData);
        node->vertexData = nullptr;

        ASSERT_EQ(ZD_BuildProgressiveMeshTnl(obj), 1) << ZD_ProgressiveMeshError();
        Built b;
        b.map.assign(obj->tnl[0].collapseMap, obj->tnl[0].collapseMap + node->vertexCount);
        ASSERT_EQ(node->vertexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        b.positions.resize((size_t)node->vertexCount);
        memcpy(b.positions.data(), p, vertexBytes);
        node->vertexBuffer->Unlock();
        ASSERT_EQ(node->indexBuffer->Lock(0, 0, &p, D3DLOCK_READONLY), D3D_OK);
        EXPECT_EQ(memcmp(p, node->indexCopy, indexBytes), 0);
        node->indexBuffer->Unlock();
        for (int32_t i = 0; i < node->indexCount; i++) b.triangles.push_back(node->indexCopy[i]);
        ExpectSameTriangles(before, b, "device buffers");
        ExpectDetailProperty(b, "device buffers");
        // The buffers go before their device.
        ZD_FreeObject(obj);
        obj = nullptr;
    }
}

// Whether the build runs or is refused on an index buffer too small to lock, both device buffers
// are left unlocked (an Unlock with no lock held is refused).
TEST_F(ProgressiveMeshTnl, DeviceBuffersAreLeftUnlockedWhenTheBuildIsRefused) {
    for (bool fits : {true, false}) {
        ZdoObject d;
        d.segments = {GridSegment(3, Bumps)};
        obj = ZdoLoadObject(d, ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
        ASSERT_NE(obj, nullptr);
        {
            TestDevice device(16, 16);
            ZD_TNL_NODE* node = obj->tnl[0].groups[0].nodes;
            const UINT vertexBytes = (UINT)node->vertexCount * 12,
                       indexBytes = (UINT)node->indexCount * 2;
            ASSERT_EQ(device->CreateVertexBuffer(vertexBytes, 0, D3DFVF_XYZ, D3DPOOL_MANAGED,
                                                 &node->vertexBuffer),
                      D3D_OK);
            ASSERT_EQ(device->CreateIndexBuffer(fits ? indexBytes : 2, 0, D3DFMT_INDEX16,
                                                D3DPOOL_MANAGED, &node->indexBuffer),
                      D3D_OK);
            BYTE* p = nullptr;
            ASSERT_EQ(node->vertexBuffer->Lock(0, 0, &p, 0), D3D_OK);
            memcpy(p, node->vertexData, vertexBytes);
            node->vertexBuffer->Unlock();
            ZD_FREE(node->vertexData);
            node->vertexData = nullptr;

            EXPECT_EQ(ZD_BuildProgressiveMeshTnl(obj), fits ? 1 : 0);
            if (!fits) {
                EXPECT_STREQ(ZD_ProgressiveMeshError(),
                             "The index buffer of segment 0 cannot be written.");
            }
            EXPECT_EQ(node->vertexBuffer->Unlock(), D3DERR_INVALIDCALL) << fits;
            EXPECT_EQ(node->indexBuffer->Unlock(), D3DERR_INVALIDCALL) << fits;
            ZD_FreeObject(obj);
            obj = nullptr;
        }
    }
}

// The object writer stores what the builder made, and the reader gives it back: tables, ordered
// flag, and corners in the new numbering.
TEST_P(ProgressiveMeshTest, TablesSurviveTheWriterAndReader) {
    ZD_OBJECT* obj = Object({GridSegment(4, Bumps)});
    const Built b = Build(obj);
    const std::string path = TestFolder() + "/progressive.zdo";
    ASSERT_EQ(SaveZDO(path.c_str(), obj, hardware() ? ZD_SAVE_HARDWARE : ZD_SAVE_SOFTWARE), 1);
    ZD_OBJECT* back = LoadZDO(path.c_str(), ZD_ZDO_SKIP_MATERIALS | ZD_ZDO_SKIP_TEXTURES);
    ASSERT_NE(back, nullptr);
    objects.push_back(back);
    const Built r = View(back);
    EXPECT_EQ(r.map, b.map);
    EXPECT_EQ(r.order, b.order);
    EXPECT_EQ(r.ordered, 1);
    EXPECT_EQ(r.triangles, b.triangles);
    EXPECT_TRUE(r.positions == b.positions);
}

// The switch starts on; the whole-object call takes the hardware-path data in the hardware
// pipeline and the segments otherwise.
TEST_P(ProgressiveMeshTest, SwitchAndVariantChoice) {
    EXPECT_EQ(zdRenderState.lodEnabled, 1);
    ZD_EnableProgressiveMesh(0);
    EXPECT_EQ(zdRenderState.lodEnabled, 0);
    ZD_EnableProgressiveMesh(7);
    EXPECT_EQ(zdRenderState.lodEnabled, 1);

    ZD_OBJECT* obj = Object({GridSegment(2, Bumps)});
    zdRenderState.transformMode = hardware() ? 1 : 0;
    EXPECT_EQ(ZD_CalculateProgressiveMesh(obj), 1);
    EXPECT_EQ(obj->tnl[0].collapseMap != nullptr, hardware());
    EXPECT_EQ(obj->segments[0].collapseMap != nullptr, !hardware());
}

} // namespace

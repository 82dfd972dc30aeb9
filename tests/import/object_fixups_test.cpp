// Fix-ups of imported objects: counts, face and vertex normals, face flags and winding.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "import/object_fixups.h"
#include "zdtest/math_sets.h"

namespace {

// One segment whose arrays live in the test: faces are given by corner indices.
struct Mesh {
    // Faces keep pointers into this vector (see the constructor), so it must not grow or move once
    // the Mesh is built.
    std::vector<ZD_VERTEX> vertices;
    std::vector<ZD_FACE> faces;
    ZD_SEGMENT segment = {};
    ZD_OBJECT object = {};

    Mesh(std::vector<std::array<float, 3>> points, std::vector<std::array<int, 3>> corners) {
        for (const auto& p : points) {
            ZD_VERTEX v = {};
            v.x = p[0];
            v.y = p[1];
            v.z = p[2];
            vertices.push_back(v);
        }
        for (const auto& c : corners) {
            ZD_FACE f = {};
            for (int k = 0; k < 3; k++) {
                f.cornerIndex[k] = c[k];
                f.corner[k] = &vertices[c[k]];
                // Marks each corner apart: u is 10 × face index + corner, so face 1 corner 2 has u
                // 12. v is 100 + corner, and the colour's low byte is the corner. The flip test
                // reads these to see which corner moved where.
                f.u[k] = (float)(10 * faces.size() + k);
                f.v[k] = (float)(100 + k);
                f.colour[k] = 0x01020300u + k;
            }
            faces.push_back(f);
        }
        // Segment and object point at this Mesh's own vectors and member, so they are valid only
        // while this Mesh lives.
        segment.vertices = vertices.data();
        segment.vertexCount = (int32_t)vertices.size();
        segment.faces = faces.data();
        segment.faceCount = (int32_t)faces.size();
        object.segments = &segment;
        object.segmentCount = 1;
    }
};

class FixupTest : public MathSetTest {};
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(FixupTest);

// Face normals are unit length scaled to 1024, signed by winding. For the 45-degree case the edges
// (1,0,0) and (1,1,1) cross to (0,-1,1), and 1024/√2 rounds to 724. Faces without area get
// (0,0,0).
TEST_P(FixupTest, FaceNormals) {
    struct Case {
        const char* what;
        std::array<float, 3> p0, p1, p2;
        int16_t normal[3];
    } cases[] = {
        {"counter-clockwise in xy, seen from +z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1024}},
        {"clockwise", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1024}},
        {"large and tilted", {0, 0, 0}, {0, 1000, 0}, {0, 1000, 1000}, {1024, 0, 0}},
        {"45 degrees", {0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, -724, 724}},
        {"two equal corners", {1, 2, 3}, {1, 2, 3}, {5, 5, 5}, {0, 0, 0}},
        {"all on a line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0}},
    };
    // Each case builds its own one-face mesh, so no normal is left over from an earlier case.
    for (const Case& c : cases) {
        Mesh m({c.p0, c.p1, c.p2}, {{0, 1, 2}});
        ZD_CalcFaceNormals(&m.object);
        for (int k = 0; k < 3; k++) EXPECT_EQ(m.faces[0].normal[k], c.normal[k]) << c.what << k;
    }
}

// 40 faces fan around one vertex, all facing +z: its normal sum (40 x 1024) is beyond 16 bits.
TEST_P(FixupTest, VertexNormalsAverageWithoutWrapping) {
    std::vector<std::array<float, 3>> points = {{0, 0, 0}};
    std::vector<std::array<int, 3>> corners;
    // Runs i from 0 to 40, giving 41 rim points and 40 faces. Steps of 0.05 rad span 2 rad, so
    // every face winds counter-clockwise and faces +z.
    for (int i = 0; i <= 40; i++) {
        float a = (float)i * 0.05f;
        points.push_back({cosf(a), sinf(a), 0});
        if (i > 0) corners.push_back({0, i, i + 1});
    }
    points.push_back({50, 50, 50}); // used by no face
    Mesh m(points, corners);
    // A nonzero start value shows that a vertex no face uses is reset to zero rather than left as
    // it was.
    m.vertices.back().normal[0] = 77;
    ZD_CalcFaceNormals(&m.object);
    ZD_CalcVertexNormals(&m.object);
    EXPECT_EQ(m.vertices[0].normal[0], 0);
    EXPECT_EQ(m.vertices[0].normal[1], 0);
    EXPECT_NEAR(m.vertices[0].normal[2], 1024, 1); // the 3DNow! square root is approximate
    const ZD_VERTEX& unused = m.vertices.back();
    EXPECT_EQ(unused.normal[0], 0);
    EXPECT_EQ(unused.normal[2], 0);
}

// A vertex between a face up (+z) and a face toward +x gets the normalised mean; a degenerate
// face beside them adds nothing.
TEST_P(FixupTest, VertexNormalsOfUnequalFaces) {
    // Face (0,1,2) faces +z and face (0,2,3) faces +x. Their mean (512,0,512), normalised, gives
    // 724 on both axes. Face (0,4,4) repeats a corner and has a zero normal.
    Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}},
           {{0, 1, 2}, {0, 2, 3}, {0, 4, 4}});
    ZD_CalcFaceNormals(&m.object);
    ZD_CalcVertexNormals(&m.object);
    EXPECT_EQ(m.vertices[0].normal[0], 724);
    EXPECT_EQ(m.vertices[0].normal[1], 0);
    EXPECT_EQ(m.vertices[0].normal[2], 724);
    EXPECT_EQ(m.vertices[1].normal[2], 1024); // only the first face
    EXPECT_EQ(m.vertices[4].normal[0], 0);    // only the degenerate face
}

// Modes as the cases show them: 0 ORs the bits in (0x48 | 0x02 = 0x4A), 1 clears them (0x4A &
// ~0x48 = 0x02), and 2 replaces the flags (0x10). Modes 3 and -1 leave the flags unchanged.
TEST_P(FixupTest, FaceFlagModes) {
    struct Case {
        int32_t mode;
        uint8_t bits, before, after;
    } cases[] = {
        {0, 0x02, 0x48, 0x4A}, {0, 0x02, 0x02, 0x02}, {1, 0x48, 0x4A, 0x02},
        {2, 0x10, 0x4A, 0x10}, {3, 0xFF, 0x4A, 0x4A}, {-1, 0xFF, 0x4A, 0x4A},
    };
    for (const Case& c : cases) {
        // Two faces, so the mode is checked on every face and not only the first.
        Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
        for (ZD_FACE& f : m.faces) f.flags = c.before;
        ZD_SetFaceFlags(&m.object, c.bits, c.mode);
        for (const ZD_FACE& f : m.faces) EXPECT_EQ(f.flags, c.after) << "mode " << c.mode;
    }
}

// Corner 0 and 2 exchange everything, the vertex indices included, so indices and pointers keep
// naming the same vertices; twice restores every face.
TEST_P(FixupTest, FlipReversesWindingAndTwiceRestores) {
    Mesh m({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2}, {1, 3, 2}});
    // The odd value shows that flipping leaves the stored normal alone; the normal is only
    // recomputed on request.
    m.faces[1].normal[2] = 99;
    const std::vector<ZD_FACE> before = m.faces;
    ZD_FlipObjectFaces(&m.object);
    const ZD_FACE& f = m.faces[1];
    EXPECT_EQ(f.corner[0], &m.vertices[2]);
    EXPECT_EQ(f.corner[2], &m.vertices[1]);
    EXPECT_EQ(f.cornerIndex[0], 2);
    // The middle corner keeps its place under a flip.
    EXPECT_EQ(f.cornerIndex[1], 3);
    EXPECT_EQ(f.cornerIndex[2], 1);
    for (int k = 0; k < 3; k++) EXPECT_EQ(f.corner[k], &m.vertices[f.cornerIndex[k]]);
    EXPECT_EQ(f.u[0], 12.0f);
    EXPECT_EQ(f.v[2], 100.0f);
    EXPECT_EQ(f.colour[0], 0x01020302u);
    EXPECT_EQ(f.normal[2], 99);
    // Face 0 was (0,1,2), counter-clockwise with normal +1024. After the flip it winds clockwise,
    // so its normal becomes -1024.
    ZD_CalcFaceNormals(&m.object);
    EXPECT_EQ(m.faces[0].normal[2], -1024);
    ZD_FlipObjectFaces(&m.object);
    // The recomputation changed the normals, so they are put back before the byte comparison with
    // the copy.
    m.faces[0].normal[2] = before[0].normal[2];
    m.faces[1].normal[2] = before[1].normal[2];
    EXPECT_EQ(memcmp(m.faces.data(), before.data(), sizeof(ZD_FACE) * 2), 0);
}

// Counts are summed over segments from their stored counts: 2 + 1 faces and 3 + 4 vertices. The
// vertex no face uses is counted too. A null object counts as zero.
TEST_P(FixupTest, Counts) {
    EXPECT_EQ(ZD_CountObjectFaces(nullptr), 0);
    EXPECT_EQ(ZD_CountObjectVertices(nullptr), 0);
    ZD_OBJECT empty = {};
    EXPECT_EQ(ZD_CountObjectFaces(&empty), 0);
    Mesh a({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {2, 1, 0}});
    Mesh b({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2}});
    // These segment copies still point at a's and b's vectors, so a and b must outlive obj.
    ZD_SEGMENT segments[2] = {a.segment, b.segment};
    ZD_OBJECT obj = {};
    obj.segments = segments;
    obj.segmentCount = 2;
    EXPECT_EQ(ZD_CountObjectFaces(&obj), 3);
    EXPECT_EQ(ZD_CountObjectVertices(&obj), 7);
}

} // namespace

// Patch tessellation: how deep a curve is subdivided, the grid sizes that follow (held to 17 on
// the control points' steps), and the vertices and triangles of the mesh.
#include <gtest/gtest.h>

#include <cstring>

#include "bsp/bsp_patch.h"
#include "bsp_fixture.h"
#include "zdtest/buffer_readback.h"

namespace {

// A patch of w x h control points on a flat square of 64-unit steps (z = 0, file axes) whose
// middle row and column are raised by `lift` (the control points of a dome).
struct PatchModel {
    std::vector<BSP_VERTEX> vertices;
    BSP_MODEL model = {};
    BSP_FACE face = {};
    PatchModel(int w, int h, float lift, float liftColumns = -1) {
        if (liftColumns < 0) liftColumns = lift;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                BSP_VERTEX v = {};
                v.position[0] = 64.0f * i;
                v.position[1] = 64.0f * j;
                v.position[2] = (i % 2 == 1 ? lift : 0.0f) + (j % 2 == 1 ? liftColumns : 0.0f);
                v.texture[0] = (float)i / (w - 1);
                v.texture[1] = (float)j / (h - 1);
                v.normal[2] = 1;
                vertices.push_back(v);
            }
        model.vertices = vertices.data();
        model.vertexCount = (int32_t)vertices.size();
        face.type = BSP_FACE_PATCH;
        face.vertexCount = w * h;
        face.patchSize[0] = w;
        face.patchSize[1] = h;
    }
};

TEST(BspPatchLevel, TheCurveIsHalvedUntilItsMidpointIsWithin20UnitsOfItsControl) {
    // From (0, 0, 0) to (64, 0, 0) with the control point lifted by h: the midpoint lies h / 2
    // from it, h / 8 after one halving, h / 32 after two.
    const struct {
        float lift;
        int level;
    } cases[] = {{0, 0}, {39, 0}, {40, 1}, {159, 1}, {160, 2}, {639, 2}, {640, 3}, {1e6f, 3}};
    const float start[3] = {0, 0, 0}, end[3] = {64, 0, 0};
    for (const auto& c : cases) {
        const float control[3] = {32, c.lift, 0};
        EXPECT_EQ(PatchSubdivisionLevel(start, control, end), c.level) << c.lift;
    }
}

TEST(BspPatchGrid, SizesFollowTheLevelAndStayOnTheControlPointsWithin17) {
    const struct {
        int w, h;
        float lift, liftColumns;
        int width, height;
    } cases[] = {
        {3, 3, 10, 10, 3, 3},       // nearly straight: level 0 both ways
        {3, 3, 1000, 1000, 17, 17}, // strongly bent: level 3
        {3, 3, 1000, 10, 17, 3},    // bent along rows only
        {5, 3, 1000, 10, 17, 3},    // 33 columns held to 17, a control point every 4th
        {7, 3, 1000, 10, 13, 3},    // 49 held to 13: 17 would not fall on the control points
        {17, 3, 100, 10, 17, 3},    // level 1 would make 33
        {3, 5, 10, 200, 3, 17},     // down the columns: level 2
    };
    for (const auto& c : cases) {
        PatchModel p(c.w, c.h, c.lift, c.liftColumns);
        int width = 0, height = 0;
        PatchGridSize(&p.model, &p.face, &width, &height);
        EXPECT_EQ(width, c.width) << c.w << " x " << c.h << " lifted " << c.lift;
        EXPECT_EQ(height, c.height) << c.w << " x " << c.h << " lifted " << c.liftColumns;
    }
}

TEST(BspPatchGrid, ADirectionOfClosedLoopsIsNotSubdivided) {
    // Every row ends where it starts: no curve along the rows to measure.
    PatchModel p(3, 3, 1000);
    for (int j = 0; j < 3; ++j)
        memcpy(p.vertices[(size_t)j * 3 + 2].position, p.vertices[(size_t)j * 3].position, 12);
    int width = 0, height = 0;
    PatchGridSize(&p.model, &p.face, &width, &height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 17);
}

class BspPatchMesh : public BspFixture {
  protected:
    // The curve's vertices as floats (11 per vertex) and its indices.
    static std::vector<float> Vertices(const BSP_CURVE* c) {
        const std::vector<uint8_t> bytes = VertexBufferBytes(c->vertexBuffer);
        std::vector<float> out((size_t)c->vertexCount * 11);
        memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }
};

TEST_F(BspPatchMesh, AGridSamplesTheBiquadraticSurfaceWithAxesExchanged) {
    const struct {
        float lift;
        int side;
    } cases[] = {{10, 3}, {1000, 17}};
    for (const auto& c : cases) {
        PatchModel p(3, 3, c.lift);
        BSP_CURVE* curve = TessellateBspPatch(&p.model, &p.face);
        ASSERT_NE(curve, nullptr);
        ASSERT_EQ(curve->vertexCount, c.side * c.side);
        EXPECT_EQ(curve->indexCount, (c.side - 1) * (c.side - 1) * 6);
        const std::vector<float> v = Vertices(curve);
        auto at = [&](int col, int row) { return &v[((size_t)row * c.side + col) * 11]; };
        const int mid = c.side / 2, last = c.side - 1;
        // Engine vertex: x, y = file z, z = file y; white; texture, lightmap coordinates.
        EXPECT_FLOAT_EQ(at(last, last)[0], 128);
        EXPECT_FLOAT_EQ(at(last, last)[2], 128);
        EXPECT_FLOAT_EQ(at(last, last)[1], 0);
        // The middle of the dome: the lifts of the middle row and column meet there, each
        // weighted 1/2 by its curve.
        EXPECT_FLOAT_EQ(at(mid, mid)[1], c.lift);
        EXPECT_FLOAT_EQ(at(mid, 0)[1], c.lift / 2);
        EXPECT_FLOAT_EQ(at(mid, mid)[7], 0.5f);
        uint32_t colour;
        memcpy(&colour, at(mid, mid) + 6, 4);
        EXPECT_EQ(colour, 0xFFFFFFFFu);
        if (c.side == 17) {
            // A quarter along the first row: weights 9/16, 6/16, 1/16 on the row's controls.
            EXPECT_FLOAT_EQ(at(4, 0)[1], c.lift * 6 / 16);
            EXPECT_FLOAT_EQ(at(4, 0)[0], 32);
        }
        // Each cell: (r, c), (r + 1, c), (r, c + 1), then (r, c + 1), (r + 1, c), (r + 1, c + 1).
        const std::vector<uint16_t> i = IndexBufferIndices(curve->indexBuffer, curve->indexCount);
        const uint16_t W = (uint16_t)c.side;
        EXPECT_EQ(std::vector<uint16_t>(i.begin(), i.begin() + 6),
                  (std::vector<uint16_t>{0, W, 1, 1, W, (uint16_t)(W + 1)}));
        FreeBspCurve(curve);
    }
}

TEST_F(BspPatchMesh, AWidePatchHeldTo17KeepsEveryOtherControlPointOnTheGrid) {
    // Five control points across: the piece ends (controls 0, 2, 4) fall on columns 0, 8, 16.
    PatchModel p(5, 3, 1000, 10);
    p.vertices[2].position[2] = 300;
    BSP_CURVE* curve = TessellateBspPatch(&p.model, &p.face);
    ASSERT_NE(curve, nullptr);
    ASSERT_EQ(curve->vertexCount, 17 * 3);
    const std::vector<float> v = Vertices(curve);
    for (int control : {0, 2, 4}) {
        EXPECT_FLOAT_EQ(v[(size_t)control * 4 * 11 + 0], 64.0f * control);
        EXPECT_FLOAT_EQ(v[(size_t)control * 4 * 11 + 1], p.vertices[(size_t)control].position[2]);
    }
    FreeBspCurve(curve);
}

} // namespace

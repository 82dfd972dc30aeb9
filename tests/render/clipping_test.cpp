// Clipping: the cut points and their interpolated fields, the pieces a triangle becomes at each
// plane and their winding, wireframe edges and deferred pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "render/clipping.h"
#include "render/deferred.h"
#include "render/triangle_submission.h"
#include "zdtest/render_fixture.h"

namespace {

class Clipping : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        oneSided = AddMaterial("one", 150);
        twoSided = AddMaterial("two", 150, 255, 255, 255, 255, 1);
        UseMaterial(oneSided);
        zdRenderState.setStates = 1;
        zdRenderState.layerCount = 1;
    }
    void UseMaterial(int index) {
        zdRenderState.material = &zdMaterials.materials[index];
        zdRenderState.materialIndex = (uint16_t)index;
    }
    // The screen corners of each drawn triangle (or the two ends of a line).
    struct Piece {
        ZD_TL_VERTEX v[3];
    };
    std::vector<Piece> Pieces() {
        std::vector<Piece> pieces;
        for (const ZdRecordedCall& c : Draws()) {
            Piece p = {};
            EXPECT_TRUE(c.data.size() == sizeof p.v || c.data.size() == 2 * sizeof p.v[0]);
            memcpy(p.v, c.data.data(), std::min(c.data.size(), sizeof p.v));
            pieces.push_back(p);
        }
        ZdClearRecordedCalls(recorder);
        return pieces;
    }
    int oneSided = 0, twoSided = 0;
};

// A camera-space vertex with colour, alpha and coordinates that vary by position.
ZD_SCREEN_VERTEX Vertex(float x, float y, float z) {
    ZD_SCREEN_VERTEX v = CameraPoint(x, y, z);
    v.r = x + 100;
    v.g = y + 100;
    v.b = z;
    v.alpha = 2 * z;
    v.u = x / 10;
    v.v = y / 10;
    return v;
}

float Cross(const ZD_TL_VERTEX* v) {
    return (v[1].x - v[0].x) * (v[2].y - v[0].y) - (v[2].x - v[0].x) * (v[1].y - v[0].y);
}

} // namespace

TEST_F(Clipping, SplitPointsInterpolateEveryField) {
    // Right plane (d = z - x): the inside end at distance 3, the outside end at -1, so the cut
    // lies three quarters of the way along.
    ZD_LAYER_VERTEX p = {}, q = {};
    static_cast<ZD_SCREEN_VERTEX&>(p) = Vertex(7, 2, 10);
    static_cast<ZD_SCREEN_VERTEX&>(q) = Vertex(11, -6, 10);
    p.q = 0.5f;
    q.q = 0.1f;
    for (int i = 0; i < 8; ++i) {
        p.uv[i][0] = (float)i;
        q.uv[i][0] = (float)i + 4;
        p.uv[i][1] = q.uv[i][1] = 1;
    }
    zdRenderState.layerCount = 3;
    ZD_LAYER_VERTEX out = {};
    out.uv[5][0] = -1;
    ZD_SplitLayerEdge(ZD_CLIP_RIGHT, &p, &q, &out);
    EXPECT_FLOAT_EQ(out.camX, 10);
    EXPECT_FLOAT_EQ(out.camY, -4);
    EXPECT_FLOAT_EQ(out.z, 10);
    EXPECT_FLOAT_EQ(out.r, 110);
    EXPECT_FLOAT_EQ(out.g, 96);
    EXPECT_FLOAT_EQ(out.alpha, 20);
    EXPECT_FLOAT_EQ(out.u, 1.0f);
    EXPECT_FLOAT_EQ(out.v, -0.4f);
    EXPECT_FLOAT_EQ(out.q, 0.2f);
    EXPECT_FLOAT_EQ(out.uv[0][0], 3);
    EXPECT_FLOAT_EQ(out.uv[2][0], 5);
    EXPECT_EQ(out.uv[5][0], -1); // layers beyond the triangle's count are left alone
    // On the right plane itself, not beyond it; not projected yet.
    EXPECT_EQ(out.outcode, ZD_CLIP_NEW);

    // The outcode names only the planes still to come.
    const struct {
        int32_t plane;
        float x, y, z; // the cut lands here (the outside end is chosen so)
        uint16_t outcode;
    } cases[] = {
        {ZD_CLIP_NEAR, 20, -20, 1, ZD_CLIP_NEW | ZD_CLIP_RIGHT | ZD_CLIP_BOTTOM},
        {ZD_CLIP_RIGHT, 10, 30, 10, ZD_CLIP_NEW | ZD_CLIP_TOP},
        {ZD_CLIP_LEFT, -10, 0, 10, ZD_CLIP_NEW},
        {ZD_CLIP_TOP, 0, 10, 10, ZD_CLIP_NEW},
        {ZD_CLIP_BOTTOM, 0, -1000, 1000, ZD_CLIP_NEW},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        // Inside end at the view's axis, outside end twice as far as the cut.
        ZD_SCREEN_VERTEX in = Vertex(0, 0, c.plane == ZD_CLIP_NEAR ? 2 : c.z);
        ZD_SCREEN_VERTEX farEnd = Vertex(2 * c.x, 2 * c.y, c.plane == ZD_CLIP_NEAR ? 0 : c.z);
        ZD_SCREEN_VERTEX cut = {};
        ZD_SplitEdge(c.plane, &in, &farEnd, &cut);
        EXPECT_EQ(cut.outcode, c.outcode);
    }
}

TEST_F(Clipping, PiecesAtEachPlaneKeepTheFacesWinding) {
    Record();
    struct P {
        float x, y, z;
    };
    const struct {
        const char* what;
        P a, b, c;
        int pieces;
    } cases[] = {
        {"one corner before the near plane", {-0.2f, 0.2f, 0.5f}, {2, 2, 4}, {-2, -2, 4}, 2},
        {"two corners before the near plane",
         {-0.2f, 0.2f, 0.5f},
         {0.2f, 0.2f, 0.5f},
         {-2, -2, 4},
         1},
        {"the second corner before it", {-2, 2, 4}, {0.2f, 0.2f, 0.5f}, {-2, -2, 4}, 2},
        {"the third corner before it", {-2, 2, 4}, {2, 2, 4}, {-0.2f, -0.2f, 0.5f}, 2},
        {"whole at the near plane, all right of the view",
         {20, 2, 0.5f},
         {30, 2, 4},
         {20, -2, 4},
         0},
        {"corners on the side, far and near planes count as inside",
         {-4, 4, 4},
         {999, 0, 1000},
         {-1, -1, 1},
         1},
        {"across the right plane", {0, 2, 4}, {8, 2, 4}, {0, -2, 4}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZD_SCREEN_VERTEX a = Vertex(c.a.x, c.a.y, c.a.z), b = Vertex(c.b.x, c.b.y, c.b.z),
                         v = Vertex(c.c.x, c.c.y, c.c.z);
        ZD_ClipTriangle(&a, &b, &v, ZD_CLIP_NEAR);
        std::vector<Piece> pieces = Pieces();
        ASSERT_EQ((int)pieces.size(), c.pieces);
        for (const Piece& p : pieces) {
            EXPECT_GT(Cross(p.v), 0);
            for (const ZD_TL_VERTEX& corner : p.v) {
                EXPECT_GE(corner.x, -0.01f);
                EXPECT_LE(corner.x, 64.01f);
                EXPECT_GE(corner.y, -0.01f);
                EXPECT_LE(corner.y, 64.01f);
            }
        }
    }

    // A corner at the near plane keeps its colour; the cut points carry the interpolated one:
    // the edge from depth 3 to depth 0 meets the near plane (1) two thirds along.
    ZD_SCREEN_VERTEX a = Vertex(0, 0.5f, 0), b = Vertex(2, 2, 3), c = Vertex(0, -2, 3);
    b.r = c.r = 200;
    a.r = 50;
    ZD_ClipTriangle(&a, &b, &c, ZD_CLIP_NEAR);
    std::vector<Piece> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    // First piece (X(b, a), b, c): red 200 - 150 x 2/3 = 100 at the cut.
    EXPECT_EQ((pieces[0].v[0].diffuse >> 16) & 0xFF, 100u);
    EXPECT_EQ((pieces[0].v[1].diffuse >> 16) & 0xFF, 200u);
    EXPECT_FLOAT_EQ(pieces[0].v[0].rhw, 1.0f);
}

TEST_F(Clipping, BackFacingPiecesAreCulledUnlessTwoSided) {
    Record();
    // Wound away from the viewer and crossing the near plane.
    ZD_SCREEN_VERTEX a = Vertex(-0.2f, 0.2f, 0.5f), b = Vertex(-2, -2, 4), c = Vertex(2, 2, 4);
    ZD_ClipTriangle(&a, &b, &c, ZD_CLIP_NEAR);
    EXPECT_TRUE(Pieces().empty());
    zdSettings.mirroredView = 1;
    ZD_ClipTriangle(&a, &b, &c, ZD_CLIP_NEAR);
    EXPECT_EQ(Pieces().size(), 2u);
    zdSettings.mirroredView = 0;
    UseMaterial(twoSided);
    ZD_ClipTriangle(&a, &b, &c, ZD_CLIP_NEAR);
    EXPECT_EQ(Pieces().size(), 2u);
}

TEST_F(Clipping, WireframeEdgesClippedToTheView) {
    Record();
    ZD_FACE face = {};
    face.flags = ZD_FACE_EDGE_01 | ZD_FACE_EDGE_12; // not 2-0
    zdRenderState.face = &face;
    // Facing away: no edge at all.
    ZD_SCREEN_VERTEX a = Vertex(-8, 2, 4), b = Vertex(-2, -2, 4), c = Vertex(2, 2, 4);
    ZD_ClipWireframeTriangle(&a, &b, &c, ZD_CLIP_NEAR);
    EXPECT_TRUE(Pieces().empty());
    EXPECT_EQ(zdClipVisible, 0);
    // Two-sided: edges 0-1 and 1-2, the first cut at the left edge of the view and drawn from
    // its inside end.
    UseMaterial(twoSided);
    ZD_ClipWireframeTriangle(&a, &b, &c, ZD_CLIP_NEAR);
    EXPECT_EQ(zdClipVisible, 1);
    std::vector<Piece> lines = Pieces();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].v[0].x, 16.0f);
    EXPECT_FLOAT_EQ(lines[0].v[1].x, 0.0f); // where x = -z
    EXPECT_FLOAT_EQ(lines[1].v[0].x, 16.0f);
    EXPECT_FLOAT_EQ(lines[1].v[1].x, 48.0f);
    // A line wholly beyond one plane draws nothing.
    ZD_SCREEN_VERTEX e = Vertex(10, 0, 4), f = Vertex(12, 1, 4);
    ZD_ClipLine(&e, &f, ZD_CLIP_NEAR);
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(Clipping, DeferredAndLayeredPieces) {
    Record();
    // A deferred triangle cut in two adds two entries, each with its own key (average depth).
    zdRenderState.setStates = 0;
    zdEngine.deferredCount = 0;
    ZD_SCREEN_VERTEX a = Vertex(-0.5f, 0.5f, 0), b = Vertex(2, 2, 4), c = Vertex(-2, -2, 4);
    ZD_ClipTriangle(&a, &b, &c, ZD_CLIP_NEAR);
    EXPECT_TRUE(Pieces().empty());
    ASSERT_EQ(zdEngine.deferredCount, 2);
    const int32_t* keys = zdEngine.deferredArrays[ZD_DEFERRED_KEYS];
    // (X(b, a), b, c) at depths 1, 4, 4 and (X(b, a), c, X(c, a)) at 1, 4, 1.
    EXPECT_EQ(keys[0], 3);
    EXPECT_EQ(keys[1], 2);
    EXPECT_EQ(zdEngine.deferredRecords[1].vertex[2].z, 1.0f);
    EXPECT_EQ(zdEngine.deferredRecords[1].vertex[2].outcode, 0);

    // Layered pieces: the layers' coordinates are cut with the same weights; one pass draws
    // one layer.
    zdRenderState.setStates = 1;
    zdRenderState.layerCount = 2;
    zdRenderState.layerSetCount = 1;
    ZD_LAYER_VERTEX la = {}, lb = {}, lc = {};
    static_cast<ZD_SCREEN_VERTEX&>(la) = a;
    static_cast<ZD_SCREEN_VERTEX&>(lb) = b;
    static_cast<ZD_SCREEN_VERTEX&>(lc) = c;
    la.uv[1][0] = 0;
    lb.uv[1][0] = 8;
    lc.uv[1][0] = 8;
    ZD_ClipLayerTrianglePass(&la, &lb, &lc, ZD_CLIP_NEAR, 2);
    std::vector<Piece> pieces = Pieces();
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_FLOAT_EQ(pieces[0].v[0].u, 2.0f); // three quarters of the way from b to a
    EXPECT_FLOAT_EQ(pieces[0].v[1].u, 8.0f);
    ZD_ClipLayerTriangle(&la, &lb, &lc, ZD_CLIP_NEAR);
    std::vector<ZdRecordedCall> draws = Draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].text, "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 40)");
}

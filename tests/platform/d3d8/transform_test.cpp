// The vertex stage of untransformed vertices: transforms in row-vector order, the viewport,
// clipping at the near and far planes, culling, user clip planes and vertex fog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "platform/d3d8/pipeline/10_vertex_input.h"
#include "platform/d3d8/pipeline/11_vertex_pipeline.h"
#include "platform/d3d8/pipeline/30_setup.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/d3d_matrices.h"
#include "zdtest/soft_device.h"

namespace {

constexpr DWORD kRed = 0xffff0000, kClear = 0xff000040;

// Untransformed drawing with vertex colours only: no lighting, no culling, stage 0 diffuse.
void Untransformed(TestDevice& t) {
    t->SetVertexShader(kMeshVertexFvf);
    t->SetRenderState(D3DRS_LIGHTING, FALSE);
    t->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
}

MeshVertex V(float x, float y, float z, DWORD colour = kRed) {
    return {x, y, z, 0, 0, -1, colour, 0, 0};
}

// Two triangles over x0..x1, y0..y1 at depth z, both clockwise as seen from the viewer.
std::vector<MeshVertex> Quad(float x0, float y0, float x1, float y1, float z, DWORD colour = kRed) {
    return {V(x0, y1, z, colour), V(x1, y1, z, colour), V(x1, y0, z, colour),
            V(x0, y1, z, colour), V(x1, y0, z, colour), V(x0, y0, z, colour)};
}

HRESULT DrawList(TestDevice& t, const std::vector<MeshVertex>& v) {
    return t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, (UINT)v.size() / 3, v.data(), sizeof(MeshVertex));
}

float DepthAt(TestDevice& t, int x, int y) {
    IDirect3DSurface8* depth = nullptr;
    t->GetDepthStencilSurface(&depth);
    std::vector<float> values;
    ZdReadDepth(depth, &values);
    depth->Release();
    return values[(size_t)y * t.width + x];
}

DWORD Bits(float f) {
    DWORD d;
    memcpy(&d, &f, sizeof d);
    return d;
}

} // namespace

TEST(Transform, MatricesApplyWorldThenViewThenProjection) {
    TestDevice t(64, 64);
    Untransformed(t);
    // World moves x by 0.5, view halves x, projection moves y up by 0.5:
    // x in [-0.25, 0.25] -> [0.125, 0.375] -> pixels 36 .. 43; y -> [0.25, 0.75] -> rows 8 .. 23.
    D3DMATRIX world = TranslationMatrix(0.5f, 0, 0), view = ScalingMatrix(0.5f, 1, 1),
              projection = TranslationMatrix(0, 0.5f, 0);
    ASSERT_EQ(t->SetTransform(D3DTS_WORLD, &world), D3D_OK);
    ASSERT_EQ(t->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    ASSERT_EQ(t->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
    ASSERT_EQ(DrawList(t, Quad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f)), D3D_OK);
    EXPECT_EQ(t.Pixel(36, 8), kRed);
    EXPECT_EQ(t.Pixel(43, 23), kRed);
    EXPECT_EQ(t.Pixel(35, 16), kClear);
    EXPECT_EQ(t.Pixel(44, 16), kClear);
    EXPECT_EQ(t.Pixel(40, 7), kClear);
    EXPECT_EQ(t.Pixel(40, 24), kClear);

    // Every matrix the device keeps reads back; other transform states are refused.
    for (DWORD state : {256u, 257u, 511u, 2u, 3u, 16u, 23u}) {
        D3DMATRIX m = TranslationMatrix((float)state, 1, 2), back{};
        EXPECT_EQ(t->SetTransform((D3DTRANSFORMSTATETYPE)state, &m), D3D_OK) << state;
        EXPECT_EQ(t->GetTransform((D3DTRANSFORMSTATETYPE)state, &back), D3D_OK) << state;
        EXPECT_EQ(back._41, (float)state);
    }
    D3DMATRIX m = IdentityMatrix();
    for (DWORD state : {0u, 1u, 4u, 15u, 24u, 255u, 512u}) {
        EXPECT_EQ(t->SetTransform((D3DTRANSFORMSTATETYPE)state, &m), D3DERR_INVALIDCALL) << state;
        EXPECT_EQ(t->GetTransform((D3DTRANSFORMSTATETYPE)state, &m), D3DERR_INVALIDCALL) << state;
    }
    EXPECT_EQ(t->SetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->GetTransform(D3DTS_VIEW, nullptr), D3DERR_INVALIDCALL);
    // Each state has a matrix of its own.
    D3DMATRIX world0 = {}, world1 = {};
    t->GetTransform((D3DTRANSFORMSTATETYPE)256, &world0);
    t->GetTransform((D3DTRANSFORMSTATETYPE)257, &world1);
    EXPECT_EQ(world0._41, 256.0f);
    EXPECT_EQ(world1._41, 257.0f);
}

TEST(Transform, ViewportMapsPositionAndDepth) {
    TestDevice t(64, 64, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    Untransformed(t);
    D3DVIEWPORT8 vp = {16, 8, 32, 32, 0.5f, 1.0f};
    ASSERT_EQ(t->SetViewport(&vp), D3D_OK);
    t->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    ASSERT_EQ(DrawList(t, Quad(-1, -1, 1, 1, 0.5f)), D3D_OK);
    EXPECT_EQ(t.Pixel(16, 8), kRed);
    EXPECT_EQ(t.Pixel(47, 39), kRed);
    EXPECT_EQ(t.Pixel(15, 20), kClear);
    EXPECT_EQ(t.Pixel(48, 20), kClear);
    EXPECT_EQ(t.Pixel(30, 40), kClear);
    // z 0.5 between MinZ 0.5 and MaxZ 1.0.
    EXPECT_NEAR(DepthAt(t, 30, 20), 0.75f, 1e-4f);
}

TEST(Transform, PerspectiveDepth) {
    TestDevice t(64, 64, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    Untransformed(t);
    t->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Near 1, far 3: a point at depth 2 has z = (2 * 1.5 - 1.5) / 2 = 0.75.
    D3DMATRIX projection = PerspectiveMatrix(1, 3);
    t->SetTransform(D3DTS_PROJECTION, &projection);
    ASSERT_EQ(DrawList(t, Quad(-1, -1, 1, 1, 2)), D3D_OK);
    EXPECT_NEAR(DepthAt(t, 32, 32), 0.75f, 1e-4f);
    // The quad spans x / 2 in -0.5 .. 0.5: pixels 16 .. 47.
    EXPECT_EQ(t.Pixel(16, 32), kRed);
    EXPECT_EQ(t.Pixel(47, 32), kRed);
    EXPECT_EQ(t.Pixel(15, 32), kClear);
    EXPECT_EQ(t.Pixel(48, 32), kClear);
}

TEST(Transform, ClipsAtNearAndFarPlanes) {
    TestDevice t(64, 64, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    Untransformed(t);
    t->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // With identity matrices z follows x: z = x from -1 on the left to 1 on the right, so the
    // near plane z = 0 keeps the right half.
    std::vector<MeshVertex> ramp = {V(-1, 1, -1), V(1, 1, 1),  V(1, -1, 1),
                                    V(-1, 1, -1), V(1, -1, 1), V(-1, -1, -1)};
    ASSERT_EQ(DrawList(t, ramp), D3D_OK);
    EXPECT_EQ(t.Pixel(31, 32), kClear);
    EXPECT_EQ(t.Pixel(0, 10), kClear);
    EXPECT_EQ(t.Pixel(33, 32), kRed);
    EXPECT_EQ(t.Pixel(63, 60), kRed);
    // Pixel 48 lies at x = 0.5: z = 0.5.
    EXPECT_NEAR(DepthAt(t, 48, 32), 0.5f, 1e-3f);

    // z = 2x: the far plane z = 1 cuts at x = 0.5 (pixel 48).
    Untransformed(t);
    t->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    for (MeshVertex& v : ramp) v.z *= 2;
    ASSERT_EQ(DrawList(t, ramp), D3D_OK);
    EXPECT_EQ(t.Pixel(31, 32), kClear);
    EXPECT_EQ(t.Pixel(33, 32), kRed);
    EXPECT_EQ(t.Pixel(47, 32), kRed);
    EXPECT_EQ(t.Pixel(49, 32), kClear);
}

TEST(Transform, TriangleCrossingTheNearPlaneInPerspective) {
    TestDevice t(64, 64);
    Untransformed(t);
    D3DMATRIX projection = PerspectiveMatrix(1, 100);
    t->SetTransform(D3DTS_PROJECTION, &projection);
    // A floor at y = -1 reaching from behind the eye (z = -5) to z = 5. Its visible part starts
    // at the near plane (z = 1, screen y = -1) and ends at z = 5 (screen y = -0.2): rows 38 and
    // below. Projecting the vertex behind the eye without clipping would cover the top instead.
    std::vector<MeshVertex> floor = {V(0, -1, -5), V(-3, -1, 5), V(3, -1, 5)};
    ASSERT_EQ(DrawList(t, floor), D3D_OK);
    for (int y : {0, 10, 20, 30, 37}) EXPECT_EQ(t.Pixel(32, y), kClear) << y;
    // Row 45 lies at y = -0.41, depth 2.46, where the floor spans x = +-2.24 (screen +-0.91).
    EXPECT_EQ(t.Pixel(32, 45), kRed);
    EXPECT_EQ(t.Pixel(4, 45), kRed);
    EXPECT_EQ(t.Pixel(59, 45), kRed);
    EXPECT_EQ(t.Pixel(1, 45), kClear);
    // Near the bottom the floor is wider than the screen.
    EXPECT_EQ(t.Pixel(0, 62), kRed);
    EXPECT_EQ(t.Pixel(63, 62), kRed);
}

TEST(Transform, CullingBothWays) {
    // Clockwise and counter-clockwise as seen by the viewer (y up in model space).
    const std::vector<MeshVertex> clockwise = {V(-1, -1, 0.5f), V(0, 1, 0.5f), V(1, -1, 0.5f)};
    const std::vector<MeshVertex> anticlockwise = {V(-1, -1, 0.5f), V(1, -1, 0.5f), V(0, 1, 0.5f)};
    struct Case {
        DWORD cull;
        bool clockwiseDrawn, anticlockwiseDrawn;
    } cases[] = {
        {D3DCULL_NONE, true, true},
        {D3DCULL_CCW, true, false},
        {D3DCULL_CW, false, true},
    };
    for (const Case& c : cases) {
        TestDevice t(64, 64);
        Untransformed(t);
        t->SetRenderState(D3DRS_CULLMODE, c.cull);
        DrawList(t, clockwise);
        EXPECT_EQ(t.Pixel(32, 40) == kRed, c.clockwiseDrawn) << c.cull;
        Untransformed(t);
        t->SetRenderState(D3DRS_CULLMODE, c.cull);
        DrawList(t, anticlockwise);
        EXPECT_EQ(t.Pixel(32, 40) == kRed, c.anticlockwiseDrawn) << c.cull;
    }
    // A mirroring world matrix turns the winding over.
    TestDevice t(64, 64);
    Untransformed(t);
    t->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    D3DMATRIX mirror = ScalingMatrix(-1, 1, 1);
    t->SetTransform(D3DTS_WORLD, &mirror);
    DrawList(t, clockwise);
    EXPECT_EQ(t.Pixel(32, 40), kClear);
}

TEST(Transform, UserClipPlaneInWorldSpace) {
    TestDevice t(64, 64);
    Untransformed(t);
    // The model quad spans x -1 .. 1; the world moves it to -1.5 .. 0.5. The plane keeps
    // world x >= 0: screen x 0 .. 0.5, pixels 32 .. 47.
    D3DMATRIX world = TranslationMatrix(-0.5f, 0, 0);
    t->SetTransform(D3DTS_WORLD, &world);
    const float plane[4] = {1, 0, 0, 0};
    ASSERT_EQ(t->SetClipPlane(0, plane), D3D_OK);
    t->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0);
    DrawList(t, Quad(-1, -1, 1, 1, 0.5f));
    EXPECT_EQ(t.Pixel(31, 32), kClear);
    EXPECT_EQ(t.Pixel(32, 32), kRed);
    EXPECT_EQ(t.Pixel(47, 32), kRed);
    EXPECT_EQ(t.Pixel(48, 32), kClear);
    // A second plane keeps y <= 0.5 (rows 16 and below) as well; disabled planes clip nothing.
    const float top[4] = {0, -1, 0, 0.5f};
    ASSERT_EQ(t->SetClipPlane(3, top), D3D_OK);
    Untransformed(t);
    t->SetRenderState(D3DRS_CLIPPLANEENABLE, D3DCLIPPLANE0 | D3DCLIPPLANE3);
    DrawList(t, Quad(-1, -1, 1, 1, 0.5f));
    EXPECT_EQ(t.Pixel(40, 15), kClear);
    EXPECT_EQ(t.Pixel(40, 16), kRed);
    EXPECT_EQ(t.Pixel(20, 40), kClear);
    Untransformed(t);
    t->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    DrawList(t, Quad(-1, -1, 1, 1, 0.5f));
    EXPECT_EQ(t.Pixel(10, 5), kRed);
    float back[4];
    EXPECT_EQ(t->GetClipPlane(3, back), D3D_OK);
    EXPECT_EQ(back[3], 0.5f);
    EXPECT_EQ(t->SetClipPlane(6, plane), D3DERR_INVALIDCALL);
}

TEST(Transform, VertexFogModes) {
    // A white quad at camera depth 3 (the projection scales z by 0.1 to keep it inside), fog
    // black from 2 to 6, density 0.5.
    struct Case {
        const char* name;
        DWORD tableMode, vertexMode;
        bool range;
        float z; // camera depth of the quad
        int expected;
    } cases[] = {
        {"linear: (6 - 3) / (6 - 2) = 0.75", D3DFOG_NONE, D3DFOG_LINEAR, false, 3, 191},
        {"before the start", D3DFOG_NONE, D3DFOG_LINEAR, false, 1, 255},
        {"beyond the end", D3DFOG_NONE, D3DFOG_LINEAR, false, 7, 0},
        {"exp: e^-1.5 = 0.2231", D3DFOG_NONE, D3DFOG_EXP, false, 3, 57},
        {"exp2: e^-2.25 = 0.1054", D3DFOG_NONE, D3DFOG_EXP2, false, 3, 27},
        {"range at the axis equals depth", D3DFOG_NONE, D3DFOG_LINEAR, true, 3, 191},
        // Table fog works on the depth buffer value z = 0.3: (6 - 0.3) / 4 > 1, no fog.
        {"table fog over buffer depth", D3DFOG_LINEAR, D3DFOG_NONE, false, 3, 255},
    };
    for (const Case& c : cases) {
        TestDevice t(64, 64);
        Untransformed(t);
        D3DMATRIX projection = ScalingMatrix(1, 1, 0.1f);
        t->SetTransform(D3DTS_PROJECTION, &projection);
        t->SetRenderState(D3DRS_FOGENABLE, TRUE);
        t->SetRenderState(D3DRS_FOGCOLOR, 0);
        t->SetRenderState(D3DRS_FOGTABLEMODE, c.tableMode);
        t->SetRenderState(D3DRS_FOGVERTEXMODE, c.vertexMode);
        t->SetRenderState(D3DRS_RANGEFOGENABLE, c.range);
        t->SetRenderState(D3DRS_FOGSTART, Bits(2));
        t->SetRenderState(D3DRS_FOGEND, Bits(6));
        t->SetRenderState(D3DRS_FOGDENSITY, Bits(0.5f));
        // A small quad around the axis so that range and depth agree at its corners.
        DrawList(t, Quad(-0.01f, -0.01f, 0.01f, 0.01f, c.z, 0xffffffff));
        DWORD p = t.Pixel(32, 32);
        EXPECT_NEAR((int)(p & 255), c.expected, 1) << c.name;
        EXPECT_NEAR((int)((p >> 16) & 255), c.expected, 1) << c.name;
    }
    // Range fog measures the distance from the eye: corners at (+-3, 0, 4) and (0, 3, 4) lie 5
    // away, fog (6 - 5) / 4 = 0.25, while depth fog gives (6 - 4) / 4 = 0.5.
    for (bool range : {true, false}) {
        TestDevice t(64, 64);
        Untransformed(t);
        D3DMATRIX projection = ScalingMatrix(0.25f, 0.25f, 0.1f);
        t->SetTransform(D3DTS_PROJECTION, &projection);
        t->SetRenderState(D3DRS_FOGENABLE, TRUE);
        t->SetRenderState(D3DRS_FOGCOLOR, 0);
        t->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        t->SetRenderState(D3DRS_RANGEFOGENABLE, range);
        t->SetRenderState(D3DRS_FOGSTART, Bits(2));
        t->SetRenderState(D3DRS_FOGEND, Bits(6));
        DrawList(t, {V(-3, 0, 4, 0xffffffff), V(0, 3, 4, 0xffffffff), V(3, 0, 4, 0xffffffff)});
        EXPECT_NEAR((int)(t.Pixel(32, 28) & 255), range ? 64 : 128, 1) << range;
    }
}

TEST(Transform, MatrixChangesBetweenDrawsOfOneFrameApply) {
    // The second draw has the very same render states as the first; only its world matrix and
    // its colour differ.
    TestDevice t(64, 64);
    Untransformed(t);
    D3DMATRIX left = TranslationMatrix(-0.5f, 0, 0), right = TranslationMatrix(0.5f, 0, 0);
    t->SetTransform(D3DTS_WORLD, &left);
    DrawList(t, Quad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f));
    t->SetTransform(D3DTS_WORLD, &right);
    DrawList(t, Quad(-0.25f, -0.25f, 0.25f, 0.25f, 0.5f, 0xff00ff00));
    EXPECT_EQ(t.Pixel(16, 32), kRed);
    EXPECT_EQ(t.Pixel(48, 32), 0xff00ff00);
    EXPECT_EQ(t.Pixel(32, 32), kClear);
}

TEST(Transform, PostStageSnapsScreenPointsLikeSetUp) {
    // Clip-space x and w give screen x = 1 + x / w (viewport at 0, half width 1); y stays 0.
    struct Case {
        float x, w;
        bool snapped;
    } cases[] = {
        {-1.0f, 1.0f, true},        {1.0f / 512, 1.0f, true}, // half a step: rounds up
        {-1.0f / 512, 1.0f, true},  {3.0f / 512 - 1, 1.0f, true},
        {99.25f, 1.0f, true},       {-101.25f, 1.0f, true},
        {32766.998f, 1.0f, true},   {32767.0f, 1.0f, true}, // the guard band's edge
        {32767.004f, 1.0f, false},  {-32769.0f, 1.0f, true},
        {-32769.004f, 1.0f, false}, {1e9f, 1.0f, false},
        {1.0f, 0.0f, false}, // no finite screen point
        {-3.3333f, 1.5f, true},
    };
    const int n = (int)(sizeof cases / sizeof cases[0]);
    auto w = std::make_unique<ZdVertexWork>();
    w->n = n;
    for (int i = 0; i < n; ++i) {
        w->reg[ZD_VREG_POSITION][i] = cases[i].x;
        w->reg[ZD_VREG_POSITION + 1][i] = 0.0f;
        w->reg[ZD_VREG_POSITION + 2][i] = 0.5f;
        w->reg[ZD_VREG_POSITION + 3][i] = cases[i].w;
    }
    std::vector<float> rows(8 * n);
    std::vector<ZdScreenPoint> points(n);
    std::vector<DWORD> codes(n);
    ZdProcessedVertices out{};
    for (int f = 0; f < 4; ++f) {
        out.position[f] = &rows[(size_t)f * n];
        out.clip[f] = &rows[(size_t)(4 + f) * n];
    }
    out.points = points.data();
    out.codes = codes.data();
    const ZdViewportTransform viewport = {0, 0, 1, 1, 0, 1, 1e9f, 1e9f};
    ZdPostTransform(viewport, *w, out, 0);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const float sx = out.position[0][i];
        EXPECT_EQ(Bits(points[i].x), Bits(sx));
        if (!cases[i].snapped) {
            EXPECT_EQ(points[i].X, kNoSnappedPoint);
            continue;
        }
        EXPECT_EQ(points[i].X, ZdSnap(sx));
        EXPECT_EQ(points[i].Y, ZdSnap(points[i].y));
    }
}

TEST(Transform, FetchFillsTheInputRegistersOfEveryLayout) {
    // Every float of vertex i at byte 4k is 1000 i + k; colours are bytes of their own.
    struct Case {
        const char* name;
        DWORD fvf;
        UINT extraStride; // bytes after the vertex's own
        int count;
    } cases[] = {
        {"position, normal, one pair", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 0, 64},
        {"position, normal, one pair, odd count", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 0, 7},
        {"wider stride", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 12, 13},
        {"position and a pair", D3DFVF_XYZ | D3DFVF_TEX1, 0, 9},
        {"weights between position and normal", D3DFVF_XYZB2 | D3DFVF_NORMAL, 0, 11},
        {"colours between floats",
         D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR |
             D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE4(0) | D3DFVF_TEXCOORDSIZE1(1),
         0, 6},
        {"four sets of every size",
         D3DFVF_XYZ | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE3(0) | D3DFVF_TEXCOORDSIZE1(1) |
             D3DFVF_TEXCOORDSIZE4(2) | D3DFVF_TEXCOORDSIZE2(3),
         4, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZdFvfLayout layout;
        ASSERT_TRUE(ZdParseFvf(c.fvf, &layout));
        const UINT stride = layout.size + c.extraStride;
        std::vector<BYTE> data((size_t)stride * (size_t)(c.count + 3));
        for (int i = 0; i < c.count + 3; ++i)
            for (UINT k = 0; k < stride / 4; ++k) {
                float f = 1000.0f * (float)i + (float)k;
                memcpy(&data[(size_t)i * stride + 4 * k], &f, sizeof f);
            }
        auto colourAt = [&](int i, int offset) {
            DWORD colour = 0x80402010u + (DWORD)i * 0x01030507u;
            memcpy(&data[(size_t)i * stride + (size_t)offset], &colour, sizeof colour);
            return colour;
        };
        std::vector<DWORD> diffuse, specular;
        for (int i = 0; i < c.count + 3; ++i) {
            if (layout.diffuse >= 0) diffuse.push_back(colourAt(i, layout.diffuse));
            if (layout.specular >= 0) specular.push_back(colourAt(i, layout.specular));
        }
        ZdVertexFetch fetch;
        ZdFetchOfFvf(layout, &fetch);
        auto w = std::make_unique<ZdVertexWork>();
        w->n = c.count;
        const ZdStreamData stream = {data.data() + stride * 2, stride};
        ZdFetchBatch(fetch, &stream, 1, *w); // vertices 3 .. 3 + count - 1 of the data
        auto floatAt = [&](int i, int offset) {
            float f;
            memcpy(&f, &data[(size_t)i * stride + (size_t)offset], sizeof f);
            return f;
        };
        auto expectRegister = [&](int reg, int offset, int present, const char* what) {
            for (int i = 0; i < c.count; ++i)
                for (int k = 0; k < 4; ++k) {
                    const float want = k < present ? floatAt(i + 3, offset + 4 * k)
                                       : k == 3    ? 1.0f
                                                   : 0.0f;
                    ASSERT_EQ(w->reg[ZD_VREG_INPUT + 4 * reg + k][i], want)
                        << what << " vertex " << i << " component " << k;
                }
        };
        expectRegister(ZD_INPUT_POSITION, 0, 3, "position");
        if (layout.normal >= 0) expectRegister(ZD_INPUT_NORMAL, layout.normal, 3, "normal");
        if (layout.pointSize >= 0)
            expectRegister(ZD_INPUT_PSIZE, layout.pointSize, 1, "point size");
        for (int set = 0; set < layout.texCount; ++set)
            expectRegister(ZD_INPUT_TEXCOORD0 + set, layout.tex[set], layout.texSize[set],
                           "coordinates");
        const std::pair<int, const std::vector<DWORD>*> colours[] = {
            {ZD_INPUT_DIFFUSE, &diffuse}, {ZD_INPUT_SPECULAR, &specular}};
        for (const auto& [reg, values] : colours)
            for (size_t i = 0; i < values->size() && i < (size_t)c.count; ++i) {
                const DWORD v = (*values)[i + 3];
                const float* r = &w->reg[ZD_VREG_INPUT + 4 * reg][0];
                EXPECT_FLOAT_EQ(r[i], (float)((v >> 16) & 255) / 255.0f);
                EXPECT_FLOAT_EQ(r[kVertexBatch + i], (float)((v >> 8) & 255) / 255.0f);
                EXPECT_FLOAT_EQ(r[2 * kVertexBatch + i], (float)(v & 255) / 255.0f);
                EXPECT_FLOAT_EQ(r[3 * kVertexBatch + i], (float)(v >> 24) / 255.0f);
            }
    }
}

TEST(Transform, LargeDrawsGiveTheSameOutputOnAnyNumberOfThreads) {
    // Thousands of lit, blended triangles, some across the near plane, and many pre-transformed
    // ones: drawn at once on several threads, where the vertex stage and set-up work in pieces,
    // or in short draws on one thread, each pixel sees its triangles in submission order.
    auto render = [](int threads, UINT perDraw, std::vector<DWORD>* colour,
                     std::vector<float>* depth) {
        ZdSetRasterThreads(threads);
        TestDevice t(160, 120, D3DFMT_X8R8G8B8, D3DFMT_D24S8);
        Untransformed(t);
        t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        D3DMATRIX projection = PerspectiveMatrix(1, 50);
        t->SetTransform(D3DTS_PROJECTION, &projection);
        t->SetRenderState(D3DRS_LIGHTING, TRUE);
        t->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        t->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        t->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        t->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        t->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        D3DMATERIAL8 m = {};
        m.Diffuse = {0.8f, 0.7f, 0.6f, 0.5f};
        m.Specular = {1, 1, 1, 1};
        m.Power = 7.5f;
        t->SetMaterial(&m);
        D3DLIGHT8 lamp = {};
        lamp.Type = D3DLIGHT_POINT;
        lamp.Diffuse = {1, 0.5f, 0.25f, 1};
        lamp.Specular = {1, 1, 1, 1};
        lamp.Position = {0, 2, 1};
        lamp.Range = 100;
        lamp.Attenuation0 = 1;
        t->SetLight(0, &lamp);
        t->LightEnable(0, TRUE);
        t->SetRenderState(D3DRS_COLORVERTEX, FALSE);
        std::mt19937 random(777);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        // Clusters of eight vertices; each triangle joins three of one cluster.
        std::vector<MeshVertex> v;
        for (int cluster = 0; cluster < 500; ++cluster) {
            float cx = unit(random) * 8 - 4, cy = unit(random) * 6 - 3;
            float cz = unit(random) * 10 - 0.5f;
            for (int k = 0; k < 8; ++k)
                v.push_back({cx + unit(random) - 0.5f, cy + unit(random) - 0.5f,
                             cz + unit(random) - 0.5f, unit(random) - 0.5f, unit(random) - 0.5f, -1,
                             (DWORD)random(), 0, 0});
        }
        std::vector<WORD> indices;
        for (int i = 0; i < 9000; ++i) {
            UINT cluster = random() % 500;
            for (int k = 0; k < 3; ++k) indices.push_back((WORD)(cluster * 8 + random() % 8));
        }
        for (UINT first = 0; first < indices.size() / 3; first += perDraw) {
            UINT count = std::min<UINT>(perDraw, (UINT)indices.size() / 3 - first);
            EXPECT_EQ(t->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, (UINT)v.size(), count,
                                                indices.data() + 3 * first, D3DFMT_INDEX16,
                                                v.data(), sizeof v[0]),
                      D3D_OK);
        }
        std::vector<TestVertex> flat;
        for (int i = 0; i < 3000; ++i) {
            float cx = unit(random) * 180 - 10, cy = unit(random) * 140 - 10;
            for (int k = 0; k < 3; ++k)
                flat.push_back({cx + unit(random) * 16 - 8, cy + unit(random) * 16 - 8,
                                unit(random), 0.5f, (DWORD)random() & 0x80ffffffu, 0, 0, 0});
        }
        t->SetVertexShader(kTestVertexFvf);
        for (UINT first = 0; first < flat.size() / 3; first += perDraw) {
            UINT count = std::min<UINT>(perDraw, (UINT)flat.size() / 3 - first);
            EXPECT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, count, flat.data() + 3 * first,
                                         sizeof flat[0]),
                      D3D_OK);
        }
        *colour = t.Pixels();
        IDirect3DSurface8* z = nullptr;
        t->GetDepthStencilSurface(&z);
        ZdReadDepth(z, depth);
        z->Release();
    };
    std::vector<DWORD> one, many;
    std::vector<float> oneDepth, manyDepth;
    render(1, 500, &one, &oneDepth);
    render(5, 100000, &many, &manyDepth);
    ZdSetRasterThreads(0);
    EXPECT_TRUE(one == many);
    EXPECT_TRUE(oneDepth == manyDepth);
    // The draws did cover the target.
    int drawn = 0;
    for (DWORD c : one) drawn += c != kClear;
    EXPECT_GT(drawn, 160 * 120 / 2);
}

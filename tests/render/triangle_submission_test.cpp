// Software-path triangle submission: the vertex fill, the layered formats, the depth helpers and
// pixels of submitted triangles and 3D lines on the software device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "engine/device/draw_2d.h"
#include "render/fog.h"
#include "render/triangle_submission.h"
#include "zdtest/render_fixture.h"

namespace {

using Submission = RenderFixture;

// A screen vertex with the fields the fill reads.
ZD_SCREEN_VERTEX Screen(float x, float y, float z, float r, float g, float b, float alpha,
                        float u = 0, float v = 0) {
    ZD_SCREEN_VERTEX s = {};
    s.x = x;
    s.y = y;
    s.z = z;
    s.invZ = 1.0f / z;
    s.q = s.invZ;
    s.r = r;
    s.g = g;
    s.b = b;
    s.alpha = alpha;
    s.u = u;
    s.v = v;
    s.camX = x;
    s.camY = y;
    return s;
}

// Corner k of a recorded draw with `pairs` coordinate pairs.
struct DrawnCorner {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float uv[8][2];
};
DrawnCorner Corner(const ZdRecordedCall& draw, int pairs, int k) {
    DrawnCorner c = {};
    const size_t stride = (size_t)ZD_TLVertexStride(pairs);
    EXPECT_EQ(draw.data.size(), 3 * stride);
    memcpy(&c, draw.data.data() + k * stride, stride);
    return c;
}

IDirect3DTexture8* MakeTexture(const std::vector<DWORD>& texels, UINT size) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(zdEngine.device->CreateTexture(size, size, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             &texture),
              D3D_OK);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < size; ++y)
        memcpy((BYTE*)locked.pBits + y * locked.Pitch, &texels[y * size], size * 4);
    texture->UnlockRect(0);
    return texture;
}

// Textures and stage settings of the pixel tests' methods.
IDirect3DTexture8* g_textures[2];

// Stage k takes its texture with point sampling, joined to what came before by `op`.
void Stage(DWORD stage, DWORD op, DWORD arg2) {
    IDirect3DDevice8* device = zdEngine.device;
    device->SetTexture(stage, g_textures[stage]);
    device->SetTextureStageState(stage, D3DTSS_COLOROP, op);
    device->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2);
    device->SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_POINT);
    device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
}

// One textured layer modulated by the vertex colour, depth-tested.
void TexturedMethod() {
    RecordingMethod();
    if (!zdRenderState.setStates) return;
    Stage(0, D3DTOP_MODULATE, D3DTA_DIFFUSE);
    zdEngine.device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

// Two layers: stage 0's texture plus stage 1's (all layers in one draw).
void TwoLayerMethod() {
    RecordingMethod();
    if (!zdRenderState.setStates) return;
    Stage(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
    Stage(1, D3DTOP_ADD, D3DTA_CURRENT);
    zdEngine.device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

// The vertex colour alone.
void DiffuseMethod() {
    RecordingMethod();
    if (!zdRenderState.setStates) return;
    IDirect3DDevice8* device = zdEngine.device;
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

bool Near(DWORD pixel, int r, int g, int b, int tolerance = 2) {
    return std::abs((int)((pixel >> 16) & 0xFF) - r) <= tolerance &&
           std::abs((int)((pixel >> 8) & 0xFF) - g) <= tolerance &&
           std::abs((int)(pixel & 0xFF) - b) <= tolerance;
}

} // namespace

TEST_F(Submission, CommonVertexFill) {
    // Depth terms of the camera's projection (near 1, far 1000).
    const float q = 1000.0f / 999.0f;
    const struct {
        const char* what;
        ZD_SCREEN_VERTEX s;
        uint8_t fog;        // fog on with a device that fogs vertices
        uint8_t projection; // texture projection mode
        uint32_t diffuse;
        uint32_t specular;
        float rhw;
    } cases[] = {
        {"rounded to nearest, ties to even", Screen(1, 2, 2, 254.5f, 253.5f, 0.49f, 127.5f), 0, 0,
         0x80FEFE00, 0, 0.5f},
        {"clamped, NaN dark", Screen(1, 2, 2, 300, -3, kNaN, 255.7f), 0, 0, 0xFFFF0000, 0, 0.5f},
        {"projection mode gives rhw 1", Screen(1, 2, 4, 10, 20, 30, 40), 0, 1, 0x280A141E, 0, 1},
        {"beyond the fog end: fully fogged", Screen(1, 2, 250, 0, 0, 0, 0), 1, 0, 0, 0x000A141E,
         1 / 250.0f},
        {"nearer than the fog start: clear", Screen(1, 2, 50, 0, 0, 0, 0), 1, 0, 0, 0xFF0A141E,
         1 / 50.0f},
        {"midway", Screen(1, 2, 150, 0, 0, 0, 0), 1, 0, 0, 0x7F0A141E, 1 / 150.0f},
        {"fog off", Screen(1, 2, 150, 0, 0, 0, 0), 0, 0, 0, 0, 1 / 150.0f},
    };
    ZD_SetFogColor(0x0A141EFF);
    ZD_SetFogRange(100, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZD_EnableFog(c.fog);
        zdSettings.textureProjectionMode = c.projection;
        ZDGFX_SetTriangleVertices(&c.s, &c.s, &c.s);
        const ZD_TL_VERTEX& v = ZD_SharedTriangleVertices()[2];
        EXPECT_EQ(v.x, 1.0f);
        EXPECT_EQ(v.y, 2.0f);
        EXPECT_FLOAT_EQ(v.z, (q * c.s.z - q) / c.s.z);
        EXPECT_FLOAT_EQ(v.rhw, c.rhw);
        EXPECT_EQ(v.diffuse, c.diffuse);
        EXPECT_EQ(v.specular, c.specular);
    }
    // A device without vertex fog writes no fog.
    ZD_EnableFog(1);
    zdEngine.fogVertex = 0;
    ZD_SCREEN_VERTEX s = Screen(1, 2, 150, 0, 0, 0, 0);
    ZDGFX_SetTriangleVertices(&s, &s, &s);
    EXPECT_EQ(ZD_SharedTriangleVertices()[0].specular, 0u);
}

TEST_F(Submission, LayeredTrianglesCarryTheFacesExtraSets) {
    Record();
    ZD_RENDER_STATE& rs = zdRenderState;
    float set0[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}; // u of corners 0..2, then v
    float set1[6] = {1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f};
    rs.layerUV[0] = set0;
    rs.layerUV[1] = set1;
    rs.layerSetCount = 2;
    ZD_SCREEN_VERTEX a = Screen(1, 1, 2, 0, 0, 0, 0, 7, 8), b = Screen(9, 1, 2, 0, 0, 0, 0),
                     c = Screen(1, 9, 4, 0, 0, 0, 0);

    // Three layers: format 0x3C4, 48-byte vertices, base then both sets.
    rs.layerCount = 3;
    rs.bumpSlot = 0;
    ZDGFX_DrawMultiTexTriangle(&a, &b, &c);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShader(0x000003C4)",
                                                 "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 48)"}));
    // (Calls() forgot the draw: draw again to read its vertices.)
    ZDGFX_DrawMultiTexTriangle(&a, &b, &c);
    std::vector<ZdRecordedCall> draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    DrawnCorner k0 = Corner(draws[0], 3, 0), k2 = Corner(draws[0], 3, 2);
    EXPECT_EQ(k0.uv[0][0], 7.0f);
    EXPECT_EQ(k0.uv[0][1], 8.0f);
    EXPECT_EQ(k0.uv[1][0], 0.1f);
    EXPECT_EQ(k0.uv[1][1], 0.4f);
    EXPECT_EQ(k2.uv[1][0], 0.3f);
    EXPECT_EQ(k2.uv[2][1], 1.6f);
    EXPECT_FLOAT_EQ(k2.rhw, 0.25f);
    Calls();

    // With the bump slot the first set is skipped.
    rs.bumpSlot = 1;
    ZDGFX_DrawMultiTexTriangle(&a, &b, &c);
    k0 = Corner(Draws()[0], 3, 0);
    EXPECT_EQ(k0.uv[1][0], 1.1f);
    EXPECT_EQ(k0.uv[1][1], 1.4f);
    EXPECT_EQ(k0.uv[2][0], 0.0f);
    Calls();

    // Texture projection mode 2: pair 1 holds projected coordinates and rhw is 1.
    rs.bumpSlot = 0;
    rs.layerCount = 2;
    zdSettings.textureProjectionMode = 2;
    zdSettings.projectionScaleU = zdSettings.projectionScaleV = 0.45f;
    zdSettings.projectionCentreU = zdSettings.projectionCentreV = 0.5f;
    ZDGFX_DrawMultiTexTriangle(&a, &b, &c);
    draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    k2 = Corner(draws[0], 2, 2); // camera (1, 9) at depth 4
    EXPECT_EQ(k2.rhw, 1.0f);
    EXPECT_FLOAT_EQ(k2.uv[1][0], 0.45f * 1 / 4 + 0.5f);
    EXPECT_FLOAT_EQ(k2.uv[1][1], 0.5f - 0.45f * 9 / 4);
    EXPECT_EQ(Calls()[0], "SetVertexShader(0x000002C4)");
    zdSettings.textureProjectionMode = 0;

    // One layer per pass: pass 1 the base, pass 2 set 0 (set 1 with the bump slot), each drawn
    // with the one-pair format, set again because the device held the two-pair one.
    ZDGFX_DrawTriangleLayer(&a, &b, &c, 2);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetVertexShader(0x000001C4)",
                                                 "DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, 32)"}));
    const struct {
        int pass, bumpSlot;
        float u0, v0;
    } passes[] = {{1, 0, 7, 8}, {2, 0, 0.1f, 0.4f}, {2, 1, 1.1f, 1.4f}, {3, 0, 1.1f, 1.4f}};
    for (const auto& p : passes) {
        SCOPED_TRACE(p.pass * 10 + p.bumpSlot);
        rs.bumpSlot = p.bumpSlot;
        ZDGFX_DrawTriangleLayer(&a, &b, &c, p.pass);
        draws = Draws();
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(Corner(draws[0], 1, 0).uv[0][0], p.u0);
        EXPECT_EQ(Corner(draws[0], 1, 0).uv[0][1], p.v0);
        EXPECT_EQ(Calls().size(), 1u); // the format is known now
    }
}

TEST_F(Submission, SortedLayeredTrianglesReadTheirLayerVertices) {
    Record();
    ZD_RENDER_STATE& rs = zdRenderState;
    ZD_LAYER_VERTEX v[3] = {};
    for (int k = 0; k < 3; ++k) {
        static_cast<ZD_SCREEN_VERTEX&>(v[k]) = Screen(1.0f + k, 1, 2, 0, 0, 0, 0, 10.0f + k, 20);
        for (int layer = 0; layer < 8; ++layer) {
            v[k].uv[layer][0] = (float)(100 * layer + k);
            v[k].uv[layer][1] = (float)(100 * layer + k + 50);
        }
    }
    rs.layerSetCount = 2;
    rs.layerCount = 3;
    rs.bumpSlot = 0;
    ZDGFX_DrawSortedMultiTexTriangle(&v[0], &v[1], &v[2]);
    DrawnCorner c1 = Corner(Draws()[0], 3, 1);
    EXPECT_EQ(c1.uv[0][0], 11.0f); // the base coordinates of the screen vertex
    EXPECT_EQ(c1.uv[1][0], 101.0f);
    EXPECT_EQ(c1.uv[2][1], 251.0f);
    Calls();
    rs.bumpSlot = 1;
    ZDGFX_DrawSortedMultiTexTriangle(&v[0], &v[1], &v[2]);
    c1 = Corner(Draws()[0], 3, 1);
    EXPECT_EQ(c1.uv[1][0], 201.0f);
    Calls();
    // Pass p takes uv[p - 1], whatever the bump slot.
    ZDGFX_DrawSortedTriangleLayer(&v[0], &v[1], &v[2], 3);
    EXPECT_EQ(Corner(Draws()[0], 1, 2).uv[0][0], 202.0f);
}

TEST_F(Submission, DepthHelpers) {
    Record();
    const struct {
        void (*call)(int);
        int value;
        const char* expected; // null: no device call
    } cases[] = {
        {ZDGFX_SetZFunc, 0, "SetRenderState(D3DRS_ZFUNC, D3DCMP_NEVER)"},
        {ZDGFX_SetZFunc, 3, "SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL)"},
        {ZDGFX_SetZFunc, 7, "SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS)"},
        {ZDGFX_SetZFunc, 8, nullptr},
        {ZDGFX_SetZFunc, -1, nullptr},
        {ZDGFX_SetZEnable, 0, "SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE)"},
        {ZDGFX_SetZEnable, 1, "SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE)"},
        {ZDGFX_SetZEnable, 2, "SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE)"},
        {ZDGFX_SetZEnable, 3, nullptr},
        {ZDGFX_SetZWrite, 0, "SetRenderState(D3DRS_ZWRITEENABLE, 0)"},
        {ZDGFX_SetZWrite, 1, "SetRenderState(D3DRS_ZWRITEENABLE, 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        c.call(c.value);
        std::vector<std::string> calls = Calls();
        if (!c.expected) {
            EXPECT_TRUE(calls.empty());
        } else {
            EXPECT_EQ(calls, std::vector<std::string>{c.expected});
        }
    }
    // Without a device nothing happens.
    StopRecording();
    IDirect3DDevice8* saved = zdEngine.device;
    zdEngine.device = nullptr;
    ZDGFX_SetZFunc(1);
    ZDGFX_SetZEnable(1);
    ZDGFX_SetZWrite(1);
    zdEngine.device = saved;
}

TEST_F(Submission, OneLayerTexturedAndDepthTested) {
    // A 2 x 2 texture: red, green / blue, white.
    g_textures[0] = MakeTexture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 2);
    const int type = 150;
    ZD_SetRenderMethod(type, TexturedMethod, 0);
    const int white = AddMaterial("white", type);
    const int grey = AddMaterial("grey", type, 128, 128, 128);
    // The near quad first (left half of the view at depth 10), then a far grey quad over all of
    // it: the depth test keeps the near one where they overlap.
    TestMesh mesh;
    mesh.Quad(-10, 10, 0, -10, 10, white);
    mesh.Quad(-40, 40, 40, -40, 40, grey);
    mesh.Transform();
    mesh.Draw();
    SaveFrame();
    // Near quad: its texture's four quadrants over the view's left half.
    EXPECT_TRUE(Near(BackBufferPixel(8, 8), 255, 0, 0));
    EXPECT_TRUE(Near(BackBufferPixel(24, 8), 0, 255, 0));
    EXPECT_TRUE(Near(BackBufferPixel(8, 56), 0, 0, 255));
    EXPECT_TRUE(Near(BackBufferPixel(24, 56), 255, 255, 255));
    // The far quad's texture over the whole view, halved by the grey vertex colour, shows on
    // the right half.
    EXPECT_TRUE(Near(BackBufferPixel(40, 8), 0, 128, 0));
    EXPECT_TRUE(Near(BackBufferPixel(56, 56), 128, 128, 128));
    EXPECT_EQ(g_methodCalls.size(), 4u);
    g_textures[0]->Release();
}

TEST_F(Submission, SeveralLayersInOneDraw) {
    // Base: black / red columns; layer 1: black / green rows, through the segment's extra set.
    g_textures[0] = MakeTexture({0xFF000000, 0xFFFF0000, 0xFF000000, 0xFFFF0000}, 2);
    g_textures[1] = MakeTexture({0xFF000000, 0xFF000000, 0xFF00FF00, 0xFF00FF00}, 2);
    ZD_SetRenderMethod(T_RGBTEX_BUMP_ADD, TwoLayerMethod, 0);
    const int material = AddMaterial("layered", T_RGBTEX_BUMP_ADD);
    TestMesh mesh;
    mesh.Quad(-10, 10, 10, -10, 10, material);
    mesh.Set({{0, 0, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 1}});
    mesh.Transform();
    Record();
    mesh.Draw();
    std::vector<std::string> calls = Calls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "SetVertexShader(0x000002C4)"), calls.end());
    EXPECT_EQ(zdMaterials.materials[material].stageCount, 2);
    SaveFrame();
    EXPECT_TRUE(Near(BackBufferPixel(8, 8), 0, 0, 0));
    EXPECT_TRUE(Near(BackBufferPixel(56, 8), 255, 0, 0));
    EXPECT_TRUE(Near(BackBufferPixel(8, 56), 0, 255, 0));
    EXPECT_TRUE(Near(BackBufferPixel(56, 56), 255, 255, 0));
    ASSERT_EQ(g_methodCalls.size(), 2u);
    EXPECT_EQ(g_methodCalls[0].pass, 1);
    g_textures[0]->Release();
    g_textures[1]->Release();
}

TEST_F(Submission, VertexFogFadesToTheFogColourUntinted) {
    ZD_SetRenderMethod(150, DiffuseMethod, 0);
    const int material = AddMaterial("grey", 150, 100, 100, 100);
    ZD_SetFogColor(0x0000FF00); // blue
    ZD_SetFogRange(10, 30);
    ZD_EnableFog(1);
    // A hardware-pipeline material left specular on; switching to the software pipeline turns
    // it off, so the fog colour in the vertices' specular is not added to the pixels.
    zdEngine.device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    ZD_SetTransformMode(1);
    ZD_SetTransformMode(0);
    // A floor-like strip: the left edge at depth 10 (clear), the right edge at depth 30
    // (fully fogged); depth changes across the screen.
    TestMesh mesh;
    const int a = mesh.Point(-10, 10, 10), b = mesh.Point(30, 30, 30), c = mesh.Point(30, -30, 30),
              d = mesh.Point(-10, -10, 10);
    mesh.Face(a, b, d, material);
    mesh.Face(b, c, d, material);
    mesh.Transform();
    mesh.Draw();
    SaveFrame();
    EXPECT_TRUE(Near(BackBufferPixel(1, 32), 100, 100, 100, 8))
        << std::hex << BackBufferPixel(1, 32);
    EXPECT_TRUE(Near(BackBufferPixel(62, 32), 0, 0, 255, 12));
    const DWORD middle = BackBufferPixel(32, 32); // depth 15: a quarter fogged
    EXPECT_TRUE(Near(middle, 75, 75, 139, 12)) << std::hex << middle;
}

TEST_F(Submission, ProjectedCoordinatesFollowTheScreen) {
    // Layer 1's texture has four quadrants; projected coordinates map the view onto it, whatever
    // the face's own coordinates.
    g_textures[0] = MakeTexture({0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}, 2);
    g_textures[1] = MakeTexture({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}, 2);
    ZD_SetRenderMethod(T_RGBTEX_BUMP_ADD, TwoLayerMethod, 0);
    const int material = AddMaterial("projected", T_RGBTEX_BUMP_ADD);
    zdSettings.textureProjectionMode = 2;
    zdSettings.projectionScaleU = zdSettings.projectionScaleV = 0.5f;
    zdSettings.projectionCentreU = zdSettings.projectionCentreV = 0.5f;
    TestMesh mesh;
    mesh.Quad(-20, 20, 20, -20, 20, material);
    mesh.Set({{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}});
    mesh.Transform();
    mesh.Draw();
    SaveFrame();
    EXPECT_TRUE(Near(BackBufferPixel(8, 8), 255, 0, 0));
    EXPECT_TRUE(Near(BackBufferPixel(56, 8), 0, 255, 0));
    EXPECT_TRUE(Near(BackBufferPixel(8, 56), 0, 0, 255));
    EXPECT_TRUE(Near(BackBufferPixel(56, 56), 255, 255, 255));
    g_textures[0]->Release();
    g_textures[1]->Release();
}

TEST_F(Submission, ThreeDimensionalLine) {
    ZD_SetRenderMethod(T_WIREFRAME, DiffuseMethod, 0);
    ZDGFX_SetColor((int)0xFF800000u); // 0xRRGGBBAA: red 255, green 128
    // Camera at the origin looking down +z: a horizontal line through the view's middle. The
    // last segment's level-of-detail tables do not apply to the line's own vertices.
    const float p0[3] = {-5, 0, 10}, p1[3] = {5, 0, 10};
    int32_t collapseAll[3] = {0, 0, 0};
    zdRenderState.collapseMap = collapseAll;
    zdRenderState.collapseOrder = collapseAll;
    zdRenderState.lodLimit = 0;
    ZDGFX_Draw3DLine(p0, p1);
    const int line = ZD_FindMaterial("3DLineMat");
    ASSERT_GE(line, 0);
    EXPECT_EQ(zdMaterials.materials[line].shadingType, T_WIREFRAME);
    EXPECT_EQ(zdMaterials.materials[line].twoSided, 1);
    SaveFrame();
    // From x = 16 to 48 on the middle row, nothing above or below.
    for (int x = 18; x <= 46; x += 4) EXPECT_TRUE(Near(BackBufferPixel(x, 32), 255, 128, 0)) << x;
    EXPECT_EQ(BackBufferPixel(10, 32) & 0xFFFFFF, 0u);
    EXPECT_EQ(BackBufferPixel(32, 28) & 0xFFFFFF, 0u);
    EXPECT_EQ(BackBufferPixel(32, 36) & 0xFFFFFF, 0u);

    // A second line adds no second material; a table made anew gets it back.
    ZDGFX_Draw3DLine(p0, p1);
    int named = 0;
    for (int i = 0; i < zdMaterials.materialCount; ++i)
        named += strcmp(zdMaterials.materials[i].name, "3DLineMat") == 0;
    EXPECT_EQ(named, 1);
    ZD_FreeMaterials();
    ZD_InitMaterials(2);
    AddMaterial("other", 3);
    g_methodCalls.clear();
    ZDGFX_Draw3DLine(p0, p1);
    EXPECT_EQ(ZD_FindMaterial("3DLineMat"), 1);
    ASSERT_EQ(g_methodCalls.size(), 1u);
    EXPECT_EQ(g_methodCalls[0].type, T_WIREFRAME);
}

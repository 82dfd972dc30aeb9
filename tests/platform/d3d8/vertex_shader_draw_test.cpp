// Drawing through vertex shaders: the morph shader blending two key frames from two vertex
// buffers, shaders writing each output register, reads through a0, user clip planes in clip
// space, draws refused when a stream the declaration reads is missing or too short, and shaders
// that outlive a device reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8/software_device.h"
#include "zdtest/shader_text.h"
#include "zdtest/soft_device.h"

namespace {

constexpr DWORD kBackground = 0xff000040;

// The vertex of one key frame, as the morph shader's declaration reads it.
struct KeyVertex {
    float position[3];
    float normal[3];
    DWORD colour;
    float uv[2];
};

// A vertex of the single-stream shaders below: position, colour, coordinates and a number.
struct PlainVertex {
    float x, y, z;
    DWORD colour;
    float u, v;
    float index;
};

std::vector<DWORD> PlainDeclaration() {
    return {D3DVSD_STREAM(0),
            D3DVSD_REG(0, D3DVSDT_FLOAT3),
            D3DVSD_REG(1, D3DVSDT_D3DCOLOR),
            D3DVSD_REG(2, D3DVSDT_FLOAT2),
            D3DVSD_REG(3, D3DVSDT_FLOAT1),
            D3DVSD_END()};
}

// Stage 0 passes the diffuse colour (or the texture) through.
void PassDiffuse(TestDevice& t, DWORD arg = D3DTA_DIFFUSE) {
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, arg);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_ALPHAARG1, arg);
}

template <typename T> IDirect3DVertexBuffer8* Buffer(TestDevice& t, const std::vector<T>& v) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    t->CreateVertexBuffer((UINT)(v.size() * sizeof(T)), 0, 0, D3DPOOL_MANAGED, &buffer);
    BYTE* bytes = nullptr;
    buffer->Lock(0, 0, &bytes, 0);
    memcpy(bytes, v.data(), v.size() * sizeof(T));
    buffer->Unlock();
    return buffer;
}

IDirect3DIndexBuffer8* Indices(TestDevice& t, const std::vector<WORD>& v) {
    IDirect3DIndexBuffer8* buffer = nullptr;
    t->CreateIndexBuffer((UINT)(v.size() * 2), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer);
    BYTE* bytes = nullptr;
    buffer->Lock(0, 0, &bytes, 0);
    memcpy(bytes, v.data(), v.size() * 2);
    buffer->Unlock();
    return buffer;
}

DWORD Shader(TestDevice& t, const std::vector<DWORD>& declaration, const std::string& text) {
    std::vector<DWORD> code = ShaderCode(text);
    DWORD handle = 0;
    EXPECT_EQ(t->CreateVertexShader(declaration.data(), code.data(), &handle, 0), D3D_OK) << text;
    return handle;
}

bool NearColour(DWORD got, DWORD want, int tolerance = 1) {
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs((int)((got >> shift) & 255) - (int)((want >> shift) & 255)) > tolerance)
            return false;
    return true;
}

// Row y of the target: '#' where something was drawn, '.' where the clear colour is left.
std::string Row(TestDevice& t, int y) {
    std::string s;
    for (int x = 0; x < (int)t.width; ++x) s += t.Pixel(x, y) == kBackground ? '.' : '#';
    return s;
}

} // namespace

TEST(VertexShaderDraw, TweenShadeBlendsTwoKeyFramesFromTwoStreams) {
    TestDevice t(16, 16);
    PassDiffuse(t);
    DWORD shader = Shader(t, TweenShadeDeclaration(), TweenShadeText());
    ASSERT_NE(shader, 0u);
    // Key frame k: a square over x -1 .. 0 facing the viewer; frame k + 1: the square over
    // x 0 .. 1 with its normal turned up. Two unused vertices lead each buffer, which the base
    // vertex index skips.
    auto square = [](float x0, float nz, float ny) {
        std::vector<KeyVertex> v(2, KeyVertex{{99, 99, 99}, {0, 0, 0}, 0, {0, 0}});
        for (int i = 0; i < 4; ++i) {
            float x = x0 + (float)(i & 1), y = (i & 2) ? -1.0f : 1.0f;
            v.push_back({{x, y, 0.5f}, {0, ny, nz}, 0xffffffffu, {0, 0}});
        }
        return v;
    };
    IDirect3DVertexBuffer8* k0 = Buffer(t, square(-1, 1, 0));
    IDirect3DVertexBuffer8* k1 = Buffer(t, square(0, 0, 1));
    IDirect3DIndexBuffer8* indices = Indices(t, {0, 1, 2, 2, 1, 3});
    ASSERT_EQ(t->SetVertexShader(shader), D3D_OK);
    ASSERT_EQ(t->SetStreamSource(0, k0, sizeof(KeyVertex)), D3D_OK);
    ASSERT_EQ(t->SetStreamSource(1, k1, sizeof(KeyVertex)), D3D_OK);
    ASSERT_EQ(t->SetIndices(indices, 2), D3D_OK);
    // c0-c3 the transposed transformation (identity), c4-c6 the normal's rotation (identity),
    // c8 the light's direction (towards -z), c9 (t, 1 - t).
    const float c[9][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {1, 0, 0, 0},
                           {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, -1, 0}};
    ASSERT_EQ(t->SetVertexShaderConstant(0, c, 9), D3D_OK);
    struct Case {
        float tween;
        const char* row; // covered pixels of a row
        int lit;         // the diffuse colour: the blended normal's z
    };
    const Case cases[] = {
        {0.0f, "########........", 255},
        {0.25f, "..########......", 191}, // x -0.75 .. 0.25; normal (0, 0.25, 0.75)
        {0.5f, "....########....", 128},
        {1.0f, "........########", 0},
    };
    for (const Case& k : cases) {
        const float tween[4] = {k.tween, 1.0f - k.tween, 0, 0};
        t->SetVertexShaderConstant(9, tween, 1);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        ASSERT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 2), D3D_OK);
        for (int y : {0, 7, 15}) EXPECT_EQ(Row(t, y), k.row) << k.tween << " row " << y;
        const int x = (int)(std::strchr(k.row, '#') - k.row) + 1;
        const DWORD grey = D3DCOLOR_ARGB(k.lit, k.lit, k.lit, k.lit);
        EXPECT_TRUE(NearColour(t.Pixel(x, 8), grey, 2))
            << k.tween << " " << std::hex << t.Pixel(x, 8);
    }
    t->SetStreamSource(0, nullptr, 0);
    t->SetStreamSource(1, nullptr, 0);
    t->SetIndices(nullptr, 0);
    indices->Release();
    k1->Release();
    k0->Release();
    t->DeleteVertexShader(shader);
}

TEST(VertexShaderDraw, OutputRegistersReachThePixels) {
    TestDevice t(16, 16);
    // A 2 x 2 texture: red, green / blue, white.
    IDirect3DTexture8* texture =
        t.Texture(2, 2, D3DFMT_A8R8G8B8,
                  {{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}});
    // A square over the whole target; every vertex carries colour 0x80402010, coordinates
    // (0.75, 0.75) and the number 2.
    std::vector<PlainVertex> square;
    for (int i = 0; i < 4; ++i)
        square.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? -1.0f : 1.0f, 0.5f, 0x80402010u, 0.75f,
                          0.75f, 2.0f});
    IDirect3DVertexBuffer8* vertices = Buffer(t, square);
    const float constants[5][4] = {
        {0, 0, 0, 0}, {0.2f, 0.4f, 0.6f, 1.0f}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    struct Case {
        const char* name;
        const char* body; // after "vs.1.1" and "mov oPos, v0"
        DWORD colourArg;  // what stage 0 passes on
        bool specular, fog;
        DWORD expected;
    };
    const Case cases[] = {
        {"constant colour", "mov oD0, c1\n", D3DTA_DIFFUSE, false, false,
         D3DCOLOR_ARGB(255, 51, 102, 153)},
        {"vertex colour in red, green, blue, alpha order", "mov oD0, v1\n", D3DTA_DIFFUSE, false,
         false, 0x80402010},
        {"swizzled and negated colour, clamped", "mov oD0, v1.wzyx\nmov oD0.y, -v1\n",
         D3DTA_DIFFUSE, false, false, D3DCOLOR_ARGB(64, 128, 0, 32)},
        {"specular added to diffuse", "mov oD0, c2\nmov oD1, c3\n", D3DTA_DIFFUSE, true, false,
         0xffffff00},
        {"texture coordinates", "mov oT0, v2\n", D3DTA_TEXTURE, false, false, 0xffffffff},
        {"texture coordinates from a constant", "mov oT0, c0\n", D3DTA_TEXTURE, false, false,
         0xffff0000},
        {"fog factor", "mov oD0, c2\nmul oFog.x, c1.x, c1.w\n", D3DTA_DIFFUSE, false, true,
         D3DCOLOR_ARGB(255, 51, 0, 204)},
        {"constant through a0", "mov a0.x, v3.x\nmov oD0, c[a0.x + 2]\n", D3DTA_DIFFUSE, false,
         false, 0xff0000ff},
        {"unwritten diffuse is white", "mov oT0, v2\n", D3DTA_DIFFUSE, false, false, 0xffffffff},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DWORD shader =
            Shader(t, PlainDeclaration(), std::string("vs.1.1\nmov oPos, v0\n") + k.body);
        ASSERT_NE(shader, 0u);
        t->SetVertexShader(shader);
        t->SetVertexShaderConstant(0, constants, 5);
        t->SetStreamSource(0, vertices, sizeof(PlainVertex));
        t->SetTexture(0, k.colourArg == D3DTA_TEXTURE ? texture : nullptr);
        PassDiffuse(t, k.colourArg);
        t->SetRenderState(D3DRS_SPECULARENABLE, k.specular);
        // Fog colour blue; the factor is the shader's.
        t->SetRenderState(D3DRS_FOGENABLE, k.fog);
        t->SetRenderState(D3DRS_FOGCOLOR, 0xff0000ff);
        t->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        ASSERT_EQ(t->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
        EXPECT_TRUE(NearColour(t.Pixel(5, 9), k.expected)) << std::hex << t.Pixel(5, 9);
        t->SetStreamSource(0, nullptr, 0);
        t->DeleteVertexShader(shader);
    }
    t->SetTexture(0, nullptr);
    vertices->Release();
    texture->Release();
}

TEST(VertexShaderDraw, ClipPlanesAreInClipSpace) {
    TestDevice t(16, 16);
    PassDiffuse(t);
    std::vector<PlainVertex> square;
    for (int i = 0; i < 4; ++i)
        square.push_back(
            {(i & 1) ? 1.0f : -1.0f, (i & 2) ? -1.0f : 1.0f, 0.5f, 0xffffffffu, 0, 0, 0});
    IDirect3DVertexBuffer8* vertices = Buffer(t, square);
    // The shader doubles w, so clip-space x runs from -1 to 1 over the middle half.
    DWORD shader = Shader(t, PlainDeclaration(), "vs.1.1\nmov oPos, v0\nadd oPos.w, v0.w, v0.w\n");
    t->SetVertexShader(shader);
    t->SetStreamSource(0, vertices, sizeof(PlainVertex));
    // x + 0.25 w >= 0 keeps x / w from -0.25 on: pixels 6 onwards.
    const float plane[4] = {1, 0, 0, 0.25f};
    t->SetClipPlane(0, plane);
    t->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    ASSERT_EQ(t->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(Row(t, 8), "......######....");
    t->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    ASSERT_EQ(t->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    EXPECT_EQ(Row(t, 8), "....########....");
    t->SetStreamSource(0, nullptr, 0);
    vertices->Release();
}

TEST(VertexShaderDraw, DrawsRefusedWhenAStreamIsMissingOrShort) {
    TestDevice t(16, 16);
    PassDiffuse(t);
    DWORD tween = Shader(t, TweenShadeDeclaration(), TweenShadeText());
    DWORD plain = Shader(t, PlainDeclaration(), "vs.1.1\nmov oPos, v0\nmov oD0, v1\n");
    // Stream 0 holds six vertices, stream 1 four.
    std::vector<KeyVertex> frame(6, KeyVertex{{0, 0, 0.5f}, {0, 0, 1}, 0xffffffffu, {0, 0}});
    frame[1].position[0] = frame[2].position[1] = 1;
    IDirect3DVertexBuffer8* k0 = Buffer(t, frame);
    IDirect3DVertexBuffer8* k1 =
        Buffer(t, std::vector<KeyVertex>(frame.begin(), frame.begin() + 4));
    IDirect3DIndexBuffer8* indices = Indices(t, {0, 1, 2});
    struct Case {
        const char* name;
        DWORD shader;
        IDirect3DVertexBuffer8* stream1;
        UINT stride1;
        UINT start; // first vertex of a three-vertex draw
        HRESULT expected;
    };
    const Case cases[] = {
        {"stream 1 not set", tween, nullptr, 0, 0, D3DERR_INVALIDCALL},
        {"stride shorter than the declared vertex", tween, k1, 32, 0, D3DERR_INVALIDCALL},
        {"last vertex past the end of stream 1", tween, k1, sizeof(KeyVertex), 2,
         D3DERR_INVALIDCALL},
        {"both streams set", tween, k1, sizeof(KeyVertex), 1, D3D_OK},
        {"one-stream shader ignores stream 1", plain, nullptr, 0, 0, D3D_OK},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        t->SetVertexShader(k.shader);
        t->SetStreamSource(0, k0, sizeof(KeyVertex));
        t->SetStreamSource(1, k.stream1, k.stride1);
        EXPECT_EQ(t->DrawPrimitive(D3DPT_TRIANGLELIST, k.start, 1), k.expected);
        t->SetIndices(indices, k.start);
        EXPECT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 3, 0, 1), k.expected);
    }
    // Refused draws draw nothing.
    t->SetStreamSource(1, nullptr, 0);
    t->SetVertexShader(tween);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    EXPECT_EQ(t->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);
    // Memory draws have stream 0 only: a two-stream declaration cannot use them.
    EXPECT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, frame.data(), sizeof(KeyVertex)),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(t->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 3, 1, frame.data(), D3DFMT_INDEX16,
                                        frame.data(), sizeof(KeyVertex)),
              D3DERR_INVALIDCALL);
    for (int y = 0; y < 16; ++y) EXPECT_EQ(Row(t, y), "................");
    // A one-stream declaration draws from memory with a stride that holds its vertex.
    const std::vector<PlainVertex> triangle = {{0, 0, 0.5f, 0xffffffffu, 0, 0, 0},
                                               {1, 0, 0.5f, 0xffffffffu, 0, 0, 0},
                                               {0, 1, 0.5f, 0xffffffffu, 0, 0, 0}};
    t->SetVertexShader(plain);
    EXPECT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle.data(), 8), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle.data(), sizeof(PlainVertex)),
              D3D_OK);
    EXPECT_EQ(t.Pixel(9, 6), 0xffffffffu);
    EXPECT_EQ(t.Pixel(6, 6), kBackground);
    t->SetStreamSource(0, nullptr, 0);
    t->SetIndices(nullptr, 0);
    indices->Release();
    k1->Release();
    k0->Release();
}

TEST(VertexShaderDraw, ShadersOutliveAResetAndDrawWithAPixelShader) {
    TestDevice t(16, 16);
    std::vector<PlainVertex> square;
    for (int i = 0; i < 4; ++i)
        square.push_back({(i & 1) ? 1.0f : -1.0f, (i & 2) ? -1.0f : 1.0f, 0.5f, 0xff808080u,
                          (i & 1) ? 1.0f : 0.0f, (i & 2) ? 1.0f : 0.0f, 0});
    IDirect3DVertexBuffer8* vertices = Buffer(t, square);
    // A 2 x 1 texture, red and white, modulated by the grey vertex colour.
    IDirect3DTexture8* texture =
        t.Texture(2, 1, D3DFMT_A8R8G8B8, {{0, 0, 255, 255, 255, 255, 255, 255}});
    DWORD vertexShader =
        Shader(t, PlainDeclaration(), "vs.1.1\nmov oPos, v0\nmov oD0, v1\nmov oT0, v2\n");
    struct Case {
        const char* text;
    } pixelShaders[] = {{"ps.1.1\ntex t0\nmul r0, t0, v0\n"},
                        {"ps.1.4\ntexld r0, t0\nmul r0, r0, v0\n"}};
    for (const Case& k : pixelShaders) {
        SCOPED_TRACE(k.text);
        std::vector<DWORD> code = ShaderCode(k.text);
        DWORD pixelShader = 0;
        ASSERT_EQ(t->CreatePixelShader(code.data(), &pixelShader), D3D_OK);
        for (int pass = 0; pass < 2; ++pass) {
            // The second pass follows a lost device and its reset: the states are back to their
            // defaults, the shaders are still there.
            if (pass == 1) {
                t->SetStreamSource(0, nullptr, 0);
                t->SetTexture(0, nullptr);
                ASSERT_EQ(ZdLoseDevice(t.device, 0), D3D_OK);
                D3DPRESENT_PARAMETERS pp;
                memset(&pp, 0, sizeof pp);
                pp.BackBufferWidth = pp.BackBufferHeight = 16;
                pp.BackBufferFormat = D3DFMT_A8R8G8B8;
                pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
                pp.Windowed = TRUE;
                pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
                ASSERT_EQ(t->Reset(&pp), D3D_OK);
                DWORD current = 1;
                t->GetVertexShader(&current);
                EXPECT_EQ(current, 0u);
                t->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
            }
            ASSERT_EQ(t->SetVertexShader(vertexShader), D3D_OK);
            ASSERT_EQ(t->SetPixelShader(pixelShader), D3D_OK);
            t->SetStreamSource(0, vertices, sizeof(PlainVertex));
            t->SetTexture(0, texture);
            t->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
            ASSERT_EQ(t->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
            EXPECT_TRUE(NearColour(t.Pixel(3, 8), 0xff800000)) << pass << std::hex << t.Pixel(3, 8);
            EXPECT_TRUE(NearColour(t.Pixel(12, 8), 0xff808080))
                << pass << std::hex << t.Pixel(12, 8);
        }
        t->SetPixelShader(0);
        EXPECT_EQ(t->DeletePixelShader(pixelShader), D3D_OK);
    }
    t->SetStreamSource(0, nullptr, 0);
    t->SetTexture(0, nullptr);
    texture->Release();
    vertices->Release();
}

TEST(VertexShaderDraw, LargeDrawsGiveTheSameOutputOnAnyNumberOfThreads) {
    // A 128 x 128 grid of morphing vertices: several threads run the shader over pieces of it,
    // each with a register file of its own that the draw's constants and defaults must reach
    // (the shader leaves oFog unwritten: no fog unless its default of 1 is missing).
    constexpr int kSide = 128;
    auto render = [](int threads, std::vector<DWORD>* pixels) {
        ZdSetRasterThreads(threads);
        TestDevice t(64, 64);
        PassDiffuse(t);
        t->SetRenderState(D3DRS_FOGENABLE, TRUE);
        t->SetRenderState(D3DRS_FOGCOLOR, 0xffff0000);
        DWORD shader = Shader(t, TweenShadeDeclaration(), TweenShadeText());
        std::vector<KeyVertex> frames[2];
        for (int f = 0; f < 2; ++f)
            for (int i = 0; i < kSide; ++i)
                for (int j = 0; j < kSide; ++j) {
                    float x = (float)j / (kSide - 1) * 1.8f - 0.9f;
                    float y = (float)i / (kSide - 1) * 1.8f - 0.9f;
                    float nx = 0.5f * std::sin(7.0f * x + 2.0f * (float)f);
                    frames[f].push_back(
                        {{x + 0.05f * (float)f, y, 0.5f}, {nx, 0.3f * y, -1}, 0xffffffffu, {x, y}});
                }
        std::vector<WORD> indices;
        for (int i = 0; i + 1 < kSide; ++i)
            for (int j = 0; j + 1 < kSide; ++j) {
                WORD a = (WORD)(i * kSide + j), b = (WORD)(a + kSide);
                for (WORD k : {a, (WORD)(a + 1), b, b, (WORD)(a + 1), (WORD)(b + 1)})
                    indices.push_back(k);
            }
        IDirect3DVertexBuffer8* k0 = Buffer(t, frames[0]);
        IDirect3DVertexBuffer8* k1 = Buffer(t, frames[1]);
        IDirect3DIndexBuffer8* ib = Indices(t, indices);
        t->SetVertexShader(shader);
        t->SetStreamSource(0, k0, sizeof(KeyVertex));
        t->SetStreamSource(1, k1, sizeof(KeyVertex));
        t->SetIndices(ib, 0);
        const float c[10][4] = {{1, 0, 0, 0},        {0, 1, 0, 0},      {0, 0, 1, 0}, {0, 0, 0, 1},
                                {1, 0, 0, 0},        {0, 1, 0, 0},      {0, 0, 1, 0}, {0, 0, 0, 0},
                                {-0.5f, 0, 0.5f, 0}, {0.4f, 0.6f, 0, 0}};
        t->SetVertexShaderConstant(0, c, 10);
        t->Clear(0, nullptr, D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        EXPECT_EQ(t->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, kSide * kSide, 0,
                                          (UINT)indices.size() / 3),
                  D3D_OK);
        *pixels = t.Pixels();
        t->SetStreamSource(0, nullptr, 0);
        t->SetStreamSource(1, nullptr, 0);
        t->SetIndices(nullptr, 0);
        ib->Release();
        k1->Release();
        k0->Release();
    };
    std::vector<DWORD> one, many;
    render(1, &one);
    render(4, &many);
    ZdSetRasterThreads(0);
    EXPECT_TRUE(one == many);
    // The lit grid covers the middle of the target with varying shades of grey.
    ASSERT_EQ(one.size(), 64u * 64u);
    EXPECT_NE(one[32 * 64 + 32], kBackground);
    EXPECT_EQ(one[2 * 64 + 2], kBackground);
    EXPECT_NE(one[32 * 64 + 20], one[32 * 64 + 44]);
    const auto grey = [](DWORD p) { return p == kBackground || ((p >> 16) & 255) == (p & 255); };
    EXPECT_TRUE(std::all_of(one.begin(), one.end(), grey));
}

// The rendering methods' test fixtures: the engine on the software device with textures, lights
// and the recording device at hand (Methods), one face of three corners for the vertex fills
// (VertexFill) and a quad drawn over a cleared frame for pixel tests (MethodPixels).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "render/deferred.h"
#include "render/method_frame.h"
#include "zdtest/render_fixture.h"

inline std::string Rs(const std::string& state, const std::string& value) {
    return "SetRenderState(D3DRS_" + state + ", " + value + ")";
}
inline std::string Ts(int stage, const std::string& state, const std::string& value) {
    return "SetTextureStageState(" + std::to_string(stage) + ", D3DTSS_" + state + ", " + value +
           ")";
}
inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Light stamps of a screen vertex: fresh from the transform, marked to be lit again, and lit for
// material 1.
constexpr uint16_t kFresh = 0xFBFF, kMark = 0xFFFF, kLit = 1;

struct Texel {
    uint8_t r, g, b, a;
};

class Methods : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        ZDGFX_InitTextures(8);
        ZD_SetTextureFormat(ZD_TEXFMT_ARGB_8888);
        ZD_InitLightSet(&zdLightState.activeLights, 4);
        ZD_SetAmbientLight(10, 20, 30);
        alphaBlend = zdEngine.alphaBlend;
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
    }
    void TearDown() override {
        zdEngine.alphaBlend = alphaBlend;
        zdSettings.mirroredView = 0;
        zdSettings.textureProjectionMode = 0;
        zdRenderState.transformMode = 0;
        StopRecording();
        ZDGFX_FreeAllTextures();
        ZD_FreeLightSet(&zdLightState.activeLights);
        RenderFixture::TearDown();
    }
    // A w x h texture of the table, its texels from a function of (x, y).
    static int AddTexture(const char* name, int w, int h, std::function<Texel(int, int)> texel) {
        uint8_t* rgba = (uint8_t*)ZD_MALLOC(w * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Texel t = texel(x, y);
                uint8_t* p = rgba + 4 * (y * w + x);
                p[0] = t.r, p[1] = t.g, p[2] = t.b, p[3] = t.a;
            }
        return ZDGFX_AddRGBATexture(name, rgba, w, h);
    }
    // A material of a type on a texture, with colour and alpha.
    int TexturedMaterial(const char* name, int type, int texture, float r = 255, float g = 255,
                         float b = 255, uint8_t alpha = 255) {
        const int m = AddMaterial(name, type, r, g, b, alpha);
        zdMaterials.materials[m].textures[0] = texture;
        return m;
    }
    // The render state of a set-up call for a material.
    static void Prepare(int material) {
        ZD_RENDER_STATE& rs = zdRenderState;
        rs.material = &zdMaterials.materials[material];
        rs.materialIndex = (uint16_t)material;
        rs.type = rs.material->shadingType;
        rs.setStates = 1;
        rs.computeVertexData = 0;
        rs.pass = rs.passCount = 1;
    }
    // The device calls of one set-up call of a method for a material.
    std::vector<std::string> SetUpCalls(ZD_RENDER_METHOD method, int material) {
        Prepare(material);
        Calls();
        method();
        return Calls();
    }
    // The colour of the back buffer at a pixel, as 0xRRGGBB.
    DWORD Pixel(int x, int y) { return BackBufferPixel(x, y) & 0xFFFFFF; }
    // Clears the frame to a colour.
    static void ClearTo(DWORD colour) {
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, 1.0f, 0);
    }
    int alphaBlend = 0;
};

// The sequences shared by the expectations below.
inline const std::vector<std::string> kUnbind = {"SetTexture(0, NULL)"};
inline const std::vector<std::string> kSelectDiffuse = {Ts(0, "COLOROP", "D3DTOP_SELECTARG1"),
                                                        Ts(0, "COLORARG1", "D3DTA_DIFFUSE")};
inline const std::vector<std::string> kSelectTexture = {Ts(0, "COLOROP", "D3DTOP_SELECTARG1"),
                                                        Ts(0, "COLORARG1", "D3DTA_TEXTURE")};
inline const std::vector<std::string> kAlphaDisable = {Ts(0, "ALPHAOP", "D3DTOP_DISABLE")};
inline const std::vector<std::string> kStage1Disable = {Ts(1, "COLOROP", "D3DTOP_DISABLE")};
inline const std::vector<std::string> kLightingPair = {Rs("COLORVERTEX", "0"), Rs("LIGHTING", "1")};

// One face of three corners wired into the render state as the face-list renderer does it.
class OneFace : public Methods {
  protected:
    void SetUp() override {
        Methods::SetUp();
        for (int k = 0; k < 3; ++k) {
            vertices[k].work = &screen[k];
            face.corner[k] = &vertices[k];
            face.u[k] = 0.1f * (float)(k + 1);
            face.v[k] = 0.2f * (float)(k + 1);
        }
        ZD_RENDER_STATE& rs = zdRenderState;
        rs.face = &face;
        rs.faceUV = face.u;
        for (int k = 0; k < 3; ++k) rs.srcVertex[k] = &vertices[k], rs.sv[k] = &screen[k];
    }
    // Corner colour words as float intensities.
    void Intensities(float k0, float k1, float k2) {
        const float k[3] = {k0, k1, k2};
        memcpy(face.colour, k, sizeof k);
    }
    // One triangle of a material drawn as the face-list renderer draws it, its corners fresh
    // from the segment transform at these depths: the device calls of the method (recording).
    std::vector<std::string> Triangle(ZD_RENDER_METHOD method, int material, float z0 = 50,
                                      float z1 = 50, float z2 = 50) {
        const float z[3] = {z0, z1, z2};
        for (int k = 0; k < 3; ++k) screen[k].z = z[k], screen[k].lightStamp = 0xFBFF;
        Prepare(material);
        zdRenderState.computeVertexData = 1;
        Calls();
        method();
        return Calls();
    }
    // The fill alone of a method for a material (its material index taken as 1), the corners
    // at depths 50, 150 and 250 with these stamps and a colour and alpha the fill must
    // overwrite to change; it makes no device call.
    void FillOnly(ZD_RENDER_METHOD method, int material, const uint16_t (&stamps)[3], float keep) {
        Prepare(material);
        zdRenderState.materialIndex = 1;
        zdRenderState.setStates = 0;
        zdRenderState.computeVertexData = 1;
        for (int k = 0; k < 3; ++k) {
            screen[k].r = screen[k].g = screen[k].b = screen[k].alpha = keep;
            screen[k].z = 50.0f + 100.0f * (float)k;
            screen[k].lightStamp = stamps[k];
        }
        Calls();
        method();
        EXPECT_TRUE(Calls().empty());
    }
    // The colour, alpha and light stamp of the three corners after a fill.
    struct Corner {
        float r, g, b, alpha;
        uint16_t stamp;
    };
    void ExpectCorners(const Corner (&out)[3]) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_FLOAT_EQ(screen[k].r, out[k].r);
            EXPECT_FLOAT_EQ(screen[k].g, out[k].g);
            EXPECT_FLOAT_EQ(screen[k].b, out[k].b);
            EXPECT_FLOAT_EQ(screen[k].alpha, out[k].alpha);
            EXPECT_EQ(screen[k].lightStamp, out[k].stamp);
        }
    }
    // The red channel, alpha and light stamp of the three corners after a fill.
    struct CornerOut {
        float r, alpha;
        uint16_t stamp;
    };
    void ExpectCorners(const CornerOut (&out)[3]) {
        for (int k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            EXPECT_FLOAT_EQ(screen[k].r, out[k].r);
            EXPECT_FLOAT_EQ(screen[k].alpha, out[k].alpha);
            EXPECT_EQ(screen[k].lightStamp, out[k].stamp);
        }
    }
    ZD_FACE face = {};
    ZD_VERTEX vertices[3] = {};
    ZD_SCREEN_VERTEX screen[3] = {};
};

// The vertex fill: a material of colour (200, 100, 0) and alpha 128 at index 1, an ambient
// colour of (10, 20, 30) and no lights.
class VertexFill : public OneFace {
  protected:
    void SetUp() override {
        OneFace::SetUp();
        AddMaterial("unused", T_FLAT);
        AddMaterial("one", T_FLAT);
    }
    // Runs the method's fill for a material of its type.
    void Fill(ZD_RENDER_METHOD method, int type) {
        ZD_MATERIAL& m = zdMaterials.materials[1];
        m.shadingType = type;
        ZD_SetMaterialColor(&m, 200, 100, 0);
        ZD_SetMaterialAlpha(&m, 128);
        Prepare(1);
        zdRenderState.setStates = 0;
        zdRenderState.computeVertexData = 1;
        method();
    }
};

// Pixels on the software device: a quad from (16, 16) to (48, 48) of the 64 x 64 frame drawn
// over a cleared frame of (100, 150, 200).
class MethodPixels : public Methods {
  protected:
    void Draw(int material, const std::string& suffix = "") {
        TestMesh mesh;
        mesh.Quad(-5, 5, 5, -5, 10, material);
        mesh.Transform();
        ClearTo(kBackground);
        zdEngine.deferredCount = 0;
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        // Point sampling, so that texel borders stay sharp.
        zdEngine.device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
        zdEngine.device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        mesh.Draw();
        ZD_FlushDeferred();
        EXPECT_EQ(Pixel(4, 4), kBackground & 0xFFFFFF);
        SaveFrame(suffix);
    }
    static int Near(DWORD pixel, DWORD expected, int tolerance = 1) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            const int d =
                std::abs((int)((pixel >> shift) & 0xFF) - (int)((expected >> shift) & 0xFF));
            worst = std::max(worst, d);
        }
        return worst <= tolerance;
    }
    static constexpr DWORD kBackground = 0xFF6496C8; // (100, 150, 200)
};

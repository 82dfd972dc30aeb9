// The specular-add and modulate rendering methods, their alternatives and fog variants: two-pass
// methods sending their pass states whatever the cache holds, the hardware pipeline's second
// pass on the second texture's coordinates, the fills, the fog memory between the passes, and
// pictures of the two-pass arrangements against their one-pass forms and of a faded triangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "method_fixture.h"
#include "render/fog.h"
#include "render/method_frame.h"
#include "render/specular_methods.h"
#include "zdtest/render_fixture.h"

namespace {

class SpecMethods : public OneFace {
  protected:
    void SetUp() override {
        OneFace::SetUp();
        ZD_SetFogRange(100, 200);
        ZD_SetTextureStage(0);
        first = AddTexture("first", 2, 2, [](int, int) { return Texel{128, 128, 128, 255}; });
        ZD_SetTextureStage(1);
        second = AddTexture("second", 2, 2, [](int, int) { return Texel{64, 64, 64, 255}; });
        ZD_SetTextureStage(0);
        // One extra coordinate set for the second texture.
        zdRenderState.layerUV[0] = set;
        zdRenderState.layerSetCount = 1;
        zdEngine.alphaBlend = 1;
        Record();
    }
    void TearDown() override {
        zdRenderState.layerSetCount = 0;
        zdRenderState.bumpSlot = 0;
        OneFace::TearDown();
    }
    int Material(const char* name, int type) {
        const int m = TexturedMaterial(name, type, first);
        zdMaterials.materials[m].textures[1] = second;
        return m;
    }
    // One pass of a triangle (filled in pass 1, its corners fresh at these depths); the calls.
    std::vector<std::string> Pass(ZD_RENDER_METHOD method, int material, int pass, int passes,
                                  float z0 = 50, float z1 = 50, float z2 = 50) {
        const float z[3] = {z0, z1, z2};
        if (pass == 1)
            for (int k = 0; k < 3; ++k) screen[k].z = z[k], screen[k].lightStamp = kFresh;
        Prepare(material);
        ZD_RENDER_STATE& rs = zdRenderState;
        rs.pass = pass;
        rs.passCount = passes;
        rs.computeVertexData = pass == 1;
        Calls();
        method();
        return Calls();
    }
    int first = 0, second = 0;
    float set[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
};

std::vector<std::string> Tail(const std::vector<std::string>& calls, size_t n) {
    return std::vector<std::string>(calls.end() - (long)std::min(n, calls.size()), calls.end());
}

} // namespace

TEST_F(SpecMethods, TwoPassMethodsSendTheirPassStatesWhateverTheCacheHolds) {
    const int m = Material("spec", T_GOURTEX_SPEC_ADD);
    // The one-pass default (installed for a bump type, say) leaves its id, the type's number.
    Pass(RenderGourtexSpecAdd, m, 1, 1);
    ASSERT_EQ(zdRenderState.cachedState, T_GOURTEX_SPEC_ADD);
    const std::vector<std::string> pass1 = {"SetTexture(0, #1)",
                                            Rs("SHADEMODE", "D3DSHADE_GOURAUD"),
                                            Ts(0, "COLOROP", "D3DTOP_MODULATE"),
                                            Ts(0, "COLORARG1", "D3DTA_TEXTURE"),
                                            Ts(0, "COLORARG2", "D3DTA_DIFFUSE"),
                                            Ts(0, "ALPHAOP", "D3DTOP_DISABLE"),
                                            Ts(1, "COLOROP", "D3DTOP_DISABLE"),
                                            Rs("ALPHATESTENABLE", "0"),
                                            Rs("ALPHABLENDENABLE", "0")};
    EXPECT_EQ(Pass(RenderGourtexSpecAddAlt1, m, 1, 2), pass1);
    EXPECT_EQ(zdRenderState.cachedState, 0);
    EXPECT_EQ(zdRenderState.boundMaterial, nullptr);
    // Pass 2 binds the second texture on stage 0 and adds it through white corners.
    EXPECT_EQ(Pass(RenderGourtexSpecAddAlt1, m, 2, 2),
              (std::vector<std::string>{
                  "SetTexture(0, #2)", Ts(0, "ALPHAOP", "D3DTOP_SELECTARG1"),
                  Ts(0, "ALPHAARG1", "D3DTA_DIFFUSE"), Ts(1, "COLOROP", "D3DTOP_DISABLE"),
                  Rs("ALPHABLENDENABLE", "1"), Rs("ALPHATESTENABLE", "0"),
                  Rs("SRCBLEND", "D3DBLEND_ONE"), Rs("DESTBLEND", "D3DBLEND_ONE")}));
    for (const ZD_SCREEN_VERTEX& v : screen) {
        EXPECT_FLOAT_EQ(v.r, 255);
        EXPECT_FLOAT_EQ(v.alpha, 255);
    }
    // Any other pass number sets nothing but the binding.
    for (const std::string& call : Pass(RenderGourtexSpecAddAlt1, m, 0, 2))
        EXPECT_EQ(call.rfind("SetTexture(0, ", 0), 0u) << call;
}

TEST_F(SpecMethods, HardwareSecondPassTakesTheSecondTexturesCoordinates) {
    zdRenderState.transformMode = 1;
    const int m = Material("spec", T_GOURTEX_SPEC_ADD);
    ZD_MATERIAL& material = zdMaterials.materials[m];
    const struct {
        int bumpSlot;
        std::vector<std::string> stage0;
    } cases[] = {
        {0, {Ts(0, "TEXTURETRANSFORMFLAGS", "D3DTTFF_DISABLE"), Ts(0, "TEXCOORDINDEX", "1")}},
        // Standing in for a bump type: texture 2 on set 2, environment-mapped by its axis.
        {1,
         {Ts(0, "TEXCOORDINDEX", "D3DTSS_TCI_CAMERASPACENORMAL|0"),
          "SetTransform(D3DTS_TEXTURE0, ...)", Ts(0, "TEXTURETRANSFORMFLAGS", "D3DTTFF_COUNT2"),
          Rs("NORMALIZENORMALS", "1")}},
    };
    material.envMap[2] = 1;
    material.envMapAxis[2] = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bumpSlot);
        zdRenderState.bumpSlot = c.bumpSlot;
        zdRenderState.layerSetCount = 2;
        Pass(RenderGourtexSpecAddAlt1, m, 1, 2);
        std::vector<std::string> calls = Pass(RenderGourtexSpecAddAlt1, m, 2, 2);
        for (std::string& text : calls)
            if (text.rfind("SetTransform(D3DTS_TEXTURE0", 0) == 0)
                text = "SetTransform(D3DTS_TEXTURE0, ...)";
        EXPECT_NE(std::search(calls.begin(), calls.end(), c.stage0.begin(), c.stage0.end()),
                  calls.end())
            << testing::PrintToString(calls);
    }
}

TEST_F(SpecMethods, FillsAsATable) {
    constexpr float kKeep = -7;
    using Corner = CornerOut;
    const struct {
        const char* what;
        ZD_RENDER_METHOD method;
        int type;
        uint16_t stamps[3];
        Corner out[3];
    } cases[] = {
        {"Vn: lit once per material, alpha left alone",
         RenderGourtexSpecAdd,
         T_GOURTEX_SPEC_ADD,
         {kFresh, kLit, kFresh},
         {{10, kKeep, kLit}, {kKeep, kKeep, kLit}, {10, kKeep, kLit}}},
        {"Vn*: 255 and marked, so that the next face lights again",
         RenderGourtexSpecAddAlt1,
         T_GOURTEX_SPEC_ADD,
         {kFresh, kLit, kFresh},
         {{10, 255, kMark}, {kKeep, kKeep, kLit}, {10, 255, kMark}}},
        {"V*: with the corner term, marked",
         RenderGourtexModulateAlt2,
         T_GOURTEX_MODULATE,
         {kFresh, kFresh, kFresh},
         {{110, 255, kMark}, {10, 255, kMark}, {10, 255, kMark}}},
        {"RGB and 255",
         RenderRgbtexModulateAlt2,
         T_RGBTEX_MODULATE,
         {kFresh, kFresh, kFresh},
         {{0x99, 255, kFresh}, {0x99, 255, kFresh}, {0x99, 255, kFresh}}},
        {"white, never lit",
         RenderTexModulate,
         T_TEX_MODULATE,
         {kFresh, kFresh, kFresh},
         {{255, 255, kFresh}, {255, 255, kFresh}, {255, 255, kFresh}}},
        {"fog Gourtex: 255 and the fade in the corners lit now",
         RenderFogGourtexSpecAdd,
         T_FOG_GOURTEX_SPEC_ADD,
         {kFresh, kFresh, kLit},
         {{10, 255, kLit}, {10, 127.5f, kMark}, {kKeep, kKeep, kLit}}},
        {"fog Gourtex modulate: the corner term, faded where it lights",
         RenderFogGourtexModulateAlt2,
         T_FOG_GOURTEX_MODULATE,
         {kFresh, kFresh, kFresh},
         {{110, 255, kLit}, {10, 127.5f, kMark}, {10, 0, kMark}}},
        {"fog RGB: 255 faded on every corner",
         RenderFogRgbtexSpecAddAlt1,
         T_FOG_RGBTEX_SPEC_ADD,
         {kFresh, kFresh, kFresh},
         {{0x99, 255, kFresh}, {0x99, 127.5f, kMark}, {0x99, 0, kMark}}},
        {"fog white",
         RenderFogTexModulate,
         T_FOG_TEX_MODULATE,
         {kFresh, kFresh, kFresh},
         {{255, 255, kFresh}, {255, 127.5f, kMark}, {255, 0, kMark}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int m = Material("fill", c.type);
        ZD_SetMaterialColor(&zdMaterials.materials[m], 200, 100, 0);
        const bool packed = c.type == T_RGBTEX_MODULATE || c.type == T_FOG_RGBTEX_SPEC_ADD;
        const uint32_t words[3] = {0x336699, 0x336699, 0x336699};
        const float k[3] = {0.5f, 0, 0};
        if (packed)
            memcpy(face.colour, words, sizeof words);
        else
            memcpy(face.colour, k, sizeof k);
        FillOnly(c.method, m, c.stamps, kKeep);
        ExpectCorners(c.out);
        ZD_DeleteMaterial("fill");
    }
}

TEST_F(SpecMethods, FogSecondPassLeavesAFadedTriangleAlone) {
    const int m = Material("fog", T_FOG_GOURTEX_SPEC_ADD);
    const std::vector<std::string> on = {
        Rs("ALPHABLENDENABLE", "1"), Rs("SRCBLEND", "D3DBLEND_SRCALPHA"),
        Rs("DESTBLEND", "D3DBLEND_INVSRCALPHA"), Ts(0, "ALPHAOP", "D3DTOP_SELECTARG2"),
        Ts(0, "ALPHAARG2", "D3DTA_DIFFUSE")};
    const std::vector<std::string> added = {Rs("SRCBLEND", "D3DBLEND_ONE"),
                                            Rs("DESTBLEND", "D3DBLEND_ONE")};
    const std::vector<std::string> nothing = {Rs("SRCBLEND", "D3DBLEND_ZERO"),
                                              Rs("DESTBLEND", "D3DBLEND_ONE")};
    // A corner in the fog: pass 1 blends, pass 2 adds nothing.
    EXPECT_EQ(Tail(Pass(RenderFogGourtexSpecAddAlt1, m, 1, 2, 50, 150, 50), 5), on);
    EXPECT_EQ(Tail(Pass(RenderFogGourtexSpecAddAlt1, m, 2, 2), 2), nothing);
    EXPECT_EQ(zdRenderState.fogBlend, -1);
    // All before the fog: pass 1 without blending, pass 2 added; the switch sends again.
    EXPECT_EQ(Tail(Pass(RenderFogGourtexSpecAddAlt1, m, 1, 2), 2),
              (std::vector<std::string>{Rs("ALPHABLENDENABLE", "0"),
                                        Ts(0, "ALPHAOP", "D3DTOP_DISABLE")}));
    EXPECT_EQ(Tail(Pass(RenderFogGourtexSpecAddAlt1, m, 2, 2), 2), added);
}

// Pictures: a quad with one extra coordinate set drawn with one method of a type installed with
// its pass count, lit by an ambient light of (200, 160, 120).
class SpecPixels : public MethodPixels {
  protected:
    void SetUp() override {
        MethodPixels::SetUp();
        ZD_SetAmbientLight(200, 160, 120);
        ZD_SetTextureStage(0);
        first = AddTexture("first", 2, 2, [](int, int) { return Texel{128, 64, 200, 255}; });
        ZD_SetTextureStage(1);
        second = AddTexture("second", 2, 2, [](int, int) { return Texel{60, 90, 30, 255}; });
        ZD_SetTextureStage(0);
    }
    // The frame of the quad drawn by the method with its pass count, written as a PNG.
    std::vector<DWORD> Frame(int type, ZD_RENDER_METHOD method, int passes, const char* suffix) {
        const int m = TexturedMaterial(suffix, type, first);
        zdMaterials.materials[m].textures[1] = second;
        ZD_SetRenderMethod(type, method, 0);
        zdEngine.passCount[type] = passes;
        TestMesh mesh;
        mesh.Quad(-5, 5, 5, -5, 10, m);
        mesh.Set({{0, 0, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 1}});
        mesh.Transform();
        ClearTo(kBackground);
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        mesh.Draw();
        SaveFrame(suffix);
        return BackBuffer();
    }
    int first = 0, second = 0;
};

TEST_F(SpecPixels, TwoPassFormsEqualTheirOnePassForms) {
    const struct {
        const char* what;
        int type;
        ZD_RENDER_METHOD onePass, twoPass;
    } cases[] = {
        {"_add", T_GOURTEX_SPEC_ADD, RenderGourtexSpecAdd, RenderGourtexSpecAddAlt1},
        {"_rgb_add", T_RGBTEX_SPEC_ADD, RenderRgbtexSpecAdd, RenderRgbtexSpecAddAlt1},
        {"_modulate", T_GOURTEX_MODULATE, RenderGourtexModulate, RenderGourtexModulateAlt2},
        {"_tex_modulate", T_TEX_MODULATE, RenderTexModulate, RenderTexModulateAlt1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<DWORD> one =
            Frame(c.type, c.onePass, 1, (std::string(c.what) + "_1").c_str());
        const std::vector<DWORD> two =
            Frame(c.type, c.twoPass, 2, (std::string(c.what) + "_2").c_str());
        ASSERT_EQ(one.size(), two.size());
        int differing = 0;
        for (size_t i = 0; i < one.size(); ++i)
            if (!Near(one[i], two[i], 1)) ++differing;
        EXPECT_EQ(differing, 0);
        // The quad is neither the background nor the first texture alone, as sampled or as lit
        // by the one-pass forms (first x light = (100, 40, 94)). Every picture is 40 or more
        // steps from both in some channel, so a tolerance of 8 leaves room for rounding only.
        EXPECT_NE(Pixel(32, 32), kBackground & 0xFFFFFF);
        EXPECT_FALSE(Near(Pixel(32, 32), 0x8040C8, 8)) << std::hex << Pixel(32, 32);
        EXPECT_FALSE(Near(Pixel(32, 32), 0x64285E, 8)) << std::hex << Pixel(32, 32);
    }
    // The added picture by hand: first x light + second.
    Frame(T_GOURTEX_SPEC_ADD, RenderGourtexSpecAddAlt1, 2, "_add_check");
    EXPECT_TRUE(Near(Pixel(32, 32), 0xA0827C, 2)) << std::hex << Pixel(32, 32);
}

TEST_F(SpecPixels, FadedTwoPassTriangleShowsNoSecondTexture) {
    // The quad at depth 10 half-way through a fog from 5 to 15: pass 1 blends the first texture
    // half over the frame, pass 2 leaves it alone.
    ZD_SetFogRange(5, 15);
    Frame(T_FOG_GOURTEX_SPEC_ADD, RenderFogGourtexSpecAddAlt1, 2, "_faded");
    // Half of first x light (100, 40, 94) over half of the background (100, 150, 200).
    EXPECT_TRUE(Near(Pixel(32, 32), 0x645F93, 3)) << std::hex << Pixel(32, 32);
    // Before the fog the second texture is added.
    ZD_SetFogRange(100, 200);
    Frame(T_FOG_GOURTEX_SPEC_ADD, RenderFogGourtexSpecAddAlt1, 2, "_clear");
    EXPECT_TRUE(Near(Pixel(32, 32), 0xA0827C, 2)) << std::hex << Pixel(32, 32);
}

// The bump rendering methods and their fog variants: the bump states sent on every set-up call
// and the cached block once, the ripple's blending by the material alpha, the fog variants'
// block forgetting the switch's memory and the translucent ones keeping their blending, the
// fills, and pictures of a constant bump offset and of DOT3 lighting.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "method_fixture.h"
#include "render/base_methods.h"
#include "render/bump_methods.h"
#include "render/fog.h"
#include "render/method_frame.h"
#include "zdtest/render_fixture.h"

namespace {

// The five bump states of a stage for the matrix (0.5, 0, 0, 0.5) and scale 2.
std::vector<std::string> BumpStates(int stage) {
    // Built from literal values that match what BumpMaterial writes, so these lists equal the bump
    // states a method sends for such a material at that stage.
    return {Ts(stage, "BUMPENVMAT00", "0.5"), Ts(stage, "BUMPENVMAT01", "0"),
            Ts(stage, "BUMPENVMAT10", "0"), Ts(stage, "BUMPENVMAT11", "0.5"),
            Ts(stage, "BUMPENVLSCALE", "2")};
}

// Each test records draw-time device calls for a single face, with fog ranging from depth 100 to
// 200, a grey 2x2 opaque texture, no layer sets and alpha blending enabled in the engine; Record()
// runs last, after these settings.
class BumpMethods : public OneFace {
  protected:
    void SetUp() override {
        OneFace::SetUp();
        ZD_SetFogRange(100, 200);
        texture = AddTexture("grey", 2, 2, [](int, int) { return Texel{128, 128, 128, 255}; });
        zdRenderState.layerSetCount = 0;
        zdEngine.alphaBlend = 1;
        Record();
    }
    // A bump material of a type and alpha: matrix (0.5, 0, 0, 0.5), scale 2.
    int BumpMaterial(const char* name, int type, uint8_t alpha = 255) {
        // The 255s are the material's colour channels and alpha goes last; the matrix and scale
        // are written over the returned material after it is made.
        const int m = TexturedMaterial(name, type, texture, 255, 255, 255, alpha);
        ZD_MATERIAL& material = zdMaterials.materials[m];
        const float matrix[4] = {0.5f, 0, 0, 0.5f};
        // bumpMatrix is an array, so the four floats are copied in row order: 00, 01, 10, 11.
        memcpy(material.bumpMatrix, matrix, sizeof matrix);
        material.bumpScale = 2;
        return m;
    }
    int texture = 0;
};

// Stage 1 bumping stage 2 (s1 BUMPENVMAP, offset 0; s2 the third texture; s3 off).
std::vector<std::string> BumpStage1(const std::string& thirdOp) {
    // Only stages 1 to 3 are listed; the caller prepends stage 0 and appends render states, so the
    // order of these entries must match the order in which the method sends them.
    return {Ts(1, "COLOROP", "D3DTOP_BUMPENVMAP"), Ts(1, "COLORARG1", "D3DTA_TEXTURE"),
            Ts(1, "COLORARG2", "D3DTA_CURRENT"),   Ts(1, "BUMPENVLOFFSET", "0"),
            Ts(1, "ALPHAOP", "D3DTOP_DISABLE"),    Ts(2, "COLOROP", thirdOp),
            Ts(2, "COLORARG1", "D3DTA_TEXTURE"),   Ts(2, "COLORARG2", "D3DTA_CURRENT"),
            Ts(2, "ALPHAOP", "D3DTOP_DISABLE"),    Ts(3, "COLOROP", "D3DTOP_DISABLE")};
}

} // namespace

// Three layers of caching are checked: the first call sends the texture, bump states and full
// block, a repeat sends only the bump states, and a DOT3 material sends nothing at all on a
// repeat.
TEST_F(BumpMethods, BumpStatesEveryCallTheBlockOnce) {
    const int m = BumpMaterial("bump", T_GOURTEX_BUMP_ADD);
    const std::vector<std::string> block =
        Join({{Ts(0, "COLOROP", "D3DTOP_MODULATE"), Ts(0, "COLORARG1", "D3DTA_TEXTURE"),
               Ts(0, "COLORARG2", "D3DTA_DIFFUSE"), Ts(0, "ALPHAOP", "D3DTOP_DISABLE")},
              BumpStage1("D3DTOP_ADD"),
              {Rs("ALPHATESTENABLE", "0"), Rs("SHADEMODE", "D3DSHADE_GOURAUD"),
               Rs("ALPHABLENDENABLE", "0")}});
    EXPECT_EQ(Triangle(RenderGourtexBumpAdd, m),
              Join({{"SetTexture(0, #1)"}, BumpStates(1), block}));
    // The second face of the material: the bump states alone.
    EXPECT_EQ(Triangle(RenderGourtexBumpAdd, m), BumpStates(1));
    // The DOT3 type sends no bump matrix.
    const int dot3 = BumpMaterial("dot3", T_TEX_BUMP_DOT3_MOD);
    // The first DOT3 call sends its block and is ignored; only the repeat is checked.
    Triangle(RenderTexBumpDot3Mod, dot3);
    EXPECT_TRUE(Triangle(RenderTexBumpDot3Mod, dot3).empty());
}

// The ripple bumps at stage 0, unlike the Gourtex type at stage 1, so its bump states use
// BumpStates(0).
TEST_F(BumpMethods, RippleBlendsByTheMaterialAlphaAndRepeatsItsBlockPerMaterial) {
    const int opaque = BumpMaterial("opaque", T_RIPPLE_BUMP, 255);
    const int glass = BumpMaterial("glass", T_RIPPLE_BUMP, 128);
    const std::vector<std::string> stages = {Ts(0, "COLOROP", "D3DTOP_BUMPENVMAP"),
                                             Ts(0, "COLORARG1", "D3DTA_TEXTURE"),
                                             Ts(0, "COLORARG2", "D3DTA_CURRENT"),
                                             Ts(0, "BUMPENVLOFFSET", "0"),
                                             Ts(0, "ALPHAOP", "D3DTOP_DISABLE"),
                                             Ts(1, "COLOROP", "D3DTOP_SELECTARG1"),
                                             Ts(1, "COLORARG1", "D3DTA_TEXTURE"),
                                             Ts(1, "COLORARG2", "D3DTA_CURRENT"),
                                             Ts(1, "ALPHAOP", "D3DTOP_DISABLE"),
                                             Ts(2, "COLOROP", "D3DTOP_DISABLE"),
                                             Rs("ALPHATESTENABLE", "0"),
                                             Rs("SHADEMODE", "D3DSHADE_FLAT")};
    // Alpha 255 gives blending off; alpha 128 gives additive blending (source alpha, destination
    // one) and repeats the alpha-test state.
    const std::vector<std::string> opaqueBlend = {Rs("ALPHABLENDENABLE", "0")};
    const std::vector<std::string> addedBlend = {
        Rs("ALPHABLENDENABLE", "1"), Rs("SRCBLEND", "D3DBLEND_SRCALPHA"),
        Rs("DESTBLEND", "D3DBLEND_ONE"), Rs("ALPHATESTENABLE", "0")};
    EXPECT_EQ(Triangle(RenderRippleBump, opaque),
              Join({{"SetTexture(0, #1)"}, BumpStates(0), stages, opaqueBlend}));
    EXPECT_EQ(Triangle(RenderRippleBump, opaque), BumpStates(0));
    // Each change of material switches the blending.
    EXPECT_EQ(Triangle(RenderRippleBump, glass),
              Join({{"SetTexture(0, #1)"}, BumpStates(0), stages, addedBlend}));
    // Returning to the opaque material after glass resends the whole block, so the block is cached
    // for one material at a time, not per material seen.
    EXPECT_EQ(Triangle(RenderRippleBump, opaque),
              Join({{"SetTexture(0, #1)"}, BumpStates(0), stages, opaqueBlend}));
    // In the hardware pipeline stage 1 takes projected camera-space positions.
    zdRenderState.transformMode = 1;
    // Clearing the bound material forces the full block again, so that the hardware-pipeline
    // states are sent.
    zdRenderState.boundMaterial = nullptr;
    const std::vector<std::string> calls = Triangle(RenderRippleBump, opaque);
    const std::vector<std::string> projection = {
        Ts(1, "TEXCOORDINDEX", "D3DTSS_TCI_CAMERASPACEPOSITION|0"),
        Ts(1, "TEXTURETRANSFORMFLAGS", "D3DTTFF_COUNT3|D3DTTFF_PROJECTED")};
    // The two projection states only need to appear somewhere as a consecutive pair; their
    // position in the call list is not fixed.
    EXPECT_NE(std::search(calls.begin(), calls.end(), projection.begin(), projection.end()),
              calls.end());
}

// The textured triangle binds another material first, so the fog bump method has to send its own
// block.
TEST_F(BumpMethods, FogBumpBlockForgetsTheSwitchSoAFadedTriangleBlends) {
    const int other = TexturedMaterial("other", T_TEXTURED, texture);
    const int m = BumpMaterial("fog", T_FOG_GOURTEX_BUMP_ADD);
    Triangle(RenderTextured, other);
    // A triangle of another fog type left blending on.
    zdRenderState.fogBlend = 1;
    // The last three arguments give the corners' depths; 150 lies inside the fog range 100 to 200,
    // so this triangle is faded.
    const std::vector<std::string> calls = Triangle(RenderFogGourtexBumpAdd, m, 50, 150, 50);
    const std::vector<std::string> on = {
        Rs("ALPHABLENDENABLE", "1"), Rs("SRCBLEND", "D3DBLEND_SRCALPHA"),
        Rs("DESTBLEND", "D3DBLEND_INVSRCALPHA"), Ts(0, "ALPHAOP", "D3DTOP_SELECTARG2"),
        Ts(0, "ALPHAARG2", "D3DTA_DIFFUSE")};
    // Guards the slicing of the last five calls below.
    ASSERT_GE(calls.size(), on.size());
    // The blending states come after the block even though fogBlend was already 1.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()), on);
    // The switch still remembers that blending is on after the faded triangle.
    EXPECT_EQ(zdRenderState.fogBlend, 1);
    // Unfaded next: blending off.
    EXPECT_EQ(
        Triangle(RenderFogGourtexBumpAdd, m),
        Join({BumpStates(1), {Rs("ALPHABLENDENABLE", "0"), Ts(0, "ALPHAOP", "D3DTOP_DISABLE")}}));
}

// Each translucent fog type must leave the blending from its block alone whether or not it is
// faded; only stage 0's alpha operation changes.
TEST_F(BumpMethods, TranslucentFogBumpTypesKeepTheirBlending) {
    const struct {
        ZD_RENDER_METHOD method;
        int type;
        uint8_t alpha;
        int bumpStage;
    } cases[] = {{RenderFogTranstexBumpAdd, T_FOG_TRANSTEX_BUMP_ADD, 128, 1},
                 {RenderFogLightmapAddBumpAdd, T_FOG_LIGHTMAP_ADD_BUMP_ADD, 128, 1},
                 {RenderFogRippleBump, T_FOG_RIPPLE_BUMP, 128, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // Forgetting the cached state and bound material makes each case send its full block,
        // whichever case ran before it.
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        const int m = BumpMaterial("fog", c.type, c.alpha);
        // Faded, then clear: the switch changes stage 0's alpha operation and nothing else.
        const std::vector<std::string> first = Triangle(c.method, m, 50, 150, 50);
        EXPECT_EQ(std::vector<std::string>(first.end() - 2, first.end()),
                  (std::vector<std::string>{Ts(0, "ALPHAOP", "D3DTOP_SELECTARG2"),
                                            Ts(0, "ALPHAARG2", "D3DTA_DIFFUSE")}));
        // The block does not turn blending off for these types, unlike the Gourtex fog variant.
        EXPECT_EQ(std::count(first.begin(), first.end(), Rs("ALPHABLENDENABLE", "0")), 0);
        EXPECT_EQ(Triangle(c.method, m),
                  Join({BumpStates(c.bumpStage), {Ts(0, "ALPHAOP", "D3DTOP_DISABLE")}}));
        // Deleting the material lets the next case reuse the name "fog".
        ZD_DeleteMaterial("fog");
    }
}

TEST_F(BumpMethods, FillsAsATable) {
    // FillOnly is given this value, and corners listed with kKeep expect it unchanged, meaning the
    // method did not write that field.
    constexpr float kKeep = -7;
    using Corner = CornerOut;
    const struct {
        const char* what;
        ZD_RENDER_METHOD method;
        int type;
        uint8_t alpha;
        uint16_t stamps[3];
        Corner out[3];
    } cases[] = {
        {"Gourtex: Vn, alpha left alone",
         RenderGourtexBumpAdd,
         T_GOURTEX_BUMP_ADD,
         128,
         {kFresh, kLit, kFresh},
         {{10, kKeep, kLit}, {kKeep, kKeep, kLit}, {10, kKeep, kLit}}},
        {"Rgbtex: packed colours, alpha 255",
         RenderRgbtexBumpMod,
         T_RGBTEX_BUMP_MOD,
         128,
         {kFresh, kFresh, kFresh},
         {{0x99, 255, kFresh}, {0x99, 255, kFresh}, {0x99, 255, kFresh}}},
        {"Transtex: white, material alpha",
         RenderTranstexBumpAdd,
         T_TRANSTEX_BUMP_ADD,
         128,
         {kFresh, kFresh, kFresh},
         {{255, 128, kFresh}, {255, 128, kFresh}, {255, 128, kFresh}}},
        {"DOT3: Vn, alpha left alone",
         RenderTexBumpDot3Mod,
         T_TEX_BUMP_DOT3_MOD,
         128,
         {kFresh, kFresh, kFresh},
         {{10, kKeep, kLit}, {10, kKeep, kLit}, {10, kKeep, kLit}}},
        {"fog Gourtex: 255 and the fade in the corners lit now",
         RenderFogGourtexBumpAdd,
         T_FOG_GOURTEX_BUMP_ADD,
         128,
         {kFresh, kFresh, kLit},
         {{10, 255, kLit}, {10, 127.5f, kMark}, {kKeep, kKeep, kLit}}},
        {"fog Rgbtex: 255, faded with stamps",
         RenderFogRgbtexBumpAdd,
         T_FOG_RGBTEX_BUMP_ADD,
         128,
         {kFresh, kFresh, kFresh},
         {{0x99, 255, kLit}, {0x99, 127.5f, kMark}, {0x99, 0, kMark}}},
        {"fog Transtex: material alpha faded with stamps",
         RenderFogTranstexBumpAdd,
         T_FOG_TRANSTEX_BUMP_ADD,
         128,
         {kFresh, kFresh, kFresh},
         {{255, 128, kLit}, {255, 64, kMark}, {255, 0, kMark}}},
        {"fog ripple: 255, not the material alpha",
         RenderFogRippleBump,
         T_FOG_RIPPLE_BUMP,
         128,
         {kFresh, kFresh, kFresh},
         {{255, 255, kLit}, {255, 127.5f, kMark}, {255, 0, kMark}}},
    };
    // Rgbtex types take their corner colours from these packed values; 0x99 in the table is the
    // low byte of 0x336699.
    const uint32_t packed[3] = {0x336699, 0x336699, 0x336699};
    memcpy(face.colour, packed, sizeof packed);
    // In the fog cases 127.5 is half of 255 and 64 is half of 128: the second corner is faded to
    // half and the third to nothing, while the fog ripple fades 255 instead of the material alpha.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int m = BumpMaterial("fill", c.type, c.alpha);
        FillOnly(c.method, m, c.stamps, kKeep);
        ExpectCorners(c.out);
        ZD_DeleteMaterial("fill");
    }
}

// A quad with two extra coordinate sets like the first: stage 0 white, stage 1 a bump map,
// stage 2 four columns of colour. A bump map of du = +1 under the matrix (0.25, 0, 0, 0) moves
// the lookup a quarter to the right: each column shows its right-hand neighbour.
TEST_F(MethodPixels, ConstantBumpOffsetShiftsTheLookup) {
    // Each column of the 4x4 texture takes its colour from its x index, so a shift of one column
    // changes the colour seen at a point.
    const Texel columns[4] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // AddTexture is called with stage 0, 1 or 2 selected in turn, then stage 0 is restored before
    // the material is made.
    ZD_SetTextureStage(0);
    const int white = AddTexture("white", 2, 2, [](int, int) { return Texel{255, 255, 255, 255}; });
    ZD_SetTextureStage(1);
    const int bump = AddTexture("bump", 2, 2, [](int, int) { return Texel{255, 128, 0, 255}; });
    ZD_SetTextureStage(2);
    const int colours = AddTexture("columns", 4, 4, [&](int x, int) { return columns[x]; });
    ZD_SetTextureStage(0);
    const int m = TexturedMaterial("bumped", T_TEX_BUMP_MOD, white);
    ZD_MATERIAL& material = zdMaterials.materials[m];
    material.textures[1] = bump;
    material.textures[2] = colours;
    const struct {
        const char* suffix;
        float m00;
        DWORD left; // the colour a quarter of the way in
    } cases[] = {{"_still", 0, 0xFF0000}, {"_shifted", 0.25f, 0x00FF00}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        material.bumpMatrix[0] = c.m00;
        TestMesh mesh;
        mesh.Quad(-5, 5, 5, -5, 10, m);
        const std::vector<float> uv[2] = {{0, 0, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 1}};
        // Set is called twice, giving stages 1 and 2 the same coordinates as the first set.
        mesh.Set({uv[0], uv[1]});
        mesh.Set({uv[0], uv[1]});
        mesh.Transform();
        ClearTo(kBackground);
        // Forgets the cached state and the bound material so that the changed matrix and the full
        // block are sent for each case.
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        for (int s = 0; s < 3; ++s) {
            // Point filtering keeps neighbouring columns from blending, so the sampled pixel is an
            // exact column colour.
            zdEngine.device->SetTextureStageState(s, D3DTSS_MINFILTER, D3DTEXF_POINT);
            zdEngine.device->SetTextureStageState(s, D3DTSS_MAGFILTER, D3DTEXF_POINT);
        }
        mesh.Draw();
        SaveFrame(c.suffix);
        EXPECT_EQ(Pixel(20, 32), c.left) << std::hex << Pixel(20, 32);
        // A corner pixel lies outside the quad and must stay the background colour; the mask drops
        // the top byte before comparing.
        EXPECT_EQ(Pixel(4, 4), kBackground & 0xFFFFFF);
    }
}

// A flat normal map (straight out of the surface) lit by vertex colours that encode a light
// straight ahead and one from the side: DOT3 gives full and no light on the second texture.
TEST_F(MethodPixels, Dot3LightsAFlatNormalMap) {
    ZD_SetTextureStage(0);
    // 128, 128, 255 encodes a normal pointing straight out of the surface.
    const int normals = AddTexture("normals", 2, 2, [](int, int) {
        return Texel{128, 128, 255, 255};
    });
    ZD_SetTextureStage(1);
    const int paint = AddTexture("paint", 2, 2, [](int, int) { return Texel{200, 100, 50, 255}; });
    ZD_SetTextureStage(0);
    const int m = TexturedMaterial("dot3", T_TEX_BUMP_DOT3_MOD, normals);
    zdMaterials.materials[m].textures[1] = paint;
    const struct {
        const char* suffix;
        float light[3]; // the vertex colour: the light direction as a colour
        DWORD expected;
    } cases[] = {{"_ahead", {128, 128, 255}, 0xC86432}, {"_side", {255, 128, 128}, 0x000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        // The ambient light sets the vertex colour that DOT3 uses as the light vector.
        ZD_SetAmbientLight(c.light[0], c.light[1], c.light[2]);
        TestMesh mesh;
        mesh.Quad(-5, 5, 5, -5, 10, m);
        const std::vector<float> uv[2] = {{0, 0, 1, 0, 0, 1}, {1, 0, 1, 1, 0, 1}};
        mesh.Set({uv[0], uv[1]});
        mesh.Transform();
        ClearTo(kBackground);
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        mesh.Draw();
        SaveFrame(c.suffix);
        // A tolerance of 3 allows for 128 encoding a value just off zero.
        EXPECT_TRUE(Near(Pixel(32, 32), c.expected, 3)) << std::hex << Pixel(32, 32);
    }
}

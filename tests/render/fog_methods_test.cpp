// The fog rendering methods: the fade over the fog range, the fog blend switch and its memory,
// the fills of the fog and water methods, calls without a software triangle, and pictures of a
// quad fading with depth and of the fading multiplicative light map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "method_fixture.h"
#include "render/fog.h"
#include "render/fog_methods.h"
#include "render/method_frame.h"
#include "zdtest/render_fixture.h"

namespace {

// The fills of one face whose corners lie at depths 50, 150 and 250 of a fog range from 100 to
// 200: before, half-way through and beyond the fog.
class FogFill : public VertexFill {
  protected:
    void SetUp() override {
        VertexFill::SetUp();
        ZD_SetFogRange(100, 200);
        // Corner k lies at depth 50 + 100k, so 50, 150 and 250: corner 0 is before the fog start,
        // corner 1 is half-way through the 100 to 200 range and corner 2 is beyond its end. The
        // tables below expect exactly this spread.
        for (int k = 0; k < 3; ++k) screen[k].z = 50.0f + 100.0f * (float)k;
    }
};

// Triangles of fog materials in a fog range from 100 to 200, with the device recorded.
class FogSwitch : public OneFace {
  protected:
    // Fog range first, then the grey texture, and recording starts last, so the recorded calls
    // begin with the tests' own triangles.
    void SetUp() override {
        OneFace::SetUp();
        ZD_SetFogRange(100, 200);
        texture = AddTexture("grey", 2, 2, [](int, int) { return Texel{128, 128, 128, 255}; });
        Record();
    }
    // Index of the grey texture that the switch tests bind to their fog materials.
    int texture = 0;
};

// What the fog switch sends to turn blending on when the engine blends: source alpha over inverse
// source alpha.
const std::vector<std::string> kSwitchOnBlending = {Rs("ALPHABLENDENABLE", "1"),
                                                    Rs("SRCBLEND", "D3DBLEND_SRCALPHA"),
                                                    Rs("DESTBLEND", "D3DBLEND_INVSRCALPHA")};
// The part of the switch that takes stage 0's alpha from the diffuse colour, sent whether or not
// the engine blends.
const std::vector<std::string> kSwitchOnAlpha = {Ts(0, "ALPHAOP", "D3DTOP_SELECTARG2"),
                                                 Ts(0, "ALPHAARG2", "D3DTA_DIFFUSE")};
// The switch back off. Without engine blending only its last entry, the stage 0 alpha disable, is
// sent.
const std::vector<std::string> kSwitchOff = {Rs("ALPHABLENDENABLE", "0"),
                                             Ts(0, "ALPHAOP", "D3DTOP_DISABLE")};

} // namespace

// ZD_FogFadeVertex scales alpha by how far the corner lies through the range. At z 150 in 100 to
// 200 that is 255 × 0.5 = 127.5. A corner it fades gets the kMark stamp. An unfaded one keeps its
// stamp, or takes the material index when stamping is asked.
TEST_F(Methods, FogFadeAsATable) {
    const struct {
        const char* what;
        float start, end, z;
        bool stamped;
        float alpha;
        uint16_t stamp;
    } cases[] = {
        {"no range set: everything in front is beyond the end", 0, 0, 5, false, 0, kMark},
        {"half-way", 100, 200, 150, false, 127.5f, kMark},
        {"at the start: not faded, stamp kept", 100, 200, 100, false, 255, kFresh},
        {"at the start with stamp: the material index", 100, 200, 100, true, 255, 1},
        {"at the end: all but gone, marked", 100, 200, 200, false, 0, kMark},
        {"beyond the end", 100, 200, 250, false, 0, kMark},
        {"start equal to end: beyond it fully faded", 100, 100, 100.5f, false, 0, kMark},
        {"start equal to end: at it not at all", 100, 100, 100, false, 255, kFresh},
        {"end before start: beyond the end fully faded", 200, 100, 150, false, 0, kMark},
        {"end before start: before the end not at all", 200, 100, 90, false, 255, kFresh},
    };
    // Material index 1 is what the stamped row expects to find in the corner.
    zdRenderState.materialIndex = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both zero models a range never set: the fields are cleared directly instead of going
        // through ZD_SetFogRange, and even z 5 then counts as beyond the end.
        if (c.start == 0 && c.end == 0)
            zdSettings.fogStart = zdSettings.fogEnd = zdSettings.fogScale = 0;
        else
            ZD_SetFogRange(c.start, c.end);
        // Each corner starts opaque with a fresh stamp, so a row shows only what the fade changed.
        ZD_SCREEN_VERTEX v = {};
        v.z = c.z;
        v.alpha = 255;
        v.lightStamp = kFresh;
        ZD_FogFadeVertex(&v, c.stamped);
        EXPECT_FLOAT_EQ(v.alpha, c.alpha);
        EXPECT_EQ(v.lightStamp, c.stamp);
    }
}

TEST_F(FogFill, ColoursAlphasAndFadesAsATable) {
    // Every corner field starts at kKeep. A row that expects kKeep in a field means the fill left
    // that field alone, as the corners already stamped kLit show.
    constexpr float kKeep = -7;
    const struct {
        const char* what;
        ZD_RENDER_METHOD method;
        int type;
        float k[3];
        uint32_t packed[3];
        uint16_t flags; // water corner flags
        uint16_t stamps[3];
        Corner out[3];
    } cases[] = {
        {"Vn, 255 in block, fade(relit): a corner lit for the material is left alone",
         RenderFogGouraud,
         77,
         {0.5f, 0.5f, 0.5f},
         {},
         0,
         {kFresh, kFresh, kLit},
         {{10, 20, 30, 255, kLit},
          {10, 20, 30, 127.5f, kMark},
          {kKeep, kKeep, kKeep, kKeep, kLit}}},
        {"white, stamped, 255 and the fade in the corners not yet handled",
         RenderFogTextured,
         78,
         {},
         {},
         0,
         {kFresh, kLit, kFresh},
         {{255, 255, 255, 255, kLit}, {255, 255, 255, kKeep, kLit}, {255, 255, 255, 0, kMark}}},
        {"V' marks a corner whose intensity was added even before the fog",
         RenderFogGouraudTextured,
         82,
         {0.5f, 0, 0},
         {},
         0,
         {kFresh, kFresh, kFresh},
         {{110, 70, 30, 255, kMark}, {10, 20, 30, 127.5f, kMark}, {10, 20, 30, 0, kMark}}},
        {"V, material alpha in block, fade(all) also on the corner lit before",
         RenderFogTranslucentGouraud,
         87,
         {},
         {},
         0,
         {kFresh, kFresh, kLit},
         {{10, 20, 30, 128, kLit}, {10, 20, 30, 64, kMark}, {kKeep, kKeep, kKeep, 0, kMark}}},
        {"material alpha 128 at half fade gives 64",
         RenderFogTranslucentTextured,
         84,
         {},
         {},
         0,
         {kFresh, kFresh, kFresh},
         {{255, 255, 255, 128, kFresh}, {255, 255, 255, 64, kMark}, {255, 255, 255, 0, kMark}}},
        {"RGB with alpha 255, not the material alpha",
         RenderFogRgbGouraud,
         89,
         {},
         {0x336699, 0xFF, 0xFF0000},
         0,
         {kFresh, kFresh, kFresh},
         {{153, 102, 51, 255, kFresh}, {255, 0, 0, 127.5f, kMark}, {0, 0, 255, 0, kMark}}},
        {"RGB+L marks every corner",
         RenderFogRgbGouraudDyn,
         91,
         {},
         {0x0A0A0A, 0x0A0A0A, 0x0A0A0A},
         0,
         {kFresh, kFresh, kFresh},
         {{20, 30, 40, 255, kMark}, {20, 30, 40, 127.5f, kMark}, {20, 30, 40, 0, kMark}}},
        {"water flags 0x05: corners 0 and 1 opaque",
         RenderWaterSpecial,
         93,
         {},
         {},
         0x05,
         {kFresh, kFresh, kFresh},
         {{10, 20, 30, 255, kLit}, {10, 20, 30, 255, kLit}, {10, 20, 30, 128, kLit}}},
        {"water flags 0x02: corner 2 opaque",
         RenderWaterSpecial,
         93,
         {},
         {},
         0x02,
         {kFresh, kFresh, kFresh},
         {{10, 20, 30, 128, kLit}, {10, 20, 30, 128, kLit}, {10, 20, 30, 255, kLit}}},
        {"fog water fades the corners it lights",
         RenderFogWaterSpecial,
         94,
         {},
         {},
         0x07,
         {kFresh, kFresh, kLit},
         {{10, 20, 30, 255, kLit},
          {10, 20, 30, 127.5f, kMark},
          {kKeep, kKeep, kKeep, kKeep, kLit}}},
        {"fading light map: white times the faded alpha",
         RenderFogLightmapTimes,
         95,
         {},
         {},
         0,
         {kFresh, kFresh, kFresh},
         {{128, 128, 128, 128, kFresh}, {64, 64, 64, 64, kMark}, {0, 0, 0, 0, kMark}}},
    };
    Record();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A row with any packed colour copies it into the face, and the others give intensities.
        // The RGB row shows the low byte as red: 0x336699 comes out as 153, 102, 51.
        if (c.packed[0] || c.packed[1] || c.packed[2])
            memcpy(face.colour, c.packed, sizeof face.colour);
        else
            Intensities(c.k[0], c.k[1], c.k[2]);
        // The water methods read their corner flags from material2. Each water row lists which
        // corners come out opaque (255) and which at 128.
        face.material2 = c.flags;
        for (int k = 0; k < 3; ++k) {
            // Reset before every row so no row sees the colours or stamps the previous one wrote.
            screen[k].r = screen[k].g = screen[k].b = screen[k].alpha = kKeep;
            screen[k].lightStamp = c.stamps[k];
        }
        // Read once before the fill so the check after it sees only what the fill itself sent.
        Calls();
        Fill(c.method, c.type);
        // A fill without set-up makes no device call.
        EXPECT_TRUE(Calls().empty());
        ExpectCorners(c.out);
    }
}

// Each fill uses the same three corners, as faces sharing corners would.
TEST_F(FogFill, WaterCornerSharedByTwoFacesKeepsTheFirstAlpha) {
    for (int k = 0; k < 3; ++k) screen[k].z = 50, screen[k].lightStamp = kFresh;
    Intensities(0, 0, 0);
    // The first fill makes corner 0 opaque and stamps it kLit. The second face, with no flags,
    // finds the corner already handled and keeps 255 instead of writing 128.
    face.material2 = 0x01; // corner 0 opaque
    Fill(RenderWaterSpecial, 93);
    EXPECT_FLOAT_EQ(screen[0].alpha, 255);
    face.material2 = 0; // the next face marks nothing opaque
    Fill(RenderWaterSpecial, 93);
    EXPECT_FLOAT_EQ(screen[0].alpha, 255);
    // Faded by the fog water method, the corner is handled again by the next face.
    screen[0].z = 150;
    screen[0].lightStamp = kFresh;
    Fill(RenderFogWaterSpecial, 94);
    EXPECT_EQ(screen[0].lightStamp, kMark);
    Fill(RenderFogWaterSpecial, 94);
    EXPECT_FLOAT_EQ(screen[0].alpha, 64);
}

// Run once with the engine blending and once without, since only the blending case adds
// ALPHABLENDENABLE to the block and to the switches.
TEST_F(FogSwitch, BlendingFollowsTheMarksOfConsecutiveTriangles) {
    for (int blend : {1, 0}) {
        SCOPED_TRACE(blend ? "blending" : "no blending");
        zdEngine.alphaBlend = blend;
        // A cached state of -1 and no bound material make the first triangle send its whole state
        // block. Clearing fogBlend makes the switch start from off.
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        zdRenderState.fogBlend = 0;
        const int m = TexturedMaterial(blend ? "a" : "b", T_FOG_TEXTURED, texture);
        std::vector<std::string> block = {"SetTexture(0, #1)",
                                          Ts(0, "COLOROP", "D3DTOP_SELECTARG1"),
                                          Ts(0, "COLORARG1", "D3DTA_TEXTURE"),
                                          Ts(1, "COLOROP", "D3DTOP_DISABLE"),
                                          Rs("SHADEMODE", "D3DSHADE_GOURAUD"),
                                          Rs("ALPHATESTENABLE", "0"),
                                          Rs("ALPHAFUNC", "D3DCMP_ALWAYS")};
        // Without engine blending the switch touches only stage 0's alpha.
        std::vector<std::string> on = kSwitchOnAlpha, off = {kSwitchOff.back()};
        if (blend) {
            block.push_back(Rs("ALPHABLENDENABLE", "0"));
            on = Join({kSwitchOnBlending, kSwitchOnAlpha});
            off = kSwitchOff;
        }
        // The first two with a corner in the fog, the third before it: on, nothing, off.
        EXPECT_EQ(Triangle(RenderFogTextured, m, 50, 150, 50), Join({block, on}));
        EXPECT_EQ(zdRenderState.fogBlend, 1);
        EXPECT_TRUE(Triangle(RenderFogTextured, m, 50, 50, 250).empty());
        EXPECT_EQ(Triangle(RenderFogTextured, m, 50, 60, 70), off);
        EXPECT_EQ(zdRenderState.fogBlend, 0);
        // Unmarked again: nothing.
        EXPECT_TRUE(Triangle(RenderFogTextured, m, 50, 60, 70).empty());
        // Removes this round's material before the other round makes its own.
        ZD_DeleteMaterial(blend ? "a" : "b");
    }
}

// Depths 10 to 30 are all before the fog, yet the dynamic RGB method marks every corner when it
// lights it. The switch therefore turns on, as the last five calls show.
TEST_F(FogSwitch, MarksFromLightingAlsoTurnBlendingOn) {
    zdEngine.alphaBlend = 1;
    const int dyn = AddMaterial("dyn", T_FOG_RGB_GOURAUD_DYN);
    zdRenderState.fogBlend = 0;
    std::vector<std::string> calls = Triangle(RenderFogRgbGouraudDyn, dyn, 10, 20, 30);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()),
              Join({kSwitchOnBlending, kSwitchOnAlpha}));
    EXPECT_FLOAT_EQ(screen[0].alpha, 255); // nothing faded
}

// With computeVertexData cleared the method has no corners of its own. It must still turn a
// remembered switch off, in both the hardware pipeline and the deferred flush.
TEST_F(FogSwitch, CallsWithoutASoftwareTriangleReadNoCorners) {
    zdEngine.alphaBlend = 1;
    const int m = TexturedMaterial("fog", T_FOG_TEXTURED, texture);
    for (int hardware : {1, 0}) {
        SCOPED_TRACE(hardware ? "hardware pipeline" : "deferred flush");
        // The corners of an earlier triangle are gone: reading them would be caught.
        {
            std::vector<ZD_SCREEN_VERTEX> gone(3);
            // The stale corners are marked, so reading them would not give the expected off
            // switch.
            for (int k = 0; k < 3; ++k) gone[k].lightStamp = kMark, zdRenderState.sv[k] = &gone[k];
        }
        zdRenderState.transformMode = hardware;
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        zdRenderState.fogBlend = 1;
        Prepare(m);
        zdRenderState.computeVertexData = 0;
        Calls();
        RenderFogTextured();
        const std::vector<std::string> calls = Calls();
        ASSERT_GE(calls.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()), kSwitchOff);
        EXPECT_EQ(zdRenderState.fogBlend, 0);
    }
    // Points the corners back at the fixture's own screen vertices for later use.
    for (int k = 0; k < 3; ++k) zdRenderState.sv[k] = &screen[k];
}

// The translucent fog method never touches the switch, so fogBlend stays 1 after it.
TEST_F(FogSwitch, MethodsWithoutTheSwitchLeaveItsMemory) {
    zdEngine.alphaBlend = 1;
    const int m =
        TexturedMaterial("glass", T_FOG_TRANSLUCENT_TEXTURED, texture, 255, 255, 255, 128);
    zdRenderState.fogBlend = 1;
    Triangle(RenderFogTranslucentTextured, m, 50, 150, 250);
    EXPECT_EQ(zdRenderState.fogBlend, 1);
    // The next switching method runs its own block, which forgets the memory, so it sends.
    const int t = TexturedMaterial("fog", T_FOG_TEXTURED, texture);
    // Even though fogBlend is still 1, the fog textured block clears the memory. The full on
    // switch is sent again.
    const std::vector<std::string> calls = Triangle(RenderFogTextured, t, 50, 150, 250);
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(calls.end() - 5, calls.end()),
              Join({kSwitchOnBlending, kSwitchOnAlpha}));
}

// A quad whose left edge lies at depth 10 and right edge at depth 30, in a fog from 10 to 30:
// the texture on the left fades into the background on the right.
TEST_F(MethodPixels, FogFadesTheTextureWithDepth) {
    const int texture = AddTexture("red", 2, 2, [](int, int) { return Texel{255, 0, 0, 255}; });
    const int m = TexturedMaterial("fog", T_FOG_TEXTURED, texture);
    // The fog range matches the quad's depths: left edge at 10 (no fade), right edge at 30 (fully
    // faded).
    ZD_SetFogRange(10, 30);
    TestMesh mesh;
    const int a = mesh.Point(-5, 5, 10), b = mesh.Point(15, 15, 30), c = mesh.Point(15, -15, 30),
              d = mesh.Point(-5, -5, 10);
    // Texture coordinates per corner as (u, v) pairs, so the two faces together cover the whole
    // texture.
    mesh.Face(a, b, d, m, 0, {0, 0, 1, 0, 0, 1});
    mesh.Face(b, c, d, m, 0, {1, 0, 1, 1, 0, 1});
    mesh.Transform();
    ClearTo(kBackground);
    zdRenderState.cachedState = -1;
    zdRenderState.boundMaterial = nullptr;
    mesh.Draw();
    // The fog methods may store triangles, so they are drawn before the frame is read.
    ZD_FlushDeferred();
    SaveFrame();
    // Columns 18, 32 and 47 of row 32 lie near the left edge, at the centre and near the right
    // edge of the quad.
    const DWORD near = Pixel(18, 32), middle = Pixel(32, 32), far = Pixel(47, 32);
    EXPECT_GE((near >> 16) & 0xFF, 230u) << std::hex << near;
    // The right edge is fully faded, so it comes out close to the background colour.
    EXPECT_TRUE(Near(far, 0x6496C8, 24)) << std::hex << far;
    // Red rises and blue falls from the far edge to the near one.
    EXPECT_GT((middle >> 16) & 0xFF, (far >> 16) & 0xFF);
    EXPECT_LT((middle >> 16) & 0xFF, (near >> 16) & 0xFF);
    EXPECT_LT(middle & 0xFF, far & 0xFF);
    EXPECT_GT(middle & 0xFF, near & 0xFF);
}

// The fading multiplicative light map: before the fog it multiplies the frame like the base
// method, a white one leaves it unchanged, and a fully faded one leaves it unchanged too.
TEST_F(MethodPixels, FadingLightMapMultipliesOnlyWhereItIsClear) {
    // Over the 0x6496C8 background (100, 150, 200), the 128, 255, 64 texel multiplies to about 50,
    // 150, 50, which is the 0x329632 expected in the clear row.
    const int shade = AddTexture("shade", 2, 2, [](int, int) { return Texel{128, 255, 64, 255}; });
    const int white = AddTexture("white", 2, 2, [](int, int) { return Texel{255, 255, 255, 255}; });
    const struct {
        const char* what;
        const char* suffix;
        int texture;
        float fogStart, fogEnd;
        DWORD expected;
    } cases[] = {
        {"clear: frame x texture", "_clear", shade, 100, 200, 0x329632},
        {"white: unchanged", "_white", white, 100, 200, 0x6496C8},
        {"faded: unchanged", "_faded", shade, 1, 2, 0x6496C8},
    };
    // Blending is on so the light map's output is combined with the frame already drawn.
    zdEngine.alphaBlend = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZD_SetFogRange(c.fogStart, c.fogEnd);
        // Each row makes its own material, named by the row's suffix, and draws it.
        Draw(TexturedMaterial(c.suffix, T_FOG_LIGHTMAP_TIMES, c.texture), c.suffix);
        EXPECT_TRUE(Near(Pixel(32, 32), c.expected, 1)) << std::hex << Pixel(32, 32);
    }
}

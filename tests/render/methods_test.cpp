// The rendering methods: the device states of each frame kind with and without the alpha-blend
// capability and in both pipelines, the state cache, the vertex fill of every colour, alpha and
// coordinate source, environment coordinates kept out of the segment's sets, the light-map-add
// state restored on every drawing path, and pixels drawn on the software device.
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
#include "method_fixture.h"
#include "render/base_methods.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "render/method_frame.h"
#include "zdtest/render_fixture.h"

// Each case runs a method's set-up twice per capability setting, blending first and then not. The
// first call must give the always-list, with the blending list appended only when the capability
// is on. The second call, for the same material, must give only the afterwards-list, because the
// state cache skips the block. Only the light-map-add case keeps calls there: its fog and
// depth-write switches come on every call.
TEST_F(Methods, FrameKindsWithAndWithoutAlphaBlending) {
    // A 2 x 2 grey texture bound by every textured case below; the expected recordings name its
    // binding "SetTexture(0, #1)".
    const int texture = AddTexture("grey", 2, 2, [](int, int) {
        return Texel{128, 128, 128, 255};
    });
    const struct {
        const char* what;
        ZD_RENDER_METHOD method;
        int type;
        std::vector<std::string> always;     // with or without the capability
        std::vector<std::string> blending;   // added with the capability
        std::vector<std::string> afterwards; // the same material again
    } cases[] = {
        {"U: RenderWireframe",
         RenderWireframe,
         T_WIREFRAME,
         Join({kUnbind,
               kSelectDiffuse,
               kAlphaDisable,
               kStage1Disable,
               {Rs("ALPHATESTENABLE", "0"), Rs("SHADEMODE", "D3DSHADE_FLAT"),
                Rs("COLORVERTEX", "0"), Rs("LIGHTING", "0")}}),
         {Rs("ALPHABLENDENABLE", "0")},
         {}},
        {"U+cull: RenderGouraud",
         RenderGouraud,
         T_GOURAUD,
         Join({kUnbind,
               kSelectDiffuse,
               kAlphaDisable,
               kStage1Disable,
               {Rs("SHADEMODE", "D3DSHADE_GOURAUD")}}),
         {Rs("ALPHABLENDENABLE", "0")},
         {}},
        {"U+env0: RenderRgbGouraud",
         RenderRgbGouraud,
         T_RGB_GOURAUD,
         Join({kUnbind,
               kSelectDiffuse,
               kAlphaDisable,
               kStage1Disable,
               {Rs("SHADEMODE", "D3DSHADE_GOURAUD"), Rs("ALPHATESTENABLE", "0")}}),
         {Rs("ALPHABLENDENABLE", "0")},
         {}},
        {"B with the cut-out set: RenderXtextured",
         RenderXtextured,
         T_XTEXTURED,
         Join({{"SetTexture(0, #1)"},
               kSelectTexture,
               kStage1Disable,
               {Rs("SHADEMODE", "D3DSHADE_FLAT")}}),
         {Ts(0, "ALPHAOP", "D3DTOP_SELECTARG1"), Ts(0, "ALPHAARG1", "D3DTA_TEXTURE"),
          Rs("ALPHABLENDENABLE", "1"), Rs("SRCBLEND", "D3DBLEND_SRCALPHA"),
          Rs("DESTBLEND", "D3DBLEND_INVSRCALPHA"), Rs("ALPHATESTENABLE", "1"), Rs("ALPHAREF", "1"),
          Rs("ALPHAFUNC", "D3DCMP_GREATEREQUAL")},
         {}},
        {"B+R: RenderTextured",
         RenderTextured,
         T_TEXTURED,
         Join({{"SetTexture(0, #1)"},
               kSelectTexture,
               kAlphaDisable,
               kStage1Disable,
               {Rs("ALPHATESTENABLE", "0")}}),
         {Rs("ALPHABLENDENABLE", "0"), Rs("ALPHATESTENABLE", "0")},
         {}},
        {"B with every-call states: RenderLightmapAdd",
         RenderLightmapAdd,
         T_LIGHTMAP_ADD,
         Join({{"SetTexture(0, #1)", Rs("FOGENABLE", "0"), Rs("ZWRITEENABLE", "0")},
               kSelectTexture,
               {Ts(0, "ALPHAOP", "D3DTOP_SELECTARG2"), Ts(0, "ALPHAARG2", "D3DTA_DIFFUSE")},
               kStage1Disable,
               {Rs("SHADEMODE", "D3DSHADE_FLAT")}}),
         {Rs("ALPHABLENDENABLE", "1"), Rs("ALPHATESTENABLE", "0"),
          Rs("SRCBLEND", "D3DBLEND_SRCALPHA"), Rs("DESTBLEND", "D3DBLEND_ONE")},
         {Rs("FOGENABLE", "0"), Rs("ZWRITEENABLE", "0")}},
    };
    // Recording has to be on before SetUpCalls, because Calls() reads and drains what the device
    // recorded.
    Record();
    for (const auto& c : cases) {
        // Each round clears the cached state and bound material, so the first call of the round
        // starts cold and emits the full block, whichever capability setting came before.
        for (int blend : {1, 0}) {
            SCOPED_TRACE(std::string(c.what) + (blend ? ", blending" : ", no blending"));
            zdEngine.alphaBlend = blend;
            zdRenderState.cachedState = -1;
            zdRenderState.boundMaterial = nullptr;
            // A fresh material of the case's type on the grey texture; it is deleted at the end of
            // the round, so the next round starts from a new one.
            const int m = TexturedMaterial(blend ? "a" : "b", c.type, texture);
            // For RenderWireframe with blending, the expected list ends with ALPHABLENDENABLE 0
            // after LIGHTING 0; without blending it ends at LIGHTING 0.
            std::vector<std::string> expected = c.always;
            if (blend) expected.insert(expected.end(), c.blending.begin(), c.blending.end());
            EXPECT_EQ(SetUpCalls(c.method, m), expected);
            // After a set-up the cache holds the type whose states are now on the device, so a
            // second call of the same kind can skip its block.
            EXPECT_EQ(zdRenderState.cachedState, c.type == T_TEXTURED ? 8 : c.type);
            // The bound material is recorded as well, so a later call can tell a change of
            // material apart from a repeat.
            EXPECT_EQ(zdRenderState.boundMaterial, &zdMaterials.materials[m]);
            // The same material again: the cache keeps every state.
            EXPECT_EQ(SetUpCalls(c.method, m), c.afterwards);
            // The material is deleted by its name, so the next round can add a material again.
            ZD_DeleteMaterial(blend ? "a" : "b");
        }
    }
}

// Two materials of one type on different textures, set up in turn. For the textured types the
// second material always binds texture #2 first. After that binding, only RenderTextured repeats
// its whole block. RenderCflatTextured and RenderGouraud emit nothing more, and RenderGouraud does
// not even unbind again.
TEST_F(Methods, AnotherMaterialBindsAgainAndOnlyTheResettingBindingRepeatsItsBlock) {
    const int grey = AddTexture("grey", 2, 2, [](int, int) { return Texel{128, 128, 128, 255}; });
    const int white = AddTexture("white", 2, 2, [](int, int) { return Texel{255, 255, 255, 255}; });
    Record();
    const struct {
        ZD_RENDER_METHOD method;
        int type;
        bool repeats;
    } cases[] = {{RenderTextured, T_TEXTURED, true},
                 {RenderCflatTextured, T_CFLAT_TEXTURED, false},
                 {RenderGouraud, T_GOURAUD, false}};
    // Each case starts cold, so `full` is the complete first set-up, including its leading binding
    // or unbinding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        zdRenderState.cachedState = -1;
        zdRenderState.boundMaterial = nullptr;
        const int first = TexturedMaterial("first", c.type, grey);
        const int second = TexturedMaterial("second", c.type, white);
        const std::vector<std::string> full = SetUpCalls(c.method, first);
        std::vector<std::string> again = SetUpCalls(c.method, second);
        // RenderGouraud binds no texture, so there is no binding to strip from its second call.
        const bool textured = c.type != T_GOURAUD;
        if (textured) {
            ASSERT_FALSE(again.empty());
            EXPECT_EQ(again.front(), "SetTexture(0, #2)");
            // With the binding removed, `again` holds only what the method re-emits after the
            // material change.
            again.erase(again.begin());
        }
        // `full.begin() + 1` skips the first material's binding, so the comparison covers only the
        // block that follows the binding.
        if (c.repeats)
            EXPECT_EQ(again, std::vector<std::string>(full.begin() + 1, full.end()));
        else
            EXPECT_TRUE(again.empty());
        ZD_DeleteMaterial("first");
        ZD_DeleteMaterial("second");
    }
}

// In the hardware pipeline (transform mode 1) the methods add lighting, cull and stage-0
// coordinate states around the block. The capability is off here, so no blending states are
// appended.
TEST_F(Methods, HardwarePipelineStageAndCullSetUp) {
    const int texture = AddTexture("grey", 2, 2, [](int, int) {
        return Texel{128, 128, 128, 255};
    });
    Record();
    zdRenderState.transformMode = 1;
    zdEngine.alphaBlend = 0;

    // U+cull: the lighting pair in the block, the cull mode after it on every call.
    const int gouraud = AddMaterial("gouraud", T_GOURAUD);
    // On the first call the lighting pair closes the cached block, and the cull mode follows
    // outside it.
    EXPECT_EQ(SetUpCalls(RenderGouraud, gouraud), Join({kUnbind,
                                                        kSelectDiffuse,
                                                        kAlphaDisable,
                                                        kStage1Disable,
                                                        {Rs("SHADEMODE", "D3DSHADE_GOURAUD")},
                                                        kLightingPair,
                                                        {Rs("CULLMODE", "D3DCULL_CCW")}}));
    // On the second call the block is cached, but the cull mode is still sent.
    EXPECT_EQ(SetUpCalls(RenderGouraud, gouraud),
              std::vector<std::string>{Rs("CULLMODE", "D3DCULL_CCW")});
    // A mirrored view reverses the winding, so CCW becomes CW.
    zdSettings.mirroredView = 1;
    EXPECT_EQ(SetUpCalls(RenderGouraud, gouraud),
              std::vector<std::string>{Rs("CULLMODE", "D3DCULL_CW")});
    // A two-sided material turns culling off, even while the view is mirrored.
    zdMaterials.materials[gouraud].twoSided = 1;
    EXPECT_EQ(SetUpCalls(RenderGouraud, gouraud),
              std::vector<std::string>{Rs("CULLMODE", "D3DCULL_NONE")});
    // The mirror is reset before the next material, which expects CCW again.
    zdSettings.mirroredView = 0;

    // U+env0: stage 0's coordinates and the cull mode before the block, on every call.
    const int rgb = AddMaterial("rgb", T_RGB_GOURAUD);
    // For RenderRgbGouraud, stage 0's coordinate states and the cull mode come before the block
    // and are repeated on every call.
    const std::vector<std::string> stage0 = {Ts(0, "TEXTURETRANSFORMFLAGS", "D3DTTFF_DISABLE"),
                                             Ts(0, "TEXCOORDINDEX", "0"),
                                             Rs("CULLMODE", "D3DCULL_CCW")};
    EXPECT_EQ(
        SetUpCalls(RenderRgbGouraud, rgb),
        Join({stage0,
              kUnbind,
              kSelectDiffuse,
              kAlphaDisable,
              kStage1Disable,
              {Rs("SHADEMODE", "D3DSHADE_GOURAUD"), Rs("ALPHATESTENABLE", "0"),
               Rs("COLORVERTEX", "1"), Rs("LIGHTING", "0"), Rs("DIFFUSEMATERIALSOURCE", "1")}}));
    // With the block cached, only the leading stage-0 and cull calls remain.
    EXPECT_EQ(SetUpCalls(RenderRgbGouraud, rgb), stage0);

    // B+R on an environment-mapped stage 0: coordinates from the camera-space normal through
    // the matrix of the axis, then the cull mode, all with the binding.
    const struct {
        int axis;
        const char* matrix; // "" for none
    } axes[] = {{0, "[0 0 0.5 0 / 0 -0.5 0 0 / -0.5 0 0 0 / 0.5 0.5 0 0]"},
                {1, "[0.5 0 0 0 / 0 0 0.5 0 / 0 -0.5 0 0 / 0.5 0.5 0 0]"},
                {2, "[0.5 0 0 0 / 0 -0.5 0 0 / 0 0 0.5 0 / 0.5 0.5 0 0]"},
                {3, ""}};
    // Axes 0 to 2 each load a texture matrix between the coordinate index and the transform flags.
    // Axis 3 has an empty matrix string, so no SetTransform call is expected for it.
    for (const auto& a : axes) {
        SCOPED_TRACE(a.axis);
        // The cache already holds 8 before the call. The full block that still follows therefore
        // comes from the binding resetting the cache, not from a cold cache.
        zdRenderState.cachedState = 8;
        zdRenderState.boundMaterial = nullptr;
        const int m = TexturedMaterial("env", T_TEXTURED, texture);
        // Environment mapping is turned on for stage 0 only, with the axis of the case.
        zdMaterials.materials[m].envMap[0] = 1;
        zdMaterials.materials[m].envMapAxis[0] = (uint8_t)a.axis;
        std::vector<std::string> expected = {
            "SetTexture(0, #1)", Ts(0, "TEXCOORDINDEX", "D3DTSS_TCI_CAMERASPACENORMAL|0")};
        // An empty matrix string is the case with no SetTransform call.
        if (*a.matrix)
            expected.push_back(std::string("SetTransform(D3DTS_TEXTURE0, ") + a.matrix + ")");
        expected.insert(expected.end(),
                        {Ts(0, "TEXTURETRANSFORMFLAGS", "D3DTTFF_COUNT2"),
                         Rs("NORMALIZENORMALS", "1"), Rs("CULLMODE", "D3DCULL_CCW")});
        // The binding reset the cache, so the block follows.
        expected.insert(expected.end(), kSelectTexture.begin(), kSelectTexture.end());
        expected.insert(expected.end(),
                        {Ts(0, "ALPHAOP", "D3DTOP_DISABLE"), Ts(1, "COLOROP", "D3DTOP_DISABLE"),
                         Rs("ALPHATESTENABLE", "0"), Rs("COLORVERTEX", "0"), Rs("LIGHTING", "1")});
        EXPECT_EQ(SetUpCalls(RenderTextured, m), expected);
        ZD_DeleteMaterial("env");
    }
}

// RenderXtranslucentTextured with and without the capability, and then a sweep that checks no
// method writes blending states when the capability is off.
TEST_F(Methods, CutOutAndTranslucentStatesWithoutAlphaBlending) {
    const int texture = AddTexture("grey", 2, 2, [](int, int) {
        return Texel{128, 128, 128, 255};
    });
    Record();
    zdEngine.alphaBlend = 0;
    // RenderXtranslucentTextured turns stage 0's alpha off without the capability.
    const int m = TexturedMaterial("xt", T_XTRANSLUCENT_TEXTURED, texture);
    // Without the capability the method ends by disabling stage 0's alpha operation, right after
    // the shade mode.
    EXPECT_EQ(SetUpCalls(RenderXtranslucentTextured, m),
              Join({{"SetTexture(0, #1)", Ts(0, "COLOROP", "D3DTOP_MODULATE"),
                     Ts(0, "COLORARG1", "D3DTA_TEXTURE"), Ts(0, "COLORARG2", "D3DTA_DIFFUSE")},
                    kStage1Disable,
                    {Rs("SHADEMODE", "D3DSHADE_FLAT"), Ts(0, "ALPHAOP", "D3DTOP_DISABLE")}}));
    // With it, the texture's alpha modulated by the vertex alpha, blended and tested.
    zdEngine.alphaBlend = 1;
    // The cache is cleared, so the second set-up emits the full block again. Only its last nine
    // calls, the alpha, blend and test states, are compared.
    zdRenderState.cachedState = -1;
    std::vector<std::string> calls = SetUpCalls(RenderXtranslucentTextured, m);
    const std::vector<std::string> tail = {Ts(0, "ALPHAOP", "D3DTOP_MODULATE"),
                                           Ts(0, "ALPHAARG1", "D3DTA_TEXTURE"),
                                           Ts(0, "ALPHAARG2", "D3DTA_DIFFUSE"),
                                           Rs("ALPHABLENDENABLE", "1"),
                                           Rs("SRCBLEND", "D3DBLEND_SRCALPHA"),
                                           Rs("DESTBLEND", "D3DBLEND_INVSRCALPHA"),
                                           Rs("ALPHATESTENABLE", "1"),
                                           Rs("ALPHAREF", "1"),
                                           Rs("ALPHAFUNC", "D3DCMP_GREATEREQUAL")};
    ASSERT_GE(calls.size(), tail.size());
    // `calls.end() - tail.size()` takes the suffix of the recording, as long as the expected tail.
    EXPECT_EQ(std::vector<std::string>(calls.end() - (long)tail.size(), calls.end()), tail);

    // No method touches blending without the capability.
    zdEngine.alphaBlend = 0;
    // Every method paired with the type number it is set up for.
    const struct {
        ZD_RENDER_METHOD method;
        int type;
    } all[] = {{RenderWireframe, 1},
               {RenderCflat, 2},
               {RenderFlat, 3},
               {RenderCgouraud, 4},
               {RenderGouraud, 5},
               {RenderTextured, 8},
               {RenderXtextured, 10},
               {RenderCflatTextured, 14},
               {RenderXcflatTextured, 16},
               {RenderFlatTextured, 18},
               {RenderXflatTextured, 20},
               {RenderCgouraudTextured8, 26},
               {RenderXcgouraudTextured8, 28},
               {RenderGouraudTextured8, 32},
               {RenderXgouraudTextured8, 34},
               {RenderTranslucentTextured, 38},
               {RenderXtranslucentTextured, 40},
               {RenderLightmapAdd, 69},
               {RenderLightmapTimes, 70},
               {RenderTranslucentGouraud, 71},
               {RenderTransgourTextured, 72},
               {RenderRgbGouraud, 73},
               {RenderRgbTextured, 74},
               {RenderRgbGouraudDyn, 75},
               {RenderRgbTexturedDyn, 76}};
    // Both pipelines run each method from a cold cache, so every state the method can emit appears
    // in the recording.
    for (int pipeline : {0, 1})
        for (const auto& c : all) {
            SCOPED_TRACE(c.type);
            zdRenderState.transformMode = pipeline;
            zdRenderState.cachedState = -1;
            zdRenderState.boundMaterial = nullptr;
            const int x = TexturedMaterial("any", c.type, texture);
            // Each recorded call is searched as text, so no blend state can slip through under any
            // argument.
            for (const std::string& call : SetUpCalls(c.method, x)) {
                EXPECT_EQ(call.find("ALPHABLENDENABLE"), std::string::npos) << call;
                EXPECT_EQ(call.find("SRCBLEND"), std::string::npos) << call;
                EXPECT_EQ(call.find("DESTBLEND"), std::string::npos) << call;
                // The cut-out methods leave the alpha test to what was set before.
                if (c.type == 10 || c.type == 16 || c.type == 20 || c.type == 28 || c.type == 34) {
                    EXPECT_EQ(call.find("ALPHATEST"), std::string::npos) << call;
                    EXPECT_EQ(call.find("ALPHAOP"), std::string::npos) << call;
                }
            }
            ZD_DeleteMaterial("any");
        }
}

// A face wired by hand, as OneFace does it, around a flat material of colour (200, 100, 0). The 7
// in corner 0's red is a marker that the fill must overwrite.
TEST_F(Methods, CallsWithoutStatesOrFillsTouchNothing) {
    const int m = AddMaterial("flat", T_FLAT, 200, 100, 0);
    ZD_FACE face = {};
    ZD_VERTEX vertices[3] = {};
    ZD_SCREEN_VERTEX screen[3] = {};
    for (int k = 0; k < 3; ++k) {
        vertices[k].work = &screen[k];
        face.corner[k] = &vertices[k];
        screen[k].r = 7;
    }
    ZD_RENDER_STATE& rs = zdRenderState;
    Prepare(m);
    rs.face = &face;
    rs.faceUV = face.u;
    for (int k = 0; k < 3; ++k) rs.srcVertex[k] = &vertices[k], rs.sv[k] = &screen[k];
    Record();
    // With neither flag set the method must be a no-op: no device call, and the marker stays.
    rs.setStates = 0;
    rs.computeVertexData = 0;
    RenderFlat();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(screen[0].r, 7);
    // With the fill on but the states off, there are still no device calls. The face's colour
    // words are all zero, so red = ambient 10 + 0 x 200 = 10.
    rs.computeVertexData = 1;
    RenderFlat();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(screen[0].r, 10); // the ambient colour
}

// Each row fills the three corners from the fixture's material (200, 100, 0, alpha 128) and
// ambient (10, 20, 30). The flat case with intensity 0.5 gives (10 + 100, 20 + 50, 30 + 0) = (110,
// 70, 30). With intensity 2, red is 10 + 400, clamped to 255. RenderCflat's 2 x 200 = 400 gets
// neither ambient nor a clamp.
TEST_F(VertexFill, ColourAndAlphaSourcesAsATable) {
    // Channels that keep -7 after the fill were never written by the method for that corner.
    constexpr float kKeep = -7; // a value the fill must not write
    constexpr uint16_t kFresh = 0xFBFF, kLit = 1, kAgain = 0xFFFF;
    const struct {
        const char* what;
        ZD_RENDER_METHOD method;
        int type;
        float k[3];         // corner intensities (or packed colours, as bits, below)
        uint32_t packed[3]; // packed colours when not 0
        uint16_t stamps[3]; // light stamps before the fill
        // The expected colour, alpha and stamp of each corner after the fill.
        Corner out[3];
    } cases[] = {
        {"mat, alpha not written",
         RenderWireframe,
         1,
         {0, 0, 0},
         {},
         {kFresh, kFresh, kFresh},
         {{200, 100, 0, kKeep, kFresh},
          {200, 100, 0, kKeep, kFresh},
          {200, 100, 0, kKeep, kFresh}}},
        {"K0 mat, not clamped",
         RenderCflat,
         2,
         {2, 0, 0.5f},
         {},
         {kFresh, kFresh, kFresh},
         {{400, 200, 0, kKeep, kFresh},
          {400, 200, 0, kKeep, kFresh},
          {400, 200, 0, kKeep, kFresh}}},
        {"Ki mat",
         RenderCgouraud,
         4,
         {2, 0, 0.5f},
         {},
         {kFresh, kFresh, kFresh},
         {{400, 200, 0, kKeep, kFresh}, {0, 0, 0, kKeep, kFresh}, {100, 50, 0, kKeep, kFresh}}},
        {"F without corner intensity: the face light alone",
         RenderFlat,
         3,
         {0, 5, 5},
         {},
         {kFresh, kFresh, kFresh},
         {{10, 20, 30, kKeep, kFresh}, {10, 20, 30, kKeep, kFresh}, {10, 20, 30, kKeep, kFresh}}},
        {"F plus half the material colour",
         RenderFlat,
         3,
         {0.5f, 0, 0},
         {},
         {kFresh, kFresh, kFresh},
         {{110, 70, 30, kKeep, kFresh},
          {110, 70, 30, kKeep, kFresh},
          {110, 70, 30, kKeep, kFresh}}},
        {"F clamped to 255",
         RenderFlat,
         3,
         {2, 0, 0},
         {},
         {kFresh, kFresh, kFresh},
         {{255, 220, 30, kKeep, kFresh},
          {255, 220, 30, kKeep, kFresh},
          {255, 220, 30, kKeep, kFresh}}},
        {"F with alpha 255",
         RenderXflatTextured,
         20,
         {0, 0, 0},
         {},
         {kFresh, kFresh, kFresh},
         {{10, 20, 30, 255, kFresh}, {10, 20, 30, 255, kFresh}, {10, 20, 30, 255, kFresh}}},
        {"V: a corner lit for the material keeps its colour",
         RenderGouraud,
         5,
         {0.5f, 0, 2},
         {},
         {kFresh, kLit, kFresh},
         {{110, 70, 30, kKeep, kLit},
          {kKeep, kKeep, kKeep, kKeep, kLit},
          {255, 220, 30, kKeep, kLit}}},
        {"V': lit again when the intensity was added",
         RenderGouraudTextured8,
         32,
         {0.5f, 0, 0},
         {},
         {kFresh, kFresh, kLit},
         {{110, 70, 30, kKeep, kAgain},
          {10, 20, 30, kKeep, kLit},
          {kKeep, kKeep, kKeep, kKeep, kLit}}},
        {"V with the material alpha where it lights",
         RenderTranslucentGouraud,
         71,
         {0, 0, 0},
         {},
         {kFresh, kLit, kFresh},
         {{10, 20, 30, 128, kLit}, {kKeep, kKeep, kKeep, kKeep, kLit}, {10, 20, 30, 128, kLit}}},
        {"V and alpha 255",
         RenderXgouraudTextured8,
         34,
         {0, 0, 0},
         {},
         {kFresh, kLit, kFresh},
         {{10, 20, 30, 255, kLit}, {kKeep, kKeep, kKeep, 255, kLit}, {10, 20, 30, 255, kLit}}},
        {"white",
         RenderTextured,
         8,
         {0, 0, 0},
         {},
         {kFresh, kFresh, kFresh},
         {{255, 255, 255, 255, kFresh},
          {255, 255, 255, 255, kFresh},
          {255, 255, 255, 255, kFresh}}},
        {"mat colour and alpha",
         RenderLightmapTimes,
         70,
         {0, 0, 0},
         {},
         {kFresh, kFresh, kFresh},
         {{200, 100, 0, 128, kFresh}, {200, 100, 0, 128, kFresh}, {200, 100, 0, 128, kFresh}}},
        {"packed colours, low byte red",
         RenderRgbGouraud,
         73,
         {},
         {0x336699, 0xFF, 0xFF0000},
         {kFresh, kLit, kFresh},
         {{153, 102, 51, 128, kFresh}, {255, 0, 0, 128, kLit}, {0, 0, 255, 128, kFresh}}},
        {"packed plus light, capped, every corner lit again",
         RenderRgbGouraudDyn,
         75,
         {},
         {0x0000FAu, 0x0A0A0A, 0xFFFFFF},
         {kFresh, kLit, kFresh},
         {{255, 20, 30, 128, kAgain}, {20, 30, 40, 128, kAgain}, {255, 255, 255, 128, kAgain}}},
    };
    // Packed row 0x336699 reads its low byte as red, so the expected corner is (0x99, 0x66, 0x33)
    // = (153, 102, 51). In the dynamic row, 0xFA + 10 = 260 is capped at 255.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Any non-zero packed word selects the packed path and copies the raw bits into the face's
        // colour words. A row whose packed words are all zero uses its float intensities instead.
        if (c.packed[0] || c.packed[1] || c.packed[2])
            memcpy(face.colour, c.packed, sizeof face.colour);
        else
            Intensities(c.k[0], c.k[1], c.k[2]);
        for (int k = 0; k < 3; ++k) {
            // Every channel is reset to the marker and every stamp to the case's value before each
            // fill, so no row sees the previous row's output.
            screen[k].r = screen[k].g = screen[k].b = screen[k].alpha = kKeep;
            screen[k].lightStamp = c.stamps[k];
        }
        // Fill sets material 1's type, colour and alpha, and then runs only the fill, with no
        // device states.
        Fill(c.method, c.type);
        ExpectCorners(c.out);
    }
}

// Two fills of one material on the same corners. The second fill has a new ambient and a lower
// intensity, so a corner that is lit again shows the change.
TEST_F(VertexFill, SharedCornersAreLitOncePerMaterialOrAgain) {
    // Two faces of one material share corner 0: the second face's intensity differs.
    const std::pair<ZD_RENDER_METHOD, int> methods[] = {{RenderGouraud, 5},
                                                        {RenderGouraudTextured8, 32}};
    for (const auto& method : methods) {
        SCOPED_TRACE(method.second);
        // All stamps start fresh, so the first fill lights every corner.
        for (ZD_SCREEN_VERTEX& s : screen) s.lightStamp = 0xFBFF;
        Intensities(0.5f, 0, 0);
        Fill(method.first, method.second);
        // First fill: 10 + 0.5 x 200 = 110.
        EXPECT_FLOAT_EQ(screen[0].r, 110);
        ZD_SetAmbientLight(50, 20, 30); // a relit corner would show the new ambient
        Intensities(0.25f, 0, 0);
        // A stamp of material 1 now marks corner 0. RenderGouraud keeps 110.
        // RenderGouraudTextured8 lights it again, giving 50 + 0.25 x 200 = 100.
        Fill(method.first, method.second);
        // V keeps the first face's colour; V' lights it again with the new intensity.
        EXPECT_FLOAT_EQ(screen[0].r, method.second == 5 ? 110 : 100);
        // The fixture's ambient is put back, so the next method's first fill expects 110 again.
        ZD_SetAmbientLight(10, 20, 30);
    }
}

// Corner 0's base coordinates for each environment setting and projection mode. Every vertex has
// the same normal (1024, -512, 256), so each axis picks two of its components, with signs. Axis 1,
// for example, gives u = 0.5 - k x 1024 and v = 0.5 - k x 256.
TEST_F(VertexFill, BaseCoordinatesAsATable) {
    for (ZD_VERTEX& v : vertices) {
        v.turnedNormal[0] = 1024;
        v.turnedNormal[1] = -512;
        v.turnedNormal[2] = 256;
    }
    // The scale the expectations apply to each normal component around the centre 0.5.
    const float k = 0.000488f;
    const struct {
        const char* what;
        uint8_t env, axis, projection;
        float u0, v0; // corner 0 (-1: unchanged)
    } cases[] = {
        {"the face's coordinates", 0, 0, 0, 0.1f, 0.2f},
        {"projected coordinates are kept", 0, 0, 1, -1, -1},
        {"another projection mode copies", 0, 0, 2, 0.1f, 0.2f},
        {"environment axis 0", 1, 0, 0, 0.5f + k * 256, 0.5f + k * 512},
        {"environment axis 1", 1, 1, 0, 0.5f - k * 1024, 0.5f - k * 256},
        {"environment axis 2", 1, 2, 0, 0.5f + k * 1024, 0.5f + k * 512},
        {"environment axis 3 leaves them", 1, 3, 0, -1, -1},
        {"environment with projected coordinates", 1, 2, 1, 0.5f + k * 1024, 0.5f + k * 512},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZD_MATERIAL& m = zdMaterials.materials[1];
        m.envMap[0] = c.env;
        m.envMapAxis[0] = c.axis;
        zdSettings.textureProjectionMode = c.projection;
        // Coordinates are preset to -1, so a row expecting -1 shows that the fill left them alone.
        for (ZD_SCREEN_VERTEX& s : screen) s.u = s.v = -1;
        Fill(RenderTextured, T_TEXTURED);
        EXPECT_FLOAT_EQ(screen[0].u, c.u0);
        EXPECT_FLOAT_EQ(screen[0].v, c.v0);
    }
}

// A method of an application type that fills stage 0 and environment-maps stages 1 and 2 into
// the extra sets, as the multi-texture families do.
constexpr ZD_METHOD_ROW kEnvironmentRow = {"Environment",
                                           150,
                                           ZD_FRAME_U,
                                           0,
                                           {},
                                           {},
                                           {},
                                           ZD_RGB_WHITE,
                                           ZD_ALPHA_WHITE,
                                           ZD_UV0 | ZD_UV1_ENV | ZD_UV2_ENV};
// The method of type 150: it runs the row above for every call.
void EnvironmentMethod() {
    ZD_RunMethodRow(kEnvironmentRow);
}

// Environment coordinates of stages 1 and 2 must reach the drawn and deferred vertices without
// overwriting the mesh's stored set. A set the mesh lacks must be skipped.
TEST_F(Methods, EnvironmentCoordinatesGoToScratchNotIntoTheSegmentsSets) {
    // The third argument is 0 here and 1 in the deferred part below, so type 150 is first drawn at
    // once.
    ZD_SetRenderMethod(150, EnvironmentMethod, 0);
    const int m = AddMaterial("env", 150);
    ZD_MATERIAL& material = zdMaterials.materials[m];
    material.envMap[1] = material.envMap[2] = 1;
    // Stage 1 uses axis 2. With the normal (1024, 0, 0) set below, that gives u = 0.5 + k x 1024
    // and v = 0.5 + k x 0 = 0.5.
    material.envMapAxis[1] = 2;
    material.envMapAxis[2] = 0;
    TestMesh mesh;
    mesh.Quad(-5, 5, 5, -5, 10, m);
    // Stored coordinates of 0.25 and 0.75 differ from any environment result, so a write into the
    // set would show.
    mesh.Set(
        {{0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, {0.75f, 0.75f, 0.75f, 0.75f, 0.75f, 0.75f}});
    for (ZD_VERTEX& v : mesh.vertices) v.turnedNormal[0] = 1024;
    mesh.Transform();
    // A copy of the stored set, compared after each draw.
    const std::vector<float> stored = mesh.sets[0];
    Record();
    // One set only: stage 2's set does not exist and is skipped.
    mesh.Draw();
    EXPECT_EQ(mesh.sets[0], stored);
    const std::vector<ZdRecordedCall> draws = Draws();
    // The quad is drawn as two triangles.
    ASSERT_EQ(draws.size(), 2u);
    // Each vertex has two pairs (40 bytes): pair 1 holds u = 0.5 + k * 1024, v = 0.5.
    for (const ZdRecordedCall& draw : draws) {
        ASSERT_EQ(draw.data.size(), 3u * 40u);
        for (int k = 0; k < 3; ++k) {
            float uv[2];
            memcpy(uv, draw.data.data() + 40 * k + 32, sizeof uv);
            EXPECT_FLOAT_EQ(uv[0], 0.5f + 0.000488f * 1024);
            EXPECT_FLOAT_EQ(uv[1], 0.5f);
        }
    }
    // Deferred, the stored triangle carries the environment coordinates too.
    ZD_SetRenderMethod(150, EnvironmentMethod, 1);
    // The count is cleared, so the two triangles of this draw are records 0 and 1.
    zdEngine.deferredCount = 0;
    mesh.Draw();
    ASSERT_EQ(zdEngine.deferredCount, 2);
    // Record 1, vertex 2, set 1: the environment u is stored in the deferred triangle as well.
    EXPECT_FLOAT_EQ(zdEngine.deferredRecords[1].vertex[2].uv[1][0], 0.5f + 0.000488f * 1024);
    EXPECT_EQ(mesh.sets[0], stored);
    // Without the flag the face's own set is drawn.
    ZD_SetRenderMethod(150, EnvironmentMethod, 0);
    // With stage 1's environment flag cleared, pair 1 must come from the face's own set, where u
    // is 0.25.
    material.envMap[1] = 0;
    // Calls() drains the recording, so what was recorded before this draw is discarded.
    Calls();
    mesh.Draw();
    float uv[2];
    memcpy(uv, Draws()[0].data.data() + 32, sizeof uv);
    EXPECT_FLOAT_EQ(uv[0], 0.25f);
}

// Light-map-add switches fog and depth writes off while it draws. After its last draw both must be
// on again, and the cache cleared, whether the face was drawn at once, clipped, deferred, or
// deferred and clipped.
TEST_F(Methods, LightMapAddStateIsRestoredOnEveryDrawingPath) {
    const int texture = AddTexture("grey", 2, 2, [](int, int) {
        return Texel{128, 128, 128, 255};
    });
    // Fog is switched on, so the FOGENABLE 1 that must follow the draw is a restore of the earlier
    // state.
    ZD_SetFogRange(10, 100);
    ZD_EnableFog(1);
    // The light-map method installed for a type that is drawn at once (as the method chooser
    // installs it for type 105), and the built-in deferred type 69.
    ZD_SetRenderMethod(105, RenderLightmapAdd, 0);
    const struct {
        const char* what;
        int type;
        float top; // a top edge above the view sends the face through the clipper
        bool flush;
    } cases[] = {{"drawn at once", 105, 5, false},
                 {"clipped", 105, 50, false},
                 {"deferred", T_LIGHTMAP_ADD, 5, true},
                 {"deferred and clipped", T_LIGHTMAP_ADD, 50, true}};
    Record();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int m = TexturedMaterial("lightmap", c.type, texture);
        TestMesh mesh;
        mesh.Quad(-5, c.top, 5, -5, 10, m);
        // One face only, so a single triangle takes each path.
        mesh.faces.resize(1);
        mesh.Transform();
        zdEngine.deferredCount = 0;
        zdRenderState.cachedState = -1;
        Calls();
        mesh.Draw();
        // Deferred types draw nothing until the flush, so the flush's calls are the ones checked.
        if (c.flush) ZD_FlushDeferred();
        const std::vector<std::string> calls = Calls();
        ASSERT_GE(calls.size(), 2u);
        // The last draw is followed by depth writes and fog switched on again.
        const auto lastDraw = std::find_if(calls.rbegin(), calls.rend(), [](const std::string& s) {
            return s.rfind("DrawPrimitiveUP", 0) == 0;
        });
        ASSERT_NE(lastDraw, calls.rend());
        // `lastDraw - calls.rbegin()` counts the calls after that draw. If the draw is third from
        // last, the count is 2, and the slice must be exactly the two restores.
        EXPECT_EQ(std::vector<std::string>(calls.end() - (lastDraw - calls.rbegin()), calls.end()),
                  (std::vector<std::string>{Rs("ZWRITEENABLE", "1"), Rs("FOGENABLE", "1")}));
        // The cache holds -1, so the next method sends its full block again instead of trusting
        // states the restore changed.
        EXPECT_EQ(zdRenderState.cachedState, -1);
        ZD_DeleteMaterial("lightmap");
    }
    ZD_EnableFog(0);
}

// A face of the source-transform type is deferred, and the flush draws it as a flat face would
// have been drawn at once: with the same calls and the same vertex bytes.
TEST_F(Methods, SourceTransformIsDeferredFlatWithTheSameStatesAndColours) {
    Record();
    const int flat = AddMaterial("flat", T_FLAT, 200, 100, 0);
    const int source = AddMaterial("source", T_SOURCETRANSFORM, 200, 100, 0);
    TestMesh mesh;
    mesh.Quad(-5, 5, 5, -5, 10, flat);
    mesh.faces.resize(1);
    mesh.Transform();
    zdEngine.deferredCount = 0;
    Calls();
    // The flat face draws at once, so nothing is deferred.
    mesh.Draw(); // sets the one-pair format, then the face
    const std::vector<ZdRecordedCall> flatDraws = Draws();
    const std::vector<std::string> flatCalls = Calls();
    EXPECT_EQ(zdEngine.deferredCount, 0);
    ASSERT_EQ(flatDraws.size(), 1u);

    mesh.faces[0].material = (uint16_t)source;
    zdRenderState.cachedState = -1;
    zdRenderState.boundMaterial = nullptr;
    // The work vertices are reset to fresh stamps and zero colour, so the deferred face is lit
    // from scratch, as the flat face was.
    for (ZD_SCREEN_VERTEX& w : mesh.work) w.lightStamp = 0xFBFF, w.r = w.g = w.b = 0;
    mesh.Draw();
    // Drawing it at once records only the format call, and the face is stored for later.
    EXPECT_EQ(Calls(), std::vector<std::string>{"SetVertexShader(0x000001C4)"});
    EXPECT_EQ(zdEngine.deferredCount, 1);
    // The flush sets the one-pair format and draws the stored face with the same states and
    // vertices.
    ZD_FlushDeferred();
    const std::vector<ZdRecordedCall> sourceDraws = Draws();
    EXPECT_EQ(Calls(), flatCalls);
    ASSERT_EQ(sourceDraws.size(), 1u);
    EXPECT_EQ(sourceDraws[0].data, flatDraws[0].data);
}

// The quad covers the frame's middle, so pixel (32, 32) is inside it. A tolerance of 1 per channel
// absorbs rounding in the blend.
TEST_F(MethodPixels, TranslucentTextureBlendsOverTheFrame) {
    const int texture = AddTexture("red", 2, 2, [](int, int) { return Texel{255, 0, 0, 255}; });
    Draw(TexturedMaterial("glass", T_TRANSLUCENT_TEXTURED, texture, 255, 255, 255, 128));
    // 128/255 of the texture over 127/255 of the frame: (128 + 50, 75, 100).
    EXPECT_TRUE(Near(Pixel(32, 32), 0xB24B64, 1)) << std::hex << Pixel(32, 32);
}

// Source alpha and a destination of one add 128/255 of the texture to the frame: (0 + 100, 50 +
// 150, 25 + 200) = (100, 200, 225) = 0x64C8E1.
TEST_F(MethodPixels, AdditiveLightMapAddsTheTextureTimesTheMaterialAlpha) {
    const int texture = AddTexture("glow", 2, 2, [](int, int) { return Texel{0, 100, 50, 255}; });
    Draw(TexturedMaterial("add", T_LIGHTMAP_ADD, texture, 255, 255, 255, 128));
    EXPECT_TRUE(Near(Pixel(32, 32), 0x64C8E1, 1)) << std::hex << Pixel(32, 32);
}

TEST_F(MethodPixels, MultiplicativeLightMapScalesTheFrame) {
    const int texture = AddTexture("shade", 2, 2, [](int, int) {
        return Texel{128, 255, 64, 255};
    });
    Draw(TexturedMaterial("times", T_LIGHTMAP_TIMES, texture));
    // Frame x texture: (100 x 128, 150 x 255, 200 x 64) / 255.
    EXPECT_TRUE(Near(Pixel(32, 32), 0x329632, 1)) << std::hex << Pixel(32, 32);
}

// A white multiplier must leave every sampled pixel of the whole frame, inside and outside the
// quad, at the background colour.
TEST_F(MethodPixels, WhiteMultiplicativeLightMapLeavesTheFrameUnchanged) {
    const int texture = AddTexture("white", 2, 2, [](int, int) {
        return Texel{255, 255, 255, 255};
    });
    Draw(TexturedMaterial("times", T_LIGHTMAP_TIMES, texture));
    for (int y = 0; y < kHeight; y += 3)
        for (int x = 0; x < kWidth; x += 3) ASSERT_EQ(Pixel(x, y), 0x6496C8u) << x << "," << y;
}

// Point sampling splits the 2-texel-wide texture at x = 32 of the quad from 16 to 48. At x = 24
// the texel's alpha is 0 and fails the alpha test, so the background shows. At x = 40 the opaque
// green is drawn.
TEST_F(MethodPixels, CutOutDropsTransparentTexels) {
    // Left column transparent red, right column opaque green.
    const int texture = AddTexture("cut", 2, 2, [](int x, int) {
        return x == 0 ? Texel{255, 0, 0, 0} : Texel{0, 255, 0, 255};
    });
    Draw(TexturedMaterial("cut", T_XTEXTURED, texture));
    EXPECT_EQ(Pixel(24, 32), 0x6496C8u);
    EXPECT_EQ(Pixel(40, 32), 0x00FF00u);
}

// The fog rendering methods, one row each.
#include "render/fog_methods.h"

#include "platform/d3d8/d3d8.h"
#include "render/method_frame.h"
#include "render/method_rows.h"

namespace {

using namespace zd_rows;

// Single device states shared by the blocks below. When a block is applied, ApplyStates skips any
// entry whose condition flags do not hold for the current pipeline and alpha-blend setting.
constexpr ZD_METHOD_STATE kGouraudShade = All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
constexpr ZD_METHOD_STATE kNoAlphaTest = All(D3DRS_ALPHATESTENABLE, 0);
constexpr ZD_METHOD_STATE kHwColourVertex0 = Hw(D3DRS_COLORVERTEX, 0);
constexpr ZD_METHOD_STATE kHwLighting1 = Hw(D3DRS_LIGHTING, 1);
constexpr ZD_METHOD_STATE kNoBlend = Ab(D3DRS_ALPHABLENDENABLE, 0);
constexpr ZD_METHOD_STATE kBlend = Ab(D3DRS_ALPHABLENDENABLE, 1);
constexpr ZD_METHOD_STATE kSrcAlpha = Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
constexpr ZD_METHOD_STATE kInvSrcAlpha = Ab(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
// The pre-lit types' hardware colour source: the vertex colour, no Direct3D lighting.
constexpr auto kHwPrelit = List(Hw(D3DRS_COLORVERTEX, 1), Hw(D3DRS_LIGHTING, 0),
                                Hw(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1));
// The cut-out blending of the X fog types, with the alpha test at 1 or more.
constexpr ZD_METHOD_STATE kAlphaModulate =
    Alpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, ZD_WHEN_AB);
// Discards pixels whose alpha is 0 and keeps every other one. With kAlphaModulate, a texel of
// alpha 0 times any vertex alpha gives 0 and is rejected, while alpha 1 or more passes.
constexpr auto kCutOutTest = List(Ab(D3DRS_ALPHATESTENABLE, 1), Ab(D3DRS_ALPHAREF, 1),
                                  Ab(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL));

// The cached blocks. Those of the methods with the fog blend switch end by forgetting what the
// switch sent, since the block may have changed it.
constexpr ZD_METHOD_STATE kFogGouraud[] = {
    S0SelectDiffuse,  S1Disable,    kGouraudShade,  kNoAlphaTest,
    kHwColourVertex0, kHwLighting1, ForgetFogBlend,
};
// kNoBlend turns blending off here. ForgetFogBlend then sets fogBlend to -1, which equals neither
// 0 nor 1, so the following switch sends its blend and alpha-op states again even if its last
// result was the same.
constexpr ZD_METHOD_STATE kFogTextured[] = {
    S0SelectTexture,
    S1Disable,
    kGouraudShade,
    kNoAlphaTest,
    All(D3DRS_ALPHAFUNC, D3DCMP_ALWAYS),
    kHwColourVertex0,
    kHwLighting1,
    kNoBlend,
    ForgetFogBlend,
};
// Also the block of the X translucent textured type, which differs only in its row.
constexpr auto kFogXtextured =
    Join(List(S0SelectTexture, S1Disable, kAlphaModulate, kGouraudShade, kHwColourVertex0,
              kHwLighting1, kBlend, kSrcAlpha, kInvSrcAlpha),
         kCutOutTest);
// Shared by the flat and the Gouraud textured rows; they differ only in where the corner colours
// come from.
constexpr ZD_METHOD_STATE kFogModulated[] = {
    S0Modulate,       S1Disable,    kGouraudShade,  kNoAlphaTest,
    kHwColourVertex0, kHwLighting1, ForgetFogBlend,
};
// Used without the fog switch: the block always blends and cut-out tests, so far corners fade
// without any per-triangle state change.
constexpr auto kFogXmodulated =
    Join(List(S0Modulate, S1Disable, kAlphaModulate, kGouraudShade, kHwColourVertex0, kHwLighting1,
              kBlend, kSrcAlpha, kInvSrcAlpha),
         kCutOutTest);
// The alpha comes from the vertex alone and the texture's alpha is ignored. That alpha operation
// is set only when the engine alpha-blends.
constexpr ZD_METHOD_STATE kFogTranslucentTextured[] = {
    S0SelectTexture,
    S1Disable,
    Alpha(0, D3DTOP_SELECTARG2, kUnset, D3DTA_DIFFUSE, ZD_WHEN_AB),
    kGouraudShade,
    kHwColourVertex0,
    kHwLighting1,
    kBlend,
    Ab(D3DRS_ALPHATESTENABLE, 0),
    kSrcAlpha,
    kInvSrcAlpha,
};
// Additive: the texel times its alpha is added to the frame. For example, frame 100 plus texel 200
// at alpha 128 gives about 200.
constexpr ZD_METHOD_STATE kFogLightmapAdd[] = {
    S0SelectTexture,  S0AlphaDiffuse,
    S1Disable,        kGouraudShade,
    kHwColourVertex0, kHwLighting1,
    kBlend,           Ab(D3DRS_ALPHATESTENABLE, 0),
    kSrcAlpha,        Ab(D3DRS_DESTBLEND, D3DBLEND_ONE),
};
// Untextured: both colour and alpha come from the vertex.
constexpr ZD_METHOD_STATE kFogTranslucentGouraud[] = {
    S0SelectDiffuse, S0AlphaDiffuse, S1Disable, kGouraudShade, kHwColourVertex0,
    kHwLighting1,    kBlend,         kSrcAlpha, kInvSrcAlpha,
};
// The translucent Gouraud-lit texture, also the water types' block.
constexpr ZD_METHOD_STATE kFogTransgourTextured[] = {
    S0Modulate,       S0AlphaDiffuse, S1Disable, kGouraudShade, kNoAlphaTest,
    kHwColourVertex0, kHwLighting1,   kBlend,    kSrcAlpha,     kInvSrcAlpha,
};
// The packed colour of each corner is drawn as given, with blending off until the switch decides.
constexpr auto kFogRgbGouraud = Join(List(S0SelectDiffuse, S1Disable, kGouraudShade), kHwPrelit,
                                     List(kNoBlend, ForgetFogBlend));
constexpr auto kFogRgbTextured = Join(List(S0Modulate, S1Disable, kGouraudShade, kNoAlphaTest),
                                      kHwPrelit, List(kNoBlend, ForgetFogBlend));
// The block of the dynamic row, whose packed colours have vertex light added.
constexpr auto kFogRgbGouraudDyn =
    Join(List(S0SelectDiffuse, kGouraudShade), kHwPrelit, List(kNoBlend, ForgetFogBlend));
// A light map that multiplies the frame by the texture where the triangle is clear and fades to
// leaving the frame as it is with the vertex alpha: the colour is the texture times the faded
// alpha, blended by the frame's colour plus the frame times one minus the alpha.
constexpr ZD_METHOD_STATE kFogLightmapTimes[] = {
    S0Modulate,
    S0AlphaDiffuse,
    S1Disable,
    kGouraudShade,
    kHwColourVertex0,
    kHwLighting1,
    kBlend,
    Ab(D3DRS_ALPHATESTENABLE, 0),
    Ab(D3DRS_SRCBLEND, D3DBLEND_DESTCOLOR),
    kInvSrcAlpha,
};

// The afterBlock list runs on every call, even when the block is cached, so the fog blend is
// decided per triangle.
constexpr ZD_METHOD_STATE kSwitch[] = {FogSwitch};
// Bit 0 of bindStages: in the hardware pipeline, binding a new material sets up only stage 0's
// coordinates.
constexpr uint8_t kStage0 = 1;

// Untextured frame: in the hardware pipeline, every call sets stage 0's coordinates and the cull
// mode. ZD_FILL_FIRST matters here because the switch inspects the 0xFFFF stamps that the fog fade
// writes while corners are filled.
constexpr ZD_METHOD_ROW kFogGouraudRow = {
    .name = "RenderFogGouraud",
    .stateId = 77,
    .frame = ZD_FRAME_U_ENV0,
    .block = kFogGouraud,
    .rgb = ZD_RGB_VERTEX_N,
    .alpha = ZD_ALPHA_WHITE_LIT,
    .coords = 0,
    .fade = ZD_FADE_RELIT,
    .order = ZD_FILL_FIRST,
    .afterBlock = kSwitch,
};
// WHITE_STAMPED paints every corner white but reports only the corners not yet stamped for this
// material. Alpha 255 and the fog fade then go to those corners alone. With a fog range of 100 to
// 200, a corner at depth 150 gets factor 0.5 and alpha 127.5.
constexpr ZD_METHOD_ROW kFogTexturedRow = {
    .name = "RenderFogTextured",
    .stateId = 78,
    .frame = ZD_FRAME_B,
    .bindStages = kStage0,
    .block = kFogTextured,
    .rgb = ZD_RGB_WHITE_STAMPED,
    .alpha = ZD_ALPHA_WHITE_LIT,
    .coords = ZD_UV0,
    .fade = ZD_FADE_RELIT,
    .order = ZD_FILL_FIRST,
    .afterBlock = kSwitch,
};
// A textured fog method bound on stage 0: its id, block, colour and alpha sources, and whether
// it has the switch; every one of them fades all corners.
constexpr ZD_METHOD_ROW Textured(const char* name, int32_t id,
                                 std::span<const ZD_METHOD_STATE> block, uint8_t rgb, uint8_t alpha,
                                 bool fogSwitch, uint8_t order = ZD_FILL_FIRST,
                                 uint8_t fade = ZD_FADE_ALL) {
    // Frame B binds the material's textures only when the material differs from the bound one.
    // Without the switch, afterBlock is an empty span and adds nothing.
    return {.name = name,
            .stateId = id,
            .frame = ZD_FRAME_B,
            .bindStages = kStage0,
            .block = block,
            .rgb = rgb,
            .alpha = alpha,
            .coords = ZD_UV0,
            .fade = fade,
            .order = order,
            .afterBlock = fogSwitch ? std::span<const ZD_METHOD_STATE>(kSwitch)
                                    : std::span<const ZD_METHOD_STATE>()};
}
// Alpha starts at 255 and every corner fades, so the cut-out test drops only fully fogged pixels.
constexpr ZD_METHOD_ROW kFogXtexturedRow =
    Textured("RenderFogXtextured", 79, kFogXtextured, ZD_RGB_WHITE, ZD_ALPHA_WHITE, false);
// FACE lights the whole face once, adds corner 0's intensity times the material colour, and gives
// that colour to all three corners.
constexpr ZD_METHOD_ROW kFogFlatTexturedRow =
    Textured("RenderFogFlatTextured", 80, kFogModulated, ZD_RGB_FACE, ZD_ALPHA_WHITE, true);
constexpr ZD_METHOD_ROW kFogXflatTexturedRow =
    Textured("RenderFogXflatTextured", 81, kFogXmodulated, ZD_RGB_FACE, ZD_ALPHA_WHITE, false);
// VERTEX_KI restamps a corner with a positive intensity as 0xFFFF, so the next face lights it
// again instead of reusing it.
constexpr ZD_METHOD_ROW kFogGouraudTexturedRow = Textured(
    "RenderFogGouraudTextured", 82, kFogModulated, ZD_RGB_VERTEX_KI, ZD_ALPHA_WHITE_LIT, true);
constexpr ZD_METHOD_ROW kFogXgouraudTexturedRow = Textured(
    "RenderFogXgouraudTextured", 83, kFogXmodulated, ZD_RGB_VERTEX, ZD_ALPHA_WHITE_LIT, false);
// The material alpha is faded: an alpha of 128 at fog factor 0.25 becomes 96.
constexpr ZD_METHOD_ROW kFogTranslucentTexturedRow = Textured(
    "RenderFogTranslucentTextured", 84, kFogTranslucentTextured, ZD_RGB_WHITE, ZD_ALPHA_MAT, false);
// States are set before the corners are filled. This is fine here because the row has no switch
// reading the corner stamps.
constexpr ZD_METHOD_ROW kFogXtranslucentTexturedRow =
    Textured("RenderFogXtranslucentTextured", 85, kFogXtextured, ZD_RGB_WHITE, ZD_ALPHA_MAT, false,
             ZD_SET_UP_FIRST);
// The material alpha scales the additive term, and the fog fade lowers it further with depth.
constexpr ZD_METHOD_ROW kFogLightmapAddRow =
    Textured("RenderFogLightmapAdd", 86, kFogLightmapAdd, ZD_RGB_WHITE, ZD_ALPHA_MAT, false);
constexpr ZD_METHOD_ROW kFogTranslucentGouraudRow = {
    .name = "RenderFogTranslucentGouraud",
    .stateId = 87,
    .frame = ZD_FRAME_U_ENV0,
    .block = kFogTranslucentGouraud,
    .rgb = ZD_RGB_VERTEX,
    .alpha = ZD_ALPHA_MAT_LIT,
    .coords = 0,
    .fade = ZD_FADE_ALL,
    .order = ZD_FILL_FIRST,
};
// Also the block of both water rows.
constexpr ZD_METHOD_ROW kFogTransgourTexturedRow =
    Textured("RenderFogTransgourTextured", 88, kFogTransgourTextured, ZD_RGB_VERTEX,
             ZD_ALPHA_MAT_LIT, false);
// This frame records the material as bound even though it binds no texture.
constexpr ZD_METHOD_ROW kFogRgbGouraudRow = {
    .name = "RenderFogRgbGouraud",
    .stateId = 89,
    .frame = ZD_FRAME_U_ENV0_BOUND,
    .block = kFogRgbGouraud,
    .rgb = ZD_RGB_PACKED,
    .alpha = ZD_ALPHA_WHITE,
    .coords = 0,
    .fade = ZD_FADE_ALL,
    .order = ZD_FILL_FIRST,
    .afterBlock = kSwitch,
};
constexpr ZD_METHOD_ROW kFogRgbTexturedRow =
    Textured("RenderFogRgbTextured", 90, kFogRgbTextured, ZD_RGB_PACKED, ZD_ALPHA_WHITE, true);
// Each corner's packed colour gets vertex light added, capped at 255, and is stamped to be lit
// again by the next face.
constexpr ZD_METHOD_ROW kFogRgbGouraudDynRow = {
    .name = "RenderFogRgbGouraudDyn",
    .stateId = 91,
    .frame = ZD_FRAME_U_ENV0,
    .block = kFogRgbGouraudDyn,
    .rgb = ZD_RGB_PACKED_LIT,
    .alpha = ZD_ALPHA_WHITE,
    .coords = 0,
    .fade = ZD_FADE_ALL,
    .order = ZD_FILL_FIRST,
    .afterBlock = kSwitch,
};
constexpr ZD_METHOD_ROW kFogRgbTexturedDynRow = Textured(
    "RenderFogRgbTexturedDyn", 92, kFogRgbTextured, ZD_RGB_PACKED_LIT, ZD_ALPHA_WHITE, true);
// No fog fade. A corner whose flag is clear in the low byte of the face's second material index
// takes the material alpha; otherwise it takes 255. For example, corner 1 tests 0x04.
constexpr ZD_METHOD_ROW kWaterSpecialRow =
    Textured("RenderWaterSpecial", 93, kFogTransgourTextured, ZD_RGB_VERTEX_KI, ZD_ALPHA_WATER_LIT,
             false, ZD_SET_UP_FIRST, ZD_FADE_NONE);
// Same as the row above, but the fog fade applies to the corners that were relit.
constexpr ZD_METHOD_ROW kFogWaterSpecialRow =
    Textured("RenderFogWaterSpecial", 94, kFogTransgourTextured, ZD_RGB_VERTEX_KI,
             ZD_ALPHA_WATER_LIT, false, ZD_SET_UP_FIRST, ZD_FADE_RELIT);
// After fading, each corner's colour becomes its alpha repeated in all three channels. Alpha 200
// gives grey (200, 200, 200), which the block's destination-colour source factor multiplies into
// the frame.
constexpr ZD_METHOD_ROW kFogLightmapTimesRow = {
    .name = "RenderFogLightmapTimes",
    .stateId = 95,
    .frame = ZD_FRAME_B_PLAIN,
    .bindStages = kStage0,
    .block = kFogLightmapTimes,
    .rgb = ZD_RGB_FADED_ALPHA,
    .alpha = ZD_ALPHA_MAT,
    .coords = ZD_UV0,
    .fade = ZD_FADE_ALL,
    .order = ZD_FILL_FIRST,
};

} // namespace

// Each entry fills corners only when the render state asks for vertex data, and sets device states
// only when it asks for states.
void RenderFogGouraud() {
    ZD_RunMethodRow(kFogGouraudRow);
}
void RenderFogTextured() {
    ZD_RunMethodRow(kFogTexturedRow);
}
void RenderFogXtextured() {
    ZD_RunMethodRow(kFogXtexturedRow);
}
void RenderFogFlatTextured() {
    ZD_RunMethodRow(kFogFlatTexturedRow);
}
void RenderFogXflatTextured() {
    ZD_RunMethodRow(kFogXflatTexturedRow);
}
void RenderFogGouraudTextured() {
    ZD_RunMethodRow(kFogGouraudTexturedRow);
}
void RenderFogXgouraudTextured() {
    ZD_RunMethodRow(kFogXgouraudTexturedRow);
}
void RenderFogTranslucentTextured() {
    ZD_RunMethodRow(kFogTranslucentTexturedRow);
}
void RenderFogXtranslucentTextured() {
    ZD_RunMethodRow(kFogXtranslucentTexturedRow);
}
void RenderFogLightmapAdd() {
    ZD_RunMethodRow(kFogLightmapAddRow);
}
void RenderFogTranslucentGouraud() {
    ZD_RunMethodRow(kFogTranslucentGouraudRow);
}
void RenderFogTransgourTextured() {
    ZD_RunMethodRow(kFogTransgourTexturedRow);
}
void RenderFogRgbGouraud() {
    ZD_RunMethodRow(kFogRgbGouraudRow);
}
void RenderFogRgbTextured() {
    ZD_RunMethodRow(kFogRgbTexturedRow);
}
void RenderFogRgbGouraudDyn() {
    ZD_RunMethodRow(kFogRgbGouraudDynRow);
}
void RenderFogRgbTexturedDyn() {
    ZD_RunMethodRow(kFogRgbTexturedDynRow);
}
void RenderWaterSpecial() {
    ZD_RunMethodRow(kWaterSpecialRow);
}
void RenderFogWaterSpecial() {
    ZD_RunMethodRow(kFogWaterSpecialRow);
}
void RenderFogLightmapTimes() {
    ZD_RunMethodRow(kFogLightmapTimesRow);
}

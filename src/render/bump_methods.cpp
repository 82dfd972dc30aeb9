// The bump rendering methods and their fog variants, one row each.
#include "render/bump_methods.h"

#include "platform/d3d8/d3d8.h"
#include "render/method_frame.h"
#include "render/method_rows.h"

namespace {

using namespace zd_rows;

// Alpha test off; every block below includes this entry.
constexpr ZD_METHOD_STATE kNoAlphaTest = All(D3DRS_ALPHATESTENABLE, 0);
// Direct3D lighting on, with the vertex colour not used as a material source, so lit colour comes
// from the material and the lights; every block but the Rgbtex ones uses this.
constexpr auto kHwLit = List(Hw(D3DRS_COLORVERTEX, 0), Hw(D3DRS_LIGHTING, 1));
// Lighting off and vertex colour on, so the colour already in each vertex reaches the stages
// unchanged; only the Rgbtex blocks use it.
constexpr auto kHwPrelit = List(Hw(D3DRS_COLORVERTEX, 1), Hw(D3DRS_LIGHTING, 0),
                                Hw(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1));
constexpr ZD_METHOD_STATE kGouraud = All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
constexpr ZD_METHOD_STATE kFlat = All(D3DRS_SHADEMODE, D3DSHADE_FLAT);
constexpr ZD_METHOD_STATE kNoBlend = Ab(D3DRS_ALPHABLENDENABLE, 0);

// Stage 0 lit or pre-lit texture; stage 1 the bump map over the next stage's coordinates.
constexpr auto kModulatedBase = List(S0Modulate, S0AlphaDisable);
// D3DTOP_BUMPENVMAP on stage 1 samples the bump map bound there and offsets the texture
// coordinates of stage 2, so the bumped texture is the one Third() combines.
constexpr auto kBumpStage1 = List(Colour(1, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT),
                                  BumpOffsetZero(1), AlphaDisable(1));
// Stage 2: the third texture joined to the bumped result, then stage 3 off.
constexpr auto Third(uint32_t op) {
    // Disabling stage 3 ends the cascade at three stages, matching kStages012 in the Bump rows.
    return List(Colour(2, op, D3DTA_TEXTURE, D3DTA_CURRENT), AlphaDisable(2), Disable(3));
}

// The lit (Gourtex) and pre-lit (Rgbtex) blocks by the third stage's operation.
constexpr auto Gourtex(uint32_t op) {
    // Gourtex and Rgbtex differ only in kHwLit against kHwPrelit; both shade Gouraud with blending
    // off.
    return Join(kModulatedBase, kBumpStage1, Third(op), List(kNoAlphaTest), kHwLit,
                List(kGouraud, kNoBlend));
}
constexpr auto Rgbtex(uint32_t op) {
    return Join(kModulatedBase, kBumpStage1, Third(op), List(kNoAlphaTest), kHwPrelit,
                List(kGouraud, kNoBlend));
}
// Stage 2's operation per variant: ADD sums the bumped texture onto the result, while MODULATE,
// MODULATE2X and MODULATE4X multiply and scale by 1, 2 or 4. For example, 0.5 × 0.5 gives 0.25,
// 0.5 or 1.0.
constexpr auto kGourtexAdd = Gourtex(D3DTOP_ADD);
constexpr auto kGourtexMod = Gourtex(D3DTOP_MODULATE);
constexpr auto kGourtexMod2x = Gourtex(D3DTOP_MODULATE2X);
constexpr auto kGourtexMod4x = Gourtex(D3DTOP_MODULATE4X);
constexpr auto kRgbtexAdd = Rgbtex(D3DTOP_ADD);
constexpr auto kRgbtexMod = Rgbtex(D3DTOP_MODULATE);
constexpr auto kRgbtexMod2x = Rgbtex(D3DTOP_MODULATE2X);
constexpr auto kRgbtexMod4x = Rgbtex(D3DTOP_MODULATE4X);
// Like Gourtex(D3DTOP_ADD), but stage 0 uses S0AlphaDiffuse, shading is flat, and the result is
// blended SRCALPHA over INVSRCALPHA. An alpha of 0.25 therefore keeps 75% of the frame colour.
constexpr auto kTranstex = Join(
    List(S0Modulate, S0AlphaDiffuse), kBumpStage1, Third(D3DTOP_ADD), List(kNoAlphaTest), kHwLit,
    List(kFlat, Ab(D3DRS_ALPHABLENDENABLE, 1), Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
         Ab(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA), Ab(D3DRS_ALPHATESTENABLE, 0)));
// Stage 0 selects the texture alone, ignoring the lit diffuse colour. The blend is SRCALPHA plus
// ONE, so the result is only ever added onto the frame. At alpha 0.5, half of the result is added.
constexpr auto kLightmapAdd =
    Join(List(Colour(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE), S0AlphaDiffuse),
         kBumpStage1, Third(D3DTOP_ADD), List(kNoAlphaTest), kHwLit,
         List(kFlat, Ab(D3DRS_ALPHABLENDENABLE, 1), Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
              Ab(D3DRS_DESTBLEND, D3DBLEND_ONE), Ab(D3DRS_ALPHATESTENABLE, 0)));
// The ripple: the bump map in stage 0 perturbs stage 1; blending, added onto the frame, only
// for a material that is not opaque.
constexpr auto kRippleStages =
    List(Colour(0, D3DTOP_BUMPENVMAP, D3DTA_TEXTURE, D3DTA_CURRENT), BumpOffsetZero(0),
         AlphaDisable(0), Colour(1, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_CURRENT),
         AlphaDisable(1), Disable(2), kNoAlphaTest);
// Each entry carries its own condition. An opaque material gets blending off; a see-through one
// gets the additive SRCALPHA/ONE blend with the alpha test off.
constexpr auto kRippleBlend =
    List(When(ZD_WHEN_AB | ZD_WHEN_OPAQUE, D3DRS_ALPHABLENDENABLE, 0),
         When(ZD_WHEN_AB | ZD_WHEN_SEE_THROUGH, D3DRS_ALPHABLENDENABLE, 1),
         When(ZD_WHEN_AB | ZD_WHEN_SEE_THROUGH, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
         When(ZD_WHEN_AB | ZD_WHEN_SEE_THROUGH, D3DRS_DESTBLEND, D3DBLEND_ONE),
         When(ZD_WHEN_AB | ZD_WHEN_SEE_THROUGH, D3DRS_ALPHATESTENABLE, 0));
// In the hardware pipeline stage 1 takes projected camera-space positions.
constexpr auto kRippleProjection =
    List(ZD_StageStateRow(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION, ZD_WHEN_HW),
         ZD_StageStateRow(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED,
                          ZD_WHEN_HW));
// Here the bump op sits on stage 0, not stage 1. Its row therefore sets the matrix on stage 0 and
// binds only stages 0 and 1.
constexpr auto kRipple = Join(kRippleStages, kHwLit, List(kFlat), kRippleProjection, kRippleBlend);
// Stage 0 selects the texture without the diffuse colour even though kHwLit turns lighting on. The
// bumped stage 2 texture is then multiplied in, and blending is off.
constexpr auto kTexBumpMod =
    Join(List(Colour(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE), S0AlphaDisable),
         kBumpStage1, Third(D3DTOP_MODULATE), List(kNoAlphaTest), kHwLit, List(kFlat, kNoBlend));
// No bump stage here. Stage 0 takes the dot product of the texture and the diffuse colour, stage 1
// multiplies its texture by that result, and stage 2 is off. This is why its row binds two stages
// and has no every-call matrix.
constexpr auto kTexBumpDot3Mod =
    Join(List(Colour(0, D3DTOP_DOTPRODUCT3, D3DTA_TEXTURE, D3DTA_DIFFUSE), S0AlphaDisable,
              Colour(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT), AlphaDisable(1), Disable(2),
              kNoAlphaTest),
         kHwLit, List(kFlat, kNoBlend));

// The fog variants' blocks: their counterparts' states, and the switch's memory forgotten since
// the block changes blending (the ripple leaves out the hardware projection).
constexpr auto Fog(const auto& block) {
    // ForgetFogBlend is the only entry a fog block adds to its counterpart's states.
    return Join(block, List(ForgetFogBlend));
}
constexpr auto kFogGourtexAdd = Fog(kGourtexAdd);
constexpr auto kFogGourtexMod = Fog(kGourtexMod);
constexpr auto kFogGourtexMod2x = Fog(kGourtexMod2x);
constexpr auto kFogGourtexMod4x = Fog(kGourtexMod4x);
constexpr auto kFogRgbtexAdd = Fog(kRgbtexAdd);
constexpr auto kFogRgbtexMod = Fog(kRgbtexMod);
constexpr auto kFogRgbtexMod2x = Fog(kRgbtexMod2x);
constexpr auto kFogRgbtexMod4x = Fog(kRgbtexMod4x);
constexpr auto kFogTranstex = Fog(kTranstex);
constexpr auto kFogLightmapAdd = Fog(kLightmapAdd);
// Built from kRipple's parts rather than from kRipple itself, which already contains
// kRippleProjection.
constexpr auto kFogRipple = Fog(Join(kRippleStages, kHwLit, List(kFlat), kRippleBlend));

// One-entry arrays, so they can bind to a row's std::span fields. Stage 1 carries the bump op in
// the stage-1 blocks; stage 0 carries it in the ripple blocks.
constexpr ZD_METHOD_STATE kBumpStage1Matrix[] = {BumpMatrix(1)};
constexpr ZD_METHOD_STATE kBumpStage0Matrix[] = {BumpMatrix(0)};
// Default fog switch for FogBump; the translucent, light-map and ripple fog rows pass kAlphaSwitch
// instead.
constexpr ZD_METHOD_STATE kSwitch[] = {FogSwitch};
// The translucent, light-map and ripple types keep their own blending: the switch changes
// stage 0's alpha operation only.
constexpr ZD_METHOD_STATE kAlphaSwitch[] = {FogSwitchAlphaOnly};
// Stage masks, one bit per stage: 0x07 sets bits 0, 1 and 2 (stages 0 to 2); 0x03 sets bits 0 and
// 1.
constexpr uint8_t kStages012 = 0x07, kStages01 = 0x03;

// A bump method: bump matrix on stage 1 every call, stages 0 to 2 set up on binding.
constexpr ZD_METHOD_ROW Bump(const char* name, int32_t id, std::span<const ZD_METHOD_STATE> block,
                             uint8_t rgb, uint8_t alpha) {
    // Fields not named here take their default member initializers, or zero. The fade, order and
    // afterBlock of a plain bump row are left to those defaults.
    return {.name = name,
            .stateId = id,
            .frame = ZD_FRAME_B,
            .bindStages = kStages012,
            .everyCall = kBumpStage1Matrix,
            .block = block,
            .rgb = rgb,
            .alpha = alpha,
            .coords = ZD_UV0 | ZD_UV2_ENV};
}
// Its fog variant: filled first, faded with stamps, and the switch after the block.
constexpr ZD_METHOD_ROW FogBump(const char* name, int32_t id,
                                std::span<const ZD_METHOD_STATE> block, uint8_t rgb, uint8_t alpha,
                                uint8_t fade,
                                std::span<const ZD_METHOD_STATE> fogSwitch = kSwitch) {
    // Starting from Bump means a fog row differs from its plain counterpart only in fade, order,
    // afterBlock and the block passed in.
    ZD_METHOD_ROW row = Bump(name, id, block, rgb, alpha);
    row.fade = fade;
    row.order = ZD_FILL_FIRST;
    row.afterBlock = fogSwitch;
    return row;
}

// Rows are indexed by the enum below, so their order must match it entry for entry. The ripple and
// DOT3 rows are written out because their frame, stages or every-call states differ from Bump's.
// The DOT3 row leaves alpha and everyCall at their defaults.
constexpr ZD_METHOD_ROW kRows[] = {
    Bump("RenderGourtexBumpAdd", 96, kGourtexAdd, ZD_RGB_VERTEX_N, ZD_ALPHA_NONE),
    Bump("RenderGourtexBumpMod", 97, kGourtexMod, ZD_RGB_VERTEX_N, ZD_ALPHA_NONE),
    Bump("RenderGourtexBumpMod2x", 98, kGourtexMod2x, ZD_RGB_VERTEX_N, ZD_ALPHA_NONE),
    Bump("RenderGourtexBumpMod4x", 99, kGourtexMod4x, ZD_RGB_VERTEX_N, ZD_ALPHA_NONE),
    Bump("RenderRgbtexBumpAdd", 100, kRgbtexAdd, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    Bump("RenderRgbtexBumpMod", 101, kRgbtexMod, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    Bump("RenderRgbtexBumpMod2x", 102, kRgbtexMod2x, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    Bump("RenderRgbtexBumpMod4x", 103, kRgbtexMod4x, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    Bump("RenderTranstexBumpAdd", 104, kTranstex, ZD_RGB_WHITE, ZD_ALPHA_MAT),
    Bump("RenderLightmapAddBumpAdd", 105, kLightmapAdd, ZD_RGB_WHITE, ZD_ALPHA_MAT),
    {.name = "RenderRippleBump",
     .stateId = 106,
     .frame = ZD_FRAME_B_RESET,
     .bindStages = kStages01,
     .everyCall = kBumpStage0Matrix,
     .block = kRipple,
     .rgb = ZD_RGB_WHITE,
     .alpha = ZD_ALPHA_MAT,
     .coords = ZD_UV0 | ZD_UV2_ENV},
    Bump("RenderTexBumpMod", 130, kTexBumpMod, ZD_RGB_WHITE, ZD_ALPHA_WHITE),
    {.name = "RenderTexBumpDot3Mod",
     .stateId = 131,
     .frame = ZD_FRAME_B,
     .bindStages = kStages01,
     .block = kTexBumpDot3Mod,
     .rgb = ZD_RGB_VERTEX_N,
     .coords = ZD_UV0 | ZD_UV2_ENV},

    FogBump("RenderFogGourtexBumpAdd", 113, kFogGourtexAdd, ZD_RGB_VERTEX_N, ZD_ALPHA_WHITE_LIT,
            ZD_FADE_RELIT),
    FogBump("RenderFogGourtexBumpMod", 114, kFogGourtexMod, ZD_RGB_VERTEX_N, ZD_ALPHA_WHITE_LIT,
            ZD_FADE_RELIT),
    FogBump("RenderFogGourtexBumpMod2x", 115, kFogGourtexMod2x, ZD_RGB_VERTEX_N, ZD_ALPHA_WHITE_LIT,
            ZD_FADE_RELIT),
    FogBump("RenderFogGourtexBumpMod4x", 116, kFogGourtexMod4x, ZD_RGB_VERTEX_N, ZD_ALPHA_WHITE_LIT,
            ZD_FADE_RELIT),
    FogBump("RenderFogRgbtexBumpAdd", 117, kFogRgbtexAdd, ZD_RGB_PACKED, ZD_ALPHA_WHITE,
            ZD_FADE_ALL_STAMPED),
    FogBump("RenderFogRgbtexBumpMod", 118, kFogRgbtexMod, ZD_RGB_PACKED, ZD_ALPHA_WHITE,
            ZD_FADE_ALL_STAMPED),
    FogBump("RenderFogRgbtexBumpMod2x", 119, kFogRgbtexMod2x, ZD_RGB_PACKED, ZD_ALPHA_WHITE,
            ZD_FADE_ALL_STAMPED),
    FogBump("RenderFogRgbtexBumpMod4x", 120, kFogRgbtexMod4x, ZD_RGB_PACKED, ZD_ALPHA_WHITE,
            ZD_FADE_ALL_STAMPED),
    FogBump("RenderFogTranstexBumpAdd", 121, kFogTranstex, ZD_RGB_WHITE, ZD_ALPHA_MAT,
            ZD_FADE_ALL_STAMPED, kAlphaSwitch),
    FogBump("RenderFogLightmapAddBumpAdd", 122, kFogLightmapAdd, ZD_RGB_WHITE, ZD_ALPHA_MAT,
            ZD_FADE_ALL_STAMPED, kAlphaSwitch),
};
// Kept out of kRows and its enum. An immediately invoked constexpr lambda lets it start from
// FogBump and then take the ripple's reset frame, two stages and stage-0 matrix.
constexpr ZD_METHOD_ROW kFogRippleRow = [] {
    ZD_METHOD_ROW row = FogBump("RenderFogRippleBump", 123, kFogRipple, ZD_RGB_WHITE,
                                ZD_ALPHA_WHITE, ZD_FADE_ALL_STAMPED, kAlphaSwitch);
    row.frame = ZD_FRAME_B_RESET;
    row.bindStages = kStages01;
    row.everyCall = kBumpStage0Matrix;
    return row;
}();

// Positions in kRows: 13 plain rows, then 10 fog rows, 23 in all.
enum {
    kRowGourtexBumpAdd,
    kRowGourtexBumpMod,
    kRowGourtexBumpMod2x,
    kRowGourtexBumpMod4x,
    kRowRgbtexBumpAdd,
    kRowRgbtexBumpMod,
    kRowRgbtexBumpMod2x,
    kRowRgbtexBumpMod4x,
    kRowTranstexBumpAdd,
    kRowLightmapAddBumpAdd,
    kRowRippleBump,
    kRowTexBumpMod,
    kRowTexBumpDot3Mod,
    kRowFogGourtexBumpAdd,
    kRowFogGourtexBumpMod,
    kRowFogGourtexBumpMod2x,
    kRowFogGourtexBumpMod4x,
    kRowFogRgbtexBumpAdd,
    kRowFogRgbtexBumpMod,
    kRowFogRgbtexBumpMod2x,
    kRowFogRgbtexBumpMod4x,
    kRowFogTranstexBumpAdd,
    kRowFogLightmapAddBumpAdd,
    kRowCount
};
// Only the count is checked; a row moved within kRows still compiles but runs under the wrong
// name.
static_assert(sizeof kRows / sizeof kRows[0] == kRowCount);

} // namespace

// Each entry point only runs its row; all of its behaviour lies in the row's data and
// ZD_RunMethodRow.
void RenderGourtexBumpAdd() {
    ZD_RunMethodRow(kRows[kRowGourtexBumpAdd]);
}
void RenderGourtexBumpMod() {
    ZD_RunMethodRow(kRows[kRowGourtexBumpMod]);
}
void RenderGourtexBumpMod2x() {
    ZD_RunMethodRow(kRows[kRowGourtexBumpMod2x]);
}
void RenderGourtexBumpMod4x() {
    ZD_RunMethodRow(kRows[kRowGourtexBumpMod4x]);
}
void RenderRgbtexBumpAdd() {
    ZD_RunMethodRow(kRows[kRowRgbtexBumpAdd]);
}
void RenderRgbtexBumpMod() {
    ZD_RunMethodRow(kRows[kRowRgbtexBumpMod]);
}
void RenderRgbtexBumpMod2x() {
    ZD_RunMethodRow(kRows[kRowRgbtexBumpMod2x]);
}
void RenderRgbtexBumpMod4x() {
    ZD_RunMethodRow(kRows[kRowRgbtexBumpMod4x]);
}
void RenderTranstexBumpAdd() {
    ZD_RunMethodRow(kRows[kRowTranstexBumpAdd]);
}
void RenderLightmapAddBumpAdd() {
    ZD_RunMethodRow(kRows[kRowLightmapAddBumpAdd]);
}
void RenderRippleBump() {
    ZD_RunMethodRow(kRows[kRowRippleBump]);
}
void RenderTexBumpMod() {
    ZD_RunMethodRow(kRows[kRowTexBumpMod]);
}
void RenderTexBumpDot3Mod() {
    ZD_RunMethodRow(kRows[kRowTexBumpDot3Mod]);
}
// Fog entry points follow, with indices from kRowFogGourtexBumpAdd on.
void RenderFogGourtexBumpAdd() {
    ZD_RunMethodRow(kRows[kRowFogGourtexBumpAdd]);
}
void RenderFogGourtexBumpMod() {
    ZD_RunMethodRow(kRows[kRowFogGourtexBumpMod]);
}
void RenderFogGourtexBumpMod2x() {
    ZD_RunMethodRow(kRows[kRowFogGourtexBumpMod2x]);
}
void RenderFogGourtexBumpMod4x() {
    ZD_RunMethodRow(kRows[kRowFogGourtexBumpMod4x]);
}
void RenderFogRgbtexBumpAdd() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexBumpAdd]);
}
void RenderFogRgbtexBumpMod() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexBumpMod]);
}
void RenderFogRgbtexBumpMod2x() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexBumpMod2x]);
}
void RenderFogRgbtexBumpMod4x() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexBumpMod4x]);
}
void RenderFogTranstexBumpAdd() {
    ZD_RunMethodRow(kRows[kRowFogTranstexBumpAdd]);
}
void RenderFogLightmapAddBumpAdd() {
    ZD_RunMethodRow(kRows[kRowFogLightmapAddBumpAdd]);
}
// The one entry point whose row lives outside kRows.
void RenderFogRippleBump() {
    ZD_RunMethodRow(kFogRippleRow);
}

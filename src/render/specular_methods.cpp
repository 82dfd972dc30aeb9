// The specular-add and modulate rendering methods, their alternatives and their fog variants, one
// row each.
#include "render/specular_methods.h"

#include "platform/d3d8/d3d8.h"
#include "render/method_frame.h"
#include "render/method_rows.h"

namespace {

using namespace zd_rows;

// Shading and test states shared by the blocks below. Gouraud interpolates vertex colours across
// the triangle. The flat mode uses one vertex's colour for the whole face and appears in most
// second passes and in kTexturePass.
constexpr ZD_METHOD_STATE kGouraud = All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
constexpr ZD_METHOD_STATE kFlat = All(D3DRS_SHADEMODE, D3DSHADE_FLAT);
constexpr ZD_METHOD_STATE kNoAlphaTest = All(D3DRS_ALPHATESTENABLE, 0);
constexpr ZD_METHOD_STATE kNoBlend = Ab(D3DRS_ALPHABLENDENABLE, 0);
// Device lighting is on and vertex colours are off, so the device computes the diffuse colour from
// its lights and material. kNoBlend keeps the result opaque. Used by the Gourtex, Gouraud and Tex
// blocks.
constexpr auto kHwLit = List(Hw(D3DRS_COLORVERTEX, 0), Hw(D3DRS_LIGHTING, 1), kNoBlend);
// Prelit: device lighting is off, so each vertex's own diffuse colour reaches the stages
// unchanged. Colour-vertex with D3DMCS_COLOR1 makes the vertex colour the diffuse material
// whenever lighting is on. Used only by the Rgbtex blocks.
constexpr auto kHwPrelit = List(Hw(D3DRS_COLORVERTEX, 1), Hw(D3DRS_LIGHTING, 0),
                                Hw(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1), kNoBlend);

// Stage 0 colour is the texture alone; SELECTARG1 never reads the diffuse argument. The vertex
// colour must therefore enter at a later stage or not at all.
constexpr ZD_METHOD_STATE kS0TextureOverDiffuse =
    Colour(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE);
// Stage 1 adds its texture to stage 0's result. D3DTOP_ADD saturates, so 0.7 plus 0.5 gives 1.0,
// not 1.2.
constexpr auto kS1Add = List(Colour(1, D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_CURRENT), AlphaDisable(1));
// Stage 1 multiplies its texture into stage 0's result, for example 0.8 times 0.5 gives 0.4.
constexpr auto kS1Modulate =
    List(Colour(1, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_CURRENT), AlphaDisable(1));
// The three-stage modulate alternatives: the vertex colour multiplied in last.
constexpr auto kS2ModulateDiffuse =
    List(Colour(2, D3DTOP_MODULATE, D3DTA_DIFFUSE, D3DTA_CURRENT), AlphaDisable(2), Disable(3));

// One-pass cached blocks.
constexpr auto kGourtexSpecAdd = Join(List(kGouraud, S0Modulate, S0AlphaDisable), kS1Add,
                                      List(Disable(2), kNoAlphaTest), kHwLit);
// Same stages as kGourtexSpecAdd. Only the lighting block differs: the vertex colours are taken as
// given instead of being lit by the device.
constexpr auto kRgbtexSpecAdd = Join(List(kGouraud, S0Modulate, S0AlphaDisable), kS1Add,
                                     List(Disable(2), kNoAlphaTest), kHwPrelit);
// Stage 0 passes the vertex colour through and stage 1 adds its texture onto it, so the lit colour
// plus the texture is drawn.
constexpr auto kGouraudSpecAdd = Join(List(kGouraud, S0SelectDiffuse, S0AlphaDisable), kS1Add,
                                      List(Disable(2), kNoAlphaTest), kHwLit);
// Puts the texture at stage 0 and adds the vertex colour at stage 1 instead. Addition ignores
// order, so the same sum is formed with the texture read at stage 0.
constexpr auto kGouraudSpecAddAlt1 = Join(List(kGouraud, S0SelectTexture, S0AlphaDisable,
                                               Colour(1, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_CURRENT),
                                               AlphaDisable(1), Disable(2), kNoAlphaTest),
                                          kHwLit);
// The S0Modulate result of stage 0 is multiplied by the stage-1 texture. Stage 2 is disabled, so
// only two stages run.
constexpr auto kGourtexModulate = Join(List(kGouraud, S0Modulate, S0AlphaDisable), kS1Modulate,
                                       List(Disable(2), kNoAlphaTest), kHwLit);
// Uses three stages: texture at 0, second texture multiplied in at 1, and vertex colour at 2
// through kS2ModulateDiffuse. That block already disables stage 3, so no Disable(2) appears here.
constexpr auto kGourtexModulateAlt1 =
    Join(List(kGouraud, kS0TextureOverDiffuse, S0AlphaDisable), kS1Modulate, kS2ModulateDiffuse,
         List(kNoAlphaTest), kHwLit);
// Prelit counterpart of kGourtexModulate, and kRgbtexModulateAlt1 of its Alt1: same stages, with
// kHwPrelit in place of kHwLit.
constexpr auto kRgbtexModulate = Join(List(kGouraud, S0Modulate, S0AlphaDisable), kS1Modulate,
                                      List(Disable(2), kNoAlphaTest), kHwPrelit);
constexpr auto kRgbtexModulateAlt1 =
    Join(List(kGouraud, kS0TextureOverDiffuse, S0AlphaDisable), kS1Modulate, kS2ModulateDiffuse,
         List(kNoAlphaTest), kHwPrelit);
// Texture 0 times texture 1, with stage 2 disabled, so the vertex colour never reaches the output.
// Its rows pass ZD_RGB_WHITE.
constexpr auto kTexModulate = Join(List(kGouraud, kS0TextureOverDiffuse, S0AlphaDisable),
                                   kS1Modulate, List(Disable(2), kNoAlphaTest), kHwLit);

// Two-pass methods: pass 1 draws the first texture, pass 2 blends the second onto the frame,
// added or multiplied, shown unchanged through white vertices.
constexpr auto kLitTexturePass =
    Join(List(kGouraud, S0Modulate, S0AlphaDisable, S1Disable, kNoAlphaTest), kHwLit);
// Pass-1 blocks disable stage 1, so only the first texture with its lit or prelit vertex colour is
// drawn. The second texture comes from the pass-2 block.
constexpr auto kPrelitTexturePass =
    Join(List(kGouraud, S0Modulate, S0AlphaDisable, S1Disable, kNoAlphaTest), kHwPrelit);
// ONE/ONE adds the source to the frame: frame 0.5 plus source 0.3 gives 0.8, clamped at 1. Alpha
// is taken from the vertex colour, but with these factors it does not affect the colour written.
constexpr auto kAddedPass =
    List(Alpha(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE), S1Disable, Ab(D3DRS_ALPHABLENDENABLE, 1),
         Ab(D3DRS_ALPHATESTENABLE, 0), Ab(D3DRS_SRCBLEND, D3DBLEND_ONE),
         Ab(D3DRS_DESTBLEND, D3DBLEND_ONE), WhiteColours, WhiteAlpha);
// Pass 1 of RenderGouraudSpecAddAlt2 runs the ZD_UNBIND_STAGE action on stage 0 and selects only
// the vertex colour, so just the lit colour is drawn. kFlatAddedPass then adds the texture.
constexpr auto kGouraudLightPass = Join(
    List(kGouraud, ZD_ActionRow(ZD_UNBIND_STAGE, 0), S0SelectDiffuse, S0AlphaDisable, S1Disable),
    kHwLit);
// Colour is the stage-0 texture alone, so it reaches the ONE/ONE add without any white vertex
// colours.
constexpr auto kFlatAddedPass =
    List(S0SelectTexture, Alpha(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE), S1Disable, kFlat,
         Ab(D3DRS_ALPHABLENDENABLE, 1), Ab(D3DRS_ALPHATESTENABLE, 0),
         Ab(D3DRS_SRCBLEND, D3DBLEND_ONE), Ab(D3DRS_DESTBLEND, D3DBLEND_ONE));
constexpr auto kMultiplied = List(Ab(D3DRS_ALPHABLENDENABLE, 1), Ab(D3DRS_SRCBLEND, D3DBLEND_ZERO),
                                  Ab(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR), WhiteColours, WhiteAlpha);
// Gourtex second pass: stage-0 alpha is the texture's alpha, with flat shading, and the frame is
// then multiplied by the source.
constexpr auto kGourtexMultipliedPass = Join(
    List(kFlat, Alpha(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE), S1Disable), kMultiplied);
// Rgbtex second pass: alpha is texture alpha times vertex alpha rather than texture alpha alone.
constexpr auto kRgbtexMultipliedPass = Join(
    List(Alpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE), S1Disable, kFlat), kMultiplied);
// Pass 1 of RenderTexModulateAlt1 draws only the texture at stage 0 under flat shading, so the
// vertex colour does not show.
constexpr auto kTexturePass =
    Join(List(kFlat, kS0TextureOverDiffuse, S0AlphaDisable, S1Disable, kNoAlphaTest), kHwLit);
// Pass 2 of RenderTexModulateAlt1: the same entries as kRgbtexMultipliedPass except that it has no
// shade-mode entry of its own.
constexpr auto kTexMultipliedPass =
    Join(List(Alpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE), S1Disable), kMultiplied);

// The fog variants. One-pass blocks forget what the switch sent; pass 1 of a two-pass variant
// ends with the switch, whose memory pass 2 reads: a triangle with a faded corner gets a pass 2
// that leaves the frame as it is.
constexpr auto Fog(const auto& block) {
    // The forget row is appended, not inserted, so it follows every state of the block it wraps.
    return Join(block, List(ForgetFogBlend));
}
// Each one-pass fog block is its plain block plus the forget row; the stage set-up itself is
// unchanged.
constexpr auto kFogGourtexSpecAdd = Fog(kGourtexSpecAdd);
constexpr auto kFogRgbtexSpecAdd = Fog(kRgbtexSpecAdd);
constexpr auto kFogGouraudSpecAdd = Fog(kGouraudSpecAdd);
constexpr auto kFogGouraudSpecAddAlt1 = Fog(kGouraudSpecAddAlt1);
constexpr auto kFogGourtexModulate = Fog(kGourtexModulate);
constexpr auto kFogGourtexModulateAlt1 = Fog(kGourtexModulateAlt1);
constexpr auto kFogRgbtexModulate = Fog(kRgbtexModulate);
constexpr auto kFogRgbtexModulateAlt1 = Fog(kRgbtexModulateAlt1);
constexpr auto kFogTexModulate = Fog(kTexModulate);

// Added passes that follow a textured pass 1 pair with FogSwitch. The multiplied passes and
// kFogLightAddedPass follow blocks that end with FogSwitchArg1.
constexpr auto kFogLitTexturePass = Join(kLitTexturePass, List(FogSwitch));
constexpr auto kFogPrelitTexturePass = Join(kPrelitTexturePass, List(FogSwitch));
// Fog pass 1 of RenderFogGouraudSpecAddAlt2 draws the vertex colour only and ends with
// FogSwitchArg1.
constexpr auto kFogLightPass =
    Join(List(kGouraud, S0SelectDiffuse, S0AlphaDisable, S1Disable), kHwLit, List(FogSwitchArg1));
constexpr auto kFogLitTexturePassArg1 = Join(kLitTexturePass, List(FogSwitchArg1));
constexpr auto kFogPrelitTexturePassArg1 = Join(kPrelitTexturePass, List(FogSwitchArg1));
// Fog pass 1 of RenderFogTexModulateAlt1: texture-only stage 0 under Gouraud shading, ending with
// FogSwitchArg1.
constexpr auto kFogTexturePassArg1 =
    Join(List(kGouraud, kS0TextureOverDiffuse, S0AlphaDisable, S1Disable, kNoAlphaTest), kHwLit,
         List(FogSwitchArg1));
// Added where clear (source one), nothing where faded (source zero).
constexpr auto kFogAddedStart = List(
    S0SelectTexture, S0AlphaDiffuse, S1Disable, kFlat, Ab(D3DRS_ALPHABLENDENABLE, 1),
    Ab(D3DRS_ALPHATESTENABLE, 0), When(ZD_WHEN_AB | ZD_WHEN_FADED, D3DRS_SRCBLEND, D3DBLEND_ZERO),
    When(ZD_WHEN_AB | ZD_WHEN_UNFADED, D3DRS_SRCBLEND, D3DBLEND_ONE));
// When faded, SRC ZERO with DEST ONE leaves the frame as it is (0.5 plus 0 times source is 0.5).
// When unfaded it adds like kAddedPass. ForgetFogBlend comes last, after the When rows have read
// the switch's memory.
constexpr auto kFogAddedPass =
    Join(kFogAddedStart, List(Ab(D3DRS_DESTBLEND, D3DBLEND_ONE), ForgetFogBlend));
// The white-alpha action runs only for an unfaded triangle, and white colours feed the added
// source.
constexpr auto kFogRgbtexAddedPass =
    Join(kFogAddedStart, List(ZD_ActionRow(ZD_WHITE_ALPHA, 0, 0, 0, ZD_WHEN_AB | ZD_WHEN_UNFADED),
                              Ab(D3DRS_DESTBLEND, D3DBLEND_ONE), WhiteColours, ForgetFogBlend));
// Marks corners before forgetting the switch, as kFogGourtexMultipliedPass also does.
constexpr auto kFogLightAddedPass =
    Join(kFogAddedStart,
         List(Ab(D3DRS_DESTBLEND, D3DBLEND_ONE), WhiteColours, MarkCorners, ForgetFogBlend));
// Multiplied where clear (destination source colour), kept where faded (destination one).
constexpr auto kFogMultipliedEnd =
    List(Ab(D3DRS_ALPHABLENDENABLE, 1), Ab(D3DRS_SRCBLEND, D3DBLEND_ZERO),
         When(ZD_WHEN_AB | ZD_WHEN_FADED, D3DRS_DESTBLEND, D3DBLEND_ONE),
         When(ZD_WHEN_AB | ZD_WHEN_UNFADED, D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR), WhiteColours,
         WhiteAlpha);
// Faded: ZERO and ONE keep the frame. Unfaded: frame times source. Alpha is texture times vertex
// alpha.
constexpr auto kFogGourtexMultipliedPass =
    Join(List(Alpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE), S1Disable, kFlat),
         kFogMultipliedEnd, List(MarkCorners, ForgetFogBlend));
// Same blend choice as the Gourtex pass, without MarkCorners; stage-0 colour is the texture.
constexpr auto kFogTexMultipliedPass =
    Join(List(S0SelectTexture, Alpha(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE), S1Disable,
              kFlat),
         kFogMultipliedEnd, List(ForgetFogBlend));

// A one-element array so the switch can be handed to a row as a span. Only one-pass fog rows take
// it as afterBlock.
constexpr ZD_METHOD_STATE kSwitch[] = {FogSwitch};
// Bits 0 and 1 are set. Every row binds stages 0 and 1, since OnePass sets this and TwoPass starts
// from OnePass.
constexpr uint8_t kStages01 = 0x03;
// kFirstExtra is passed only by the Gouraud spec-add rows of types 109 and 126. Every other row
// takes the kSecond default.
constexpr uint8_t kSecond = ZD_UV0 | ZD_UVB_ENV, kFirstExtra = ZD_UV0 | ZD_UV1_ENV;

// Designated initialisers leave the unnamed fields at their defaults. A one-pass row therefore has
// an empty secondPass, which Fog uses to tell one-pass rows from two-pass ones.
constexpr ZD_METHOD_ROW OnePass(const char* name, int32_t id,
                                std::span<const ZD_METHOD_STATE> block, uint8_t rgb, uint8_t alpha,
                                uint8_t coords = kSecond) {
    return {.name = name,
            .stateId = id,
            .frame = ZD_FRAME_B,
            .bindStages = kStages01,
            .block = block,
            .rgb = rgb,
            .alpha = alpha,
            .coords = coords};
}
constexpr ZD_METHOD_ROW TwoPass(const char* name, int32_t id,
                                std::span<const ZD_METHOD_STATE> first,
                                std::span<const ZD_METHOD_STATE> second, uint8_t rgb, uint8_t alpha,
                                uint8_t coords = kSecond) {
    // Built through OnePass so name, id, stage binding, coordinates and colour choices stay the
    // same; only the frame mode and the second block are added.
    ZD_METHOD_ROW row = OnePass(name, id, first, rgb, alpha, coords);
    row.frame = ZD_FRAME_B_EVERY_PASS;
    row.secondPass = second;
    return row;
}
// The fog forms: filled first and faded; the one-pass ones switch after their block.
constexpr ZD_METHOD_ROW Fog(ZD_METHOD_ROW row, uint8_t fade) {
    row.fade = fade;
    // Every fog row is filled first, two-pass ones included.
    row.order = ZD_FILL_FIRST;
    // Two-pass fog rows get no afterBlock, because each of their first-pass blocks already ends
    // with FogSwitch or FogSwitchArg1.
    if (row.secondPass.empty()) row.afterBlock = kSwitch;
    return row;
}

// Order must match the enum below, which indexes this array. Each type has a main row and Alt rows
// that share its stateId. Fog rows repeat types 107 to 112 as 124 to 129: ZD_FADE_RELIT where the
// vertex colour is lit, ZD_FADE_ALL for packed and white colours. Their lit rows change alpha from
// ZD_ALPHA_NONE to ZD_ALPHA_WHITE_LIT.
constexpr ZD_METHOD_ROW kRows[] = {
    OnePass("RenderGourtexSpecAdd", 107, kGourtexSpecAdd, ZD_RGB_VERTEX_N, ZD_ALPHA_NONE),
    TwoPass("RenderGourtexSpecAddAlt1", 107, kLitTexturePass, kAddedPass, ZD_RGB_VERTEX_N_STAR,
            ZD_ALPHA_WHITE_LIT),
    OnePass("RenderRgbtexSpecAdd", 108, kRgbtexSpecAdd, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    TwoPass("RenderRgbtexSpecAddAlt1", 108, kPrelitTexturePass, kAddedPass, ZD_RGB_PACKED,
            ZD_ALPHA_WHITE),
    OnePass("RenderGouraudSpecAdd", 109, kGouraudSpecAdd, ZD_RGB_VERTEX_N, ZD_ALPHA_NONE,
            kFirstExtra),
    OnePass("RenderGouraudSpecAddAlt1", 109, kGouraudSpecAddAlt1, ZD_RGB_VERTEX_N, ZD_ALPHA_NONE,
            kFirstExtra),
    TwoPass("RenderGouraudSpecAddAlt2", 109, kGouraudLightPass, kFlatAddedPass, ZD_RGB_VERTEX_N,
            ZD_ALPHA_WHITE_LIT, kFirstExtra),
    OnePass("RenderGourtexModulate", 110, kGourtexModulate, ZD_RGB_VERTEX, ZD_ALPHA_NONE),
    OnePass("RenderGourtexModulateAlt1", 110, kGourtexModulateAlt1, ZD_RGB_VERTEX, ZD_ALPHA_NONE),
    TwoPass("RenderGourtexModulateAlt2", 110, kLitTexturePass, kGourtexMultipliedPass,
            ZD_RGB_VERTEX_STAR, ZD_ALPHA_WHITE_LIT),
    OnePass("RenderRgbtexModulate", 111, kRgbtexModulate, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    OnePass("RenderRgbtexModulateAlt1", 111, kRgbtexModulateAlt1, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    TwoPass("RenderRgbtexModulateAlt2", 111, kPrelitTexturePass, kRgbtexMultipliedPass,
            ZD_RGB_PACKED, ZD_ALPHA_WHITE),
    OnePass("RenderTexModulate", 112, kTexModulate, ZD_RGB_WHITE, ZD_ALPHA_WHITE),
    TwoPass("RenderTexModulateAlt1", 112, kTexturePass, kTexMultipliedPass, ZD_RGB_WHITE,
            ZD_ALPHA_WHITE),

    Fog(OnePass("RenderFogGourtexSpecAdd", 124, kFogGourtexSpecAdd, ZD_RGB_VERTEX_N,
                ZD_ALPHA_WHITE_LIT),
        ZD_FADE_RELIT),
    Fog(TwoPass("RenderFogGourtexSpecAddAlt1", 124, kFogLitTexturePass, kFogAddedPass,
                ZD_RGB_VERTEX_N, ZD_ALPHA_WHITE_LIT),
        ZD_FADE_RELIT),
    Fog(OnePass("RenderFogRgbtexSpecAdd", 125, kFogRgbtexSpecAdd, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
        ZD_FADE_ALL),
    Fog(TwoPass("RenderFogRgbtexSpecAddAlt1", 125, kFogPrelitTexturePass, kFogRgbtexAddedPass,
                ZD_RGB_PACKED, ZD_ALPHA_WHITE),
        ZD_FADE_ALL),
    Fog(OnePass("RenderFogGouraudSpecAdd", 126, kFogGouraudSpecAdd, ZD_RGB_VERTEX_N,
                ZD_ALPHA_WHITE_LIT, kFirstExtra),
        ZD_FADE_RELIT),
    Fog(OnePass("RenderFogGouraudSpecAddAlt1", 126, kFogGouraudSpecAddAlt1, ZD_RGB_VERTEX_N,
                ZD_ALPHA_WHITE_LIT, kFirstExtra),
        ZD_FADE_RELIT),
    Fog(TwoPass("RenderFogGouraudSpecAddAlt2", 126, kFogLightPass, kFogLightAddedPass,
                ZD_RGB_VERTEX_N, ZD_ALPHA_WHITE_LIT, kFirstExtra),
        ZD_FADE_RELIT),
    Fog(OnePass("RenderFogGourtexModulate", 127, kFogGourtexModulate, ZD_RGB_VERTEX,
                ZD_ALPHA_WHITE_LIT),
        ZD_FADE_RELIT),
    Fog(OnePass("RenderFogGourtexModulateAlt1", 127, kFogGourtexModulateAlt1, ZD_RGB_VERTEX,
                ZD_ALPHA_WHITE_LIT),
        ZD_FADE_RELIT),
    Fog(TwoPass("RenderFogGourtexModulateAlt2", 127, kFogLitTexturePassArg1,
                kFogGourtexMultipliedPass, ZD_RGB_VERTEX, ZD_ALPHA_WHITE_LIT),
        ZD_FADE_RELIT),
    Fog(OnePass("RenderFogRgbtexModulate", 128, kFogRgbtexModulate, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
        ZD_FADE_ALL),
    Fog(OnePass("RenderFogRgbtexModulateAlt1", 128, kFogRgbtexModulateAlt1, ZD_RGB_PACKED,
                ZD_ALPHA_WHITE),
        ZD_FADE_ALL),
    Fog(TwoPass("RenderFogRgbtexModulateAlt2", 128, kFogPrelitTexturePassArg1,
                kFogTexMultipliedPass, ZD_RGB_PACKED, ZD_ALPHA_WHITE),
        ZD_FADE_ALL),
    Fog(OnePass("RenderFogTexModulate", 129, kFogTexModulate, ZD_RGB_WHITE, ZD_ALPHA_WHITE),
        ZD_FADE_ALL),
    Fog(TwoPass("RenderFogTexModulateAlt1", 129, kFogTexturePassArg1, kFogTexMultipliedPass,
                ZD_RGB_WHITE, ZD_ALPHA_WHITE),
        ZD_FADE_ALL),
};

// Row indices into kRows. An entry added to one must be added to the other at the same position.
enum {
    kRowGourtexSpecAdd,
    kRowGourtexSpecAddAlt1,
    kRowRgbtexSpecAdd,
    kRowRgbtexSpecAddAlt1,
    kRowGouraudSpecAdd,
    kRowGouraudSpecAddAlt1,
    kRowGouraudSpecAddAlt2,
    kRowGourtexModulate,
    kRowGourtexModulateAlt1,
    kRowGourtexModulateAlt2,
    kRowRgbtexModulate,
    kRowRgbtexModulateAlt1,
    kRowRgbtexModulateAlt2,
    kRowTexModulate,
    kRowTexModulateAlt1,
    kRowFogGourtexSpecAdd,
    kRowFogGourtexSpecAddAlt1,
    kRowFogRgbtexSpecAdd,
    kRowFogRgbtexSpecAddAlt1,
    kRowFogGouraudSpecAdd,
    kRowFogGouraudSpecAddAlt1,
    kRowFogGouraudSpecAddAlt2,
    kRowFogGourtexModulate,
    kRowFogGourtexModulateAlt1,
    kRowFogGourtexModulateAlt2,
    kRowFogRgbtexModulate,
    kRowFogRgbtexModulateAlt1,
    kRowFogRgbtexModulateAlt2,
    kRowFogTexModulate,
    kRowFogTexModulateAlt1,
    kRowCount
};
// Catches a count mismatch only; two swapped rows or enum entries still compile and run the wrong
// row.
static_assert(sizeof kRows / sizeof kRows[0] == kRowCount);

} // namespace

// Each exported routine runs one fixed row through ZD_RunMethodRow. The built-in shading table
// names only the non-Alt routine of each type, so an Alt routine is drawn with once it is
// installed through ZD_SetRenderMethod.
void RenderGourtexSpecAdd() {
    ZD_RunMethodRow(kRows[kRowGourtexSpecAdd]);
}
// Two-pass: the lit texture pass, then the ONE/ONE add, with the ZD_FRAME_B_EVERY_PASS frame mode.
void RenderGourtexSpecAddAlt1() {
    ZD_RunMethodRow(kRows[kRowGourtexSpecAddAlt1]);
}
void RenderRgbtexSpecAdd() {
    ZD_RunMethodRow(kRows[kRowRgbtexSpecAdd]);
}
void RenderRgbtexSpecAddAlt1() {
    ZD_RunMethodRow(kRows[kRowRgbtexSpecAddAlt1]);
}
void RenderGouraudSpecAdd() {
    ZD_RunMethodRow(kRows[kRowGouraudSpecAdd]);
}
void RenderGouraudSpecAddAlt1() {
    ZD_RunMethodRow(kRows[kRowGouraudSpecAddAlt1]);
}
// Vertex colour alone first, then the flat-shaded texture add.
void RenderGouraudSpecAddAlt2() {
    ZD_RunMethodRow(kRows[kRowGouraudSpecAddAlt2]);
}
void RenderGourtexModulate() {
    ZD_RunMethodRow(kRows[kRowGourtexModulate]);
}
void RenderGourtexModulateAlt1() {
    ZD_RunMethodRow(kRows[kRowGourtexModulateAlt1]);
}
void RenderGourtexModulateAlt2() {
    ZD_RunMethodRow(kRows[kRowGourtexModulateAlt2]);
}
void RenderRgbtexModulate() {
    ZD_RunMethodRow(kRows[kRowRgbtexModulate]);
}
void RenderRgbtexModulateAlt1() {
    ZD_RunMethodRow(kRows[kRowRgbtexModulateAlt1]);
}
void RenderRgbtexModulateAlt2() {
    ZD_RunMethodRow(kRows[kRowRgbtexModulateAlt2]);
}
void RenderTexModulate() {
    ZD_RunMethodRow(kRows[kRowTexModulate]);
}
void RenderTexModulateAlt1() {
    ZD_RunMethodRow(kRows[kRowTexModulateAlt1]);
}
// The fog rows below dispatch the same way; their fade and fill order are carried in each row.
void RenderFogGourtexSpecAdd() {
    ZD_RunMethodRow(kRows[kRowFogGourtexSpecAdd]);
}
void RenderFogGourtexSpecAddAlt1() {
    ZD_RunMethodRow(kRows[kRowFogGourtexSpecAddAlt1]);
}
void RenderFogRgbtexSpecAdd() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexSpecAdd]);
}
void RenderFogRgbtexSpecAddAlt1() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexSpecAddAlt1]);
}
void RenderFogGouraudSpecAdd() {
    ZD_RunMethodRow(kRows[kRowFogGouraudSpecAdd]);
}
void RenderFogGouraudSpecAddAlt1() {
    ZD_RunMethodRow(kRows[kRowFogGouraudSpecAddAlt1]);
}
void RenderFogGouraudSpecAddAlt2() {
    ZD_RunMethodRow(kRows[kRowFogGouraudSpecAddAlt2]);
}
void RenderFogGourtexModulate() {
    ZD_RunMethodRow(kRows[kRowFogGourtexModulate]);
}
void RenderFogGourtexModulateAlt1() {
    ZD_RunMethodRow(kRows[kRowFogGourtexModulateAlt1]);
}
void RenderFogGourtexModulateAlt2() {
    ZD_RunMethodRow(kRows[kRowFogGourtexModulateAlt2]);
}
void RenderFogRgbtexModulate() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexModulate]);
}
void RenderFogRgbtexModulateAlt1() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexModulateAlt1]);
}
void RenderFogRgbtexModulateAlt2() {
    ZD_RunMethodRow(kRows[kRowFogRgbtexModulateAlt2]);
}
void RenderFogTexModulate() {
    ZD_RunMethodRow(kRows[kRowFogTexModulate]);
}
// The last row, whose index is kRowCount minus one.
void RenderFogTexModulateAlt1() {
    ZD_RunMethodRow(kRows[kRowFogTexModulateAlt1]);
}

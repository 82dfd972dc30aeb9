// The base rendering methods, one row each.
#include "render/base_methods.h"

#include "platform/d3d8/d3d8.h"
#include "render/method_frame.h"
#include "render/method_rows.h"

namespace {

using namespace zd_rows;

// The cached blocks, stages first, then the render states under their conditions.
constexpr ZD_METHOD_STATE kWireframe[] = {
    S0SelectDiffuse,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_ALPHATESTENABLE, 0),
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    All(D3DRS_COLORVERTEX, 0),
    All(D3DRS_LIGHTING, 0),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// Unlike kWireframe, this turns lighting on and has no alpha-test row.
constexpr ZD_METHOD_STATE kCflat[] = {
    S0SelectDiffuse,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    All(D3DRS_COLORVERTEX, 0),
    All(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// The same as kCflat, except that colour-vertex and lighting are set under Hw instead of All.
constexpr ZD_METHOD_STATE kFlat[] = {
    S0SelectDiffuse,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// Differs from kFlat only in Gouraud shading; RenderCgouraud and RenderGouraud both use it and
// differ only in their colour source.
constexpr ZD_METHOD_STATE kGouraud[] = {
    S0SelectDiffuse,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// Stage 0 colour comes from the texture alone; alpha testing is switched off under both All and
// Ab, and no shade mode row is set here.
constexpr ZD_METHOD_STATE kTextured[] = {
    S0SelectTexture,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_ALPHATESTENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
    Ab(D3DRS_ALPHATESTENABLE, 0),
};
// Has no stage 0 alpha row and no blend rows; its row adds zdCutOutStates as the shared set, as
// every X-prefixed row except RenderXtranslucentTextured does.
constexpr ZD_METHOD_STATE kXtextured[] = {
    S0SelectTexture,       S1Disable, All(D3DRS_SHADEMODE, D3DSHADE_FLAT), Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
};
// Modulated texture, no alpha, one shade mode: the C, lit and Gouraud textured types.
constexpr ZD_METHOD_STATE kModulatedFlat[] = {
    S0Modulate,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    All(D3DRS_ALPHATESTENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// The Gouraud twin of kModulatedFlat; RenderCgouraudTextured8 and RenderGouraudTextured8 share it,
// just as RenderCflatTextured and RenderFlatTextured share kModulatedFlat.
constexpr ZD_METHOD_STATE kModulatedGouraud[] = {
    S0Modulate,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    All(D3DRS_ALPHATESTENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// The cut-out forms, ending with the shared cut-out set.
constexpr ZD_METHOD_STATE kCutOutFlat[] = {
    S0Modulate,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
};
// The Gouraud twin of kCutOutFlat, used by both X Gouraud textured rows; neither cut-out form sets
// a stage 0 alpha row or any blend state itself.
constexpr ZD_METHOD_STATE kCutOutGouraud[] = {
    S0Modulate,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
};
// Colour comes from the texture alone (SELECTARG1, so the diffuse argument is unused) and alpha
// from the diffuse colour; the blend is result = src * a + dest * (1 - a), so a = 0.25 keeps a
// quarter of the texel and three quarters of what was already drawn.
constexpr ZD_METHOD_STATE kTranslucentTextured[] = {
    ZD_ColourOpRow(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE),
    S0AlphaDiffuse,
    S1Disable,
    ZD_AlphaOpRow(1, D3DTOP_DISABLE),
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 1),
    Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
    Ab(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
    Ab(D3DRS_ALPHATESTENABLE, 0),
};
// Stage 0 alpha is either disabled or texture times diffuse, chosen by the opposite NOAB and AB
// conditions; with ALPHAREF 1 and GREATEREQUAL, a pixel whose alpha comes out 0 fails the test and
// is not drawn.
constexpr ZD_METHOD_STATE kXtranslucentTextured[] = {
    S0Modulate,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    ZD_AlphaOpRow(0, D3DTOP_DISABLE, kUnset, kUnset, ZD_WHEN_NOAB),
    ZD_AlphaOpRow(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, ZD_WHEN_AB),
    Ab(D3DRS_ALPHABLENDENABLE, 1),
    Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
    Ab(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
    Ab(D3DRS_ALPHATESTENABLE, 1),
    Ab(D3DRS_ALPHAREF, 1),
    Ab(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
};
// These sit in the row's every-call slot rather than in its cached block; with depth writes off,
// this pass leaves the depth buffer unchanged, and fog is off for it.
constexpr ZD_METHOD_STATE kLightmapAddEveryCall[] = {
    All(D3DRS_FOGENABLE, 0),
    All(D3DRS_ZWRITEENABLE, 0),
};
// Additive blending, result = dest + src * a: dest 0.5, src 0.4 and a 0.5 give 0.7, so the
// destination colour never decreases.
constexpr ZD_METHOD_STATE kLightmapAdd[] = {
    S0SelectTexture,
    S0AlphaDiffuse,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 1),
    Ab(D3DRS_ALPHATESTENABLE, 0),
    Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
    Ab(D3DRS_DESTBLEND, D3DBLEND_ONE),
};
// Multiplicative blending, since ZERO and SRCCOLOR give result = dest * src: a dest of 0.8 under a
// lightmap texel of 0.5 becomes 0.4.
constexpr ZD_METHOD_STATE kLightmapTimes[] = {
    S0Modulate,
    ZD_AlphaOpRow(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE),
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_FLAT),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 1),
    Ab(D3DRS_ALPHATESTENABLE, 0),
    Ab(D3DRS_SRCBLEND, D3DBLEND_ZERO),
    Ab(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR),
};
// No texture: colour and alpha both come from the Gouraud-interpolated diffuse, blended source
// over destination.
constexpr ZD_METHOD_STATE kTranslucentGouraud[] = {
    S0SelectDiffuse,
    S0AlphaDiffuse,
    S1Disable,
    All(D3DRS_ALPHATESTENABLE, 0),
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 1),
    Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
    Ab(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
};
// The textured counterpart of kTranslucentGouraud: the texture is modulated by the diffuse colour,
// while alpha comes from the diffuse alone.
constexpr ZD_METHOD_STATE kTransgourTextured[] = {
    S0Modulate,
    S0AlphaDiffuse,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    All(D3DRS_ALPHATESTENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 0),
    Hw(D3DRS_LIGHTING, 1),
    Ab(D3DRS_ALPHABLENDENABLE, 1),
    Ab(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
    Ab(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
};
// Colour-vertex is on and lighting is off, so per-vertex diffuse colours reach the rasterizer
// unlit.
constexpr ZD_METHOD_STATE kRgbGouraud[] = {
    S0SelectDiffuse,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    All(D3DRS_ALPHATESTENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 1),
    Hw(D3DRS_LIGHTING, 0),
    Hw(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// Uses kRgbGouraud's colour-vertex and lighting setup, with the texture modulated by those vertex
// colours.
constexpr ZD_METHOD_STATE kRgbTextured[] = {
    S0Modulate,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    All(D3DRS_ALPHATESTENABLE, 0),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 1),
    Hw(D3DRS_LIGHTING, 0),
    Hw(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
};
// Only lighting differs from kRgbGouraud: with COLOR1 as the diffuse material source, lighting
// uses each vertex's colour as its diffuse material.
constexpr ZD_METHOD_STATE kRgbGouraudDyn[] = {
    S0SelectDiffuse,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    All(D3DRS_ALPHATESTENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 1),
    Hw(D3DRS_LIGHTING, 1),
    Hw(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};
// The lit form of kRgbTextured, set up as in kRgbGouraudDyn.
constexpr ZD_METHOD_STATE kRgbTexturedDyn[] = {
    S0Modulate,
    S0AlphaDisable,
    S1Disable,
    All(D3DRS_SHADEMODE, D3DSHADE_GOURAUD),
    All(D3DRS_ALPHATESTENABLE, 0),
    Hw(D3DRS_COLORVERTEX, 1),
    Hw(D3DRS_LIGHTING, 1),
    Hw(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1),
    Ab(D3DRS_ALPHABLENDENABLE, 0),
};

// An empty span for rows that have no every-call states or no shared set.
constexpr std::span<const ZD_METHOD_STATE> kNone;
// The binding-stage value for rows that texture through stage 0; untextured rows pass 0.
constexpr uint8_t kStage0 = 1;

// The rows: name, state id, frame, stages set up on binding, every-call states, cached block,
// shared set, colour, alpha and coordinates.
constexpr ZD_METHOD_ROW kRows[] = {
    {"RenderWireframe", 1, ZD_FRAME_U, 0, kNone, kWireframe, kNone, ZD_RGB_MAT, ZD_ALPHA_NONE, 0},
    {"RenderCflat", 2, ZD_FRAME_U, 0, kNone, kCflat, kNone, ZD_RGB_K0_MAT, ZD_ALPHA_NONE, 0},
    {"RenderFlat", 3, ZD_FRAME_U_CULL, 0, kNone, kFlat, kNone, ZD_RGB_FACE, ZD_ALPHA_NONE, 0},
    {"RenderCgouraud", 4, ZD_FRAME_U_CULL, 0, kNone, kGouraud, kNone, ZD_RGB_KI_MAT, ZD_ALPHA_NONE,
     0},
    {"RenderGouraud", 5, ZD_FRAME_U_CULL, 0, kNone, kGouraud, kNone, ZD_RGB_VERTEX, ZD_ALPHA_NONE,
     0},
    {"RenderTextured", 8, ZD_FRAME_B_RESET, kStage0, kNone, kTextured, kNone, ZD_RGB_WHITE,
     ZD_ALPHA_WHITE, ZD_UV0},
    {"RenderXtextured", 10, ZD_FRAME_B, kStage0, kNone, kXtextured, zdCutOutStates, ZD_RGB_WHITE,
     ZD_ALPHA_WHITE, ZD_UV0},
    {"RenderCflatTextured", 14, ZD_FRAME_B, kStage0, kNone, kModulatedFlat, kNone, ZD_RGB_K0_MAT,
     ZD_ALPHA_NONE, ZD_UV0},
    {"RenderXcflatTextured", 16, ZD_FRAME_B, kStage0, kNone, kCutOutFlat, zdCutOutStates,
     ZD_RGB_K0_MAT, ZD_ALPHA_NONE, ZD_UV0},
    {"RenderFlatTextured", 18, ZD_FRAME_B, kStage0, kNone, kModulatedFlat, kNone, ZD_RGB_FACE,
     ZD_ALPHA_NONE, ZD_UV0},
    {"RenderXflatTextured", 20, ZD_FRAME_B, kStage0, kNone, kCutOutFlat, zdCutOutStates,
     ZD_RGB_FACE, ZD_ALPHA_WHITE, ZD_UV0},
    {"RenderCgouraudTextured8", 26, ZD_FRAME_B, kStage0, kNone, kModulatedGouraud, kNone,
     ZD_RGB_KI_MAT, ZD_ALPHA_NONE, ZD_UV0},
    {"RenderXcgouraudTextured8", 28, ZD_FRAME_B, kStage0, kNone, kCutOutGouraud, zdCutOutStates,
     ZD_RGB_KI_MAT, ZD_ALPHA_NONE, ZD_UV0},
    {"RenderGouraudTextured8", 32, ZD_FRAME_B, kStage0, kNone, kModulatedGouraud, kNone,
     ZD_RGB_VERTEX_KI, ZD_ALPHA_NONE, ZD_UV0},
    {"RenderXgouraudTextured8", 34, ZD_FRAME_B, kStage0, kNone, kCutOutGouraud, zdCutOutStates,
     ZD_RGB_VERTEX, ZD_ALPHA_WHITE, ZD_UV0},
    {"RenderTranslucentTextured", 38, ZD_FRAME_B, kStage0, kNone, kTranslucentTextured, kNone,
     ZD_RGB_WHITE, ZD_ALPHA_MAT, ZD_UV0},
    {"RenderXtranslucentTextured", 40, ZD_FRAME_B, kStage0, kNone, kXtranslucentTextured, kNone,
     ZD_RGB_WHITE, ZD_ALPHA_MAT, ZD_UV0},
    {"RenderLightmapAdd", 69, ZD_FRAME_B, kStage0, kLightmapAddEveryCall, kLightmapAdd, kNone,
     ZD_RGB_WHITE, ZD_ALPHA_MAT, ZD_UV0},
    {"RenderLightmapTimes", 70, ZD_FRAME_B, kStage0, kNone, kLightmapTimes, kNone, ZD_RGB_MAT,
     ZD_ALPHA_MAT, ZD_UV0},
    {"RenderTranslucentGouraud", 71, ZD_FRAME_U_ENV0, 0, kNone, kTranslucentGouraud, kNone,
     ZD_RGB_VERTEX, ZD_ALPHA_MAT_LIT, 0},
    {"RenderTransgourTextured", 72, ZD_FRAME_B, kStage0, kNone, kTransgourTextured, kNone,
     ZD_RGB_VERTEX, ZD_ALPHA_MAT_LIT, ZD_UV0},
    {"RenderRgbGouraud", 73, ZD_FRAME_U_ENV0, 0, kNone, kRgbGouraud, kNone, ZD_RGB_PACKED,
     ZD_ALPHA_MAT, 0},
    {"RenderRgbTextured", 74, ZD_FRAME_B, kStage0, kNone, kRgbTextured, kNone, ZD_RGB_PACKED,
     ZD_ALPHA_MAT, ZD_UV0},
    {"RenderRgbGouraudDyn", 75, ZD_FRAME_U_ENV0, 0, kNone, kRgbGouraudDyn, kNone, ZD_RGB_PACKED_LIT,
     ZD_ALPHA_MAT, 0},
    {"RenderRgbTexturedDyn", 76, ZD_FRAME_B, kStage0, kNone, kRgbTexturedDyn, kNone,
     ZD_RGB_PACKED_LIT, ZD_ALPHA_MAT, ZD_UV0},
};

// Row numbers in the order above.
enum {
    // Each enumerator indexes kRows, so inserting a row means inserting its enumerator at the same
    // position, and its function at the same place in kMethods below.
    kRowWireframe,
    kRowCflat,
    kRowFlat,
    kRowCgouraud,
    kRowGouraud,
    kRowTextured,
    kRowXtextured,
    kRowCflatTextured,
    kRowXcflatTextured,
    kRowFlatTextured,
    kRowXflatTextured,
    kRowCgouraudTextured8,
    kRowXcgouraudTextured8,
    kRowGouraudTextured8,
    kRowXgouraudTextured8,
    kRowTranslucentTextured,
    kRowXtranslucentTextured,
    kRowLightmapAdd,
    kRowLightmapTimes,
    kRowTranslucentGouraud,
    kRowTransgourTextured,
    kRowRgbGouraud,
    kRowRgbTextured,
    kRowRgbGouraudDyn,
    kRowRgbTexturedDyn,
    // Sizes kMethods and bounds the search in ZD_BaseMethodRow.
    kRowCount
};
// Catches only a count mismatch; a change of order between kRows, this enum and kMethods goes
// unnoticed and maps a method to another method's states.
static_assert(sizeof kRows / sizeof kRows[0] == kRowCount);

} // namespace

// Each entry point passes its own row to ZD_RunMethodRow, and its function address is also the key
// ZD_BaseMethodRow uses to look rows up.
void RenderWireframe() {
    ZD_RunMethodRow(kRows[kRowWireframe]);
}
void RenderCflat() {
    ZD_RunMethodRow(kRows[kRowCflat]);
}
// The flat and Gouraud untextured rows use ZD_FRAME_U_CULL, while wireframe and Cflat use
// ZD_FRAME_U.
void RenderFlat() {
    ZD_RunMethodRow(kRows[kRowFlat]);
}
void RenderCgouraud() {
    ZD_RunMethodRow(kRows[kRowCgouraud]);
}
void RenderGouraud() {
    ZD_RunMethodRow(kRows[kRowGouraud]);
}
// The only row here with ZD_FRAME_B_RESET; the other textured rows use ZD_FRAME_B.
void RenderTextured() {
    ZD_RunMethodRow(kRows[kRowTextured]);
}
void RenderXtextured() {
    ZD_RunMethodRow(kRows[kRowXtextured]);
}
void RenderCflatTextured() {
    ZD_RunMethodRow(kRows[kRowCflatTextured]);
}
void RenderXcflatTextured() {
    ZD_RunMethodRow(kRows[kRowXcflatTextured]);
}
void RenderFlatTextured() {
    ZD_RunMethodRow(kRows[kRowFlatTextured]);
}
// Shares its blocks with RenderXcflatTextured but differs in colour source (ZD_RGB_FACE) and alpha
// (ZD_ALPHA_WHITE).
void RenderXflatTextured() {
    ZD_RunMethodRow(kRows[kRowXflatTextured]);
}
void RenderCgouraudTextured8() {
    ZD_RunMethodRow(kRows[kRowCgouraudTextured8]);
}
void RenderXcgouraudTextured8() {
    ZD_RunMethodRow(kRows[kRowXcgouraudTextured8]);
}
void RenderGouraudTextured8() {
    ZD_RunMethodRow(kRows[kRowGouraudTextured8]);
}
void RenderXgouraudTextured8() {
    ZD_RunMethodRow(kRows[kRowXgouraudTextured8]);
}
void RenderTranslucentTextured() {
    ZD_RunMethodRow(kRows[kRowTranslucentTextured]);
}
void RenderXtranslucentTextured() {
    ZD_RunMethodRow(kRows[kRowXtranslucentTextured]);
}
// The only row that has every-call states, namely kLightmapAddEveryCall.
void RenderLightmapAdd() {
    ZD_RunMethodRow(kRows[kRowLightmapAdd]);
}
void RenderLightmapTimes() {
    ZD_RunMethodRow(kRows[kRowLightmapTimes]);
}
// One of the three untextured rows using ZD_FRAME_U_ENV0, together with RenderRgbGouraud and
// RenderRgbGouraudDyn.
void RenderTranslucentGouraud() {
    ZD_RunMethodRow(kRows[kRowTranslucentGouraud]);
}
void RenderTransgourTextured() {
    ZD_RunMethodRow(kRows[kRowTransgourTextured]);
}
void RenderRgbGouraud() {
    ZD_RunMethodRow(kRows[kRowRgbGouraud]);
}
void RenderRgbTextured() {
    ZD_RunMethodRow(kRows[kRowRgbTextured]);
}
void RenderRgbGouraudDyn() {
    ZD_RunMethodRow(kRows[kRowRgbGouraudDyn]);
}
void RenderRgbTexturedDyn() {
    ZD_RunMethodRow(kRows[kRowRgbTexturedDyn]);
}

const ZD_METHOD_ROW* ZD_BaseMethodRow(ZD_RENDER_METHOD method) {
    // Must list the functions in kRows order, since a match at position i here is returned as
    // &kRows[i].
    static constexpr ZD_RENDER_METHOD kMethods[kRowCount] = {
        RenderWireframe,           RenderCflat,
        RenderFlat,                RenderCgouraud,
        RenderGouraud,             RenderTextured,
        RenderXtextured,           RenderCflatTextured,
        RenderXcflatTextured,      RenderFlatTextured,
        RenderXflatTextured,       RenderCgouraudTextured8,
        RenderXcgouraudTextured8,  RenderGouraudTextured8,
        RenderXgouraudTextured8,   RenderTranslucentTextured,
        RenderXtranslucentTextured, RenderLightmapAdd,
        RenderLightmapTimes,       RenderTranslucentGouraud,
        RenderTransgourTextured,   RenderRgbGouraud,
        RenderRgbTextured,         RenderRgbGouraudDyn,
        RenderRgbTexturedDyn,
    };
    // A linear search by function address over the 25 entries, where the first match wins; a
    // method not in this table, or nullptr, gives nullptr.
    for (int i = 0; i < kRowCount; ++i)
        if (kMethods[i] == method) return &kRows[i];
    return nullptr;
}

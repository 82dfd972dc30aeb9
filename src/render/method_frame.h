// The common frame of the rendering methods. A method is one row of data (its state id, its
// frame kind, the states it sets and where its vertex colours, alpha and coordinates come from);
// ZD_RunMethodRow turns the current material into device states and fills the current triangle's
// screen vertices from such a row, with the state cache, the material binding, environment
// mapping and the vertex-fill sources every method shares.
#pragma once

#include <cstdint>
#include <span>

#include "engine/math/screen_vertex.h"
#include "platform/d3d8/d3d8.h"

// When a state of a row is set: every condition bit must hold (none: always).
enum ZD_STATE_CONDITION : uint8_t {
    ZD_WHEN_ALL = 0,
    ZD_WHEN_HW = 0x01,          // in the hardware pipeline (transform mode 1) only
    ZD_WHEN_AB = 0x02,          // only when the device can blend Gouraud alpha (alphaBlend)
    ZD_WHEN_NOAB = 0x04,        // only when it cannot
    ZD_WHEN_OPAQUE = 0x08,      // the material alpha is exactly 255
    ZD_WHEN_SEE_THROUGH = 0x10, // any other material alpha
    ZD_WHEN_FADED = 0x20,       // the fog blend switch last found a marked corner (fogBlend 1)
    ZD_WHEN_UNFADED = 0x40,     // any other fogBlend
};

// What a state of a row sets or does.
enum ZD_STATE_KIND : uint8_t {
    ZD_SET_RENDER_STATE, // state = value
    ZD_SET_COLOUR_OP,    // the stage's COLOROP, then COLORARG1 and COLORARG2 unless unset
    ZD_SET_ALPHA_OP,     // the stage's ALPHAOP, then ALPHAARG1 and ALPHAARG2 unless unset
    ZD_SET_STAGE_STATE,  // the stage's texture-stage state = value
    ZD_SET_BUMP_MATRIX,  // the stage's bump matrix and luminance scale from the material
    ZD_UNBIND_STAGE,     // the stage's texture unbound
    ZD_FOG_SWITCH,       // the fog blend switch: state = stage 0's alpha operation while blending
                         // (SELECTARG2 or SELECTARG1 of DIFFUSE); value 1: that operation only
    ZD_FORGET_FOG_BLEND, // fogBlend = -1, so that the next switch sends its states
    ZD_WHITE_COLOURS,    // r, g, b of the triangle's corners = 255 (software pipeline)
    ZD_WHITE_ALPHA,      // alpha of the triangle's corners = 255 (software pipeline)
    ZD_MARK_CORNERS,     // the corners' light stamps = 0xFFFF (software pipeline)
};

// An argument a stage operation leaves as it is.
#define ZD_ARG_UNSET 0xFFFFFFFFu

// One device state of a method's row.
struct ZD_METHOD_STATE {
    uint8_t when; // ZD_STATE_CONDITION
    uint8_t kind; // ZD_STATE_KIND
    uint8_t stage;
    uint32_t state; // the render state, or the stage operation
    uint32_t value; // the render state's value, or the operation's first argument
    uint32_t arg2;  // the operation's second argument
};

// A render state of a row.
constexpr ZD_METHOD_STATE ZD_RenderStateRow(uint8_t when, uint32_t state, uint32_t value) {
    return {when, ZD_SET_RENDER_STATE, 0, state, value, ZD_ARG_UNSET};
}
// A texture-stage state of a row.
constexpr ZD_METHOD_STATE ZD_StageStateRow(uint8_t stage, uint32_t state, uint32_t value,
                                           uint8_t when = ZD_WHEN_ALL) {
    return {when, ZD_SET_STAGE_STATE, stage, state, value, ZD_ARG_UNSET};
}
// A step of a row that is not a plain device state (bump matrix, unbinding, fog switch...).
constexpr ZD_METHOD_STATE ZD_ActionRow(uint8_t kind, uint8_t stage = 0, uint32_t state = 0,
                                       uint32_t value = 0, uint8_t when = ZD_WHEN_ALL) {
    return {when, kind, stage, state, value, ZD_ARG_UNSET};
}
// A stage's colour or alpha operation with its arguments (ZD_ARG_UNSET: not set).
constexpr ZD_METHOD_STATE ZD_ColourOpRow(uint8_t stage, uint32_t op, uint32_t arg1 = ZD_ARG_UNSET,
                                         uint32_t arg2 = ZD_ARG_UNSET, uint8_t when = ZD_WHEN_ALL) {
    return {when, ZD_SET_COLOUR_OP, stage, op, arg1, arg2};
}
constexpr ZD_METHOD_STATE ZD_AlphaOpRow(uint8_t stage, uint32_t op, uint32_t arg1 = ZD_ARG_UNSET,
                                        uint32_t arg2 = ZD_ARG_UNSET, uint8_t when = ZD_WHEN_ALL) {
    return {when, ZD_SET_ALPHA_OP, stage, op, arg1, arg2};
}

// How a method's set-up part binds textures and sets the cull mode.
enum ZD_METHOD_FRAME : uint8_t {
    ZD_FRAME_U,            // untextured, no cull set-up
    ZD_FRAME_U_CULL,       // untextured, cull set-up after the cached block (hardware pipeline)
    ZD_FRAME_U_ENV0,       // untextured, stage 0 and cull set-up before the cached block (hardware)
    ZD_FRAME_U_ENV0_BOUND, // the same, the material counted as bound on every set-up call
    ZD_FRAME_B,            // binds the material's textures when the material changes
    ZD_FRAME_B_RESET,      // the same, and a new binding makes the cached block run again
    ZD_FRAME_B_PLAIN,      // binds without stage or cull set-up
    ZD_FRAME_B_EVERY_PASS, // binds on every set-up call (each pass its texture), leaves none bound
};

// Where the vertex colours come from.
enum ZD_COLOUR_SOURCE : uint8_t {
    ZD_RGB_NONE,          // not written
    ZD_RGB_WHITE,         // 255
    ZD_RGB_MAT,           // the material colour
    ZD_RGB_K0_MAT,        // corner 0's intensity times the material colour, on all corners
    ZD_RGB_KI_MAT,        // each corner's intensity times the material colour
    ZD_RGB_FACE,          // the face lit once (F)
    ZD_RGB_VERTEX,        // each corner lit once per material (V)
    ZD_RGB_VERTEX_KI,     // V, lit again by the next face when the corner intensity was added (V')
    ZD_RGB_VERTEX_N,      // V without the corner intensity (Vn)
    ZD_RGB_PACKED,        // the corners' packed colours (RGB)
    ZD_RGB_PACKED_LIT,    // the packed colours plus vertex light, every corner every face (RGB+L)
    ZD_RGB_VERTEX_STAR,   // V, the corners stamped to be lit again by the next face (V*)
    ZD_RGB_VERTEX_N_STAR, // Vn, the corners stamped to be lit again by the next face (Vn*)
    ZD_RGB_WHITE_STAMPED, // 255; the corners not yet handled for this material are stamped
    ZD_RGB_FADED_ALPHA,   // each corner's alpha after the fade (a white that dissolves)
};

// Where the vertex alpha comes from.
enum ZD_ALPHA_SOURCE : uint8_t {
    ZD_ALPHA_NONE,      // not written
    ZD_ALPHA_WHITE,     // 255
    ZD_ALPHA_MAT,       // the material alpha
    ZD_ALPHA_MAT_LIT,   // the material alpha in the corners that the colour source handles now
    ZD_ALPHA_WHITE_LIT, // 255 in the corners that the colour source handles now
    ZD_ALPHA_WATER_LIT, // in those corners: 255 where the face marks the corner opaque, else mat
};

// How a method fades its vertex alpha over the fog range.
enum ZD_FADE : uint8_t {
    ZD_FADE_NONE,
    ZD_FADE_RELIT,       // the corners that the colour source handles now
    ZD_FADE_ALL,         // all three corners, after their colours and alphas
    ZD_FADE_ALL_STAMPED, // all three, a corner left unfaded stamped with the material index
};

// The order of a method's two parts.
enum ZD_METHOD_ORDER : uint8_t {
    ZD_SET_UP_FIRST,
    ZD_FILL_FIRST,
};

// Texture coordinates a method fills (bits).
#define ZD_UV0 0x01     // stage 0: the face's, or environment-mapped by stage 0's axis
#define ZD_UV1_ENV 0x02 // extra set 0, environment-mapped by stage 1 when its flag is set
#define ZD_UV2_ENV 0x04 // extra set 1, environment-mapped by stage 2 when its flag is set
#define ZD_UVB_ENV 0x08 // the second texture's set (stage 1 + bump slot), environment-mapped

// One rendering method as data.
struct ZD_METHOD_ROW {
    const char* name = nullptr; // "RenderTextured"
    int32_t stateId = 0;        // kept in cachedState while its block holds
    uint8_t frame = ZD_FRAME_U; // ZD_METHOD_FRAME
    uint8_t bindStages = 0;     // bit k: stage k's set-up on binding (hardware)
    std::span<const ZD_METHOD_STATE> everyCall = {};  // set on every set-up call
    std::span<const ZD_METHOD_STATE> block = {};      // the cached block
    std::span<const ZD_METHOD_STATE> shared = {};     // a shared set ending the block (cut-out set)
    uint8_t rgb = ZD_RGB_NONE;                        // ZD_COLOUR_SOURCE
    uint8_t alpha = ZD_ALPHA_NONE;                    // ZD_ALPHA_SOURCE
    uint8_t coords = 0;                               // ZD_UV0, ZD_UV1_ENV, ZD_UV2_ENV, ZD_UVB_ENV
    uint8_t fade = ZD_FADE_NONE;                      // ZD_FADE
    uint8_t order = ZD_SET_UP_FIRST;                  // ZD_METHOD_ORDER
    std::span<const ZD_METHOD_STATE> afterBlock = {}; // every set-up call after the cached block
    // Non-empty: a two-pass method, whose block is pass 1 and this pass 2. Its pass states are
    // sent on every set-up call, and the cache then holds no method.
    std::span<const ZD_METHOD_STATE> secondPass = {};
};

// The cut-out states of the X types, with the alphaBlend capability only: the texture's alpha,
// alpha test at 1 or more, source alpha over inverse source alpha.
inline constexpr ZD_METHOD_STATE zdCutOutStates[] = {
    ZD_AlphaOpRow(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE, ZD_ARG_UNSET, ZD_WHEN_AB),
    ZD_RenderStateRow(ZD_WHEN_AB, D3DRS_ALPHABLENDENABLE, 1),
    ZD_RenderStateRow(ZD_WHEN_AB, D3DRS_SRCBLEND, D3DBLEND_SRCALPHA),
    ZD_RenderStateRow(ZD_WHEN_AB, D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA),
    ZD_RenderStateRow(ZD_WHEN_AB, D3DRS_ALPHATESTENABLE, 1),
    ZD_RenderStateRow(ZD_WHEN_AB, D3DRS_ALPHAREF, 1),
    ZD_RenderStateRow(ZD_WHEN_AB, D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL),
};

// Runs a method's row for the current triangle: its set-up part when the render state's
// setStates is 1 (binding, every-call states, cached block, cull set-up as its frame says), then
// its vertex fill when computeVertexData is 1.
void ZD_RunMethodRow(const ZD_METHOD_ROW& row);
// The set-up part alone.
void ZD_SetUpMethod(const ZD_METHOD_ROW& row);
// The vertex fill alone.
void ZD_FillMethodVertices(const ZD_METHOD_ROW& row);

// The hardware pipeline's coordinate set-up of stage k: the face's set k, or coordinates from the
// camera-space normal through the environment matrix of the stage's axis.
void ZD_SetUpStageCoordinates(int stage);
// The same for a stage that shows the material's texture `source` (pass 2 of a two-pass method
// draws the second texture on stage 0): that texture's coordinate set, environment flag and axis.
void ZD_SetUpStageCoordinatesFrom(int stage, int source);
// The current material's bump matrix and luminance scale on a stage (each float as its bits).
void ZD_SetBumpMatrix(IDirect3DDevice8* device, DWORD stage);
// The hardware pipeline's cull mode for the current material (none when two-sided, clockwise in
// a mirrored view, else counter-clockwise).
void ZD_SetUpCullMode();

// Environment coordinates of one corner from its turned normal by an axis (0, 1 or 2); false for
// another axis, which leaves the coordinates as they were.
bool ZD_EnvironmentCoordinates(const int16_t turnedNormal[3], int axis, float* u, float* v);
// Extra set stage - 1 of the current face, environment-mapped by stage 1 or 2 when the material
// asks for it: the coordinates go into per-triangle scratch that the render state's cursor of the
// set then points at (the submission, the clipper and the deferred list read them there), so the
// segment's stored sets are never written. A set the segment does not have is skipped.
void ZD_FillEnvironmentLayer(int stage);

// The fog fade of one screen vertex: its alpha shrinks with its depth in the fog range; a vertex
// past the start is marked 0xFFFF (lit for this face only), another one keeps its stamp, or gets
// the material index when `stamp`.
void ZD_FogFadeVertex(ZD_SCREEN_VERTEX* v, bool stamp);
// The fog blend switch: blending on (source alpha over inverse source alpha, stage 0's alpha from
// the vertices by `alphaOp`) when a corner of the current triangle is marked, off when none is;
// sent only when that differs from what it sent last. With `alphaOnly` it changes stage 0's alpha
// operation alone. A call that did not fill a software triangle (the hardware pipeline, the
// deferred flush) has no current corners and counts as unmarked.
void ZD_FogBlendSwitch(uint32_t alphaOp, bool alphaOnly);

// The state id RenderLightmapAdd leaves after switching depth writes and fog off.
#define ZD_LIGHTMAP_ADD_STATE 69
// After a triangle is drawn: when the method left the light-map-add state, depth writes go on
// again, and fog when it is enabled and the device can fog; the cache then holds no method.
// Every drawing path calls it, whatever the triangle's type.
void ZD_RestoreLightmapAddState();

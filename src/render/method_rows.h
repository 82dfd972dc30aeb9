// Shorthands for writing the rendering methods' rows: render states under their conditions, the
// stage operations the rows use most, and the joining of state lists into one cached block.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>

#include "render/method_frame.h"

namespace zd_rows {

constexpr uint32_t kUnset = ZD_ARG_UNSET;

constexpr ZD_METHOD_STATE All(uint32_t state, uint32_t value) {
    return ZD_RenderStateRow(ZD_WHEN_ALL, state, value);
}
constexpr ZD_METHOD_STATE Hw(uint32_t state, uint32_t value) {
    return ZD_RenderStateRow(ZD_WHEN_HW, state, value);
}
constexpr ZD_METHOD_STATE Ab(uint32_t state, uint32_t value) {
    return ZD_RenderStateRow(ZD_WHEN_AB, state, value);
}
// A render state under several conditions at once.
constexpr ZD_METHOD_STATE When(uint8_t when, uint32_t state, uint32_t value) {
    return ZD_RenderStateRow(when, state, value);
}

// Stage operations as the rows write them: s0 MODULATE(TEXTURE, DIFFUSE) and the like.
constexpr ZD_METHOD_STATE Colour(uint8_t stage, uint32_t op, uint32_t arg1 = kUnset,
                                 uint32_t arg2 = kUnset, uint8_t when = ZD_WHEN_ALL) {
    return ZD_ColourOpRow(stage, op, arg1, arg2, when);
}
constexpr ZD_METHOD_STATE Alpha(uint8_t stage, uint32_t op, uint32_t arg1 = kUnset,
                                uint32_t arg2 = kUnset, uint8_t when = ZD_WHEN_ALL) {
    return ZD_AlphaOpRow(stage, op, arg1, arg2, when);
}
constexpr ZD_METHOD_STATE Disable(uint8_t stage) {
    return ZD_ColourOpRow(stage, D3DTOP_DISABLE);
}
constexpr ZD_METHOD_STATE AlphaDisable(uint8_t stage) {
    return ZD_AlphaOpRow(stage, D3DTOP_DISABLE);
}
// BUMPENVLOFFSET 0.0 of a bump stage.
constexpr ZD_METHOD_STATE BumpOffsetZero(uint8_t stage) {
    return ZD_StageStateRow(stage, D3DTSS_BUMPENVLOFFSET, std::bit_cast<uint32_t>(0.0f));
}

constexpr ZD_METHOD_STATE S0SelectDiffuse = Colour(0, D3DTOP_SELECTARG1, D3DTA_DIFFUSE);
constexpr ZD_METHOD_STATE S0SelectTexture = Colour(0, D3DTOP_SELECTARG1, D3DTA_TEXTURE);
constexpr ZD_METHOD_STATE S0Modulate = Colour(0, D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE);
constexpr ZD_METHOD_STATE S0AlphaDisable = AlphaDisable(0);
constexpr ZD_METHOD_STATE S0AlphaDiffuse = Alpha(0, D3DTOP_SELECTARG2, kUnset, D3DTA_DIFFUSE);
constexpr ZD_METHOD_STATE S1Disable = Disable(1);

// The steps of the fog methods.
constexpr ZD_METHOD_STATE ForgetFogBlend = ZD_ActionRow(ZD_FORGET_FOG_BLEND);
constexpr ZD_METHOD_STATE WhiteColours = ZD_ActionRow(ZD_WHITE_COLOURS);
constexpr ZD_METHOD_STATE WhiteAlpha = ZD_ActionRow(ZD_WHITE_ALPHA);
constexpr ZD_METHOD_STATE MarkCorners = ZD_ActionRow(ZD_MARK_CORNERS);
// The fog blend switch, stage 0's alpha from the vertices by SELECTARG2 (or SELECTARG1).
constexpr ZD_METHOD_STATE FogSwitch = ZD_ActionRow(ZD_FOG_SWITCH, 0, D3DTOP_SELECTARG2);
constexpr ZD_METHOD_STATE FogSwitchArg1 = ZD_ActionRow(ZD_FOG_SWITCH, 0, D3DTOP_SELECTARG1);
// The switch of a type that keeps its own blending: stage 0's alpha operation only.
constexpr ZD_METHOD_STATE FogSwitchAlphaOnly = ZD_ActionRow(ZD_FOG_SWITCH, 0, D3DTOP_SELECTARG2, 1);
// The material's bump matrix and scale on a stage, on every set-up call.
constexpr ZD_METHOD_STATE BumpMatrix(uint8_t stage) {
    return ZD_ActionRow(ZD_SET_BUMP_MATRIX, stage);
}

// Lists joined into one, in order.
template <size_t... N> constexpr auto Join(const std::array<ZD_METHOD_STATE, N>&... parts) {
    std::array<ZD_METHOD_STATE, (N + ... + 0)> all{};
    size_t at = 0;
    ((at = (size_t)(std::copy(parts.begin(), parts.end(), all.begin() + at) - all.begin())), ...);
    return all;
}
// A list of states as an array that Join takes.
template <typename... S> constexpr auto List(const S&... states) {
    return std::array<ZD_METHOD_STATE, sizeof...(S)>{states...};
}

} // namespace zd_rows

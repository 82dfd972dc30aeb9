// The shader-stage rendering method, colour waves and stage frames.
#include "bsp/bsp_shader_state.h"

#include <cmath>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "engine/textures/texture_selection.h"
#include "engine/textures/texture_table.h"
#include "render/method_frame.h"

namespace {

// The state id the method leaves in the renderer's cache.
constexpr int32_t kShaderStateId = 200;
// The factor the shader compiler's waves turn by (a cycle is 6.28, not 2 pi).
constexpr float kCycle = 6.28f;

void SetStage(IDirect3DDevice8* d, DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    d->SetTextureStageState(stage, type, value);
}

// The stage's texture-coordinate modifiers as a 2D texture transform on stage 0.
void SetTextureTransform(IDirect3DDevice8* d, const SHADER_STAGE& st, float time) {
    const uint32_t flags = st.modifierFlags;
    ZD_MATRIX m;
    if (!flags) {
        ZD_MatrixIdentity(&m);
        d->SetTransform(D3DTS_TEXTURE0, (const D3DMATRIX*)&m);
        SetStage(d, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        return;
    }
    // Rotation first moves the coordinates by -0.5 and back after turning, so it turns about the
    // texture centre.
    if (flags & SHADER_TC_ROTATE)
        ZD_MatrixTranslation(&m, -0.5f, -0.5f, 0);
    else
        ZD_MatrixIdentity(&m);
    SetStage(d, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    // A coordinate goes through m first, then through the next step.
    auto then = [&m](const ZD_MATRIX& next) {
        const ZD_MATRIX first = m;
        zdMath.ZD_MatrixMultiply(&next, &first, &m);
    };
    ZD_MATRIX step;
    if (flags & SHADER_TC_ROTATE) {
        // Turns about the z axis by time times the stage's rotation speed.
        ZD_MatrixRotation(&step, 0, 0, time * st.rotationSpeed);
        then(step);
        ZD_MatrixTranslation(&step, 0.5f, 0.5f, 0);
        then(step);
    }
    if (flags & SHADER_TC_SCALE) {
        ZD_MatrixScale(&step, st.scale[0], st.scale[1], 1);
        then(step);
    }
    if (flags & SHADER_TC_STRETCH) {
        const float* w = st.stretchWave;
        // f is the fractional phase. Example: w = {0, 1, 0, 1} at time 0 gives sx = 1 and sy =
        // sin(1.57) * 0.2 + 1, about 1.2, a quarter cycle later.
        float f = (time + w[2]) * w[3];
        f -= std::floor(f);
        const float sx = (std::sin(f * kCycle) * w[1] + w[0]) * 0.2f + 1.0f;
        const float sy = (std::sin((f + 0.25f) * kCycle) * w[1] + w[0]) * 0.2f + 1.0f;
        ZD_MatrixScale(&step, sx, sy, 1);
        then(step);
    }
    if (flags & SHADER_TC_SCROLL) {
        // The offset grows with time, so the texture scrolls at a steady rate.
        ZD_MatrixTranslation(&step, time * st.scroll[0], time * st.scroll[1], 0);
        then(step);
    }
    // Two coordinates (u, v, 1) take their translation from the third row.
    m.m[8] = m.m[12];
    m.m[9] = m.m[13];
    m.m[12] = m.m[13] = 0;
    d->SetTransform(D3DTS_TEXTURE0, (const D3DMATRIX*)&m);
}

// The blend pair of the stage, when the device blends.
void SetStageBlend(IDirect3DDevice8* d, const SHADER_STAGE& st, bool lightmapStage) {
    // ONE / ZERO writes the source as it is, so blending is switched off.
    if (st.sourceBlend == D3DBLEND_ONE && st.destinationBlend == D3DBLEND_ZERO) {
        d->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        return;
    }
    d->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    d->SetRenderState(D3DRS_SRCBLEND, (DWORD)st.sourceBlend);
    d->SetRenderState(D3DRS_DESTBLEND, (DWORD)st.destinationBlend);
    SetStage(d, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    SetStage(d, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    // A stage that is not a lightmap stage stops here, with its alpha taken from the texture.
    if (!lightmapStage) return;
    // A lightmap stage multiplies what lies in the frame buffer.
    SetStage(d, 0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    // ZERO / SRCCOLOR gives destination times source colour; the source is the texture times a
    // white factor.
    d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
    d->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_SRCCOLOR);
    SetStage(d, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(d, 0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    d->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFFFFFFFFu);
}

} // namespace

float BspClockSeconds() {
    // The clock counts 60 ticks a second: 90 ticks give 1.5 seconds.
    return (float)bspEngine.clock * (1.0f / 60.0f);
}

int ShaderWaveValue(int type, const float wave[4], float time) {
    // The phase is (time + wave[2]) * wave[3], and f is its fractional part in [0, 1).
    float t = (time + wave[2]) * wave[3];
    const float f = t - std::floor(t);
    float d;
    // 3 sine, 4 triangle, 5 rising ramp, 6 falling ramp, 7 square; any other type gives d = 0.
    switch (type) {
    case 3:
        d = std::sin(f * kCycle);
        break;
    case 4:
        d = f < 0.5f ? 2 * f : 2 - 2 * f;
        break;
    case 5:
        d = f;
        break;
    case 6:
        d = 1 - f;
        break;
    case 7:
        d = f < 0.5f ? -1.0f : 1.0f;
        break;
    default:
        d = 0;
        break;
    }
    // Example: type 5 with wave[0] = 0.5 and wave[1] = 0.5 at f = 0.5 gives (0.25 + 0.5) * 255 =
    // 191.25, so 191.
    const float value = (d * wave[1] + wave[0]) * 255.0f;
    // Also sends a NaN to 0, because the comparison is false for it.
    if (!(value > 0)) return 0;
    if (value > 255) return 255;
    return (int)value;
}

int32_t ShaderStageTexture(const SHADER_STAGE* st, int32_t clock, int32_t lightmapTexture) {
    if (st->frameCount >= 2) {
        // Frames per second times ticks over 60, wrapped into the frame list either way round.
        const int64_t step = (int64_t)st->frameFrequency * clock / 60;
        int64_t frame = step % st->frameCount;
        // C++ keeps the sign of % for negative values, so a negative step is moved back into the
        // range 0 to frameCount - 1.
        if (frame < 0) frame += st->frameCount;
        return st->frameTextures[frame];
    }
    if (st->frameCount == 1) return st->frameTextures[0];
    // A stage with no frames draws the face's lightmap.
    return lightmapTexture;
}

void SetShaderStageColour(const SHADER_STAGE* st, float time) {
    IDirect3DDevice8* d = zdEngine.device;
    SetStage(d, 0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    // Generator 1 takes the colour from the vertices, with lighting off.
    if (st->colourGenerator == 1) {
        SetStage(d, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        SetStage(d, 0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        d->SetRenderState(D3DRS_COLORVERTEX, TRUE);
        d->SetRenderState(D3DRS_LIGHTING, FALSE);
        d->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
        return;
    }
    d->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, FALSE);
    SetStage(d, 0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage(d, 0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    DWORD factor = 0xFFFFFFFFu;
    // Generators 3 to 7 give a grey from the wave, repeated in all four bytes, alpha included:
    // 0x80 becomes 0x80808080. All other generators stay white.
    if (st->colourGenerator >= 3 && st->colourGenerator <= 7) {
        const DWORD v = (DWORD)ShaderWaveValue(st->colourGenerator, st->colourWave, time);
        factor = v << 24 | v << 16 | v << 8 | v;
    }
    d->SetRenderState(D3DRS_TEXTUREFACTOR, factor);
}

// Reads the shader entry and stage DrawBspSurface set; it returns without touching the device when
// either is missing or out of range.
void BspShaderRenderState() {
    ZD_RENDER_STATE& rs = zdRenderState;
    IDirect3DDevice8* d = zdEngine.device;
    const int32_t entry = bspEngine.currentShader, stageIndex = bspEngine.currentStage;
    if (!d || !rs.material || entry < 0 || entry >= BSP_MAX_SHADERS) return;
    const BSP_COMPILED_SHADER* shader = bspEngine.shaders.entries[entry].shader;
    if (!shader || stageIndex < 0 || stageIndex >= SHADER_MAX_STAGES) return;
    const SHADER_STAGE& st = shader->stages[stageIndex];
    // Stages without frames draw the lightmap (see ShaderStageTexture); only stages 0 to 6 are
    // treated so.
    const bool lightmapStage = stageIndex < 7 && st.frameCount == 0;
    const bool hardware = rs.transformMode == 1;
    const float time = BspClockSeconds();
    rs.layerSetCount = 0;
    // textures[0] holds the stage's texture, which DrawBspSurface wrote before calling.
    if (rs.setStates) {
        const int32_t texture = rs.material->textures[0];
        ZDGFX_SelectTexture(texture);
        if (lightmapStage && texture >= 0 && texture < zdTextures.textureCapacity &&
            zdTextures.textureTable && zdTextures.textureTable[texture].name) {
            // The lightmap is loaded for stage 1; here it is the stage's only texture, read
            // through the lightmap coordinates.
            ZD_TEXTURE& record = zdTextures.textureTable[texture];
            const uint8_t stage = record.stage;
            record.stage = 0;
            ZDGFX_SelectTexture(texture);
            record.stage = stage;
            SetStage(d, 0, D3DTSS_TEXCOORDINDEX, 1);
        }
        rs.boundMaterial = rs.material;
        if (hardware) {
            SetStage(d, 0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            SetStage(d, 1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
            ZD_SetUpCullMode();
        }
        // The states below change from stage to stage, so nothing cached before this stage is
        // reused.
        rs.cachedState = -1;
    }
    if (st.alphaFunction != 0) {
        SetStage(d, 0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        SetStage(d, 0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    } else {
        SetStage(d, 0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
    SetShaderStageColour(&st, time);
    SetStage(d, 1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    SetStage(d, 1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, st.depthWrite ? TRUE : FALSE);
    d->SetRenderState(D3DRS_ZFUNC, (DWORD)st.depthFunction);
    // Function 1 passes alpha above 0; function 2 passes alpha of 0x80 or more.
    if (st.alphaFunction == 1 || st.alphaFunction == 2) {
        d->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        d->SetRenderState(D3DRS_ALPHAREF, st.alphaFunction == 1 ? 0 : 0x80);
        d->SetRenderState(D3DRS_ALPHAFUNC,
                          st.alphaFunction == 1 ? D3DCMP_GREATER : D3DCMP_GREATEREQUAL);
    } else {
        d->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    }
    d->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    // Texture transforms are set only on the hardware path.
    if (hardware) SetTextureTransform(d, st, time);
    if (zdEngine.alphaBlend) SetStageBlend(d, st, lightmapStage);
    // Differs from type 249's id, so BspLightmapRenderState sets its full block again after a
    // shader face.
    rs.cachedState = kShaderStateId;
}

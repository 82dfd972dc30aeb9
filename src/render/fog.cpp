// Fog and transform mode.
#include "render/fog.h"

#include <bit>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"

namespace {

// The device fogs when it has table or vertex fog.
bool DeviceFogs() {
    return zdEngine.device && (zdEngine.fogTable || zdEngine.fogVertex);
}

} // namespace

void ZD_SetFogColor(uint32_t colour) {
    int32_t* fog = zdRenderState.fogColour;
    fog[0] = (int32_t)(colour >> 24);
    fog[1] = (int32_t)((colour >> 16) & 0xFF);
    fog[2] = (int32_t)((colour >> 8) & 0xFF);
    if (!DeviceFogs()) return;
    zdEngine.device->SetRenderState(D3DRS_FOGCOLOR, D3DCOLOR_ARGB(255, fog[0], fog[1], fog[2]));
}

void ZD_EnableFog(int on) {
    zdSettings.fogEnabled = (uint8_t)on;
    if (!DeviceFogs()) return;
    zdEngine.device->SetRenderState(D3DRS_FOGENABLE, (DWORD)on);
}

float ZD_FogFactor(float z, bool* inFog) {
    const ZD_SETTINGS& s = zdSettings;
    float f = 0.0f;
    if (z > s.fogEnd) {
        f = 1.0f;
    } else if (z > s.fogStart) {
        f = (z - s.fogStart) * s.fogScale;
        if (f > 1.0f) f = 1.0f;
    }
    if (inFog) *inFog = z > s.fogEnd || z > s.fogStart;
    return f;
}

void ZD_SetFogRange(float start, float end) {
    zdSettings.fogStart = start;
    zdSettings.fogEnd = end;
    zdSettings.fogScale = 1.0f / (end - start);
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    const DWORD startBits = std::bit_cast<DWORD>(start), endBits = std::bit_cast<DWORD>(end);
    if (zdEngine.fogTable) {
        device->SetRenderState(D3DRS_FOGSTART, startBits);
        device->SetRenderState(D3DRS_FOGEND, endBits);
        device->SetRenderState(D3DRS_FOGDENSITY, 1);
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
    } else if (zdEngine.fogVertex) {
        device->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_NONE);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
        device->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
        device->SetRenderState(D3DRS_FOGSTART, startBits);
        device->SetRenderState(D3DRS_FOGEND, endBits);
    }
}

void ZD_ApplyTransformMode(int on) {
    zdRenderState.cachedState = -1;
    zdRenderState.boundMaterial = nullptr;
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    if (on) {
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        return;
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_NORMALIZENORMALS, FALSE);
    // A material's pixel shader that the hardware path left bound would colour every pixel the
    // software pipeline draws after it: sprites, particles, sorted triangles.
    device->SetPixelShader(0);
    for (DWORD stage = 0; stage < 8; ++stage)
        device->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, stage);
    // A specular material of the hardware pipeline leaves specular on; the software pipeline's
    // vertex fog travels in the specular colour, which must not be added to the pixels.
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
}

void ZD_SetTransformMode(int on) {
    if (on == zdRenderState.transformMode) return;
    zdRenderState.transformMode = on;
    ZD_ApplyTransformMode(on);
}

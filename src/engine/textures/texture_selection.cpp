// Texture selection and device palettes.
#include "engine/textures/texture_selection.h"

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/render_state.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"

namespace {

// The record of index n, or null for an index outside the table or a free slot.
ZD_TEXTURE* Record(int n) {
    const ZD_TEXTURE_STATE& s = zdTextures;
    if (!s.textureTable || n < 0 || n >= s.textureCapacity || !s.textureTable[n].name)
        return nullptr;
    return &s.textureTable[n];
}

// The one-texel white texture that stands in for a texture whose image did not load, and the
// device it belongs to.
IDirect3DTexture8* blankTexture = nullptr;
IDirect3DDevice8* blankDevice = nullptr;

// The white stand-in on the current device, made at its first use; null when it cannot be made.
IDirect3DTexture8* BlankTexture(IDirect3DDevice8* device) {
    if (blankTexture && blankDevice == device) return blankTexture;
    ZD_ReleaseBlankTexture();
    IDirect3DTexture8* texture = nullptr;
    if (FAILED(device->CreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture)))
        return nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        texture->Release();
        return nullptr;
    }
    *(DWORD*)locked.pBits = 0xFFFFFFFF;
    texture->UnlockRect(0);
    blankTexture = texture;
    blankDevice = device;
    return texture;
}

// Binds texture n to a stage (the first on single-texture devices and for several passes, and
// never beyond the device's last texture stage).
void SelectTextureAt(int n, int stage) {
    ZD_TEXTURE* record = Record(n);
    IDirect3DDevice8* device = zdEngine.device;
    if (!record || !device) return;
    if (zdSettings.singleTexture || zdRenderState.passCount > 1) stage = 0;
    if (stage > zdSettings.maxSimultaneousTextures - 1)
        stage = zdSettings.maxSimultaneousTextures - 1;
    if (stage < 0) stage = 0;
    IDirect3DTexture8* texture =
        zdEngine.currentAdapter == zdEngine.adapterChoice ? record->texture : record->secondTexture;
    // A texture whose image did not load draws white, so its faces show the material's colour
    // the same way every time: returning early would leave whatever image the stage held
    // before, another model's texture.
    if (!record->texture) texture = BlankTexture(device);
    else if (record->format == ZD_TEXFMT_P_8) device->SetCurrentTexturePalette((UINT)n);
    HRESULT hr = device->SetTexture((DWORD)stage, texture);
    if (FAILED(hr)) {
        ZD_LOG_D3D(hr);
        ZD_FatalError("Can't set texture stage", "ZDGFX_SelectTexture");
    }
    record->lastUsedFrame = zdTextures.frameCounter;
}

} // namespace

void ZD_ReleaseBlankTexture() {
    if (blankTexture) blankTexture->Release();
    blankTexture = nullptr;
    blankDevice = nullptr;
}

void ZDGFX_SelectTexture(int n) {
    if (ZD_TEXTURE* record = Record(n)) SelectTextureAt(n, record->stage);
}

void ZD_SelectMaterialTextures(const ZD_MATERIAL* material) {
    if (!material) return;
    const int* t = material->textures;
    int sets = zdRenderState.layerSetCount;
    if (sets > ZD_MATERIAL_STAGES - 1) sets = ZD_MATERIAL_STAGES - 1;
    const int pass = zdRenderState.pass;
    const bool bump = zdRenderState.bumpSlot != 0;
    // Several passes over extra coordinate sets: one texture a pass, the bump map (texture 1)
    // left out when the type has a bump slot.
    if (zdRenderState.passCount > 1 && sets >= 1 && pass >= 1 && pass <= ZD_MATERIAL_STAGES) {
        ZDGFX_SelectTexture(bump && pass == 2 ? t[2] : t[pass - 1]);
        return;
    }
    ZDGFX_SelectTexture(t[0]);
    if (!bump) {
        for (int i = 1; i <= sets; i++) ZDGFX_SelectTexture(t[i]);
        return;
    }
    // Without the bump map every later texture moves up one stage: texture 2 takes the bump
    // map's stage 1, where the method that replaced the bump method reads its second texture.
    for (int i = 2; i <= sets; i++) SelectTextureAt(t[i], i - 1);
}

void ZDGFX_SetTexturePalette(int n, int flag) {
    if (!flag) return;
    ZD_TEXTURE* record = Record(n);
    IDirect3DDevice8* device = zdEngine.device;
    if (!record || !record->palette || !device) return;
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; i++) {
        // Device palettes scale 6-bit components by 4 (63 becomes 252).
        entries[i].peRed = (BYTE)(record->palette[i * 3] * 4);
        entries[i].peGreen = (BYTE)(record->palette[i * 3 + 1] * 4);
        entries[i].peBlue = (BYTE)(record->palette[i * 3 + 2] * 4);
        entries[i].peFlags = 0;
    }
    device->SetCurrentTexturePalette((UINT)n);
    device->SetPaletteEntries((UINT)n, entries);
}

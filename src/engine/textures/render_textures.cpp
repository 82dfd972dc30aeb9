// Render textures and render targets.
#include "engine/textures/render_textures.h"

#include <cstdio>
#include <strings.h>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/textures/texture_table.h"

ZD_RENDER_TEXTURE_STATE zdRenderTextures;

namespace {

ZD_RENDER_TEXTURE* Entry(int n) {
    return n >= 0 && n < ZD_MAX_RENDER_TEXTURES ? &zdRenderTextures.renderTextures[n] : nullptr;
}

// Logs a failed device call and ends the program with a message.
[[noreturn]] void CreationFailure(HRESULT hr, const char* message) {
    ZD_LOG_D3D(hr);
    ZD_FatalError(message, "ZD_CreateRenderTexture");
}

// The display mode's format, which render textures take; logs when the adapter cannot render
// into a texture of it.
D3DFORMAT RenderTextureFormat(IDirect3DDevice8* device) {
    D3DDISPLAYMODE mode = {};
    device->GetDisplayMode(&mode);
    IDirect3D8* d3d = nullptr;
    D3DDEVICE_CREATION_PARAMETERS creation = {};
    if (SUCCEEDED(device->GetDirect3D(&d3d))) {
        device->GetCreationParameters(&creation);
        HRESULT hr =
            d3d->CheckDeviceFormat(creation.AdapterOrdinal, creation.DeviceType, mode.Format,
                                   D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, mode.Format);
        if (FAILED(hr)) ZD_LOG_D3D(hr);
        d3d->Release();
    }
    return mode.Format;
}

} // namespace

void ZD_ResetRenderTextureState() {
    zdRenderTextures = ZD_RENDER_TEXTURE_STATE{};
}

int ZD_CreateRenderTexture(int n, int width, int height, const char* name) {
    ZD_RENDER_TEXTURE* entry = Entry(n);
    IDirect3DDevice8* device = zdEngine.device;
    if (!entry || !device) return -1;
    // What the entry held goes first, or its texture and depth surface would be lost.
    if (entry->inUse) ZD_FreeRenderTexture(n);
    const int index = ZD_AllocateTextureSlot(name);
    if (index < 0) return -1;
    snprintf(entry->name, sizeof(entry->name), "%s", name ? name : "");
    ZD_TEXTURE& record = zdTextures.textureTable[index];
    record.stage = (uint8_t)zdTextures.textureStageOption;
    record.format = 0;
    record.width = width;
    record.height = height;
    record.uScale = record.vScale = 1.0f / 255.0f;

    const D3DFORMAT format = RenderTextureFormat(device);
    HRESULT hr = device->CreateTexture((UINT)width, (UINT)height, 1, D3DUSAGE_RENDERTARGET, format,
                                       D3DPOOL_DEFAULT, &record.texture);
    if (FAILED(hr)) CreationFailure(hr, "CreateSurface for render texture failed");
    entry->inUse = 1;
    entry->textureIndex = index;
    entry->keepOnReset = 0;
    entry->width = width;
    entry->height = height;
    entry->stage = zdTextures.textureStageOption & 0xFF;
    hr = device->CreateDepthStencilSurface((UINT)width, (UINT)height, D3DFMT_D16,
                                           D3DMULTISAMPLE_NONE, &entry->depthSurface);
    if (FAILED(hr)) CreationFailure(hr, "CreateSurface for texture failed");
    return index;
}

void ZD_ReleaseRenderTexture(int n) {
    ZD_RENDER_TEXTURE* entry = Entry(n);
    if (!entry || !entry->inUse) return;
    // By the entry's own index: another texture of the same name may come first in the table.
    // The slot must still hold the entry's texture (a table freed and made again holds others).
    const int index = entry->textureIndex;
    if (zdTextures.textureTable && index >= 0 && index < zdTextures.textureCapacity) {
        const char* name = zdTextures.textureTable[index].name;
        if (name && strncasecmp(name, entry->name, sizeof(entry->name) - 1) == 0)
            ZD_DeleteTextureIndex(index);
    }
    entry->textureIndex = -1;
    if (entry->depthSurface) entry->depthSurface->Release();
    entry->depthSurface = nullptr;
}

void ZD_FreeRenderTexture(int n) {
    ZD_RENDER_TEXTURE* entry = Entry(n);
    if (!entry || !entry->inUse) return;
    ZD_ReleaseRenderTexture(n);
    entry->inUse = 0;
}

void ZD_BindRenderTarget(IDirect3DSurface8* surface, IDirect3DSurface8* depth) {
    IDirect3DDevice8* device = zdEngine.device;
    HRESULT hr = device ? device->SetRenderTarget(surface, depth) : D3DERR_INVALIDCALL;
    if (FAILED(hr)) ZD_FatalError(ZD_D3DErrorString(hr), "Cannot set render target");
}

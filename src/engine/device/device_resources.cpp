// Releasing and restoring the device resources around a reset.
#include "engine/device/device_resources.h"

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/shaders/shader_declaration.h"
#include "engine/shaders/shaders.h"
#include "engine/textures/render_textures.h"
#include "engine/textures/texture_table.h"

void ZD_ReleaseDeviceResources() {
    for (int n = 0; n < ZD_MAX_RENDER_TEXTURES; n++) ZD_ReleaseRenderTexture(n);
    IDirect3DDevice8* device = zdEngine.device;
    if (!device) return;
    for (ZD_VERTEX_SHADER* s = zdShaders.vertexShaders; s; s = s->next)
        if (s->handle) device->DeleteVertexShader(s->handle);
    for (ZD_PIXEL_SHADER* s = zdShaders.pixelShaders; s; s = s->next)
        if (s->handle) device->DeletePixelShader(s->handle);
}

void ZD_RestoreDeviceResources() {
    // The reset device holds its default states and no textures: the rendering methods must set
    // theirs and bind again.
    zdRenderState.boundMaterial = nullptr;
    zdRenderState.cachedState = -1;
    const int stageOption = zdTextures.textureStageOption;
    for (int n = 0; n < ZD_MAX_RENDER_TEXTURES; n++) {
        const ZD_RENDER_TEXTURE& entry = zdRenderTextures.renderTextures[n];
        if (!entry.inUse || entry.keepOnReset) continue;
        zdTextures.textureStageOption = entry.stage;
        // The name is copied: creation writes the entry it reads it from.
        char name[sizeof(entry.name)];
        memcpy(name, entry.name, sizeof(name));
        ZD_CreateRenderTexture(n, entry.width, entry.height, name);
    }
    // Textures added later take the stage the program chose, not the last render texture's.
    zdTextures.textureStageOption = stageOption;
    // Handles from before the reset name nothing now, also where no shader can be made again.
    for (ZD_VERTEX_SHADER* s = zdShaders.vertexShaders; s; s = s->next) {
        s->handle = 0;
        DWORD parsed[ZD_MAX_DECLARATION_TOKENS];
        const DWORD* declaration = ZD_DefaultShaderDeclaration(s->flags);
        if (s->declarationText && s->declarationText[0]) {
            ZD_ParseShaderDeclaration(s->declarationText, parsed);
            declaration = parsed;
        }
        ZD_CreateVertexShader(s, declaration);
    }
    for (ZD_PIXEL_SHADER* s = zdShaders.pixelShaders; s; s = s->next) {
        s->handle = 0;
        ZD_CreatePixelShader(s);
    }
}

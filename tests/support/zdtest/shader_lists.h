// Frees the engine's shader lists in tests and harnesses that make shaders without starting and
// stopping the engine (whose shutdown would release them with the tracker).
#pragma once

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/shaders/shaders.h"

// Frees every vertex and pixel shader record with its texts and constants, deletes their device
// shaders when there is a device, and empties the lists.
inline void FreeShaderLists() {
    for (ZD_VERTEX_SHADER* s = zdShaders.vertexShaders; s;) {
        ZD_VERTEX_SHADER* next = s->next;
        if (s->handle && zdEngine.device) zdEngine.device->DeleteVertexShader(s->handle);
        for (void* p : {(void*)s->source, (void*)s->vertexFormatText, (void*)s->declarationText,
                        (void*)s->constants, (void*)s})
            if (p) ZD_FREE(p);
        s = next;
    }
    for (ZD_PIXEL_SHADER* s = zdShaders.pixelShaders; s;) {
        ZD_PIXEL_SHADER* next = s->next;
        if (s->handle && zdEngine.device) zdEngine.device->DeletePixelShader(s->handle);
        for (void* p : {(void*)s->source, (void*)s->constants, (void*)s})
            if (p) ZD_FREE(p);
        s = next;
    }
    ZD_ResetShaderState();
}

// Texture-table records made in code, as a load leaves them, for suites that need only a
// texture's name, scales and load options and no device texture.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/core/memory.h"
#include "engine/textures/texture_table.h"

// Fills the first free record (making a table of 16 when there is none) and returns its index;
// -1 when the table is full.
inline int32_t AddTextureRecord(const char* name, float uScale, float vScale, uint8_t stage = 0,
                                uint8_t format = 3, uint8_t multi = 0, uint8_t key = 0) {
    if (!zdTextures.textureTable) ZDGFX_InitTextures(16);
    for (int i = 0; i < zdTextures.textureCapacity; i++) {
        ZD_TEXTURE& t = zdTextures.textureTable[i];
        if (t.name) continue;
        t.name = (char*)ZD_MALLOC(strlen(name) + 1);
        strcpy(t.name, name);
        t.uScale = uScale;
        t.vScale = vScale;
        t.stage = stage;
        t.format = format;
        t.multiTexture = multi;
        t.colourKey = key;
        return i;
    }
    return -1;
}

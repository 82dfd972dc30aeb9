// The texture table: every texture of the running program in one growing table of records
// addressed by index, the load options copied into each new record, fitting images to the
// device's texture limits, adding textures from the four kinds of source, lookup and deletion
// by name, and loading texture files by their extension.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// One texture of the table; a null name marks a free slot.
struct ZD_TEXTURE {
    char* name;
    int32_t width;
    int32_t height;
    IDirect3DTexture8* texture;
    IDirect3DTexture8* secondTexture;
    float uScale;
    float vScale;
    uint8_t colourKey;
    int32_t lastUsedFrame;
    uint8_t* palette; // 768 bytes of 6-bit components, for textures made from 8-bit surfaces
    uint8_t stage;
    uint8_t format;
    uint8_t multiTexture;
};

// Records the table grows by when it is full.
#define ZD_TEXTURE_TABLE_GROWTH 100
// Longest texture path (folder and file name) in characters.
#define ZD_MAX_TEXTURE_PATH 255

// State of the texture table.
struct ZD_TEXTURE_STATE {
    ZD_TEXTURE* textureTable;
    int32_t textureCapacity;
    char* textureFolder; // prefix of every file name the loads open; null for none
    // load options, copied into each record as it is added
    int textureFormatOption;
    int textureStageOption;
    int textureMultiOption;
    uint8_t currentPalette[768];
    int32_t frameCounter;
};

extern ZD_TEXTURE_STATE zdTextures;

// Clears the state (no table, no folder, options 0, black palette) without releasing anything.
void ZD_ResetTextureState();

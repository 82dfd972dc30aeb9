// The terrain texture's pages: terrain.jpg cut into 16 x 16 pages of 128 x 128 texels, each a
// texture of its own ("tile-1", "tile0", ...) drawn by material page + 1, with a clean copy of
// its texels and a copy that the static shadows are baked into.
#pragma once

#include <cstddef>
#include <cstdint>

#include "level/terrain/terrain_geometry.h"

// One page of the terrain texture.
struct TERRAIN_PAGE {
    uint16_t* cleanPixels;        // 128 x 128 texels of the device texture, without shadows
    uint16_t* staticShadowPixels; // the same with the static shadows baked in
    int32_t texture;              // index in the texture table
    int32_t locked;               // 1 while the texture is locked for baking
    int32_t pitch;                // locked row pitch in texels
    uint16_t* lockedBits;         // texels of the locked texture
    int32_t staticShadow;         // 1 when the page holds static shadow
    int32_t dynamicShadow;        // 1 when it held dynamic shadow after the last dynamic bake
};

// The pages of the level's terrain and what their materials draw with.
struct TERRAIN_PAGE_STATE {
    TERRAIN_PAGE pages[TERRAIN_PAGE_COUNT]; // row-major
    int32_t pageTextures[TERRAIN_PAGE_COUNT];
    int32_t pageCount;     // pages per row, squared
    int32_t pageSize;      // texels per page side
    int32_t detailTexture; // texture index of detail.pcx, -1 for none
    float shadowLight[3];  // direction toward the light the shadows are cast by
};

extern TERRAIN_PAGE_STATE& terrainPages;

// Cuts terrain.jpg of the current folder into pages with their textures and materials (material
// 0 "NULL" without type, page k material k + 1). 1 on success; 0 with the reason in `message`
// when the image cannot be read, is not a terrain texture or a page cannot be made (the pages
// made so far stay for FreeTerrainPages). The shadows are initialized over the pages afterwards
// (InitializeShadows), by the level loader.
int CreateTerrainPages(char* message = nullptr, size_t messageSize = 0);
// The page material's shading, colour and specular.
void SetupPageMaterial(int32_t material);
// Frees every page's texel copies; the textures stay with the texture table.
void FreeTerrainPages();

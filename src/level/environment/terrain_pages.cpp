// Cutting the terrain texture into pages.
#include "level/environment/terrain_pages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/images/jpeg_files.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"
#include "level/terrain/terrain.h"
#include "platform/win32/files.h"
#include "render/shading_types.h"

namespace {

int Refuse(char* message, size_t messageSize, const char* text) {
    if (message && messageSize > 0) snprintf(message, messageSize, "%s", text);
    ZD_ErrorLog(text, nullptr);
    return 0;
}

// Copies page (px, py) of the whole texture into a 128 x 128 RGBA buffer, its last column and
// row taken from the pages to the right and below and its last corner texel from the page
// diagonally below, so that the four pages at a corner meet on one texel and neighbouring
// pages meet without a seam.
void CutPage(const uint8_t* image, int px, int py, uint8_t* page) {
    const int side = TERRAIN_TEXTURE_SIZE, size = TERRAIN_PAGE_SIZE;
    const int perRow = side / size;
    for (int y = 0; y < size; ++y)
        memcpy(page + (size_t)y * size * 4,
               image + (((size_t)py * size + y) * side + (size_t)px * size) * 4, (size_t)size * 4);
    // The world wraps: the last page of a row or column meets the first one.
    const int nextX = (px + 1) % perRow, nextY = (py + 1) % perRow;
    for (int y = 0; y < size; ++y)
        memcpy(page + ((size_t)y * size + size - 1) * 4,
               image + (((size_t)py * size + y) * side + (size_t)nextX * size) * 4, 4);
    memcpy(page + (size_t)(size - 1) * size * 4,
           image + ((size_t)nextY * size * side + (size_t)px * size) * 4, (size_t)size * 4);
    // The first row of the page below ends on that page's own last texel; the corner is the
    // first texel of the page after it, as the pages to the right and below have it.
    memcpy(page + ((size_t)size * size - 1) * 4,
           image + ((size_t)nextY * size * side + (size_t)nextX * size) * 4, 4);
}

// Copies the 16-bit texels of a page's texture into both copies; false when the texture cannot
// be locked or does not hold 16-bit texels of the page's size.
bool CopyPageTexels(TERRAIN_PAGE& page) {
    if (page.texture < 0 || page.texture >= zdTextures.textureCapacity) return false;
    IDirect3DTexture8* texture = zdTextures.textureTable[page.texture].texture;
    D3DSURFACE_DESC desc;
    if (!texture || FAILED(texture->GetLevelDesc(0, &desc)) ||
        (int)desc.Width != TERRAIN_PAGE_SIZE || (int)desc.Height != TERRAIN_PAGE_SIZE ||
        (desc.Format != D3DFMT_R5G6B5 && desc.Format != D3DFMT_X1R5G5B5 &&
         desc.Format != D3DFMT_A1R5G5B5 && desc.Format != D3DFMT_A4R4G4B4))
        return false;
    D3DLOCKED_RECT locked;
    if (FAILED(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY))) return false;
    const size_t row = TERRAIN_PAGE_SIZE * sizeof(uint16_t);
    for (int y = 0; y < TERRAIN_PAGE_SIZE; ++y) {
        const uint8_t* source = (const uint8_t*)locked.pBits + (size_t)y * locked.Pitch;
        memcpy((uint8_t*)page.cleanPixels + y * row, source, row);
        memcpy((uint8_t*)page.staticShadowPixels + y * row, source, row);
    }
    texture->UnlockRect(0);
    return true;
}

} // namespace

int CreateTerrainPages(char* message, size_t messageSize) {
    zdSettings.mipmapLevels = 1;
    ZD_SetTextureFormat(0);
    ZD_SetTextureStage(0);
    // Pages are materials 1 to 256 of a table the loader made; make room when it is smaller.
    while (zdMaterials.materialCount <= TERRAIN_PAGE_COUNT)
        if (!ZD_GrowMaterialTable()) return Refuse(message, messageSize, "Out of memory");
    ZD_MATERIAL& none = zdMaterials.materials[0];
    none = ZD_MATERIAL{};
    ZD_SetMaterialName(&none, "NULL");
    ZD_SetMaterialType(&none, NULL_TYPE);

    int width = 0, height = 0;
    errno = 0;
    uint8_t* image = ZD_LoadJPG("terrain.jpg", &width, &height);
    char text[256];
    if (!image) {
        // Why: a picture that will not read, or the system's reason for a file that cannot be.
        const int why = errno;
        const std::string reason = PathExists("terrain.jpg")
                                       ? ": it is no JPEG picture that can be read"
                                   : why ? std::string(": ") + strerror(why)
                                         : std::string();
        snprintf(text, sizeof text, "Cannot open terrain.jpg%s", reason.c_str());
        return Refuse(message, messageSize, text);
    }
    if (!CheckTerrainTextureSize("terrain.jpg", width, height, text, sizeof text)) {
        ZD_FREE(image);
        return Refuse(message, messageSize, text);
    }
    const int perRow = width / TERRAIN_PAGE_SIZE;
    terrainPages.pageSize = TERRAIN_PAGE_SIZE;
    terrainPages.pageCount = perRow * perRow;
    const size_t texels = (size_t)TERRAIN_PAGE_SIZE * TERRAIN_PAGE_SIZE;
    for (int k = 0; k < terrainPages.pageCount; ++k) {
        TERRAIN_PAGE& page = terrainPages.pages[k];
        page.cleanPixels = (uint16_t*)ZD_MALLOC(texels * sizeof(uint16_t));
        page.staticShadowPixels = (uint16_t*)ZD_MALLOC(texels * sizeof(uint16_t));
        uint8_t* buffer = (uint8_t*)ZD_MALLOC(texels * 4);
        if (!page.cleanPixels || !page.staticShadowPixels || !buffer) {
            if (buffer) ZD_FREE(buffer);
            ZD_FREE(image);
            return Refuse(message, messageSize, "Cannot allocate page data");
        }
        CutPage(image, k % perRow, k / perRow, buffer);
        char name[16];
        snprintf(name, sizeof name, "tile%i", k - 1);
        page.texture = ZDGFX_AddRGBATexture(name, buffer, TERRAIN_PAGE_SIZE, TERRAIN_PAGE_SIZE);
        terrainPages.pageTextures[k] = page.texture;
        if (!CopyPageTexels(page)) {
            ZD_FREE(image);
            return Refuse(message, messageSize, "Cannot lock terrain page");
        }
        ZD_MATERIAL& m = zdMaterials.materials[k + 1];
        m = ZD_MATERIAL{};
        ZD_SetMaterialName(&m, name);
        ZD_SetMaterialColor(&m, 255, 255, 255);
        ZD_SetMaterialTexture(&m, page.texture);
        ZD_SetMaterialEnvMap(&m, 0);
        ZD_SetMaterialAlpha(&m, 255);
        m.textures[1] = terrainPages.detailTexture;
        SetupPageMaterial(k + 1);
    }
    ZD_FREE(image);
    return 1;
}

void SetupPageMaterial(int32_t material) {
    if (material < 0 || material >= zdMaterials.materialCount) return;
    ZD_MATERIAL& m = zdMaterials.materials[material];
    ZD_SetMaterialType(&m, terrainState.vertexFormat == 1 ? T_TEXTURED : T_TEX_MODULATE);
    ZD_SetMaterialColor(&m, 255, 255, 255);
    ZD_SetMaterialAlpha(&m, 255);
    ZD_SetMaterialSpecular(&m, 0, 0, 0, 0);
}

void FreeTerrainPages() {
    for (TERRAIN_PAGE& page : terrainPages.pages) {
        if (page.cleanPixels) ZD_FREE(page.cleanPixels);
        if (page.staticShadowPixels) ZD_FREE(page.staticShadowPixels);
        page.cleanPixels = nullptr;
        page.staticShadowPixels = nullptr;
    }
    terrainPages.pageCount = 0;
}

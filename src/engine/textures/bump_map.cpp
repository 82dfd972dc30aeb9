// Bump maps: the slopes of an 8-bit height image in one of the device's bump formats.
#include "engine/textures/bump_map.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/images/image_surface.h"
#include "engine/images/mip_reduction.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"

namespace {

// The device format of an engine bump format.
D3DFORMAT BumpFormat(int format) {
    switch (format) {
    case ZD_TEXFMT_BUMPMAP_U5V5L6:
        return D3DFMT_L6V5U5;
    case ZD_TEXFMT_BUMPMAP_U8V8L8:
        return D3DFMT_X8L8V8U8;
    default:
        return D3DFMT_V8U8;
    }
}

// Writes the slopes of a height image (one height 0..63 a byte) into one locked level.
void WriteSlopes(D3DFORMAT format, const uint8_t* heights, int pitch, int width, int height,
                 uint8_t* target, int targetPitch) {
    // A neighbour outside the image is the nearest texel inside it.
    auto at = [&](int x, int y) -> int {
        x = x < 0 ? 0 : x >= width ? width - 1 : x;
        y = y < 0 ? 0 : y >= height ? height - 1 : y;
        return heights[(size_t)y * pitch + x];
    };
    for (int y = 0; y < height; y++) {
        uint8_t* row = target + (size_t)y * targetPitch;
        for (int x = 0; x < width; x++) {
            const int c = at(x, y), l = at(x - 1, y), r = at(x + 1, y);
            // A pit slopes down from its left side only, so that it does not read as flat.
            const int du = c < l && c < r ? l - c : l - r;
            const int dv = at(x, y - 1) - at(x, y + 1);
            switch (format) {
            case D3DFMT_L6V5U5: {
                // Luminance 32 of 63 in bits 10-15.
                const uint16_t word =
                    (uint16_t)(0x8000 | (((dv >> 3) & 31) << 5) | ((du >> 3) & 31));
                row[x * 2] = (uint8_t)word;
                row[x * 2 + 1] = (uint8_t)(word >> 8);
                break;
            }
            case D3DFMT_X8L8V8U8:
                // Half luminance, as the 16-bit form has.
                row[x * 4] = (uint8_t)(int8_t)du;
                row[x * 4 + 1] = (uint8_t)(int8_t)dv;
                row[x * 4 + 2] = 0x80;
                row[x * 4 + 3] = 0;
                break;
            default:
                row[x * 2] = (uint8_t)(int8_t)du;
                row[x * 2 + 1] = (uint8_t)(int8_t)dv;
                break;
            }
        }
    }
}

} // namespace

IDirect3DTexture8* InitBump(int format, IDirect3DSurface8* surface, int index,
                            const uint8_t* palette) {
    if (!surface) ZD_FatalError("Bump map image not loaded", "InitBump");
    // Heights are read through a palette; without one the current palette serves.
    if (!palette) palette = zdTextures.currentPalette;
    const D3DFORMAT d3dFormat = BumpFormat(format);
    const int width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface);
    const int levels = ZD_MipLevelCount(width, height);
    zdMipReduction.heightMode = 1;
    IDirect3DTexture8* texture = ZD_CreateManagedTexture(width, height, levels, d3dFormat);
    for (int i = 0; i < levels; i++) {
        IDirect3DSurface8* heights = ZD_ReduceSurface8(surface, i, ZD_REDUCE_AVERAGE, palette);
        if (!heights) break;
        int pitch, targetPitch;
        const auto* source = (const uint8_t*)ZD_LockSurface(heights, &pitch);
        uint8_t* target = ZD_LockTextureLevel(texture, i, &targetPitch);
        WriteSlopes(d3dFormat, source, pitch, width >> i, height >> i, target, targetPitch);
        texture->UnlockRect((UINT)i);
        ZD_UnlockSurface(heights);
        ZD_FreeSurface(heights);
    }
    zdMipReduction.heightMode = 0;
    if (zdTextures.textureTable && index >= 0 && index < zdTextures.textureCapacity)
        zdTextures.textureTable[index].texture = texture;
    return texture;
}

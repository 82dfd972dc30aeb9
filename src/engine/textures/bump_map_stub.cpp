// Stand-in for the bump-map builder until it is written: no texture is made.
#include "engine/textures/bump_map.h"

#include "engine/core/log.h"
#include "engine/textures/texture_table.h"

IDirect3DTexture8* InitBump(int format, IDirect3DSurface8* surface, int index,
                            const uint8_t* palette) {
    (void)format;
    (void)palette;
    if (!surface) ZD_FatalError("Bump map image not loaded", "InitBump");
    if (zdTextures.textureTable && index >= 0 && index < zdTextures.textureCapacity)
        zdTextures.textureTable[index].texture = nullptr;
    return nullptr;
}

// Bump maps: 8-bit height images into bump-map textures.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// A new bump texture of engine format 13, 14 or 15 from an 8-bit height surface, stored in
// texture `index` of the table.
IDirect3DTexture8* InitBump(int format, IDirect3DSurface8* surface, int index,
                            const uint8_t* palette);

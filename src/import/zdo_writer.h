// The ZDO object writer: an object with the textures, materials and shaders it uses, its
// segments (software geometry, hardware-path groups or both), the engine's last camera and the
// object's box, in the chunk layout LoadZDO reads.
#pragma once

#include <cstdint>

#include "engine/scene/object.h"

// Save options: what geometry the segments carry. Tested as bits; 4 wins over 2.
#define ZD_SAVE_BOTH 0
#define ZD_SAVE_HARDWARE 2
#define ZD_SAVE_SOFTWARE 4

// The most textures and materials one file holds (the reader's maps).
#define ZD_ZDO_MAX_TEXTURES 256
#define ZD_ZDO_MAX_MATERIALS 512

// Writes the object into the file (through a temporary file renamed over the old one). Option
// 0 writes the materials the faces use and their textures, in first-use order; options 2 and 4
// every named material and texture of the tables, or, when the tables hold more than a file
// can, only those the object uses. Returns 1, or 0 when nothing was written: the file cannot be
// written, the object is null, it names more textures or materials than a file holds, a texture
// name is longer than a file keeps, or a face names a vertex outside its segment.
int32_t SaveZDO(const char* name, ZD_OBJECT* obj, int32_t option);

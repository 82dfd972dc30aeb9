// The ZDO object reader: an object file (a tree of chunks) into a new ZD_OBJECT, its textures,
// materials and shaders into the engine's tables and its camera into the camera list.
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"
#include "engine/scene/object.h"

// Load flags.
#define ZD_ZDO_SKIP_MATERIALS 1 // chunk 0x2100 is not read
#define ZD_ZDO_SKIP_TEXTURES 4  // chunks 0x2010 to 0x2014 are not read

// The object of a ZDO file (read through a memory file, so from the current library when one is
// open); null when the file is missing, is no ZDO file or is damaged (a count, index, length or
// string that does not fit, a position, key or box that is no finite number, a cyclic
// hierarchy). The caller reports a null result and frees the object with ZD_FreeObject.
ZD_OBJECT* LoadZDO(const char* name, int32_t flags);
// The same from a memory file already open, read from its start; the file stays open.
ZD_OBJECT* ZD_LoadZDOMemFile(ZD_MEMFILE* file, int32_t flags);
// Why the last load returned null, in a sentence for the user: a file that cannot be read, is
// no ZDO file, is cut short or has a damaged chunk (named, with its offset); "" after a load
// that succeeded.
const char* ZD_ZDOLoadError();

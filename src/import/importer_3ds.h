// The 3D Studio (3DS) importer: meshes become segments, materials go into the material table
// with their texture and reflection maps, camera objects into the camera list, and the keyframer
// gives the segment hierarchy, pivots and key tracks and the camera's keys. The file's z-up
// coordinates become the engine's y-up ones.
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"
#include "engine/scene/object.h"

// The object of a 3DS file, scaled by `scale`, with ZD_IMPORT_* option bits; the caller owns it
// (ZD_FreeObject). Null when the file cannot be read or is damaged: ZD_ImportError() then says
// why, for the caller's message. A refused file leaves no object, camera or material behind
// (textures its materials loaded stay in the texture table, where later loads find them).
ZD_OBJECT* ZD_Load3DS(const char* name, float scale, int32_t options);
// The same from a memory file already open, read from its start; the file stays open.
ZD_OBJECT* ZD_Load3DSMemFile(ZD_MEMFILE* file, float scale, int32_t options);

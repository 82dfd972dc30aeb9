// The LightWave object (LWO2) importer: the points of every layer become the vertices of one
// segment, face polygons become triangles, tags become materials, surfaces set their colours and
// image blocks load a texture and map it by planar, cylindrical or spherical projection.
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"
#include "engine/scene/object.h"

// The object of an LWO2 file, scaled by `scale`, with ZD_IMPORT_* option bits; the caller owns it
// (ZD_FreeObject). Null when the file cannot be read, is no LWO2 file or is damaged:
// ZD_ImportError() then says why, for the caller's message. A refused file leaves the material
// table as it found it.
ZD_OBJECT* ZD_LoadLWO(const char* name, float scale, int32_t options);
// The same from a memory file already open, read from its start; the file stays open.
ZD_OBJECT* ZD_LoadLWOMemFile(ZD_MEMFILE* file, float scale, int32_t options);

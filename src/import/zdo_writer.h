// The ZDO object writer: an object with the textures, materials and shaders it uses, its
// segments (software geometry, hardware-path groups or both), the engine's last camera and the
// object's box, in the chunk layout LoadZDO reads.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/scene/camera.h"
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
// can, only those the object uses. The engine's last camera goes with it. Returns 1, or 0 when
// nothing was written and the old file stays: the file cannot be written (errno says why), the
// object is null, or LoadZDO would refuse the file (ZD_ZDOSaveError says why: more textures or
// materials than a file holds, a texture name longer than a file keeps, a position, texture
// coordinate, key, box or camera value that is no finite number, a face, collapse table or
// hardware vertex that names a vertex outside its array, a hierarchy that is not a set of trees).
int32_t SaveZDO(const char* name, ZD_OBJECT* obj, int32_t option);
// The bytes SaveZDO would write, in memory; false (the reason in ZD_ZDOSaveError) when it would
// refuse the object.
bool ZD_BuildZDOFile(ZD_OBJECT* obj, int32_t option, std::vector<uint8_t>* bytes);
// Whether SaveZDO could write the object with the camera (null for none) as a file LoadZDO reads,
// checked without writing; false with the reason in ZD_ZDOSaveError.
bool ZD_CheckZDOObject(ZD_OBJECT* obj, const ZD_CAMERA* camera);
// The same for a camera alone.
bool ZD_CheckZDOCamera(const ZD_CAMERA* camera);
// The part of a segment's flags that an object file holds: what the segment is, never what the
// last frame made of it (visible, inside the view, drawn by the hardware path), so that a model
// saved, opened and saved again is the same file whatever was drawn in between.
uint32_t ZD_StoredSegmentFlags(uint32_t flags);
// Why the last save or check refused its object, in a sentence for the user that names the chunk
// (and the segment) concerned; "" after one that succeeded or failed on the file alone.
const char* ZD_ZDOSaveError();

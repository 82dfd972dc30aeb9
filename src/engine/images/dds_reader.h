// DDS files: DirectDraw surface files with their mip levels, into managed device textures.
//
// Layout (little-endian): "DDS ", a 124-byte surface description (size 124, flags, height,
// width, pitch or linear size, depth, mip-map count, 11 reserved words, the 32-byte pixel format
// at 72: size, flags, four-character code, bit count, red, green, blue and alpha masks; then
// the capabilities), then each level's data in order, largest first.
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"
#include "platform/d3d8/d3d8.h"

#define ZD_DDS_HEADER_SIZE 128

// What the header of a DDS file says.
struct ZD_DDS_IMAGE {
    int32_t width;
    int32_t height;
    int32_t levels;   // the mip-map count, 1 when the file gives 0
    D3DFORMAT format; // DXT1 to DXT5, A8R8G8B8, A1R5G5B5, A4R4G4B4, R8G8B8 or R5G6B5
};

// Reads and checks the header at the position of an open memory file: magic, description size,
// sides, a known format, a level count the sides allow, and data for every level. False for a
// damaged or unsupported file.
bool ZD_ReadDDSHeader(ZD_MEMFILE* file, ZD_DDS_IMAGE* image);
// Bytes of one level of the image in the file.
long long ZD_DDSLevelSize(const ZD_DDS_IMAGE* image, int level);
// Reads a DDS file from an open memory file into a new managed texture of the engine's device
// with all its levels. The out width and height come from the header once it is read. Null for
// a damaged or unsupported file, or one the device cannot take (format, size); a failed texture
// creation after that is fatal.
IDirect3DTexture8* ZD_DecodeDDS(ZD_MEMFILE* file, int* width, int* height);
// Reads a DDS file (or library entry) into a new managed texture; null when it cannot be opened
// or is refused.
IDirect3DTexture8* ZD_LoadDDS(const char* name, int* width, int* height);

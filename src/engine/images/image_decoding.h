// Helpers shared by the image readers: the accepted image sizes, pixel buffers and the byte
// order of file fields.
#pragma once

#include <cstdint>

#include "engine/files/byte_fields.h"
#include "engine/files/memfile.h"
#include "platform/d3d8/d3d8.h"

// Largest width or height any reader accepts; an RGBA buffer of this size still fits one block
// of the tracked allocator.
#define ZD_MAX_IMAGE_SIDE 16384

// True when both sides are between 1 and ZD_MAX_IMAGE_SIDE.
bool ZD_ImageSidesValid(long long width, long long height);
// A new zero-filled tracked buffer of width x height pixels of bytesPerPixel bytes, or null when
// the sides are not valid or memory runs out.
uint8_t* ZD_AllocImagePixels(long long width, long long height, int bytesPerPixel);
// Bytes left between the file's position and its end.
long long ZD_MemFileRemaining(ZD_MEMFILE* file);
// Moves the position by count bytes; false when that would pass the end.
bool ZD_MemFileSkip(ZD_MEMFILE* file, long long count);

// A new 8-bit palettised image surface holding width x height pixels (rows top to bottom, no
// padding); the pixel buffer is freed either way. Null when the surface cannot be made.
IDirect3DSurface8* ZD_PixelsToSurface8(uint8_t* pixels, int width, int height);

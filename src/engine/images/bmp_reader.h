// BMP images: uncompressed Windows bitmaps of 1, 4, 8 or 24 bits per pixel into 8-bit images
// with a palette (24-bit pixels become grey levels).
//
// Layout (little-endian): a 14-byte file header ("BM", file size, reserved, pixel data offset),
// an information header of its own size (at least 40 bytes: size, width, height, planes, bit
// count, compression, ...), the colour table, then the rows bottom to top, each padded to a
// multiple of 4 bytes. Rows stored top to bottom (a negative height) are refused, and 1-bit
// images are read as black and white (palette entries 0 and 1) whatever their colour table says.
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"
#include "platform/d3d8/d3d8.h"

#define ZD_BMP_HEADER_SIZE 54

// Decodes a BMP file from the start of an open memory file into a new tracked buffer of width x
// height palette indices (rows top to bottom, no padding) and fills the 768-byte palette (256
// red, green, blue entries of 0..63). Null for a damaged or unsupported file.
uint8_t* ZD_DecodeBMP(ZD_MEMFILE* file, uint8_t* palette, int* width, int* height);
// Reads a BMP file (or library entry) into a new 8-bit image surface and fills the palette;
// null when it cannot be opened or is refused.
IDirect3DSurface8* ZD_LoadBMP(const char* name, uint8_t* palette);

// TGA images: true-colour Targa files, uncompressed or run-length, into RGBA buffers.
//
// Layout (little-endian): an 18-byte header (ID length, colour-map type, image type, 5 bytes of
// colour-map description, x and y origin, width, height, pixel depth, image descriptor), the
// ID bytes, then the pixels in storage order.
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"

#define ZD_TGA_HEADER_SIZE 18

// Image types of the header (byte 2): the reader takes the true-colour ones.
#define ZD_TGA_COLOUR_MAPPED 1
#define ZD_TGA_TRUE_COLOUR 2
#define ZD_TGA_GREY 3
#define ZD_TGA_COLOUR_MAPPED_RLE 9
#define ZD_TGA_TRUE_COLOUR_RLE 10
#define ZD_TGA_GREY_RLE 11

// Decodes a TGA file from the position of an open memory file into a new RGBA buffer (red,
// green, blue, alpha per texel, rows top to bottom); null for a damaged or unsupported image.
// The out width and height come from the header as soon as it is read, also when the image is
// then refused.
uint8_t* ZD_DecodeTGA(ZD_MEMFILE* file, int* width, int* height);
// Reads a TGA file (or library entry) into a new RGBA buffer; null when it cannot be opened or
// is refused.
uint8_t* ZD_LoadTGA(const char* name, int* width, int* height);

// PCX images: 8-bit single-plane PC Paintbrush files into 8-bit images with a palette.
//
// Layout (little-endian): a 128-byte header (manufacturer 10, version, encoding, bits per pixel,
// window xmin, ymin, xmax, ymax, ..., plane count at 65, bytes per line at 66), the rows
// (run-length for encoding 1, stored as they are for encoding 0), then a marker byte and the
// 256-colour palette.
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"
#include "platform/d3d8/d3d8.h"

#define ZD_PCX_HEADER_SIZE 128
// The row encodings the reader takes (header byte 2).
#define ZD_PCX_PLAIN 0
#define ZD_PCX_RUN_LENGTH 1

// Decodes a PCX file from the start of an open memory file into a new tracked buffer of width x
// height palette indices (rows top to bottom, no padding); fills the 768-byte palette (256 red,
// green, blue entries of 0..63) when one is given. Null for a damaged or unsupported file (an
// encoding other than 0 and 1 among them).
uint8_t* ZD_DecodePCX(ZD_MEMFILE* file, uint8_t* palette, int* width, int* height);
// Reads a PCX file (or library entry) into a new 8-bit image surface and fills the palette when
// one is given; null when it cannot be opened or is refused.
IDirect3DSurface8* ZD_LoadPCX(const char* name, uint8_t* palette);

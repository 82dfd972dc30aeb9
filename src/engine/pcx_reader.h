// PCX images: 8-bit single-plane PC Paintbrush files into 8-bit images with a palette.
//
// Layout (little-endian): a 128-byte header (manufacturer 10, version, encoding, bits per pixel,
// window xmin, ymin, xmax, ymax, ..., plane count at 65, bytes per line at 66), the run-length
// rows, then a marker byte and the 256-colour palette.
#pragma once

#include <cstdint>

#include "engine/memfile.h"

#define ZD_PCX_HEADER_SIZE 128

// Decodes a PCX file from the start of an open memory file into a new tracked buffer of width x
// height palette indices (rows top to bottom, no padding); fills the 768-byte palette (256 red,
// green, blue entries of 0..63) when one is given. Null for a damaged or unsupported file.
uint8_t* ZD_DecodePCX(ZD_MEMFILE* file, uint8_t* palette, int* width, int* height);

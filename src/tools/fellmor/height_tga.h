// The height file height.tga as the terrain editor writes it: an uncompressed 24-bit TGA, first
// row at the top, every height byte repeated as blue, green and red. The level loader reads the
// first byte of each pixel back.
#pragma once

#include <cstdint>

class IDirect3DSurface8;

// Bytes of the TGA header.
#define HEIGHT_TGA_HEADER_SIZE 18

// Writes width x height height bytes, rows `pitch` bytes apart, as a height file, through a
// temporary file renamed over the old one. 1, or 0 when nothing was written (the old file stays).
int WriteHeightBytesTga(const char* fileName, const uint8_t* heights, int width, int height,
                        int pitch);
// Writes a height surface (its width and height in pixels) as a height file; 0 without a surface
// or when the file cannot be written.
int WriteHeightTga(const char* fileName, IDirect3DSurface8* heightSurface);

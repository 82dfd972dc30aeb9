// IFF images: ILBM (bit planes) and PBM (one byte per pixel) pictures, as Deluxe Paint stores
// them in .LBM and .IFF files, into 8-bit images with a palette.
//
// Layout (big-endian): a group chunk ("FORM", "LIST" or "CAT "), its size and the form type,
// then chunks of a 4-byte id, a 32-bit size and the data padded to an even length: "BMHD" (the
// bitmap header), "CMAP" (the colours) and "BODY" (the rows, optionally ByteRun1-compressed).
#pragma once

#include <cstdint>

#include "engine/files/memfile.h"
#include "platform/d3d8/d3d8.h"

// The picture's header as the reader collects it.
struct ZD_IFF_HEADER {
    int16_t width;
    int16_t height;
    int16_t rowBytes;   // bytes of one stored row (all planes)
    int16_t planeCount; // bits per pixel
    char formType[4];   // "ILBM" or "PBM "
};

// The engine's header record, filled by every IFF load.
extern ZD_IFF_HEADER zdIffHeader;

// Turns one ILBM row (plane after plane, each 2 x ((width + 15) / 16) bytes) into a new tracked
// row of width pixels; pixel x takes bit p of its value from plane p. Null when the header's
// sizes are unusable (more than 8 planes) or memory runs out.
uint8_t* ZD_PlanarToChunky(const uint8_t* row, const ZD_IFF_HEADER* header);
// Decodes an IFF picture from the start of an open memory file into a new tracked buffer of
// header->width x header->height palette indices (rows top to bottom) and fills the 768-byte
// palette (256 red, green, blue entries of 0..63) from its CMAP. The header is cleared first.
// Null for a damaged or unsupported file.
uint8_t* ZD_DecodeIFF(ZD_MEMFILE* file, ZD_IFF_HEADER* header, uint8_t* palette);
// Reads an IFF picture from an open memory file into a new 8-bit image surface, filling header
// and palette; null when it is refused.
IDirect3DSurface8* ZD_ReadIFF(ZD_MEMFILE* file, ZD_IFF_HEADER* header, uint8_t* palette);
// Reads an LBM or IFF file (or library entry) into a new 8-bit image surface through the
// engine's header record; null when it cannot be opened or is refused.
IDirect3DSurface8* ZD_LoadLBM(const char* name, uint8_t* palette);

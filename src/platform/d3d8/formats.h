// Pixel formats of the software device: sizes and layouts, decoding of every sampled format to
// 32-bit ARGB, encoding of render-target and depth values.
#pragma once

#include "platform/d3d8/d3d8types.h"

enum ZdFormatKind : BYTE {
    ZD_FORMAT_COLOUR,     // packed RGB, alpha and luminance formats
    ZD_FORMAT_PALETTE,    // P8, A8P8: indices into the device's current palette
    ZD_FORMAT_BUMP,       // signed du, dv (and luminance) for bump environment maps
    ZD_FORMAT_COMPRESSED, // DXT1 to DXT5, 4 x 4 blocks
    ZD_FORMAT_DEPTH,      // depth and stencil buffers
};

// One channel of a packed format: its width in bits and the position of its lowest bit.
struct ZdChannel {
    BYTE bits;
    BYTE shift;
};

struct ZdFormatInfo {
    D3DFORMAT format;
    const char* name;
    ZdFormatKind kind;
    BYTE bytesPerPixel; // 0 for compressed formats
    BYTE blockBytes;    // bytes per 4 x 4 block of a compressed format
    ZdChannel a, r, g, b;
    bool luminance; // r holds the luminance, replicated into g and b
    BYTE depthBits;
    BYTE stencilBits;
};

// The record of a format the device knows, or null.
const ZdFormatInfo* ZdFindFormat(D3DFORMAT format);
// Printable name of a format ("D3DFMT_R5G6B5"), or null for an unknown value.
const char* ZdFormatName(D3DFORMAT format);

// Levels of a full mipmap chain from width x height down to 1 x 1.
UINT ZdFullMipChain(UINT width, UINT height);
// Bytes per row and total bytes of a level of this size (compressed formats count block rows).
void ZdLevelSize(const ZdFormatInfo& info, UINT width, UINT height, UINT* pitch, UINT* rows,
                 UINT* size);

// Decodes one level into 32-bit ARGB texels (width x height, no padding). Palette formats read
// `palette` (256 entries; alpha from the A8P8 byte, else opaque). Bump formats give biased
// values: red = du + 128, green = dv + 128, blue = luminance, alpha 255 (see ZdBumpScale).
void ZdDecodeLevel(const ZdFormatInfo& info, const BYTE* bits, UINT pitch, UINT width, UINT height,
                   const PALETTEENTRY* palette, DWORD* out);

// Factor that turns a biased bump byte (value - 128) into the signed offset in -1 .. 1.
float ZdBumpScale(D3DFORMAT format);

// Packs an ARGB colour into a pixel of a packed colour format (rounded to the channel widths).
DWORD ZdEncodeColour(const ZdFormatInfo& info, D3DCOLOR argb);

// Widens a channel value of `bits` bits to 8 bits, rounded.
inline DWORD ZdWidenChannel(DWORD value, int bits) {
    DWORD max = (1u << bits) - 1;
    return (value * 510 + max) / (2 * max);
}

// Largest integer depth value of a depth format, and where it sits in the pixel.
struct ZdDepthLayout {
    DWORD maxValue;
    BYTE shift;
    BYTE bytes;
    DWORD stencilMask;
};
ZdDepthLayout ZdDepthLayoutOf(const ZdFormatInfo& info);

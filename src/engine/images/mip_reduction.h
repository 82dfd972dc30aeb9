// Mip reductions: the lower levels of 8-bit images and RGBA buffers, one block of 2^s x 2^s
// pixels per output pixel.
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Reduction modes.
#define ZD_REDUCE_POINT 0   // the block's top-left pixel
#define ZD_REDUCE_AVERAGE 1 // the block's average colour

// State of the reductions.
struct ZD_MIP_REDUCTION_STATE {
    // Set while a bump map is built: averaging 8-bit images then yields the average red
    // component (a height of 0..63) instead of a palette index.
    int32_t heightMode;
};

extern ZD_MIP_REDUCTION_STATE zdMipReduction;

// Height mode off.
void ZD_ResetMipReductionState();
// Reduces width x height palette indices at sourcePitch bytes per row by shift s into
// (width >> s) x (height >> s) pixels at targetPitch; averaging goes through the 768-byte palette
// (6-bit components) and honours height mode. The caller sizes both images.
void ZD_ReducePixels8(const uint8_t* source, int sourcePitch, int width, int height, int shift,
                      int mode, const uint8_t* palette, uint8_t* target, int targetPitch);
// A new tracked RGBA buffer of (width >> s) x (height >> s) texels: mode 0 takes each block's
// top-left texel, mode 1 averages red, green and blue and takes the top-left alpha. Null for a
// null buffer, bad sizes or an empty result; the input is kept.
uint8_t* ZD_ReduceImageRGBA(const uint8_t* rgba, int width, int height, int shift, int mode);
// A new 8-bit image surface of (width >> s) x (height >> s) pixels reduced from an 8-bit surface
// as ZD_ReducePixels8 does; null for a null surface or when the new one cannot be made. The
// input is kept.
IDirect3DSurface8* ZD_ReduceSurface8(IDirect3DSurface8* surface, int shift, int mode,
                                     const uint8_t* palette);

// Resizing of 32-bit pixel buffers by point sampling.
#pragma once

#include <cstdint>

// A new tracked buffer of newWidth x newHeight 32-bit pixels point-sampled from a width x height
// buffer in 16.16 fixed-point steps; the caller owns it. Null for null pixels, a side of 0 or
// less, or when it cannot be allocated. The input is kept.
uint32_t* ZD_ResizePixels(int newWidth, int newHeight, const uint32_t* pixels, int width,
                          int height);

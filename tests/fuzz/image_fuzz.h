// Shared by the image reader harnesses: the input as a memory file, and the checks every decoded
// image must pass.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/files/memfile.h"

// Once per process: the common set-up and the math table for palette searches.
void ImageFuzzSetUp();
// The input written to a file and opened as a memory file.
ZD_MEMFILE* OpenFuzzInput(const uint8_t* data, size_t size);
// A decoded 8-bit image (counted as "a decoded image", FuzzReached): every pixel is read (the
// sanitizers see a short buffer), the palette's entries are 6-bit where checked, and both
// reductions run over it. Frees the pixels.
void CheckImage8(uint8_t* pixels, int width, int height, const uint8_t* palette,
                 int checkedEntries);
// A decoded RGBA buffer (counted as "a decoded image"): every texel is read, both reductions run
// over it. Frees the buffer.
void CheckImageRGBA(uint8_t* rgba, int width, int height);
// The tracker holds nothing after the input.
void CheckNothingLeft();

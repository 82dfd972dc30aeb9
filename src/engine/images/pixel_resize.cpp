// Point-sampled resizing of 32-bit pixel buffers.
#include "engine/images/pixel_resize.h"

#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"

uint32_t* ZD_ResizePixels(int newWidth, int newHeight, const uint32_t* pixels, int width,
                          int height) {
    if (!pixels) {
        if (zdSettings.verbose) ZD_Log("ERROR - Attempt to resize NULL Surface");
        return nullptr;
    }
    // Sides of 0 or less are refused before the steps divide by newWidth and newHeight.
    if (newWidth <= 0 || newHeight <= 0 || width <= 0 || height <= 0) return nullptr;
    // The byte count is formed in 64 bits, so the size check sees the true product.
    const long long bytes = (long long)newWidth * newHeight * 4;
    if (bytes > ZD_MEM_MAX_BLOCK) return nullptr;
    auto* resized = (uint32_t*)ZD_MALLOC(bytes);
    if (!resized) return nullptr;
    // Source columns and rows advance by these 16.16 steps per destination pixel.
    const long long xStep = ((long long)width << 16) / newWidth;
    // Example: width 3 to newWidth 2 gives xStep 98304 (1.5), so destination x = 1 samples column
    // 98304 >> 16 = 1.
    const long long yStep = ((long long)height << 16) / newHeight;
    const auto* source = (const uint8_t*)pixels;
    auto* target = (uint8_t*)resized;
    for (int y = 0; y < newHeight; y++) {
        // Truncated steps keep ((newHeight - 1) * yStep) >> 16 below height, so every sampled row
        // and column lies inside the source.
        const uint8_t* row = source + (size_t)((y * yStep) >> 16) * (size_t)width * 4;
        uint8_t* out = target + (size_t)y * (size_t)newWidth * 4;
        for (int x = 0; x < newWidth; x++)
            memcpy(out + (size_t)x * 4, row + ((x * xStep) >> 16) * 4, 4);
    }
    return resized;
}

// Helpers shared by the image readers.
#include "engine/images/image_decoding.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/images/image_surface.h"

// Both ends are inclusive: sides of 1 and 16384 pass, while 0 and 16385 fail.
bool ZD_ImageSidesValid(long long width, long long height) {
    return width >= 1 && height >= 1 && width <= ZD_MAX_IMAGE_SIDE && height <= ZD_MAX_IMAGE_SIDE;
}

uint8_t* ZD_AllocImagePixels(long long width, long long height, int bytesPerPixel) {
    if (!ZD_ImageSidesValid(width, height) || bytesPerPixel < 1 || bytesPerPixel > 4)
        return nullptr;
    // With both sides at most 16384 and at most 4 bytes per pixel, the product is at most 2^30, so
    // it cannot overflow before the block limit is checked.
    long long size = width * height * bytesPerPixel;
    if (size > ZD_MEM_MAX_BLOCK) return nullptr;
    return (uint8_t*)ZD_MALLOC(size);
}

long long ZD_MemFileRemaining(ZD_MEMFILE* file) {
    if (!file) return 0;
    // This is negative when the position lies past the size, and ZD_MemFileSkip then refuses every
    // count, 0 included.
    return (long long)file->size - file->position;
}

bool ZD_MemFileSkip(ZD_MEMFILE* file, long long count) {
    if (!file || count < 0 || count > ZD_MemFileRemaining(file)) return false;
    // The check above keeps the seek between the current position and the end of the file.
    ZD_MemFileSeek(file, (int32_t)count, ZD_SEEK_CUR);
    return true;
}

IDirect3DSurface8* ZD_PixelsToSurface8(uint8_t* pixels, int width, int height) {
    if (!pixels) return nullptr;
    IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_P8);
    if (surface) {
        int pitch = 0;
        uint8_t* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
        for (int y = 0; y < height; ++y)
            memcpy(bits + (long long)y * pitch, pixels + (long long)y * width, width);
        ZD_UnlockSurface(surface);
    }
    // The buffer is freed whether or not the surface was made, so the caller must never free it
    // after this call.
    ZD_FREE(pixels);
    return surface;
}

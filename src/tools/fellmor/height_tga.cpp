// The height file writer.
#include "tools/fellmor/height_tga.h"

#include <cerrno>
#include <vector>

#include "engine/images/image_surface.h"
#include "platform/win32/replacement_file.h"

int WriteHeightBytesTga(const char* fileName, const uint8_t* heights, int width, int height,
                        int pitch) {
    // The TGA header stores each side in 16 bits.
    if (!heights || width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || pitch < width)
        return 0;
    // Width and height are stored low byte first in bytes 12 to 15: a width of 513 gives 1 then 2.
    const uint8_t header[HEIGHT_TGA_HEADER_SIZE] = {
        0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, (uint8_t)width, (uint8_t)(width >> 8),
        (uint8_t)height, (uint8_t)(height >> 8), 24, 0x20};
    ZdReplacement out;
    if (!ZdReplacementOpen(&out, fileName)) return 0;
    ZdReplacementWrite(&out, header, sizeof header);
    // One 3-byte-per-pixel line is reused for every row, so memory stays at width x 3 whatever the
    // height.
    std::vector<uint8_t> row((size_t)width * 3);
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = heights + (size_t)y * pitch;
        for (int x = 0; x < width; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = line[x];
        ZdReplacementWrite(&out, row.data(), row.size());
    }
    // Only the commit decides the result returned.
    return ZdReplacementCommit(&out) ? 1 : 0;
}

int WriteHeightTga(const char* fileName, IDirect3DSurface8* heightSurface) {
    if (!heightSurface) return 0;
    const int width = ZD_SurfaceWidth(heightSurface), height = ZD_SurfaceHeight(heightSurface);
    if (width <= 0 || height <= 0) return 0;
    int pitch = 0;
    // The pitch comes from the lock, so rows are read pitch bytes apart even when that exceeds the
    // width.
    const uint8_t* bits = (const uint8_t*)ZD_LockSurface(heightSurface, &pitch);
    const int written = WriteHeightBytesTga(fileName, bits, width, height, pitch);
    // errno is saved across the unlock, so a caller reading it after a failure sees the writer's
    // cause and not anything the unlock left.
    const int why = errno;
    ZD_UnlockSurface(heightSurface);
    errno = why;
    return written;
}

// BMP images into 8-bit images with a palette.
#include "engine/images/bmp_reader.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/images/image_decoding.h"

namespace {

constexpr uint32_t kBmpInfoHeaderSize = 40;

// Bytes of one stored row before its padding to a multiple of 4.
long long BmpRowBytes(long long width, int bits) {
    switch (bits) {
    case 1:
        return (width + 7) / 8;
    // Twice what the pixels need at most; the padding to 4 absorbs it.
    case 4:
        return (width + 7) / 8 * 4;
    case 8:
        return width;
    default:
        return width * 3;
    }
}

// The palette: the file's colour table for 4 and 8 bits, a grey ramp for 24 bits. 1-bit images
// keep the black and white entries.
void ReadBmpPalette(ZD_MEMFILE* file, int bits, uint8_t* palette) {
    if (bits == 24) {
        for (int k = 0; k < 256; ++k) memset(palette + 3 * k, k >> 2, 3);
        return;
    }
    if (bits == 1) return;
    int entries = 1 << bits;
    uint8_t table[256 * 4] = {};
    ZD_MemFileRead(table, 4, entries, file);
    for (int k = 0; k < entries; ++k) {
        palette[3 * k] = table[4 * k + 2] >> 2;
        palette[3 * k + 1] = table[4 * k + 1] >> 2;
        palette[3 * k + 2] = table[4 * k] >> 2;
    }
}

// One stored row into width palette indices.
void UnpackBmpRow(const uint8_t* stored, int bits, int width, uint8_t* row) {
    for (int x = 0; x < width; ++x) {
        switch (bits) {
        case 1:
            row[x] = (stored[x / 8] >> (7 - x % 8)) & 1;
            break;
        case 4:
            row[x] = x % 2 ? stored[x / 2] & 15 : stored[x / 2] >> 4;
            break;
        case 8:
            row[x] = stored[x];
            break;
        default: {
            const uint8_t* bgr = stored + 3 * x;
            row[x] = (uint8_t)(30 * bgr[2] / 100 + 59 * bgr[1] / 100 + 11 * bgr[0] / 100);
        }
        }
    }
}

} // namespace

uint8_t* ZD_DecodeBMP(ZD_MEMFILE* file, uint8_t* palette, int* width, int* height) {
    if (!file || !palette) return nullptr;
    memset(palette, 0, 3);
    memset(palette + 3, 63, 3);
    uint8_t header[ZD_BMP_HEADER_SIZE];
    if (ZD_MemFileRead(header, sizeof(header), 1, file) != (int32_t)sizeof(header) ||
        header[0] != 'B' || header[1] != 'M' || ZD_GetU32LE(header + 30) != 0)
        return nullptr;
    uint32_t dataOffset = ZD_GetU32LE(header + 10), infoSize = ZD_GetU32LE(header + 14);
    long long w = (int32_t)ZD_GetU32LE(header + 18), h = (int32_t)ZD_GetU32LE(header + 22);
    int bits = (int)ZD_GetU16LE(header + 28);
    if (infoSize < kBmpInfoHeaderSize || !ZD_ImageSidesValid(w, h) ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24))
        return nullptr;
    long long stride = (BmpRowBytes(w, bits) + 3) / 4 * 4;
    // Every row must be in the file before the image is made.
    if ((long long)dataOffset + stride * h > file->size) return nullptr;

    // The colour table follows the information header, whatever its size.
    ZD_MemFileSeek(file, 0, ZD_SEEK_SET);
    if (!ZD_MemFileSkip(file, 14LL + infoSize)) return nullptr;
    ReadBmpPalette(file, bits, palette);

    uint8_t* pixels = ZD_AllocImagePixels(w, h, 1);
    uint8_t* stored = pixels ? (uint8_t*)ZD_MALLOC(stride) : nullptr;
    if (!stored) {
        if (pixels) ZD_FREE(pixels);
        return nullptr;
    }
    ZD_MemFileSeek(file, (int32_t)dataOffset, ZD_SEEK_SET);
    for (long long y = 0; y < h; ++y) {
        if (ZD_MemFileRead(stored, (int32_t)stride, 1, file) != stride) {
            ZD_FREE(stored);
            ZD_FREE(pixels);
            return nullptr;
        }
        UnpackBmpRow(stored, bits, (int)w, pixels + (h - 1 - y) * w);
    }
    ZD_FREE(stored);
    if (width) *width = (int)w;
    if (height) *height = (int)h;
    return pixels;
}

IDirect3DSurface8* ZD_LoadBMP(const char* name, uint8_t* palette) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return nullptr;
    int width = 0, height = 0;
    uint8_t* pixels = ZD_DecodeBMP(file, palette, &width, &height);
    ZD_MemFileClose(file);
    return ZD_PixelsToSurface8(pixels, width, height);
}

// PCX images into 8-bit images with a palette.
#include "engine/images/pcx_reader.h"

#include "engine/core/memory.h"
#include "engine/images/image_decoding.h"

namespace {

constexpr int kPcxManufacturer = 10;
constexpr int kPaletteSize = 768;
// Offset of the encoding byte in the header.
constexpr int kEncodingOffset = 2;
// A run byte carries a count of at most 63.
constexpr long long kMaxRun = 63;

// One row of bytesPerLine decoded bytes, of which the first width are stored; false when the
// data ends first. A run that passes the line's end is cut there.
bool UnpackPcxRow(ZD_MEMFILE* file, long long bytesPerLine, long long width, uint8_t* row) {
    long long x = 0;
    while (x < bytesPerLine) {
        if (ZD_MemFileEof(file)) return false;
        uint8_t c = (uint8_t)ZD_MemFileGetc(file);
        long long count = 1;
        if ((c & 0xC0) == 0xC0) {
            count = c & 0x3F;
            if (ZD_MemFileEof(file)) return false;
            c = (uint8_t)ZD_MemFileGetc(file);
        }
        for (long long i = 0; i < count && x < bytesPerLine; ++i, ++x)
            if (x < width) row[x] = c;
    }
    return true;
}

// One row of bytesPerLine bytes stored as they are, of which the first width are kept; false when
// the data ends first.
bool ReadPlainPcxRow(ZD_MEMFILE* file, long long bytesPerLine, long long width, uint8_t* row) {
    if (ZD_MemFileRemaining(file) < bytesPerLine) return false;
    if (ZD_MemFileRead(row, (int32_t)width, 1, file) != (int32_t)width) return false;
    return ZD_MemFileSkip(file, bytesPerLine - width);
}

} // namespace

uint8_t* ZD_DecodePCX(ZD_MEMFILE* file, uint8_t* palette, int* width, int* height) {
    uint8_t header[ZD_PCX_HEADER_SIZE];
    if (!file || ZD_MemFileRead(header, sizeof(header), 1, file) != (int32_t)sizeof(header))
        return nullptr;
    if (header[0] != kPcxManufacturer || header[3] != 8 || header[65] > 1) return nullptr;
    // Encoding 1 is run-length rows, 0 rows stored as they are (as some writers make them when
    // asked for no compression); decoding those as runs would scramble the picture.
    const int encoding = header[kEncodingOffset];
    if (encoding != ZD_PCX_PLAIN && encoding != ZD_PCX_RUN_LENGTH) return nullptr;
    long long w = (long long)ZD_GetU16LE(header + 8) - ZD_GetU16LE(header + 4) + 1;
    long long h = (long long)ZD_GetU16LE(header + 10) - ZD_GetU16LE(header + 6) + 1;
    long long bytesPerLine = ZD_GetU16LE(header + 66);
    if (!ZD_ImageSidesValid(w, h) || bytesPerLine < w) return nullptr;
    // Each run-length row takes at least one two-byte run per 63 bytes, a plain row its bytes:
    // the data must be able to fill the image before the buffer is made.
    const long long leastRowBytes =
        encoding == ZD_PCX_PLAIN ? bytesPerLine : (bytesPerLine + kMaxRun - 1) / kMaxRun * 2;
    if (leastRowBytes * h > ZD_MemFileRemaining(file)) return nullptr;

    uint8_t* pixels = ZD_AllocImagePixels(w, h, 1);
    if (!pixels) return nullptr;
    for (long long y = 0; y < h; ++y) {
        uint8_t* row = pixels + y * w;
        const bool read = encoding == ZD_PCX_PLAIN ? ReadPlainPcxRow(file, bytesPerLine, w, row)
                                                   : UnpackPcxRow(file, bytesPerLine, w, row);
        if (!read) {
            ZD_FREE(pixels);
            return nullptr;
        }
    }
    if (palette) {
        // The palette follows the image data after one marker byte.
        if (!ZD_MemFileSkip(file, 1) ||
            ZD_MemFileRead(palette, kPaletteSize, 1, file) != kPaletteSize) {
            ZD_FREE(pixels);
            return nullptr;
        }
        for (int i = 0; i < kPaletteSize; ++i) palette[i] >>= 2;
    }
    if (width) *width = (int)w;
    if (height) *height = (int)h;
    return pixels;
}

IDirect3DSurface8* ZD_LoadPCX(const char* name, uint8_t* palette) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return nullptr;
    int width = 0, height = 0;
    uint8_t* pixels = ZD_DecodePCX(file, palette, &width, &height);
    ZD_MemFileClose(file);
    return ZD_PixelsToSurface8(pixels, width, height);
}

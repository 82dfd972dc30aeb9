// IFF pictures into 8-bit images with a palette.
#include "engine/images/iff_reader.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/images/image_decoding.h"

ZD_IFF_HEADER zdIffHeader;

namespace {

constexpr int kBmhdSize = 20;
constexpr int kPaletteSize = 768;
constexpr int kMaxPlanes = 8;
// BMHD masking value of pictures that store a mask plane after the colour planes.
constexpr int kMaskPlane = 1;
// A ByteRun1 pair of bytes yields at most 128 bytes.
constexpr long long kMaxRunGain = 64;

// Bytes of one bit plane of a row.
long long PlaneBytes(long long width) {
    return 2 * ((width + 15) / 16);
}

// The size field of a chunk, rounded up to the even length the chunk occupies.
long long PaddedSize(const uint8_t* sizeField) {
    long long size = ZD_GetU32BE(sizeField);
    return size + (size & 1);
}

// What the chunks before BODY say.
struct IffPicture {
    bool haveBitmapHeader = false;
    int masking = 0;
    int compression = 0;
};

// Reads the chunks up to BODY into header, palette and picture; false when the file ends first
// or a chunk is damaged.
bool ReadIffChunks(ZD_MEMFILE* file, ZD_IFF_HEADER* header, uint8_t* palette, IffPicture& picture) {
    for (;;) {
        uint8_t chunk[8];
        if (ZD_MemFileRead(chunk, sizeof(chunk), 1, file) != (int32_t)sizeof(chunk)) return false;
        long long size = PaddedSize(chunk + 4);
        if (memcmp(chunk, "BODY", 4) == 0) return true;
        if (memcmp(chunk, "BMHD", 4) == 0) {
            uint8_t bmhd[kBmhdSize];
            if (size < kBmhdSize || ZD_MemFileRead(bmhd, kBmhdSize, 1, file) != kBmhdSize)
                return false;
            long long width = ZD_GetU16BE(bmhd), height = ZD_GetU16BE(bmhd + 2);
            int planes = bmhd[8];
            if (!ZD_ImageSidesValid(width, height) || planes < 1 || planes > kMaxPlanes)
                return false;
            header->width = (int16_t)width;
            header->height = (int16_t)height;
            header->planeCount = (int16_t)planes;
            bool pbm = memcmp(header->formType, "PBM ", 4) == 0;
            header->rowBytes = (int16_t)(pbm ? width : planes * PlaneBytes(width));
            picture.haveBitmapHeader = true;
            picture.masking = bmhd[9];
            picture.compression = bmhd[10];
            size -= kBmhdSize;
        } else if (memcmp(chunk, "CMAP", 4) == 0) {
            long long wanted = size < kPaletteSize ? size : kPaletteSize;
            if (ZD_MemFileRead(palette, (int32_t)wanted, 1, file) != wanted) return false;
            // The whole palette is brought to 6 bits, also entries this CMAP did not fill.
            for (int i = 0; i < kPaletteSize; ++i) palette[i] >>= 2;
            size -= wanted;
        }
        if (!ZD_MemFileSkip(file, size)) return false;
    }
}

// One ByteRun1 row of exactly rowBytes bytes; false when a run overshoots it or the data ends.
bool UnpackByteRun1(ZD_MEMFILE* file, uint8_t* row, long long rowBytes) {
    long long filled = 0;
    while (filled < rowBytes) {
        if (ZD_MemFileEof(file)) return false;
        int n = (uint8_t)ZD_MemFileGetc(file);
        if (n == 128) continue;
        if (n < 128) {
            if (filled + n + 1 > rowBytes) return false;
            if (ZD_MemFileRead(row + filled, n + 1, 1, file) != n + 1) return false;
            filled += n + 1;
        } else {
            int count = 257 - n;
            if (filled + count > rowBytes || ZD_MemFileEof(file)) return false;
            memset(row + filled, (uint8_t)ZD_MemFileGetc(file), count);
            filled += count;
        }
    }
    return true;
}

// The BODY rows into the pixel buffer; false when a row is damaged.
bool ReadIffBody(ZD_MEMFILE* file, const ZD_IFF_HEADER* header, bool compressed, uint8_t* row,
                 uint8_t* pixels) {
    int width = header->width;
    bool chunky = memcmp(header->formType, "PBM ", 4) == 0 && header->planeCount == kMaxPlanes;
    for (int y = 0; y < header->height; ++y) {
        bool read = compressed ? UnpackByteRun1(file, row, header->rowBytes)
                               : ZD_MemFileRead(row, header->rowBytes, 1, file) == header->rowBytes;
        if (!read) return false;
        uint8_t* target = pixels + (long long)y * width;
        if (chunky) {
            memcpy(target, row, width);
            continue;
        }
        uint8_t* converted = ZD_PlanarToChunky(row, header);
        if (!converted) return false;
        memcpy(target, converted, width);
        ZD_FREE(converted);
    }
    return true;
}

} // namespace

uint8_t* ZD_PlanarToChunky(const uint8_t* row, const ZD_IFF_HEADER* header) {
    if (!row || !header || header->width < 1 || header->planeCount < 0 ||
        header->planeCount > kMaxPlanes)
        return nullptr;
    int width = header->width;
    long long planeBytes = PlaneBytes(width);
    uint8_t* pixels = (uint8_t*)ZD_MALLOC(width);
    if (!pixels) return nullptr;
    for (int x = 0; x < width; ++x) {
        uint8_t value = 0;
        for (int p = 0; p < header->planeCount; ++p)
            value |= ((row[p * planeBytes + x / 8] >> (7 - x % 8)) & 1) << p;
        pixels[x] = value;
    }
    return pixels;
}

uint8_t* ZD_DecodeIFF(ZD_MEMFILE* file, ZD_IFF_HEADER* header, uint8_t* palette) {
    if (!header) return nullptr;
    memset(header, 0, sizeof(*header));
    if (!file || !palette) return nullptr;
    uint8_t group[12];
    if (ZD_MemFileRead(group, sizeof(group), 1, file) != (int32_t)sizeof(group)) return nullptr;
    if (memcmp(group, "FORM", 4) != 0 && memcmp(group, "LIST", 4) != 0 &&
        memcmp(group, "CAT ", 4) != 0)
        return nullptr;
    memcpy(header->formType, group + 8, 4);
    if (memcmp(header->formType, "ILBM", 4) != 0 && memcmp(header->formType, "PBM ", 4) != 0)
        return nullptr;
    IffPicture picture;
    if (!ReadIffChunks(file, header, palette, picture) || !picture.haveBitmapHeader ||
        picture.masking == kMaskPlane)
        return nullptr;
    // The body must be able to fill the image before the buffer is made.
    bool compressed = picture.compression != 0;
    long long rowBytes = header->rowBytes, left = ZD_MemFileRemaining(file);
    if (rowBytes * header->height > (compressed ? left * kMaxRunGain : left)) return nullptr;

    // Planar conversion of a PBM of fewer than 8 planes reads whole planes even where they run
    // past the row's own bytes.
    long long planar = header->planeCount * PlaneBytes(header->width);
    uint8_t* row = (uint8_t*)ZD_MALLOC(rowBytes > planar ? rowBytes : planar);
    uint8_t* pixels = row ? ZD_AllocImagePixels(header->width, header->height, 1) : nullptr;
    if (!pixels || !ReadIffBody(file, header, compressed, row, pixels)) {
        if (pixels) ZD_FREE(pixels);
        if (row) ZD_FREE(row);
        return nullptr;
    }
    ZD_FREE(row);
    return pixels;
}

IDirect3DSurface8* ZD_ReadIFF(ZD_MEMFILE* file, ZD_IFF_HEADER* header, uint8_t* palette) {
    uint8_t* pixels = ZD_DecodeIFF(file, header, palette);
    if (!pixels) return nullptr;
    return ZD_PixelsToSurface8(pixels, header->width, header->height);
}

IDirect3DSurface8* ZD_LoadLBM(const char* name, uint8_t* palette) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return nullptr;
    IDirect3DSurface8* surface = ZD_ReadIFF(file, &zdIffHeader, palette);
    ZD_MemFileClose(file);
    return surface;
}

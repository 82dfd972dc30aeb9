// TGA images into RGBA buffers.
#include "engine/images/tga_reader.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/images/image_decoding.h"

namespace {

// Bits of the image descriptor.
constexpr int kTgaTopFirst = 0x20;
constexpr int kTgaRightToLeft = 0x10;

// A run-length packet holds at most this many pixels.
constexpr long long kTgaMaxPacket = 128;

// Places the pixels of a TGA in storage order into the buffer, honouring the row order and the
// column order of the descriptor. Pixels beyond the image are dropped.
struct TgaPlacer {
    uint8_t* rgba;
    long long width, height, next;
    bool topFirst, rightToLeft;

    bool Full() const { return next >= width * height; }
    void Put(const uint8_t texel[4]) {
        if (Full()) return;
        long long row = next / width, column = next % width;
        ++next;
        if (!topFirst) row = height - 1 - row;
        if (rightToLeft) column = width - 1 - column;
        memcpy(rgba + (row * width + column) * 4, texel, 4);
    }
};

// Turns one stored pixel of depth bits into red, green, blue, alpha.
void TgaTexel(const uint8_t* stored, int depth, uint8_t texel[4]) {
    if (depth == 15 || depth == 16) {
        uint32_t word = ZD_GetU16LE(stored);
        texel[0] = (uint8_t)(((word >> 10) & 31) << 3);
        texel[1] = (uint8_t)(((word >> 5) & 31) << 3);
        texel[2] = (uint8_t)((word & 31) << 3);
        texel[3] = 255;
        return;
    }
    texel[0] = stored[2];
    texel[1] = stored[1];
    texel[2] = stored[0];
    texel[3] = depth == 32 ? stored[3] : 255;
}

// One stored pixel from the file; false on a short read.
bool ReadTgaTexel(ZD_MEMFILE* file, int depth, int bytes, uint8_t texel[4]) {
    uint8_t stored[4];
    if (ZD_MemFileRead(stored, bytes, 1, file) != bytes) return false;
    TgaTexel(stored, depth, texel);
    return true;
}

// Run-length data: packets run on across row ends until the image is full.
bool DecodeTgaRle(ZD_MEMFILE* file, int depth, int bytes, TgaPlacer& placer) {
    while (!placer.Full()) {
        uint8_t packet;
        if (ZD_MemFileRead(&packet, 1, 1, file) != 1) return false;
        int count = (packet & 127) + 1;
        uint8_t texel[4];
        if (packet & 128) {
            if (!ReadTgaTexel(file, depth, bytes, texel)) return false;
            for (int i = 0; i < count; ++i) placer.Put(texel);
        } else {
            for (int i = 0; i < count; ++i) {
                if (!ReadTgaTexel(file, depth, bytes, texel)) return false;
                placer.Put(texel);
            }
        }
    }
    return true;
}

// Uncompressed data, pixel by pixel.
bool DecodeTgaRaw(ZD_MEMFILE* file, int depth, int bytes, TgaPlacer& placer) {
    while (!placer.Full()) {
        uint8_t texel[4];
        if (!ReadTgaTexel(file, depth, bytes, texel)) return false;
        placer.Put(texel);
    }
    return true;
}

} // namespace

uint8_t* ZD_DecodeTGA(ZD_MEMFILE* file, int* width, int* height) {
    uint8_t header[ZD_TGA_HEADER_SIZE];
    if (!file || ZD_MemFileRead(header, sizeof(header), 1, file) != (int32_t)sizeof(header))
        return nullptr;
    long long w = ZD_GetU16LE(header + 12), h = ZD_GetU16LE(header + 14);
    if (width) *width = (int)w;
    if (height) *height = (int)h;
    int type = header[2], depth = header[16], descriptor = header[17];
    if (header[1] != 0 || type == ZD_TGA_COLOUR_MAPPED || type == ZD_TGA_GREY ||
        type == ZD_TGA_COLOUR_MAPPED_RLE || type == ZD_TGA_GREY_RLE)
        return nullptr;
    bool rle = type == ZD_TGA_TRUE_COLOUR_RLE;
    bool depthKnown =
        rle ? depth == 24 || depth == 32 : depth == 15 || depth == 16 || depth == 24 || depth == 32;
    if (!depthKnown || !ZD_ImageSidesValid(w, h) || !ZD_MemFileSkip(file, header[0]))
        return nullptr;
    // The data must be able to fill the image before the buffer is made.
    int bytes = (depth + 7) / 8;
    long long left = ZD_MemFileRemaining(file);
    long long most = rle ? left / (1 + bytes) * kTgaMaxPacket : left / bytes;
    if (most < w * h) return nullptr;

    uint8_t* rgba = ZD_AllocImagePixels(w, h, 4);
    if (!rgba) return nullptr;
    TgaPlacer placer = {
        rgba, w, h, 0, (descriptor & kTgaTopFirst) != 0, (descriptor & kTgaRightToLeft) != 0};
    bool complete =
        rle ? DecodeTgaRle(file, depth, bytes, placer) : DecodeTgaRaw(file, depth, bytes, placer);
    if (!complete) {
        ZD_FREE(rgba);
        return nullptr;
    }
    return rgba;
}

uint8_t* ZD_LoadTGA(const char* name, int* width, int* height) {
    ZD_MEMFILE* file = ZD_MemFileOpen(name);
    if (!file) return nullptr;
    uint8_t* rgba = ZD_DecodeTGA(file, width, height);
    ZD_MemFileClose(file);
    return rgba;
}

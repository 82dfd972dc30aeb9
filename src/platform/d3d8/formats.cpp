// Pixel formats: the table of every format the device knows, level sizes, decoding and encoding.
#include "platform/d3d8/formats.h"

#include <cstring>

namespace {

// A zero-width channel marks one the format lacks. Decoding reads such a channel as 0 (alpha as
// 255), and encoding packs nothing into it.
constexpr ZdChannel kNone = {0, 0};

// Every format the device can create, in the order of their values.
constexpr ZdFormatInfo kFormats[] = {
    {D3DFMT_R8G8B8,
     "D3DFMT_R8G8B8",
     ZD_FORMAT_COLOUR,
     3,
     0,
     kNone,
     {8, 16},
     {8, 8},
     {8, 0},
     false,
     0,
     0},
    {D3DFMT_A8R8G8B8,
     "D3DFMT_A8R8G8B8",
     ZD_FORMAT_COLOUR,
     4,
     0,
     {8, 24},
     {8, 16},
     {8, 8},
     {8, 0},
     false,
     0,
     0},
    {D3DFMT_X8R8G8B8,
     "D3DFMT_X8R8G8B8",
     ZD_FORMAT_COLOUR,
     4,
     0,
     kNone,
     {8, 16},
     {8, 8},
     {8, 0},
     false,
     0,
     0},
    {D3DFMT_R5G6B5,
     "D3DFMT_R5G6B5",
     ZD_FORMAT_COLOUR,
     2,
     0,
     kNone,
     {5, 11},
     {6, 5},
     {5, 0},
     false,
     0,
     0},
    {D3DFMT_X1R5G5B5,
     "D3DFMT_X1R5G5B5",
     ZD_FORMAT_COLOUR,
     2,
     0,
     kNone,
     {5, 10},
     {5, 5},
     {5, 0},
     false,
     0,
     0},
    {D3DFMT_A1R5G5B5,
     "D3DFMT_A1R5G5B5",
     ZD_FORMAT_COLOUR,
     2,
     0,
     {1, 15},
     {5, 10},
     {5, 5},
     {5, 0},
     false,
     0,
     0},
    {D3DFMT_A4R4G4B4,
     "D3DFMT_A4R4G4B4",
     ZD_FORMAT_COLOUR,
     2,
     0,
     {4, 12},
     {4, 8},
     {4, 4},
     {4, 0},
     false,
     0,
     0},
    {D3DFMT_R3G3B2,
     "D3DFMT_R3G3B2",
     ZD_FORMAT_COLOUR,
     1,
     0,
     kNone,
     {3, 5},
     {3, 2},
     {2, 0},
     false,
     0,
     0},
    {D3DFMT_A8, "D3DFMT_A8", ZD_FORMAT_COLOUR, 1, 0, {8, 0}, kNone, kNone, kNone, false, 0, 0},
    {D3DFMT_A8R3G3B2,
     "D3DFMT_A8R3G3B2",
     ZD_FORMAT_COLOUR,
     2,
     0,
     {8, 8},
     {3, 5},
     {3, 2},
     {2, 0},
     false,
     0,
     0},
    {D3DFMT_X4R4G4B4,
     "D3DFMT_X4R4G4B4",
     ZD_FORMAT_COLOUR,
     2,
     0,
     kNone,
     {4, 8},
     {4, 4},
     {4, 0},
     false,
     0,
     0},
    {D3DFMT_A2B10G10R10,
     "D3DFMT_A2B10G10R10",
     ZD_FORMAT_COLOUR,
     4,
     0,
     {2, 30},
     {10, 0},
     {10, 10},
     {10, 20},
     false,
     0,
     0},
    {D3DFMT_G16R16,
     "D3DFMT_G16R16",
     ZD_FORMAT_COLOUR,
     4,
     0,
     kNone,
     {16, 0},
     {16, 16},
     kNone,
     false,
     0,
     0},
    {D3DFMT_A8P8, "D3DFMT_A8P8", ZD_FORMAT_PALETTE, 2, 0, {8, 8}, kNone, kNone, kNone, false, 0, 0},
    {D3DFMT_P8, "D3DFMT_P8", ZD_FORMAT_PALETTE, 1, 0, kNone, kNone, kNone, kNone, false, 0, 0},
    {D3DFMT_L8, "D3DFMT_L8", ZD_FORMAT_COLOUR, 1, 0, kNone, {8, 0}, kNone, kNone, true, 0, 0},
    {D3DFMT_A8L8, "D3DFMT_A8L8", ZD_FORMAT_COLOUR, 2, 0, {8, 8}, {8, 0}, kNone, kNone, true, 0, 0},
    {D3DFMT_A4L4, "D3DFMT_A4L4", ZD_FORMAT_COLOUR, 1, 0, {4, 4}, {4, 0}, kNone, kNone, true, 0, 0},
    {D3DFMT_V8U8, "D3DFMT_V8U8", ZD_FORMAT_BUMP, 2, 0, kNone, kNone, kNone, kNone, false, 0, 0},
    {D3DFMT_L6V5U5, "D3DFMT_L6V5U5", ZD_FORMAT_BUMP, 2, 0, kNone, kNone, kNone, kNone, false, 0, 0},
    {D3DFMT_X8L8V8U8, "D3DFMT_X8L8V8U8", ZD_FORMAT_BUMP, 4, 0, kNone, kNone, kNone, kNone, false, 0,
     0},
    {D3DFMT_Q8W8V8U8, "D3DFMT_Q8W8V8U8", ZD_FORMAT_BUMP, 4, 0, kNone, kNone, kNone, kNone, false, 0,
     0},
    {D3DFMT_V16U16, "D3DFMT_V16U16", ZD_FORMAT_BUMP, 4, 0, kNone, kNone, kNone, kNone, false, 0, 0},
    {D3DFMT_D16_LOCKABLE, "D3DFMT_D16_LOCKABLE", ZD_FORMAT_DEPTH, 2, 0, kNone, kNone, kNone, kNone,
     false, 16, 0},
    {D3DFMT_D32, "D3DFMT_D32", ZD_FORMAT_DEPTH, 4, 0, kNone, kNone, kNone, kNone, false, 32, 0},
    {D3DFMT_D15S1, "D3DFMT_D15S1", ZD_FORMAT_DEPTH, 2, 0, kNone, kNone, kNone, kNone, false, 15, 1},
    {D3DFMT_D24S8, "D3DFMT_D24S8", ZD_FORMAT_DEPTH, 4, 0, kNone, kNone, kNone, kNone, false, 24, 8},
    {D3DFMT_D24X8, "D3DFMT_D24X8", ZD_FORMAT_DEPTH, 4, 0, kNone, kNone, kNone, kNone, false, 24, 0},
    {D3DFMT_D24X4S4, "D3DFMT_D24X4S4", ZD_FORMAT_DEPTH, 4, 0, kNone, kNone, kNone, kNone, false, 24,
     4},
    {D3DFMT_D16, "D3DFMT_D16", ZD_FORMAT_DEPTH, 2, 0, kNone, kNone, kNone, kNone, false, 16, 0},
    {D3DFMT_DXT1, "D3DFMT_DXT1", ZD_FORMAT_COMPRESSED, 0, 8, kNone, kNone, kNone, kNone, false, 0,
     0},
    {D3DFMT_DXT2, "D3DFMT_DXT2", ZD_FORMAT_COMPRESSED, 0, 16, kNone, kNone, kNone, kNone, false, 0,
     0},
    {D3DFMT_DXT3, "D3DFMT_DXT3", ZD_FORMAT_COMPRESSED, 0, 16, kNone, kNone, kNone, kNone, false, 0,
     0},
    {D3DFMT_DXT4, "D3DFMT_DXT4", ZD_FORMAT_COMPRESSED, 0, 16, kNone, kNone, kNone, kNone, false, 0,
     0},
    {D3DFMT_DXT5, "D3DFMT_DXT5", ZD_FORMAT_COMPRESSED, 0, 16, kNone, kNone, kNone, kNone, false, 0,
     0},
};

// A little-endian pixel of 1 to 4 bytes.
DWORD ReadPixel(const BYTE* p, int bytes) {
    DWORD v = 0;
    // Byte i lands at bit 8 * i: the bytes {0x34, 0x12} give 0x1234.
    for (int i = 0; i < bytes; ++i) v |= (DWORD)p[i] << (8 * i);
    return v;
}

// One channel of a packed pixel widened to 8 bits (0 when the format lacks it).
DWORD ExtractChannel(DWORD pixel, ZdChannel c) {
    if (c.bits == 0) return 0;
    // The 32-bit case is guarded because shifting 1u by 32 is undefined. R5G6B5 green {6, 5} reads
    // (pixel >> 5) & 63.
    DWORD mask = c.bits >= 32 ? 0xffffffffu : (1u << c.bits) - 1;
    return ZdWidenChannel((pixel >> c.shift) & mask, c.bits);
}

// A packed colour, alpha or luminance pixel as ARGB; missing alpha is opaque.
DWORD DecodeColourPixel(const ZdFormatInfo& info, DWORD pixel) {
    // A format without alpha decodes as fully opaque.
    DWORD a = info.a.bits ? ExtractChannel(pixel, info.a) : 255;
    DWORD r = ExtractChannel(pixel, info.r);
    // For luminance formats the table puts L in r and leaves g and b empty; L is copied into both.
    // A8L8, for example, gives a = high byte and r = g = b = low byte.
    DWORD g = info.luminance ? r : ExtractChannel(pixel, info.g);
    DWORD b = info.luminance ? r : ExtractChannel(pixel, info.b);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Whether a format is X8R8G8B8 or A8R8G8B8 in layout: its pixels are already ARGB.
bool IsArgbLayout(const ZdFormatInfo& info) {
    // Matches both A8R8G8B8 and X8R8G8B8, since their 8-bit channels sit exactly where ARGB
    // expects them.
    return info.bytesPerPixel == 4 && !info.luminance && info.r.bits == 8 && info.r.shift == 16 &&
           info.g.bits == 8 && info.g.shift == 8 && info.b.bits == 8 && info.b.shift == 0 &&
           (info.a.bits == 0 || (info.a.bits == 8 && info.a.shift == 24));
}

// A packed colour level as ARGB. Every present decodes a whole back buffer, so the common
// layouts avoid the per-pixel channel arithmetic: ARGB words are copied, and channels of at
// most 8 bits are widened through a table made once per level.
void DecodeColourLevel(const ZdFormatInfo& info, const BYTE* bits, UINT pitch, UINT width,
                       UINT height, DWORD* out) {
    const int bytes = info.bytesPerPixel;
    if (IsArgbLayout(info)) {
        // X8R8G8B8 keeps its low 24 bits and gets alpha forced to 0xff. A8R8G8B8 keeps the whole
        // word and gets nothing ORed in.
        const DWORD opaque = info.a.bits ? 0 : 0xff000000u;
        const DWORD keep = info.a.bits ? 0xffffffffu : 0x00ffffffu;
        for (UINT y = 0; y < height; ++y) {
            const BYTE* row = bits + (size_t)y * pitch;
            DWORD* dst = out + (size_t)y * width;
            for (UINT x = 0; x < width; ++x) {
                DWORD v;
                memcpy(&v, row + 4 * (size_t)x, 4);
                dst[x] = (v & keep) | opaque;
            }
        }
        return;
    }
    const ZdChannel channels[4] = {info.a, info.r, info.g, info.b};
    bool narrow = true;
    // A2B10G10R10 and G16R16 have wider channels; they would overflow the 256-entry tables, so
    // they take the per-pixel path.
    for (const ZdChannel& c : channels) narrow = narrow && c.bits <= 8;
    if (!narrow) {
        for (UINT y = 0; y < height; ++y) {
            const BYTE* row = bits + (size_t)y * pitch;
            DWORD* dst = out + (size_t)y * width;
            for (UINT x = 0; x < width; ++x)
                dst[x] = DecodeColourPixel(info, ReadPixel(row + (size_t)x * bytes, bytes));
        }
        return;
    }
    // Per channel the widened value of every raw value; a missing alpha reads as opaque. The
    // tables of the last format stay, as presenting decodes a back buffer row by row.
    thread_local D3DFORMAT tableFormat = D3DFMT_UNKNOWN;
    // The tables are thread_local so decoders on different threads do not overwrite each other's.
    // Keying the cache by format is enough because each format has exactly one channel layout.
    thread_local BYTE widened[4][256];
    if (tableFormat != info.format) {
        for (int i = 0; i < 4; ++i) {
            const ZdChannel c = channels[i];
            if (c.bits == 0) {
                // A missing channel is always read at index 0, because its mask is 0. Entry 0
                // reads 255 for alpha and 0 for a colour.
                widened[i][0] = i == 0 ? 255 : 0;
                continue;
            }
            // At most 2^8 = 256 entries are filled, because every channel here is at most 8 bits
            // wide.
            for (DWORD v = 0; v < (1u << c.bits); ++v)
                widened[i][v] = (BYTE)ZdWidenChannel(v, c.bits);
        }
        tableFormat = info.format;
    }
    DWORD masks[4];
    // A zero mask sends every pixel of a missing channel to entry 0 of its table.
    for (int i = 0; i < 4; ++i) masks[i] = channels[i].bits ? (1u << channels[i].bits) - 1 : 0;
    for (UINT y = 0; y < height; ++y) {
        const BYTE* row = bits + (size_t)y * pitch;
        DWORD* dst = out + (size_t)y * width;
        for (UINT x = 0; x < width; ++x) {
            const DWORD p = ReadPixel(row + (size_t)x * bytes, bytes);
            const DWORD a = widened[0][(p >> channels[0].shift) & masks[0]];
            const DWORD r = widened[1][(p >> channels[1].shift) & masks[1]];
            const DWORD g = info.luminance ? r : widened[2][(p >> channels[2].shift) & masks[2]];
            const DWORD b = info.luminance ? r : widened[3][(p >> channels[3].shift) & masks[3]];
            dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
}

// A signed bump value -128 .. 127 stored as 0 .. 255.
DWORD Biased(int value) {
    // Example: -128 maps to 0, 0 to 128 and 127 to 255.
    return (DWORD)(value + 128) & 0xff;
}

// A bump texel as biased du, dv and the luminance.
DWORD DecodeBumpPixel(D3DFORMAT format, const BYTE* p) {
    // These defaults are neutral: an offset of zero (128), with full luminance and alpha. The
    // default case keeps them.
    DWORD du = 128, dv = 128, l = 255, a = 255;
    switch (format) {
    case D3DFMT_V8U8:
        du = Biased((signed char)p[0]);
        dv = Biased((signed char)p[1]);
        break;
    case D3DFMT_L6V5U5: {
        DWORD w = ReadPixel(p, 2);
        // L6V5U5 packs u in bits 0-4, v in bits 5-9 and L in bits 10-15. The 5-bit values are
        // sign-extended, so 31 becomes -1.
        int u5 = (int)(w & 31), v5 = (int)((w >> 5) & 31);
        if (u5 >= 16) u5 -= 32;
        if (v5 >= 16) v5 -= 32;
        // Multiplying by 8 widens the range to -128 .. 120. u5 = -1 gives -8, which is stored as
        // 120.
        du = Biased(u5 * 8);
        dv = Biased(v5 * 8);
        l = ZdWidenChannel((w >> 10) & 63, 6);
        break;
    }
    case D3DFMT_X8L8V8U8:
        du = Biased((signed char)p[0]);
        dv = Biased((signed char)p[1]);
        // Luminance in X8L8V8U8 is an unsigned byte and is taken as it is.
        l = p[2];
        break;
    case D3DFMT_Q8W8V8U8:
        du = Biased((signed char)p[0]);
        dv = Biased((signed char)p[1]);
        // Q8W8V8U8 treats its third and fourth bytes as signed too, biasing them into blue and
        // alpha.
        l = Biased((signed char)p[2]);
        a = Biased((signed char)p[3]);
        break;
    case D3DFMT_V16U16:
        // Only the high byte of each little-endian 16-bit component is used, which keeps its top 8
        // signed bits: 0x7fff becomes 127, stored as 255.
        du = Biased((signed char)p[1]);
        dv = Biased((signed char)p[3]);
        break;
    default:
        break;
    }
    // du goes to red, dv to green, luminance to blue and the fourth value to alpha.
    return (a << 24) | (du << 16) | (dv << 8) | l;
}

// A 5-6-5 colour of a compressed block as opaque ARGB.
DWORD Expand565(DWORD c) {
    // Example: 0xF800 gives r = 31, which widens to 255, with g = b = 0.
    DWORD r = ZdWidenChannel((c >> 11) & 31, 5);
    DWORD g = ZdWidenChannel((c >> 5) & 63, 6);
    DWORD b = ZdWidenChannel(c & 31, 5);
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

// Mixes two opaque colours channel by channel: (wa * a + wb * b) / (wa + wb), rounded.
DWORD MixColours(DWORD a, DWORD b, int wa, int wb) {
    DWORD out = 0xff000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int ca = (int)((a >> shift) & 255), cb = (int)((b >> shift) & 255);
        int sum = wa + wb;
        // Adding sum / 2 rounds to nearest. With weights 2 and 1 between 255 and 0: (510 + 0 + 1)
        // / 3 = 170.
        out |= (DWORD)((wa * ca + wb * cb + sum / 2) / sum) << shift;
    }
    return out;
}

// Decodes the colour half of a DXT block; `fourColours` forces the opaque four-colour mode.
void DecodeDxtColours(const BYTE* block, bool fourColours, DWORD out[16]) {
    DWORD c0 = ReadPixel(block, 2), c1 = ReadPixel(block + 2, 2);
    DWORD colours[4] = {Expand565(c0), Expand565(c1), 0, 0};
    // The raw 16-bit endpoints are compared, not the expanded colours. c0 > c1 gives the
    // four-colour mode. Otherwise index 2 is the midpoint and index 3 is 0, which is black with
    // alpha 0. DXT2 to DXT5 always use four colours.
    if (c0 > c1 || fourColours) {
        colours[2] = MixColours(colours[0], colours[1], 2, 1);
        colours[3] = MixColours(colours[0], colours[1], 1, 2);
    } else {
        colours[2] = MixColours(colours[0], colours[1], 1, 1);
        colours[3] = 0;
    }
    DWORD indices = ReadPixel(block + 4, 4);
    // Texel i takes the 2-bit index at bits 2i, row by row from the top-left.
    for (int i = 0; i < 16; ++i) out[i] = colours[(indices >> (2 * i)) & 3];
}

// The 16 texels of a DXT1 to DXT5 block, row by row.
void DecodeDxtBlock(D3DFORMAT format, const BYTE* block, DWORD out[16]) {
    if (format == D3DFMT_DXT1) {
        DecodeDxtColours(block, false, out);
        return;
    }
    // In DXT2 to DXT5 the first 8 bytes hold alpha and the colour block follows them.
    DecodeDxtColours(block + 8, true, out);
    if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3) {
        for (int i = 0; i < 16; ++i) {
            // Each byte holds two 4-bit alphas, low nibble first: a byte 0xF0 gives texel 0 alpha
            // 0 and texel 1 alpha 255.
            DWORD a4 = (block[i / 2] >> (4 * (i & 1))) & 15;
            out[i] = (out[i] & 0xffffff) | (ZdWidenChannel(a4, 4) << 24);
        }
        return;
    }
    int a0 = block[0], a1 = block[1];
    int alphas[8] = {a0, a1};
    if (a0 > a1) {
        // Eight-value mode: the six steps run from a0 to a1 and are rounded. For i = 2 the value
        // is (6 * a0 + a1 + 3) / 7.
        for (int i = 2; i < 8; ++i) alphas[i] = ((8 - i) * a0 + (i - 1) * a1 + 3) / 7;
    } else {
        // Six-value mode: four steps between a0 and a1, then fixed 0 and 255 at indices 6 and 7.
        for (int i = 2; i < 6; ++i) alphas[i] = ((6 - i) * a0 + (i - 1) * a1 + 2) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    uint64_t bits = 0;
    // Bytes 2 to 7 form 48 bits, which hold sixteen 3-bit alpha indices; texel i reads bits 3i to
    // 3i + 2.
    for (int i = 0; i < 6; ++i) bits |= (uint64_t)block[2 + i] << (8 * i);
    for (int i = 0; i < 16; ++i) {
        DWORD a = (DWORD)alphas[(bits >> (3 * i)) & 7];
        out[i] = (out[i] & 0xffffff) | (a << 24);
    }
}

} // namespace

const ZdFormatInfo* ZdFindFormat(D3DFORMAT format) {
    // A linear scan of the table. Values not in it, such as D3DFMT_INDEX16 or D3DFMT_VERTEXDATA,
    // return null.
    for (const ZdFormatInfo& info : kFormats)
        if (info.format == format) return &info;
    return nullptr;
}

const char* ZdFormatName(D3DFORMAT format) {
    const ZdFormatInfo* info = ZdFindFormat(format);
    return info ? info->name : nullptr;
}

// Uncompressed rows are padded to a multiple of 4 bytes: R8G8B8 at width 5 needs 15 bytes, padded
// to 16. Compressed levels count 4 x 4 blocks instead, so a DXT1 level of 5 x 3 has a pitch of 2 x
// 8 = 16 and 1 row. The size is always pitch times rows.
void ZdLevelSize(const ZdFormatInfo& info, UINT width, UINT height, UINT* pitch, UINT* rows,
                 UINT* size) {
    if (info.kind == ZD_FORMAT_COMPRESSED) {
        UINT blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
        // A zero width or height still gets one block, so the size is never 0 for compressed
        // formats.
        if (blocksWide == 0) blocksWide = 1;
        if (blocksHigh == 0) blocksHigh = 1;
        *pitch = blocksWide * info.blockBytes;
        *rows = blocksHigh;
    } else {
        *pitch = (width * info.bytesPerPixel + 3) & ~3u;
        *rows = height;
    }
    *size = *pitch * *rows;
}

void ZdDecodeLevel(const ZdFormatInfo& info, const BYTE* bits, UINT pitch, UINT width, UINT height,
                   const PALETTEENTRY* palette, DWORD* out) {
    // Blocks are read through the pitch. Edge blocks are clipped to width and height, so out holds
    // exactly width x height texels with no padding.
    if (info.kind == ZD_FORMAT_COMPRESSED) {
        DWORD block[16];
        for (UINT by = 0; by < (height + 3) / 4; ++by) {
            for (UINT bx = 0; bx < (width + 3) / 4; ++bx) {
                DecodeDxtBlock(info.format, bits + by * pitch + bx * info.blockBytes, block);
                for (UINT y = 0; y < 4 && by * 4 + y < height; ++y)
                    for (UINT x = 0; x < 4 && bx * 4 + x < width; ++x)
                        out[(by * 4 + y) * width + bx * 4 + x] = block[y * 4 + x];
            }
        }
        return;
    }
    if (info.kind == ZD_FORMAT_COLOUR) {
        DecodeColourLevel(info, bits, pitch, width, height, out);
        return;
    }
    // Only palette and bump formats reach this loop. Depth formats fall to the default case and
    // decode as 0.
    for (UINT y = 0; y < height; ++y) {
        const BYTE* row = bits + (size_t)y * pitch;
        DWORD* dst = out + (size_t)y * width;
        for (UINT x = 0; x < width; ++x) {
            const BYTE* p = row + x * info.bytesPerPixel;
            switch (info.kind) {
            case ZD_FORMAT_PALETTE: {
                // The first byte is the palette index, 0 to 255, so palette must have all 256
                // entries.
                const PALETTEENTRY& e = palette[p[0]];
                DWORD a = info.format == D3DFMT_A8P8 ? p[1] : 255;
                dst[x] = (a << 24) | ((DWORD)e.peRed << 16) | ((DWORD)e.peGreen << 8) | e.peBlue;
                break;
            }
            case ZD_FORMAT_BUMP:
                dst[x] = DecodeBumpPixel(info.format, p);
                break;
            default:
                dst[x] = 0;
                break;
            }
        }
    }
}

float ZdBumpScale(D3DFORMAT format) {
    // Bump values scaled by 8 in L6V5U5 reach at most 120, so that format divides by 120; the
    // others reach 127.
    return format == D3DFMT_L6V5U5 ? 1.0f / 120.0f : 1.0f / 127.0f;
}

DWORD ZdEncodeColour(const ZdFormatInfo& info, D3DCOLOR argb) {
    auto pack = [](DWORD c8, ZdChannel c) -> DWORD {
        if (c.bits == 0) return 0;
        DWORD max = c.bits >= 32 ? 0xffffffffu : (1u << c.bits) - 1;
        // Rounds to nearest: 8-bit 128 packed into 5 bits gives (128 * 31 + 127) / 255 = 16, and
        // 255 gives 31.
        return (DWORD)(((uint64_t)c8 * max + 127) / 255) << c.shift;
    };
    DWORD a = argb >> 24, r = (argb >> 16) & 255, g = (argb >> 8) & 255, b = argb & 255;
    // For luminance formats g and b have no bits, so only the red byte is packed, into the
    // luminance channel.
    return pack(a, info.a) | pack(r, info.r) | pack(info.luminance ? r : g, info.g) |
           pack(info.luminance ? r : b, info.b);
}

ZdDepthLayout ZdDepthLayoutOf(const ZdFormatInfo& info) {
    // Each entry gives the largest depth value, its shift, the pixel's bytes and the stencil mask.
    // D24S8 keeps 24 depth bits above 8 stencil bits. The default answer, 16 bits in 2 bytes with
    // no stencil, serves D16, D16_LOCKABLE and any other format.
    switch (info.format) {
    case D3DFMT_D15S1:
        return {0x7fff, 1, 2, 0x1};
    case D3DFMT_D24S8:
        return {0xffffff, 8, 4, 0xff};
    case D3DFMT_D24X8:
        return {0xffffff, 8, 4, 0};
    case D3DFMT_D24X4S4:
        return {0xffffff, 8, 4, 0xf};
    case D3DFMT_D32:
        return {0xffffffff, 0, 4, 0};
    default:
        return {0xffff, 0, 2, 0};
    }
}

UINT ZdFullMipChain(UINT width, UINT height) {
    UINT levels = 1;
    // Both sides halve until 1: 8 x 2, 4 x 1, 2 x 1, 1 x 1 gives 4 levels. A 0 x 0 or 1 x 1 size
    // gives 1.
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

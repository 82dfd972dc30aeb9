// Formats: every texture format through lock and sample, compressed blocks, level sizes and
// lock rules.
#include <gtest/gtest.h>

#include "platform/d3d8/formats.h"
#include "platform/d3d8/names.h"
#include "zdtest/soft_device.h"

namespace {

// Stage 0 passes the texture's colour and alpha through unchanged, so each drawn pixel equals the
// sampled texel and the quad's vertex colour has no effect.
void SampleTextureOnly(TestDevice& t) {
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    t->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

} // namespace

// Each case fills a 2x2 texture with one texel, samples it, then reads it back through a lock. For
// example, R5G6B5 bytes 0x1f, 0xf8 read little-endian as 0xf81f: red 31 gives 0xff, green 0 and
// blue 31 give 0xff, so the pixel is 0xffff00ff. A4R4G4B4 0x8f21 widens each nibble: 0x88ff2211.
TEST(Formats, EveryTextureFormatRoundTripsThroughLockAndSample) {
    struct Case {
        D3DFORMAT format;
        std::vector<BYTE> texel;
        DWORD sampled;
    } cases[] = {
        {D3DFMT_R5G6B5, {0x1f, 0xf8}, 0xffff00ff},
        {D3DFMT_X1R5G5B5, {0x00, 0x7c}, 0xffff0000},
        {D3DFMT_A1R5G5B5, {0xe0, 0x03}, 0x0000ff00},
        {D3DFMT_A4R4G4B4, {0x21, 0x8f}, 0x88ff2211},
        {D3DFMT_R3G3B2, {0xe3}, 0xffff00ff},
        {D3DFMT_A8R3G3B2, {0x1c, 0x80}, 0x8000ff00},
        {D3DFMT_X4R4G4B4, {0x00, 0x0f}, 0xffff0000},
        {D3DFMT_A8R8G8B8, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
        {D3DFMT_X8R8G8B8, {0x78, 0x56, 0x34, 0x00}, 0xff345678},
        {D3DFMT_R8G8B8, {0x78, 0x56, 0x34}, 0xff345678},
        {D3DFMT_A8, {0x9a}, 0x9a000000},
        {D3DFMT_L8, {0x40}, 0xff404040},
        {D3DFMT_A8L8, {0x40, 0x80}, 0x80404040},
        {D3DFMT_A4L4, {0x3c}, 0x33cccccc},
        {D3DFMT_P8, {5}, 0xff010203},
        {D3DFMT_A8P8, {5, 0x70}, 0x70010203},
        // Bump formats read as colours give du + 128, dv + 128 and the luminance.
        {D3DFMT_V8U8, {0x10, 0xf0}, 0xff9070ff},
        {D3DFMT_L6V5U5, {0xc3, 0xff}, 0xff9870ff},
        {D3DFMT_X8L8V8U8, {0x10, 0xf0, 0x80, 0x00}, 0xff907080},
    };
    for (const Case& c : cases) {
        TestDevice t(2, 2);
        // Entry 5 (red 1, green 2, blue 3) is the index the P8 and A8P8 cases use. It gives
        // 0xff010203, or alpha 0x70 taken from the A8P8 texel.
        PALETTEENTRY palette[256] = {};
        palette[5] = {1, 2, 3, 0};
        t->SetPaletteEntries(0, palette);
        std::vector<BYTE> texels;
        // Four copies make every texel of the 2x2 level identical, so any pixel of the quad
        // samples the same value.
        for (int i = 0; i < 4; ++i) texels.insert(texels.end(), c.texel.begin(), c.texel.end());
        IDirect3DTexture8* texture = t.Texture(2, 2, c.format, {texels});
        ASSERT_NE(texture, nullptr) << ZdFormatText(c.format);
        t->SetTexture(0, texture);
        SampleTextureOnly(t);
        t.Quad(0, 0, 2, 2, 0xffffffff);
        EXPECT_EQ(t.Pixel(1, 1), c.sampled)
            << ZdFormatText(c.format) << std::hex << " 0x" << t.Pixel(1, 1);
        // Reading the level back through a lock gives the bytes that were written.
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        // Only the first row, two texels, is compared, because the lock's pitch may exceed the
        // packed row width.
        EXPECT_EQ(memcmp(locked.pBits, texels.data(), 2 * c.texel.size()), 0);
        texture->UnlockRect(0);
        texture->Release();
    }
}

TEST(Formats, CompressedBlocksDecode) {
    // Row 0 of the block uses indices 0, 1, 2, 3; rows 1 to 3 use index 0.
    const std::vector<BYTE> red_blue = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0x00, 0x00, 0x00};
    // In red_blue, c0 is 0xf800 (red) and c1 is 0x001f (blue). Byte 0xe4 holds the 2-bit indices
    // 0, 1, 2, 3 from its low bits up. Because c0 > c1, index 2 is (2 c0 + c1) / 3 = 0xaa0055 and
    // index 3 is 0x5500aa.
    struct Case {
        const char* name;
        D3DFORMAT format;
        std::vector<BYTE> block;
        DWORD row0[4];
    } cases[] = {
        {"DXT1 four colours",
         D3DFMT_DXT1,
         red_blue,
         {0xffff0000, 0xff0000ff, 0xffaa0055, 0xff5500aa}},
        // With c0 <= c1 the third colour is the average and the fourth transparent black.
        {"DXT1 three colours",
         D3DFMT_DXT1,
         {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0, 0, 0},
         {0xff0000ff, 0xffff0000, 0xff800080, 0x00000000}},
        {"DXT3",
         D3DFMT_DXT3,
         {0x0f, 0x8f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0},
         {0xffff0000, 0x000000ff, 0xffaa0055, 0x885500aa}},
        {"DXT5",
         D3DFMT_DXT5,
         {0xff, 0x00, 0x88, 0x0e, 0, 0, 0, 0, 0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0},
         {0xffff0000, 0x000000ff, 0xdbaa0055, 0x245500aa}},
    };
    // In the DXT3 case, alpha nibbles 0xf, 0x0, 0xf, 0x8 widen to 0xff, 0x00, 0xff, 0x88. In the
    // DXT5 case, alpha0 is 255 and alpha1 is 0. Texel 2 takes 3-bit index 2, which is (6 x 255) /
    // 7 = 218.6, so 0xdb. Texel 3 takes index 7, which is 255 / 7, so 0x24.
    for (const Case& c : cases) {
        TestDevice t(4, 4);
        IDirect3DTexture8* texture = t.Texture(4, 4, c.format, {c.block});
        ASSERT_NE(texture, nullptr) << c.name;
        t->SetTexture(0, texture);
        SampleTextureOnly(t);
        t.Quad(0, 0, 4, 4, 0xffffffff);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(t.Pixel(x, 0), c.row0[x])
                << c.name << " texel " << x << std::hex << " 0x" << t.Pixel(x, 0);
        // Row 3 uses index 0 throughout, so it matches texel 0 of row 0.
        EXPECT_EQ(t.Pixel(2, 3), c.row0[0]) << c.name;
        texture->Release();
    }
}

// The level count follows the larger side halving down to 1. For example, 640 gives 640, 320, 160,
// 80, 40, 20, 10, 5, 2, 1, which is 10 levels. For 5 x 3 the levels are 5x3, 2x1 and 1x1, which is
// 3.
TEST(Formats, FullMipChainCountsEveryLevelDownToOnePixel) {
    struct Case {
        UINT width, height, levels;
    } cases[] = {{1, 1, 1}, {2, 1, 2}, {1, 256, 9}, {256, 256, 9}, {5, 3, 3}, {640, 480, 10}};
    TestDevice t(4, 4);
    for (const Case& c : cases) {
        EXPECT_EQ(ZdFullMipChain(c.width, c.height), c.levels) << c.width << " x " << c.height;
        // The device makes the whole chain when asked for 0 levels and refuses one level more.
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(
            t->CreateTexture(c.width, c.height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture),
            D3D_OK);
        EXPECT_EQ(texture->GetLevelCount(), c.levels);
        texture->Release();
        texture = nullptr;
        EXPECT_EQ(t->CreateTexture(c.width, c.height, c.levels + 1, 0, D3DFMT_A8R8G8B8,
                                   D3DPOOL_MANAGED, &texture),
                  D3DERR_INVALIDCALL);
        // A refused creation leaves the output pointer null.
        EXPECT_EQ(texture, nullptr);
    }
}

// DXT levels are sized in whole 4x4 blocks, 8 bytes each for DXT1 and 16 for DXT5, so the 2x2 and
// 1x1 levels still take one block. R8G8B8 rows are padded to 4 bytes: a 3-texel row is 9 bytes
// padded to 12, so 3 x 2 gives 24 and the 1x1 level gives 4.
TEST(Formats, LevelDescriptionsGiveSizes) {
    TestDevice t(4, 4);
    struct Case {
        D3DFORMAT format;
        UINT width, height;
        std::vector<UINT> sizes;
    } cases[] = {
        {D3DFMT_DXT1, 8, 8, {32, 8, 8, 8}},
        {D3DFMT_DXT5, 8, 8, {64, 16, 16, 16}},
        {D3DFMT_R8G8B8, 3, 2, {24, 4}},
        {D3DFMT_A8R8G8B8, 4, 1, {16, 8, 4}},
    };
    for (const Case& c : cases) {
        IDirect3DTexture8* texture = nullptr;
        ASSERT_EQ(t->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED, &texture),
                  D3D_OK);
        ASSERT_EQ(texture->GetLevelCount(), c.sizes.size()) << ZdFormatText(c.format);
        for (UINT level = 0; level < c.sizes.size(); ++level) {
            D3DSURFACE_DESC desc;
            ASSERT_EQ(texture->GetLevelDesc(level, &desc), D3D_OK);
            EXPECT_EQ(desc.Size, c.sizes[level]) << ZdFormatText(c.format) << " level " << level;
            EXPECT_EQ(desc.Format, c.format);
            EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
            EXPECT_EQ(desc.Width, std::max(1u, c.width >> level));
        }
        // A level index equal to the level count is rejected.
        EXPECT_EQ(texture->GetLevelDesc((UINT)c.sizes.size(), nullptr), D3DERR_INVALIDCALL);
        texture->Release();
    }
}

TEST(Formats, LockRules) {
    TestDevice t(4, 4);
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(t->CreateTexture(8, 8, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT whole, part;
    ASSERT_EQ(texture->LockRect(0, &whole, nullptr, 0), D3D_OK);
    // For an 8-texel row of 2-byte texels, the pitch is 16.
    EXPECT_EQ(whole.Pitch, 16);
    EXPECT_EQ(texture->LockRect(0, &part, nullptr, 0), D3DERR_INVALIDCALL); // already locked
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    RECT r = {2, 3, 5, 7};
    ASSERT_EQ(texture->LockRect(0, &part, &r, 0), D3D_OK);
    // Locking a sub-rectangle offsets the pointer by top x pitch + left x bytes per texel: 3 x 16
    // + 2 x 2 = 52.
    EXPECT_EQ(static_cast<BYTE*>(part.pBits) - static_cast<BYTE*>(whole.pBits), 3 * 16 + 2 * 2);
    texture->UnlockRect(0);
    RECT outside = {4, 4, 9, 5};
    // A right edge of 9 lies past the width of 8, and a rectangle with left equal to right is
    // empty; the lock refuses both.
    EXPECT_EQ(texture->LockRect(0, &part, &outside, 0), D3DERR_INVALIDCALL);
    RECT empty = {4, 4, 4, 5};
    EXPECT_EQ(texture->LockRect(0, &part, &empty, 0), D3DERR_INVALIDCALL);
    texture->Release();

    IDirect3DTexture8* dxt = nullptr;
    ASSERT_EQ(t->CreateTexture(8, 8, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &dxt), D3D_OK);
    // For DXT1 a lock rectangle must fall on 4x4 block edges, and a left edge of 2 does not.
    RECT unaligned = {2, 0, 6, 4}, aligned = {4, 4, 8, 8};
    EXPECT_EQ(dxt->LockRect(0, &part, &unaligned, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(dxt->LockRect(0, &part, &aligned, 0), D3D_OK);
    dxt->UnlockRect(0);
    dxt->Release();
}

// Bump maps from 8-bit height images, checked against hand-computed texels in each format.
#include <gtest/gtest.h>

#include <vector>

#include "engine/images/mip_reduction.h"
#include "engine/textures/bump_map.h"
#include "zdtest/engine_fixture.h"
#include "zdtest/texture_fixture.h"

namespace {

class BumpMapTest : public TextureTest {
  protected:
    void SetUp() override {
        TextureTest::SetUp();
        // Palette entry i has the height i as its red component.
        for (int i = 0; i < 64; i++) SetPaletteEntry(palette, i, i, 63 - i, 0);
        MakeRecords(4);
    }
    // Builds the bump map of a height image into record 1 and returns it.
    IDirect3DTexture8* Bump(int format, int width, int height, const std::vector<uint8_t>& h) {
        IDirect3DSurface8* surface = Surface8(width, height, h);
        IDirect3DTexture8* texture = InitBump(format, surface, 1, palette);
        ZD_FreeSurface(surface);
        return texture;
    }
    uint8_t palette[768] = {};
};

// Heights of a 4 x 3 image with a one-pixel pit at (1, 1) and a cliff at (0, 2).
const std::vector<uint8_t> kHeights = {
    10, 10, 20, 30, //
    10, 5,  20, 30, //
    40, 10, 20, 30,
};

struct TexelCase {
    int x, y;
    uint32_t v8u8, l6v5u5, x8l8v8u8;
};

TEST_F(BumpMapTest, SlopesOfEachFormat) {
    // du = left - right (a pit: left - centre), dv = above - below, edges repeated; the 16-bit
    // form keeps each slope's top five bits (arithmetic shift) under luminance 32 of 63.
    const TexelCase texels[] = {
        {0, 0, 0x0000, 0x8000, 0x00800000}, // flat: du 0, dv 0
        {1, 0, 0x05F6, 0x801E, 0x008005F6}, // du -10, dv 5
        {2, 0, 0x00EC, 0x801D, 0x008000EC}, // du -20
        {3, 0, 0x00F6, 0x801E, 0x008000F6}, // right edge: du 20 - 30
        {1, 1, 0x0005, 0x8000, 0x00800005}, // the pit: du 10 - 5, not 10 - 20
        {0, 2, 0xE21E, 0x8383, 0x0080E21E}, // du 30, dv 10 - 40
        {1, 2, 0xFB1E, 0x83E3, 0x0080FB1E}, // a pit at the bottom: du 30, dv -5
    };
    IDirect3DTexture8* v8u8 = Bump(ZD_TEXFMT_BUMPMAP_U8V8, 4, 3, kHeights);
    IDirect3DTexture8* l6v5u5 = Bump(ZD_TEXFMT_BUMPMAP_U5V5L6, 4, 3, kHeights);
    IDirect3DTexture8* x8l8v8u8 = Bump(ZD_TEXFMT_BUMPMAP_U8V8L8, 4, 3, kHeights);
    ASSERT_TRUE(v8u8 && l6v5u5 && x8l8v8u8);
    EXPECT_EQ(LevelFormat(v8u8), D3DFMT_V8U8);
    EXPECT_EQ(LevelFormat(l6v5u5), D3DFMT_L6V5U5);
    EXPECT_EQ(LevelFormat(x8l8v8u8), D3DFMT_X8L8V8U8);
    EXPECT_EQ(v8u8->GetLevelCount(), 1u);
    for (const TexelCase& t : texels) {
        SCOPED_TRACE("texel " + std::to_string(t.x) + ", " + std::to_string(t.y));
        EXPECT_EQ(Texel(v8u8, 0, t.x, t.y, 2), t.v8u8);
        EXPECT_EQ(Texel(l6v5u5, 0, t.x, t.y, 2), t.l6v5u5);
        EXPECT_EQ(Texel(x8l8v8u8, 0, t.x, t.y, 4), t.x8l8v8u8);
    }
    // The last one made is the record's texture; the others are the caller's.
    EXPECT_EQ(zdTextures.textureTable[1].texture, x8l8v8u8);
    v8u8->Release();
    l6v5u5->Release();
    EXPECT_EQ(zdMipReduction.heightMode, 0);
}

TEST_F(BumpMapTest, ConstantHeightIsFlat) {
    IDirect3DTexture8* v8u8 = Bump(ZD_TEXFMT_BUMPMAP_U8V8, 3, 2, std::vector<uint8_t>(6, 33));
    IDirect3DTexture8* l6v5u5 = Bump(ZD_TEXFMT_BUMPMAP_U5V5L6, 3, 2, std::vector<uint8_t>(6, 33));
    for (int y = 0; y < 2; y++)
        for (int x = 0; x < 3; x++) {
            EXPECT_EQ(Texel(v8u8, 0, x, y, 2), 0u);
            EXPECT_EQ(Texel(l6v5u5, 0, x, y, 2), 0x8000u);
        }
    v8u8->Release();
}

TEST_F(BumpMapTest, LowerLevelsAreSlopesOfAveragedHeights) {
    // Left half 8, right half 40, and a top-left block of 1, 2, 2, 2 (average 1.75, truncated).
    std::vector<uint8_t> heights(16 * 16);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) heights[y * 16 + x] = x < 8 ? 8 : 40;
    heights[0] = 1;
    heights[1] = heights[16] = heights[17] = 2;
    IDirect3DTexture8* texture = Bump(ZD_TEXFMT_BUMPMAP_U8V8, 16, 16, heights);
    ASSERT_EQ(texture->GetLevelCount(), 2u);
    // Level 1 is 8 x 8 with heights 1, 8, 8, 8, 40, ... in its first row.
    EXPECT_EQ(Texel(texture, 1, 0, 0, 2), 0xF9F9u); // du 1 - 8, dv 1 - 8
    EXPECT_EQ(Texel(texture, 1, 3, 0, 2), 0x00E0u); // du 8 - 40
    EXPECT_EQ(Texel(texture, 1, 4, 0, 2), 0x00E0u); // du 8 - 40
    EXPECT_EQ(Texel(texture, 1, 5, 5, 2), 0x0000u);
    // Level 0 keeps the full detail.
    EXPECT_EQ(Texel(texture, 0, 0, 0, 2), 0xFFFFu); // du 1 - 2, dv 1 - 2
}

TEST_F(BumpMapTest, AMissingImageIsFatal) {
    EXPECT_EXIT(
        {
            ZdSetMessageBoxHandler(PrintFatalBox);
            InitBump(ZD_TEXFMT_BUMPMAP_U8V8, nullptr, 1, palette);
            exit(0);
        },
        testing::ExitedWithCode(1), "\\[Bump map image not loaded\\] \\[InitBump\\]");
}

} // namespace

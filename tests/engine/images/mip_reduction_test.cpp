// Mip reductions: point and average blocks of RGBA buffers and 8-bit images, height mode and the
// palette search behind 8-bit averages.
#include <gtest/gtest.h>

#include "engine/images/mip_reduction.h"
#include "engine/images/palette_search.h"
#include "engine/math/math_table.h"
#include "zdtest/image_fixture.h"

namespace {

// Resetting the mip reduction state before and after each test keeps a heightMode written into
// zdMipReduction from reaching the next test.
class MipReductionTest : public ImageTest {
  protected:
    void SetUp() override {
        ImageTest::SetUp();
        ZD_InstallMathSet(false);
        ZD_ResetMipReductionState();
    }
    void TearDown() override {
        ZD_ResetMipReductionState();
        ImageTest::TearDown();
    }
};

// A null result becomes an empty vector, so a refused reduction fails the comparison. The copy is
// (width >> shift) x (height >> shift) x 4 bytes, computed in size_t: 5 x 3 by 1 gives 2 x 1, so 8
// bytes.
std::vector<uint8_t> Reduce(const std::vector<uint8_t>& rgba, int width, int height, int shift,
                            int mode) {
    uint8_t* reduced = ZD_ReduceImageRGBA(rgba.data(), width, height, shift, mode);
    if (!reduced) return {};
    size_t size = (size_t)(width >> shift) * (height >> shift) * 4;
    std::vector<uint8_t> copy(reduced, reduced + size);
    ZD_FREE(reduced);
    return copy;
}

// width x height texels whose red is their index, green 2 x index, blue 100, alpha 200 + index.
std::vector<uint8_t> Numbered(int width, int height) {
    std::vector<uint8_t> rgba;
    for (int i = 0; i < width * height; ++i)
        rgba.insert(rgba.end(), {(uint8_t)i, (uint8_t)(2 * i), 100, (uint8_t)(200 + i)});
    return rgba;
}

TEST_F(MipReductionTest, RgbaBlocksArePointSampledOrAveragedWithTopLeftAlpha) {
    // Reds 10, 20, 10, 20 average to 15, and blues summing to 121 truncate to 30. Alpha keeps the
    // top-left 40 even though the other three are 0.
    std::vector<uint8_t> spec = {10, 20, 30, 40, 20, 20, 30, 0, 10, 20, 30, 0, 20, 20, 31, 0};
    std::vector<uint8_t> four = Numbered(4, 4), odd = Numbered(5, 3);
    // Point sampling 4 x 4 by 1 keeps texels 0, 2, 8 and 10. Averaging 5 x 3 by 1 gives 2 x 1 from
    // blocks of texels 0, 1, 5, 6 (red 12 / 4 = 3) and 2, 3, 7, 8 (red 20 / 4 = 5), so column 4
    // and row 2 are never read.
    struct Case {
        const char* what;
        const std::vector<uint8_t>& rgba;
        int width, height, shift, mode;
        std::vector<uint8_t> result;
    } cases[] = {
        {"2 x 2 averaged, truncating", spec, 2, 2, 1, 1, {15, 20, 30, 40}},
        {"4 x 4 by 1, point",
         four,
         4,
         4,
         1,
         0,
         {0, 0, 100, 200, 2, 4, 100, 202, 8, 16, 100, 208, 10, 20, 100, 210}},
        {"4 x 4 by 2, averaged: 120 / 16", four, 4, 4, 2, 1, {7, 15, 100, 200}},
        {"4 x 4 by 0 is a copy", four, 4, 4, 0, 1, four},
        {"5 x 3 by 1 leaves the last column and row out",
         odd,
         5,
         3,
         1,
         1,
         {3, 6, 100, 200, 5, 10, 100, 202}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Kept to show the reduction leaves its source unchanged.
        std::vector<uint8_t> before = c.rgba;
        EXPECT_EQ(Reduce(c.rgba, c.width, c.height, c.shift, c.mode), c.result);
        EXPECT_EQ(c.rgba, before);
    }
}

TEST_F(MipReductionTest, RgbaReductionGivesNullForNothingToReduce) {
    std::vector<uint8_t> four = Numbered(4, 4);
    EXPECT_EQ(ZD_ReduceImageRGBA(nullptr, 4, 4, 1, 1), nullptr);
    EXPECT_EQ(ZD_ReduceImageRGBA(four.data(), 4, 4, 3, 1), nullptr); // 0 x 0
    EXPECT_EQ(ZD_ReduceImageRGBA(four.data(), 4, 1, 1, 0), nullptr); // 2 x 0
    EXPECT_EQ(ZD_ReduceImageRGBA(four.data(), 0, 4, 0, 0), nullptr);
    EXPECT_EQ(ZD_ReduceImageRGBA(four.data(), 4, 4, -1, 0), nullptr);
}

// A palette whose first entries are greys 0, 10, 20, a red 30 and two equal greys 40 at 5 and 6;
// every other entry is white.
std::vector<uint8_t> TestPalette() {
    // These are 256 entries of three components, all 63 at first. Entries 0 to 6 are overwritten,
    // so entry 7 is the first pure white one.
    std::vector<uint8_t> palette(768, 63);
    uint8_t entries[][3] = {{0, 0, 0},   {10, 10, 10}, {20, 20, 20}, {30, 0, 0},
                            {63, 0, 63}, {40, 40, 40}, {40, 40, 40}};
    for (int i = 0; i < 7; ++i) memcpy(&palette[3 * i], entries[i], 3);
    return palette;
}

TEST_F(MipReductionTest, EightBitBlocksArePointSampledOrMatchedToTheNearestEntry) {
    std::vector<uint8_t> palette = TestPalette();
    // For averages, indices 1, 1, 1, 2 are greys 10, 10, 10, 20, whose sum 50 / 4 truncates to 12,
    // nearer entry 1. In height mode the result is the average red itself, not an index: reds 30,
    // 30, 30, 10 give 100 / 4 = 25.
    struct Case {
        const char* what;
        std::vector<uint8_t> block; // 2 x 2 indices, row by row
        int mode, heightMode;
        uint8_t result;
    } cases[] = {
        {"point takes the top-left pixel", {3, 0, 0, 0}, 0, 0, 3},
        {"0, 20, 0, 20 average to grey 10: entry 1", {0, 2, 0, 2}, 1, 0, 1},
        {"12.5 truncates to 12: nearer 10 than 20", {1, 1, 1, 2}, 1, 0, 1},
        {"a tie goes to the lower index", {5, 6, 6, 5}, 1, 0, 5},
        {"height mode gives the average red", {3, 3, 0, 0}, 1, 1, 15},
        {"height mode truncates", {3, 3, 3, 1}, 1, 1, 25},
        {"height mode does not change point sampling", {3, 3, 0, 0}, 0, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zdMipReduction.heightMode = c.heightMode;
        // Rows 8 bytes apart; the image is 2 x 2.
        uint8_t source[16] = {};
        memcpy(source, c.block.data(), 2);
        memcpy(source + 8, c.block.data() + 2, 2);
        // A 2 x 2 image reduced by 1 gives one output pixel, so target[1] keeping 0xAA shows
        // nothing past it is written.
        uint8_t target[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        ZD_ReducePixels8(source, 8, 2, 2, 1, c.mode, palette.data(), target, 4);
        EXPECT_EQ(target[0], c.result);
        EXPECT_EQ(target[1], 0xAA);
    }
}

TEST_F(MipReductionTest, EightBitReductionHonoursBothPitches) {
    std::vector<uint8_t> palette = TestPalette();
    // 4 x 2 image at pitch 6 by 1: two blocks; output at pitch 3.
    uint8_t source[12] = {0, 2, 3, 3, 9, 9, /**/ 0, 2, 3, 3, 9, 9};
    uint8_t target[3] = {0xAA, 0xAA, 0xAA};
    // Bytes 4 and 5 of each row lie past the width and join no block. Block 0 averages greys 0 and
    // 20 to entry 1, and block 1 is all red, entry 3.
    ZD_ReducePixels8(source, 6, 4, 2, 1, 1, palette.data(), target, 3);
    EXPECT_EQ(target[0], 1);
    EXPECT_EQ(target[1], 3);
    // There are two output pixels at pitch 3, so target[2] is padding and keeps 0xAA.
    EXPECT_EQ(target[2], 0xAA);
}

TEST_F(MipReductionTest, NearestPaletteIndexIsTheFirstOfTheClosest) {
    std::vector<uint8_t> palette = TestPalette();
    EXPECT_EQ(ZD_NearestPaletteIndex(0, 0, 0, palette.data()), 0);
    EXPECT_EQ(ZD_NearestPaletteIndex(29, 1, 0, palette.data()), 3);
    EXPECT_EQ(ZD_NearestPaletteIndex(41, 40, 39, palette.data()), 5);
    EXPECT_EQ(ZD_NearestPaletteIndex(63, 63, 63, palette.data()), 7);
    EXPECT_EQ(ZD_NearestPaletteIndex(15, 15, 15, palette.data()), 1); // tie of 10 and 20
}

} // namespace

// Point-sampled resizing of 32-bit pixel buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/images/pixel_resize.h"

namespace {

// Each test runs with a fresh memory tracker. TearDown turns verbose back off because the
// null-source case turns it on.
class PixelResizeTest : public testing::Test {
  protected:
    void SetUp() override { ZD_MemInit(); }
    void TearDown() override {
        zdSettings.verbose = 0;
        ZD_MemShutdown();
    }
    // A buffer whose pixel (x, y) holds y * 16 + x.
    static std::vector<uint32_t> Numbered(int width, int height) {
        std::vector<uint32_t> pixels((size_t)width * height);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) pixels[(size_t)y * width + x] = (uint32_t)(y * 16 + x);
        return pixels;
    }
};

TEST_F(PixelResizeTest, DestinationPixelsTakeThePointSampledSource) {
    // Every expected value takes source column x * width / newWidth and row y * height /
    // newHeight, rounded down. From 3 to 8, x = 3 gives 9 / 8 = 1 and x = 6 gives 18 / 8 = 2; from
    // 1 x 5 to 1 x 2, row 1 takes 5 / 2 = 2, so 0x20.
    const struct {
        int width, height, newWidth, newHeight;
        std::vector<uint32_t> expected;
    } cases[] = {
        {4, 4, 2, 2, {0x00, 0x02, 0x20, 0x22}},
        {2, 1, 4, 2, {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01}},
        // 3 over 8: steps of 0.375 source pixels.
        {3, 1, 8, 1, {0, 0, 0, 1, 1, 1, 2, 2}},
        {5, 3, 5, 3, Numbered(5, 3)},
        {4, 1, 3, 1, {0, 1, 2}},
        {1, 5, 1, 2, {0x00, 0x20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " to " << c.newWidth << "x" << c.newHeight);
        const std::vector<uint32_t> source = Numbered(c.width, c.height);
        uint32_t* resized =
            ZD_ResizePixels(c.newWidth, c.newHeight, source.data(), c.width, c.height);
        ASSERT_NE(resized, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(resized, resized + c.newWidth * c.newHeight), c.expected);
        ZD_FREE(resized);
    }
    // No blocks are left, so every resized buffer was released through ZD_FREE.
    EXPECT_EQ(ZD_MemBlockCount(), 0);
}

TEST_F(PixelResizeTest, NothingToResizeGivesNull) {
    const std::vector<uint32_t> source = Numbered(2, 2);
    EXPECT_EQ(ZD_ResizePixels(0, 2, source.data(), 2, 2), nullptr);
    EXPECT_EQ(ZD_ResizePixels(2, -1, source.data(), 2, 2), nullptr);
    EXPECT_EQ(ZD_ResizePixels(2, 2, source.data(), 0, 2), nullptr);
    // Larger than the tracker hands out.
    EXPECT_EQ(ZD_ResizePixels(65536, 65536, source.data(), 2, 2), nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), 0);

    // Removing the log first means the line read below comes from this call.
    remove("zd.log");
    zdSettings.verbose = 1;
    EXPECT_EQ(ZD_ResizePixels(2, 2, nullptr, 2, 2), nullptr);
    std::ifstream log("zd.log");
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_NE(line.find("ERROR - Attempt to resize NULL Surface"), std::string::npos) << line;
}

} // namespace

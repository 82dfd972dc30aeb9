// BMP reader: 1-, 4-, 8- and 24-bit files decoded into indices and palette, and damaged or
// unsupported files refused.
#include <gtest/gtest.h>

#include "engine/images/bmp_reader.h"
#include "zdtest/image_fixture.h"

namespace {

// Fixture that decodes a BMP byte image into a pixel buffer plus the member palette, and reads
// palette entries back as three-byte vectors.
class BmpReaderTest : public ImageTest {
  protected:
    // Room for 256 entries of three bytes each, filled by the decoder through Decode.
    uint8_t palette[768];
    uint8_t* Decode(const ImageBytes& bytes, int* width, int* height) {
        // Fills the palette with 0xEE first, so an entry the decoder never writes cannot pass for
        // an expected value such as {0, 0, 0}.
        memset(palette, 0xEE, sizeof(palette));
        return DecodeBytes(bytes,
                           [&](ZD_MEMFILE* f) { return ZD_DecodeBMP(f, palette, width, height); });
    }
    // Entry index occupies bytes 3*index to 3*index+2, so index must be below 256.
    std::vector<uint8_t> Entry(int index) const {
        return {palette[3 * index], palette[3 * index + 1], palette[3 * index + 2]};
    }
};

// A builder with its rows filled from values.
BmpBuilder Bmp(int width, int height, int bits, std::vector<uint32_t> rows,
               std::vector<Rgba> colours = {}) {
    BmpBuilder bmp(width, height, bits);
    bmp.rows = std::move(rows);
    bmp.colours = std::move(colours);
    return bmp;
}

// 16 colours whose 6-bit values show where they came from.
std::vector<Rgba> Colours(int count) {
    std::vector<Rgba> colours;
    // Entry k holds 4*k, 4*(k+1) and 4*(k+2), each taken modulo 64 before the multiply. For k = 1
    // this gives {4, 8, 12}, which the expected palettes read back as {1, 2, 3}.
    for (int k = 0; k < count; ++k)
        colours.push_back({(uint8_t)(4 * (k % 64)), (uint8_t)(4 * ((k + 1) % 64)),
                           (uint8_t)(4 * ((k + 2) % 64)), 0});
    return colours;
}

// The file with gap bytes between the colour table and the pixels.
ImageBytes WithGapBeforePixels(ImageBytes bytes, size_t gap) {
    // Reads only the low two bytes of the four-byte data offset field at byte 10. This is enough
    // for the small files built here.
    uint32_t offset = bytes[10] | bytes[11] << 8;
    // Inserts the gap exactly where the pixels began. The headers and colour table stay in place,
    // and the pixels move back by gap bytes.
    bytes.insert(bytes.begin() + offset, gap, 0x5A);
    // Rewrites the whole four-byte field so the header points at the moved pixels.
    PutLE(bytes, 10, offset + (uint32_t)gap, 4);
    return bytes;
}

// Each case checks the decoded size, the indices with the top row first, and the leading palette
// entries.
TEST_F(BmpReaderTest, DepthsDecodeIntoIndicesRowsTopFirst) {
    struct Case {
        const char* what;
        ImageBytes file;
        int width, height;
        std::vector<uint8_t> pixels;
        std::vector<std::vector<uint8_t>> entries; // palette entries 0, 1, 2, ...
    } cases[] = {
        {"1 bit keeps black and white, not the file's table",
         Bmp(10, 2, 1, {1, 0, 0, 1, 1, 1, 0, 0, 0, 1, /**/ 0, 1, 1, 0, 0, 0, 1, 1, 1, 0},
             {{255, 0, 0, 0}, {0, 255, 0, 0}})
             .Build(),
         10,
         2,
         {1, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 1, 1, 1, 0},
         {{0, 0, 0}, {63, 63, 63}}},
        {"4 bits, high nibble first, odd width",
         Bmp(3, 2, 4, {15, 1, 2, /**/ 3, 4, 14}, Colours(16)).Build(),
         3,
         2,
         {15, 1, 2, 3, 4, 14},
         {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}},
        {"8 bits, width 10 in 12-byte rows",
         Bmp(10, 2, 8,
             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, /**/ 255, 254, 253, 252, 251, 250, 249, 248, 247, 200},
             Colours(256))
             .Build(),
         10,
         2,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255, 254, 253, 252, 251, 250, 249, 248, 247, 200},
         {{0, 1, 2}, {1, 2, 3}}},
        {"24 bits become grey levels over a grey ramp",
         Bmp(3, 1, 24, {0xFFFFFF, 0x6432C8, 0x000000}).Build(),
         3,
         1,
         {254, 81, 0},
         {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}},
        {"the colour table follows an information header of 124 bytes",
         [] {
             // Builds the 8-bit case through the builder so its header size can be changed before
             // the bytes are produced.
             BmpBuilder bmp = Bmp(2, 1, 8, {2, 0}, Colours(256));
             // With a 124-byte header, the colour table starts 124 bytes after the file header
             // rather than 40. Reading the table from the wrong place would misplace every entry.
             bmp.infoSize = 124;
             return bmp.Build();
         }(),
         2,
         1,
         {2, 0},
         {{0, 1, 2}, {1, 2, 3}, {2, 3, 4}}},
        {"pixels start at the header's data offset",
         WithGapBeforePixels(Bmp(2, 2, 8, {1, 2, 3, 4}, Colours(256)).Build(), 6),
         2,
         2,
         {1, 2, 3, 4},
         {{0, 1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0, height = 0;
        uint8_t* pixels = Decode(c.file, &width, &height);
        // A null result stops the case. The checks below would otherwise dereference it.
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(Take(pixels, c.pixels.size()), c.pixels);
        // Streams k so a failure names the palette entry.
        for (size_t k = 0; k < c.entries.size(); ++k) EXPECT_EQ(Entry((int)k), c.entries[k]) << k;
    }
}

TEST_F(BmpReaderTest, TwentyFourBitImagesGetTheWholeGreyRamp) {
    int width = 0, height = 0;
    uint8_t* pixels = Decode(Bmp(1, 1, 24, {0x808080}).Build(), &width, &height);
    ASSERT_NE(pixels, nullptr);
    // Mid grey 0x808080 lands on index 127, one below half of 255, as white lands on 254 in the
    // table above.
    EXPECT_EQ(pixels[0], 127); // 38 + 75 + 14
    ZD_FREE(pixels);
    // Every entry k holds k >> 2 in all three channels, so index 254 shows as 63 and index 0 as 0.
    for (int k = 0; k < 256; ++k) EXPECT_EQ(Entry(k), std::vector<uint8_t>(3, (uint8_t)(k >> 2)));
}

TEST_F(BmpReaderTest, DamagedOrUnsupportedFilesAreRefused) {
    ImageBytes good = Bmp(2, 2, 8, {1, 2, 3, 4}, Colours(256)).Build();
    // Copies the good file and overwrites one little-endian field of size bytes at offset. Each
    // case below differs from a decodable file in only that field.
    auto with = [&](size_t offset, uint32_t value, int size) {
        ImageBytes bytes = good;
        PutLE(bytes, offset, value, size);
        return bytes;
    };
    struct Case {
        const char* what;
        ImageBytes file;
    } cases[] = {
        {"empty file", {}},
        {"short header", ImageBytes(good.begin(), good.begin() + 53)},
        {"not BM", with(1, 'A', 1)},
        {"run-length compression", with(30, 1, 4)},
        {"2 bits", with(28, 2, 2)},
        {"16 bits", with(28, 16, 2)},
        {"32 bits", with(28, 32, 2)},
        {"0 bits", with(28, 0, 2)},
        {"zero width", with(18, 0, 4)},
        {"negative width", with(18, 0xFFFFFFFF, 4)},
        {"zero height", with(22, 0, 4)},
        {"top-down (negative height)", with(22, 0xFFFFFFFE, 4)},
        {"width above the cap", with(18, 20000, 4)},
        {"core header of 12 bytes", with(14, 12, 4)},
        {"information header past the end", with(14, 0x7FFFFFF0, 4)},
        {"data offset past the end", with(10, 0xFFFFFFF0, 4)},
        {"last row cut short", ImageBytes(good.begin(), good.end() - 1)},
        {"huge image from a few bytes", with(22, 16384, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0, height = 0;
        EXPECT_EQ(Decode(c.file, &width, &height), nullptr);
    }
}

} // namespace

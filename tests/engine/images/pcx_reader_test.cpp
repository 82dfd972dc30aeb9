// PCX reader: run-length rows with padding, window offsets and the trailing palette, and damaged
// or unsupported files refused.
#include <gtest/gtest.h>

#include "engine/images/pcx_reader.h"
#include "zdtest/image_fixture.h"

namespace {

class PcxReaderTest : public ImageTest {
  protected:
    uint8_t palette[768];
    // The palette is filled with 0xEE before every decode so values left by an earlier case cannot
    // pass, and nullptr is passed for the palette when none is wanted. The sizes the reader
    // reports are kept in lastWidth and lastHeight, failed decodes included.
    uint8_t* Decode(const ImageBytes& bytes, bool wantPalette = true) {
        memset(palette, 0xEE, sizeof(palette));
        int width = 0, height = 0;
        uint8_t* pixels = DecodeBytes(bytes, [&](ZD_MEMFILE* f) {
            return ZD_DecodePCX(f, wantPalette ? palette : nullptr, &width, &height);
        });
        lastWidth = width;
        lastHeight = height;
        return pixels;
    }
    int lastWidth = 0, lastHeight = 0;
};

// 768 palette bytes: entry k is (k, 255 - k, 4).
ImageBytes Rgb() {
    ImageBytes rgb;
    for (int k = 0; k < 256; ++k) rgb.insert(rgb.end(), {(uint8_t)k, (uint8_t)(255 - k), 4});
    return rgb;
}

TEST_F(PcxReaderTest, RowsDecodeWithoutTheirPaddingAndThePaletteIsShifted) {
    std::vector<uint8_t> five = {1, 1, 1, 200, 7, /**/ 0xC5, 0xC5, 3, 3, 3};
    struct Case {
        const char* what;
        ImageBytes file;
        int width, height;
        std::vector<uint8_t> pixels;
    } cases[] = {
        {"width 5 in lines of 6 bytes",
         PcxBuilder(5, 2, 6).Rows(five, 5, 2, 6, 99).Palette(Rgb()).bytes, 5, 2, five},
        {"window offsets",
         PcxBuilder(2, 1, 2, 10, 20).Rows({8, 9}, 2, 1, 2).Palette(Rgb()).bytes,
         2,
         1,
         {8, 9}},
        {"a run of count 0 writes nothing",
         PcxBuilder(2, 1, 2).Bytes({0xC0, 77, 5, 6}).Palette(Rgb()).bytes,
         2,
         1,
         {5, 6}},
        {"a run past the line's end is cut there",
         PcxBuilder(2, 2, 2).Bytes({0xC3, 9, 1, 2}).Palette(Rgb()).bytes,
         2,
         2,
         {9, 9, 1, 2}},
        {"a padding run covering the next line's start is cut too",
         PcxBuilder(1, 2, 2).Bytes({4, 0xC3, 0, 5, 0}).Palette(Rgb()).bytes,
         1,
         2,
         {4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t* pixels = Decode(c.file);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(lastWidth, c.width);
        EXPECT_EQ(lastHeight, c.height);
        EXPECT_EQ(Take(pixels, c.pixels.size()), c.pixels);
        // The reader keeps the top 6 bits of each palette byte: entry 1 is (1, 254, 4) in the file
        // and (0, 63, 1) after the shift.
        for (int k : {0, 1, 128, 255}) {
            EXPECT_EQ(palette[3 * k], k >> 2);
            EXPECT_EQ(palette[3 * k + 1], (255 - k) >> 2);
            EXPECT_EQ(palette[3 * k + 2], 1);
        }
    }
}

// One picture stored with run-length rows (encoding 1) and with plain rows (encoding 0) decodes to
// the same pixels and palette. Its pixels with both top bits set would be taken for runs if plain
// rows were decoded as run-length data.
TEST_F(PcxReaderTest, PlainAndRunLengthRowsGiveTheSamePicture) {
    const int width = 7, height = 3, bytesPerLine = 8;
    std::vector<uint8_t> picture;
    for (int k = 0; k < width * height; ++k)
        picture.push_back((uint8_t)(k % 4 == 0 ? 0xC3 : k * 9));
    picture[1] = picture[2] = picture[3] = 40; // a run
    const ImageBytes runs = PcxBuilder(width, height, bytesPerLine)
                                .Rows(picture, width, height, bytesPerLine, 0xD7)
                                .Palette(Rgb())
                                .bytes;
    const ImageBytes plain = PcxBuilder(width, height, bytesPerLine)
                                 .PlainRows(picture, width, height, bytesPerLine, 0xD7)
                                 .Palette(Rgb())
                                 .bytes;
    // Header byte 2 holds the encoding, so these confirm which form each builder wrote.
    ASSERT_EQ(runs[2], 1);
    ASSERT_EQ(plain[2], 0);
    for (const ImageBytes* file : {&runs, &plain}) {
        SCOPED_TRACE(file == &runs ? "run-length" : "plain");
        uint8_t* pixels = Decode(*file);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(lastWidth, width);
        EXPECT_EQ(lastHeight, height);
        EXPECT_EQ(Take(pixels, picture.size()), picture);
        EXPECT_EQ(palette[3 * 200], 200 >> 2) << "the palette follows the plain rows";
        EXPECT_EQ(palette[3 * 200 + 1], 55 >> 2);
    }
    // Plain rows cut short end the load rather than leave rows unset.
    EXPECT_EQ(Decode(ImageBytes(plain.begin(), plain.begin() + 128 + bytesPerLine * 2 + 3)),
              nullptr);
}

TEST_F(PcxReaderTest, WithoutAPaletteWantedTheFileNeedsNone) {
    // Passing false hands the reader a null palette, so a file ending right after its rows still
    // decodes.
    uint8_t* pixels = Decode(PcxBuilder(2, 1, 2).Rows({3, 4}, 2, 1, 2).bytes, false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Take(pixels, 2), (std::vector<uint8_t>{3, 4}));
    // Wanted but missing: the file is incomplete.
    EXPECT_EQ(Decode(PcxBuilder(2, 1, 2).Rows({3, 4}, 2, 1, 2).bytes, true), nullptr);
}

TEST_F(PcxReaderTest, DamagedOrUnsupportedFilesAreRefused) {
    ImageBytes good = PcxBuilder(2, 2, 2).Rows({1, 2, 3, 4}, 2, 2, 2).Palette(Rgb()).bytes;
    // Copies the good file with value written little-endian over size bytes at offset, so each
    // case changes one header field.
    auto with = [&](size_t offset, uint32_t value, int size) {
        ImageBytes bytes = good;
        PutLE(bytes, offset, value, size);
        return bytes;
    };
    // In the PCX header layout, byte 0 is the manufacturer, 2 the encoding, 3 the bits per pixel,
    // 65 the plane count, 4 and 6 xmin and ymin, 8 xmax and 66 the bytes per line. Cutting at 130
    // bytes leaves 2 of the 4 pixel bytes after the 128-byte header.
    struct Case {
        const char* what;
        ImageBytes file;
    } cases[] = {
        {"empty file", {}},
        {"header of 127 bytes", ImageBytes(good.begin(), good.begin() + 127)},
        {"not a PCX", with(0, 5, 1)},
        {"encoding 2", with(2, 2, 1)},
        {"encoding 255", with(2, 255, 1)},
        {"1 bit per pixel", with(3, 1, 1)},
        {"three planes", with(65, 3, 1)},
        {"xmax below xmin", with(4, 5, 2)},
        {"ymax below ymin", with(6, 5, 2)},
        {"lines shorter than the width", with(66, 1, 2)},
        {"width above the cap", with(8, 20000, 2)},
        {"rows cut short", ImageBytes(good.begin(), good.begin() + 130)},
        {"run byte without its value", PcxBuilder(2, 1, 2).Bytes({0xC2}).bytes},
        {"palette cut short", ImageBytes(good.begin(), good.end() - 1)},
        {"huge image from a few bytes", PcxBuilder(16384, 16384, 16384).Bytes({0xFF, 0}).bytes},
    };
    // Each damaged file must come back as null; a 16384 x 16384 picture backed by two bytes is
    // refused rather than decoded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.file), nullptr);
    }
}

} // namespace

// TGA reader: the stored variants decoded texel by texel, and damaged or unsupported files
// refused.
#include <gtest/gtest.h>

#include "engine/files/library_handlers.h"
#include "engine/images/tga_reader.h"
#include "zdtest/image_fixture.h"

namespace {

// Each texel has a distinct alpha, so the cases show where stored alpha is kept and where 24-bit
// and 16-bit data get 255 instead.
constexpr Rgba kRed = {200, 10, 20, 255}, kGreen = {5, 180, 30, 128}, kBlue = {1, 2, 250, 0},
               kWhite = {255, 255, 255, 7};

class TgaReaderTest : public ImageTest {
  protected:
    // Hands the bytes to ZD_DecodeTGA through the fixture's DecodeBytes, passing the caller's size
    // pointers straight through.
    uint8_t* Decode(const ImageBytes& bytes, int* width, int* height) {
        return DecodeBytes(bytes, [&](ZD_MEMFILE* f) { return ZD_DecodeTGA(f, width, height); });
    }
};

// Copies count texels of 4 bytes each, laid out as r, g, b, a bytes.
std::vector<Rgba> Texels(const uint8_t* rgba, int count) {
    std::vector<Rgba> texels(count);
    memcpy(texels.data(), rgba, (size_t)count * 4);
    return texels;
}

Rgba Opaque(Rgba texel) {
    return {texel.r, texel.g, texel.b, 255};
}

TEST_F(TgaReaderTest, StoredVariantsDecodeToRgbaRowsTopFirst) {
    // The fifth builder argument is the descriptor byte: bit 0x20 set means the first stored row
    // is the top, and bit 0x10 that rows run right to left. So red, green / blue, white stored
    // with 0x00 come out blue, white / red, green. Type 2 is uncompressed true colour and 10 is
    // its run-length form. A 16-bit word holds 5 bits per channel, red highest, and 31 becomes 31
    // << 3 = 248.
    struct Case {
        const char* what;
        ImageBytes file;
        int width, height;
        std::vector<Rgba> texels;
    } cases[] = {
        {"32-bit, top row first",
         TgaBuilder(2, 2, 32, 2, 0x20).Pixel(kRed).Pixel(kGreen).Pixel(kBlue).Pixel(kWhite).bytes,
         2,
         2,
         {kRed, kGreen, kBlue, kWhite}},
        {"32-bit, bottom row first",
         TgaBuilder(2, 2, 32, 2, 0x00).Pixel(kRed).Pixel(kGreen).Pixel(kBlue).Pixel(kWhite).bytes,
         2,
         2,
         {kBlue, kWhite, kRed, kGreen}},
        {"rows stored right to left",
         TgaBuilder(2, 2, 32, 2, 0x30).Pixel(kRed).Pixel(kGreen).Pixel(kBlue).Pixel(kWhite).bytes,
         2,
         2,
         {kGreen, kRed, kWhite, kBlue}},
        {"bottom up and right to left",
         TgaBuilder(2, 2, 32, 2, 0x10).Pixel(kRed).Pixel(kGreen).Pixel(kBlue).Pixel(kWhite).bytes,
         2,
         2,
         {kWhite, kBlue, kGreen, kRed}},
        {"24-bit gets alpha 255",
         TgaBuilder(3, 1, 24).Pixel(kRed).Pixel(kGreen).Pixel(kBlue).bytes,
         3,
         1,
         {Opaque(kRed), Opaque(kGreen), Opaque(kBlue)}},
        // 16-bit words: 0x7FFF, 0x7C00 (red), 0x83E0 (green, top bit ignored), 0x001F (blue).
        {"16-bit words",
         TgaBuilder(4, 1, 16).Word(0x7FFF).Word(0x7C00).Word(0x83E0).Word(0x001F).bytes,
         4,
         1,
         {{248, 248, 248, 255}, {248, 0, 0, 255}, {0, 248, 0, 255}, {0, 0, 248, 255}}},
        {"15-bit words as 16",
         TgaBuilder(1, 1, 15).Word(0x7FFF).bytes,
         1,
         1,
         {{248, 248, 248, 255}}},
        {"ID bytes are skipped",
         TgaBuilder(1, 1, 32).Id("made by hand").Pixel(kGreen).bytes,
         1,
         1,
         {kGreen}},
        {"32-bit run-length: runs and raw packets",
         TgaBuilder(3, 2, 32, 10)
             .Run(2, kRed)
             .Raw({kGreen})
             .Raw({kBlue, kWhite})
             .Run(1, kRed)
             .bytes,
         3,
         2,
         {kRed, kRed, kGreen, kBlue, kWhite, kRed}},
        {"24-bit run-length gets alpha 255",
         TgaBuilder(2, 2, 24, 10).Run(3, kBlue).Raw({kGreen}).bytes,
         2,
         2,
         {Opaque(kBlue), Opaque(kBlue), Opaque(kBlue), Opaque(kGreen)}},
        {"a run crossing a row end goes on in the next row",
         TgaBuilder(2, 2, 32, 10, 0x00).Run(3, kRed).Run(1, kBlue).bytes,
         2,
         2,
         {kRed, kBlue, kRed, kRed}},
        {"a raw packet crossing the row end, bottom up",
         TgaBuilder(2, 2, 32, 10, 0x00).Raw({kRed, kGreen, kBlue}).Raw({kWhite}).bytes,
         2,
         2,
         {kBlue, kWhite, kRed, kGreen}},
        {"a run past the image's end is cut there",
         TgaBuilder(2, 1, 32, 10).Run(128, kGreen).bytes,
         2,
         1,
         {kGreen, kGreen}},
    };
    // Run-length packets ignore row ends. With descriptor 0x00, Run(3, kRed) then Run(1, kBlue)
    // fill stored rows red, red and red, blue, and the second stored row becomes the top, giving
    // red, blue, red, red.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting both sizes at -1 shows the reader writes them.
        int width = -1, height = -1;
        uint8_t* rgba = Decode(c.file, &width, &height);
        ASSERT_NE(rgba, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(Texels(rgba, c.width * c.height), c.texels);
        ZD_FREE(rgba);
    }
}

TEST_F(TgaReaderTest, DamagedOrUnsupportedFilesAreRefusedWithTheHeaderSizesReported) {
    // This is four pixels of 4 bytes after the header, so cutting 4 bytes drops exactly the last
    // pixel and cutting 2 leaves half of it.
    ImageBytes twoByTwo =
        TgaBuilder(2, 2, 32).Pixel(kRed).Pixel(kRed).Pixel(kRed).Pixel(kRed).bytes;
    // Overwrites one header byte: 0 is the ID length, 1 the colour map type, 2 the image type and
    // 16 the bits per pixel.
    auto with = [&](size_t offset, uint8_t value) {
        ImageBytes bytes = twoByTwo;
        bytes[offset] = value;
        return bytes;
    };
    struct Case {
        const char* what;
        ImageBytes file;
        int width, height; // as the header gives them (-1: no header)
    } cases[] = {
        {"empty file", {}, -1, -1},
        {"short header", ImageBytes(twoByTwo.begin(), twoByTwo.begin() + 17), -1, -1},
        {"colour map with a true-colour type", with(1, 1), 2, 2},
        {"colour-mapped type", with(2, 1), 2, 2},
        {"grey type", with(2, 3), 2, 2},
        {"run-length colour-mapped type", with(2, 9), 2, 2},
        {"run-length grey type", with(2, 11), 2, 2},
        {"8-bit true colour", with(16, 8), 2, 2},
        {"run-length 16-bit", TgaBuilder(1, 1, 16, 10).Bytes({0x80, 0xFF, 0x7F}).bytes, 1, 1},
        {"zero width", TgaBuilder(0, 2, 32).Pixel(kRed).bytes, 0, 2},
        {"zero height", TgaBuilder(2, 0, 32).Pixel(kRed).bytes, 2, 0},
        {"a side above the cap, data enough",
         [] {
             // 129 runs of 128 give 16512 texels, more than the 16385 needed, so the file is not
             // short of data and only the width over the cap is left to refuse it.
             TgaBuilder wide(16385, 1, 32, 10);
             for (int i = 0; i < 129; ++i) wide.Run(128, kRed);
             return wide.bytes;
         }(),
         16385, 1},
        {"pixels cut short", ImageBytes(twoByTwo.begin(), twoByTwo.end() - 4), 2, 2},
        {"last pixel cut in half", ImageBytes(twoByTwo.begin(), twoByTwo.end() - 2), 2, 2},
        {"ID longer than the file", with(0, 200), 2, 2},
        {"run-length data ends inside a raw packet",
         TgaBuilder(4, 1, 32, 10).Raw({kRed, kRed, kRed, kRed}).Cut(5).bytes, 4, 1},
        {"run-length data ends before the image is full",
         TgaBuilder(4, 1, 32, 10).Run(3, kRed).bytes, 4, 1},
        {"huge run-length image from a few bytes",
         TgaBuilder(16384, 16384, 32, 10).Run(128, kRed).Run(128, kRed).bytes, 16384, 16384},
        {"huge uncompressed image from a few bytes", TgaBuilder(16000, 9000, 24).Pixel(kRed).bytes,
         16000, 9000},
    };
    // Sizes are checked after failure too: any file with a full 18-byte header reports its width
    // and height even when refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = -1, height = -1;
        EXPECT_EQ(Decode(c.file, &width, &height), nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
}

TEST_F(TgaReaderTest, LoadReadsFilesAndLibraryEntriesAndGivesNullForAMissingName) {
    ImageBytes file = TgaBuilder(1, 1, 32).Pixel(kBlue).bytes;
    WriteFileBytes("sky.tga", AsText(file));
    int width = 0, height = 0;
    // The name is given in upper case while the file on disk is lower case, and the loader still
    // finds it.
    uint8_t* rgba = ZD_LoadTGA("SKY.TGA", &width, &height);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(Texels(rgba, 1)[0], kBlue);
    ZD_FREE(rgba);
    EXPECT_EQ(ZD_LoadTGA("missing.tga", &width, &height), nullptr);

    // Handlers are registered before the library is opened; the entry GRASS.TGA is then found
    // under a lower-case name.
    ZD_RegisterLibraryHandlers();
    JmxBuilder().Entry("GRASS.TGA", AsText(TgaBuilder(1, 1, 32).Pixel(kGreen).bytes)).Save("t.lib");
    ZD_OpenLibrary("t.lib");
    rgba = ZD_LoadTGA("grass.tga", &width, &height);
    ASSERT_NE(rgba, nullptr);
    EXPECT_EQ(Texels(rgba, 1)[0], kGreen);
    ZD_FREE(rgba);
    // While a library is open, files on disk are not seen.
    EXPECT_EQ(ZD_LoadTGA("sky.tga", &width, &height), nullptr);
}

} // namespace

// IFF reader: ILBM and PBM pictures, plain and ByteRun1, their chunks and palettes, the planar
// conversion, and damaged or unsupported files refused.
#include <gtest/gtest.h>

#include "engine/images/iff_reader.h"
#include "zdtest/image_fixture.h"

namespace {

class IffReaderTest : public ImageTest {
  protected:
    // Decode writes into both members, so each call overwrites the header and palette the previous
    // call left; the tests read them after Decode.
    uint8_t palette[768];
    ZD_IFF_HEADER header;
    uint8_t* Decode(const ImageBytes& bytes) {
        return DecodeBytes(bytes, [&](ZD_MEMFILE* f) { return ZD_DecodeIFF(f, &header, palette); });
    }
};

// width x height values 0..(1 << planes) - 1 in a pattern that uses every plane.
std::vector<uint8_t> Pattern(int width, int height, int planes) {
    std::vector<uint8_t> pixels((size_t)width * height);
    // For 3 planes, i = 0 gives 5 and i = 1 gives 42 % 8 = 2.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)((i * 37 + 5) % (1 << planes));
    return pixels;
}

// An 8-bit CMAP of count entries: entry k is (4k, 4k + 1, 4k + 2), modulo 256.
ImageBytes Cmap(int count) {
    ImageBytes rgb;
    // The cast wraps, so entry 64 starts at 256, stored as 0.
    for (int k = 0; k < count; ++k)
        for (int c = 0; c < 3; ++c) rgb.push_back((uint8_t)(4 * k + c));
    return rgb;
}

ImageBytes Bytes(const std::vector<uint8_t>& values) {
    return ImageBytes(values.begin(), values.end());
}

// In the ByteRun1 PBM case, 0x80 is skipped, 0xFD (-3) repeats 7 four times, 0x01 copies the two
// literals 1 and 2, and 0xFF (-1) repeats 9 twice: 8 pixels for 4 x 2. In the 4-plane PBM case the
// byte 0x80 is read as bit planes, so pixel 0 comes out 1, not 0x80. In the ILBM case of unknown
// chunks, plane byte 0x40 gives pixels 0 and 1.
TEST_F(IffReaderTest, PicturesDecodeIntoIndicesWithTheHeaderFilled) {
    std::vector<uint8_t> ilbm = Pattern(10, 3, 3), pbm = Pattern(5, 2, 8), deep = Pattern(17, 2, 8);
    struct Case {
        const char* what;
        ImageBytes file;
        std::vector<uint8_t> pixels;
        // For ILBM, rowBytes is each plane row rounded up to whole 16-bit words, times the planes:
        // 10 pixels take 2 bytes, times 3 planes is 6; 17 pixels take 3 bytes, rounded to 4, times
        // 8 is 32. For these PBM cases it equals the width.
        int width, height, rowBytes, planes;
        const char* form;
    } cases[] = {
        {"ILBM, 3 planes, plain",
         IffBuilder().Bmhd(10, 3, 3).Cmap(Cmap(8)).Chunk("BODY", IlbmRows(ilbm, 10, 3, 3)).Build(),
         ilbm, 10, 3, 6, 3, "ILBM"},
        {"ILBM, 8 planes, width 17, ByteRun1",
         IffBuilder()
             .Bmhd(17, 2, 8, 1)
             .Chunk("BODY", ByteRun1(IlbmRows(deep, 17, 2, 8), 32))
             .Build(),
         deep, 17, 2, 32, 8, "ILBM"},
        {"PBM, 8 planes, plain",
         IffBuilder("FORM", "PBM ").Bmhd(5, 2, 8).Chunk("BODY", Bytes(pbm)).Build(), pbm, 5, 2, 5,
         8, "PBM "},
        {"PBM, 8 planes, ByteRun1 with a no-op byte 128",
         IffBuilder("FORM", "PBM ")
             .Bmhd(4, 2, 8, 1)
             .Chunk("BODY", {0x80, 0xFD, 7, 0x80, 0x01, 1, 2, 0xFF, 9})
             .Build(),
         {7, 7, 7, 7, 1, 2, 9, 9},
         4,
         2,
         4,
         8,
         "PBM "},
        // Any non-zero compression value means ByteRun1.
        {"compression value 2 is ByteRun1",
         IffBuilder("FORM", "PBM ").Bmhd(3, 1, 8, 2).Chunk("BODY", {0xFE, 4}).Build(),
         {4, 4, 4},
         3,
         1,
         3,
         8,
         "PBM "},
        // A PBM of fewer planes goes through the planar conversion of its chunky row.
        {"PBM of 4 planes, width 1",
         IffBuilder("FORM", "PBM ").Bmhd(1, 1, 4).Chunk("BODY", {0x80}).Build(),
         {1},
         1,
         1,
         1,
         4,
         "PBM "},
        {"unknown chunks, odd sizes padded, skipped",
         IffBuilder()
             .Chunk("ANNO", {'h', 'i', '!'})
             .Bmhd(2, 1, 1)
             .Chunk("DPPS", {1})
             .Chunk("BODY", {0x40, 0, 0, 0})
             .Build(),
         {0, 1},
         2,
         1,
         2,
         1,
         "ILBM"},
        {"a LIST group",
         IffBuilder("LIST", "PBM ").Bmhd(1, 1, 8).Chunk("BODY", {42}).Build(),
         {42},
         1,
         1,
         1,
         8,
         "PBM "},
        {"a CAT group",
         IffBuilder("CAT ", "PBM ").Bmhd(1, 1, 8).Chunk("BODY", {43}).Build(),
         {43},
         1,
         1,
         1,
         8,
         "PBM "},
        {"a BMHD longer than 20 bytes is skipped to its end",
         [] {
             IffBuilder iff("FORM", "PBM ");
             // Width 2 at offset 0 and height 1 at offset 2, both big-endian, and 8 planes at byte
             // 8; the last 4 of the 24 bytes must be skipped for BODY to be found.
             ImageBytes bmhd(24, 0);
             PutBE(bmhd, 0, 2, 2);
             PutBE(bmhd, 2, 1, 2);
             bmhd[8] = 8;
             return iff.Chunk("BMHD", bmhd).Chunk("BODY", {5, 6}).Build();
         }(),
         {5, 6},
         2,
         1,
         2,
         8,
         "PBM "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        uint8_t* pixels = Decode(c.file);
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(Take(pixels, c.pixels.size()), c.pixels);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.rowBytes, c.rowBytes);
        EXPECT_EQ(header.planeCount, c.planes);
        // formType holds four characters with no terminator, so the string is built with an
        // explicit length.
        EXPECT_EQ(std::string(header.formType, 4), c.form);
    }
}

TEST_F(IffReaderTest, CmapFillsThePaletteInSixBitsAndALongOneIsCutAt768Bytes) {
    for (int entries : {2, 256, 267}) { // 267 entries: 801 bytes, odd and beyond 768
        SCOPED_TRACE(entries);
        // Cleared so the check below can see that the entries past a short CMAP stay untouched.
        memset(palette, 0, sizeof(palette));
        // The XTRA chunk after the CMAP checks that the reader finds the next chunk: with 267
        // entries it must skip the 801 - 768 = 33 bytes beyond the palette and the pad byte of the
        // odd size.
        ImageBytes file = IffBuilder("FORM", "PBM ")
                              .Bmhd(1, 1, 8)
                              .Cmap(Cmap(entries))
                              .Chunk("XTRA", {1, 2})
                              .Chunk("BODY", {3})
                              .Build();
        uint8_t* pixels = Decode(file);
        ASSERT_NE(pixels, nullptr);
        ZD_FREE(pixels);
        // The palette holds at most 256 entries, so 267 entries fill 256.
        int filled = entries < 256 ? entries : 256;
        for (int k = 0; k < filled; ++k) {
            // Each 8-bit component is shifted right by two: entry 255 has red (uint8_t)1020 = 252,
            // stored as 63. Only red and blue are checked.
            EXPECT_EQ(palette[3 * k], (uint8_t)(4 * k) >> 2) << k;
            EXPECT_EQ(palette[3 * k + 2], (uint8_t)(4 * k + 2) >> 2) << k;
        }
        if (filled < 256) {
            // The entry after a two-entry CMAP keeps the 0 from the memset.
            EXPECT_EQ(palette[3 * filled], 0);
        }
    }
}

TEST_F(IffReaderTest, HeaderIsClearedForEachLoad) {
    uint8_t* pixels =
        Decode(IffBuilder("FORM", "PBM ").Bmhd(2, 2, 8).Chunk("BODY", {1, 2, 3, 4}).Build());
    ASSERT_NE(pixels, nullptr);
    ZD_FREE(pixels);
    // No BMHD this time: the size of the picture before must not be used.
    EXPECT_EQ(Decode(IffBuilder("FORM", "PBM ").Chunk("BODY", {1, 2, 3, 4}).Build()), nullptr);
    // The failed load leaves the header zeroed rather than holding the 2 x 2 picture.
    EXPECT_EQ(header.width, 0);
    EXPECT_EQ(header.rowBytes, 0);
}

TEST_F(IffReaderTest, PlanarToChunkySetsBitPFromPlaneP) {
    // Width 9, one row, 16 row bytes and 8 planes, as the checks below read them: 8 planes of 2
    // bytes each.
    ZD_IFF_HEADER row8 = {9, 1, 16, 8, {'I', 'L', 'B', 'M'}};
    // Planes of 2 bytes; plane p holds only pixel p, and plane 7 also pixel 8.
    ImageBytes planes(16, 0);
    // Byte 0 of plane p is 0x80 >> p, the bit of pixel p, so pixel p gets 1 << p; byte 1 of plane
    // 7 sets the top bit of pixel 8, which gives 128.
    for (int p = 0; p < 8; ++p) planes[2 * p] = (uint8_t)(0x80 >> p);
    planes[2 * 7 + 1] = 0x80;
    uint8_t* pixels = ZD_PlanarToChunky(planes.data(), &row8);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(Take(pixels, 9), (std::vector<uint8_t>{1, 2, 4, 8, 16, 32, 64, 128, 128}));

    ZD_IFF_HEADER nine = row8;
    nine.planeCount = 9;
    // Nine planes cannot fit in a byte per pixel, and the conversion gives null.
    EXPECT_EQ(ZD_PlanarToChunky(planes.data(), &nine), nullptr);
}

// Run cases traced: {2, 1, 2, 3} asks for 3 literals in a 2-pixel row; 0xFD asks for 4 copies
// where 2 fit; {3, 1, 2} promises 4 literals and holds 2. The huge case asks for 16384 x 16384 =
// 268,435,456 pixels from a 2-byte body in which 0x81 repeats 0 128 times. A chunk size of
// 0xFFFFFFFF must not carry the reader past the end.
TEST_F(IffReaderTest, DamagedOrUnsupportedFilesAreRefused) {
    struct Case {
        const char* what;
        ImageBytes file;
    } cases[] = {
        {"empty file", {}},
        {"not a group", IffBuilder("RIFF", "PBM ").Bmhd(1, 1, 8).Chunk("BODY", {1}).Build()},
        {"other form type", IffBuilder("FORM", "ACBM").Bmhd(1, 1, 8).Chunk("BODY", {1}).Build()},
        {"no BODY", IffBuilder().Bmhd(1, 1, 8).Cmap(Cmap(4)).Build()},
        {"no BMHD", IffBuilder().Chunk("BODY", {1, 2, 3, 4}).Build()},
        {"BMHD too short",
         IffBuilder().Chunk("BMHD", ImageBytes(10, 1)).Chunk("BODY", {1}).Build()},
        {"BMHD cut by the file's end", IffBuilder().ChunkHeader("BMHD", 20).Bytes({0, 1}).Build()},
        {"no planes", IffBuilder().Bmhd(1, 1, 0).Chunk("BODY", {1, 2}).Build()},
        {"9 planes", IffBuilder().Bmhd(1, 1, 9).Chunk("BODY", ImageBytes(18, 0)).Build()},
        {"a mask plane", IffBuilder().Bmhd(1, 1, 1, 0, 1).Chunk("BODY", {0x80, 0, 0, 0}).Build()},
        {"zero width", IffBuilder("FORM", "PBM ").Bmhd(0, 1, 8).Chunk("BODY", {1}).Build()},
        {"width above the cap",
         IffBuilder("FORM", "PBM ").Bmhd(20000, 1, 8).Chunk("BODY", ImageBytes(20000, 1)).Build()},
        {"CMAP longer than the file",
         IffBuilder().Bmhd(1, 1, 8).ChunkHeader("CMAP", 48).Bytes(Cmap(3)).Build()},
        {"chunk size past the end",
         IffBuilder().Bmhd(1, 1, 8).ChunkHeader("JUNK", 0xFFFFFFFF).Build()},
        {"plain body cut short",
         IffBuilder("FORM", "PBM ").Bmhd(4, 2, 8).Chunk("BODY", {1, 2, 3, 4, 5}).Build()},
        {"literal run past the row",
         IffBuilder("FORM", "PBM ").Bmhd(2, 1, 8, 1).Chunk("BODY", {2, 1, 2, 3}).Build()},
        {"repeat run past the row",
         IffBuilder("FORM", "PBM ").Bmhd(2, 1, 8, 1).Chunk("BODY", {0xFD, 1}).Build()},
        {"compressed body ends inside a run",
         IffBuilder("FORM", "PBM ").Bmhd(4, 1, 8, 1).Chunk("BODY", {3, 1, 2}).Build()},
        {"compressed body ends before the repeated byte",
         IffBuilder("FORM", "PBM ").Bmhd(4, 1, 8, 1).ChunkHeader("BODY", 1).Bytes({0xFD}).Build()},
        {"huge picture from a few bytes",
         IffBuilder("FORM", "PBM ").Bmhd(16384, 16384, 8, 1).Chunk("BODY", {0x81, 0}).Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each of these files must give null.
        EXPECT_EQ(Decode(c.file), nullptr);
    }
}

} // namespace

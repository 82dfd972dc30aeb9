// JPEG files: round trips through the writer, grey and truncated files, library entries, files
// the codec rejects (null, never the end of the program), writer failures and the existence probe.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/resource.h>
#include <csignal>
#include <unistd.h>
#include <filesystem>

#include "engine/core/engine_state.h"
#include "engine/files/library_handlers.h"
#include "engine/images/jpeg_files.h"
#include "zdtest/engine_fixture.h"
#include "zdtest/image_fixture.h"

namespace {

class JpegFilesTest : public ImageTest {
  protected:
    // Hands the bytes to ZD_DecodeJPG through DecodeBytes; the result is an RGBA buffer that the
    // caller frees with ZD_FREE.
    uint8_t* Decode(const ImageBytes& bytes, int* width, int* height) {
        return DecodeBytes(bytes, [&](ZD_MEMFILE* f) { return ZD_DecodeJPG(f, width, height); });
    }
};

// width x height texels in four flat quadrants: red, green, blue, white; alpha varies.
std::vector<uint8_t> Quadrants(int width, int height) {
    const uint8_t colours[4][3] = {{220, 30, 30}, {30, 200, 40}, {20, 40, 210}, {250, 250, 250}};
    std::vector<uint8_t> rgba;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // (y >= height / 2) * 2 + (x >= width / 2) picks 0 red top left, 1 green top right, 2
            // blue bottom left and 3 white bottom right. Alpha x * 16 wraps past 255 for x >= 16
            // and is 0 at x = 0, so an opaque result cannot come from the input.
            const uint8_t* c = colours[(y >= height / 2) * 2 + (x >= width / 2)];
            rgba.insert(rgba.end(), {c[0], c[1], c[2], (uint8_t)(x * 16)});
        }
    }
    return rgba;
}

// The largest difference of red, green and blue between two width-wide RGBA buffers, leaving
// out the texels within margin of a quadrant's edge (colour subsampling blurs them); -1 when any
// alpha of the decoded one is not 255.
int LargestDifference(const std::vector<uint8_t>& original, const uint8_t* decoded, int width,
                      int margin = 2) {
    // Four bytes a texel, so the height is the buffer size / 4 / width.
    int height = (int)(original.size() / 4 / width), largest = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = ((size_t)y * width + x) * 4;
            // The alpha check comes before the margin skip, so every texel's alpha counts.
            if (decoded[i + 3] != 255) return -1;
            // With margin -1 no texel is skipped, since abs never goes below 0; with margin 2 on
            // 16 x 16, columns and rows 6 to 10 are left out.
            if (abs(x - width / 2) <= margin || abs(y - height / 2) <= margin) continue;
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, abs(original[i + c] - decoded[i + c]));
        }
    }
    return largest;
}

TEST_F(JpegFilesTest, SavedImagesLoadBackWithTheirSizeAndColoursAndOpaqueAlpha) {
    std::vector<uint8_t> flat;
    // A flat 3 x 2 image of one colour with alpha 0.
    for (int i = 0; i < 6; ++i) flat.insert(flat.end(), {180, 90, 40, 0});
    struct Case {
        std::vector<uint8_t> rgba;
        // quality goes to the writer; margin and tolerance go to LargestDifference. Higher quality
        // allows less difference, and 33 x 17 tries sides that are not multiples of the 8-pixel
        // JPEG block.
        int width, height, quality, margin, tolerance;
    } cases[] = {{flat, 3, 2, 90, -1, 6},
                 {Quadrants(16, 16), 16, 16, 90, 2, 10},
                 {Quadrants(16, 16), 16, 16, 100, 2, 4},
                 {Quadrants(33, 17), 33, 17, 75, 2, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " q" << c.quality);
        ASSERT_EQ(ZD_SaveJPG("terrain.jpg", c.quality, c.rgba.data(), c.width, c.height), 1);
        // The save must leave no terrain.jpg.tmp behind.
        EXPECT_FALSE(std::filesystem::exists("terrain.jpg.tmp"));
        int width = 0, height = 0;
        // Loaded by an upper case name, which the test expects to find the saved file.
        uint8_t* loaded = ZD_LoadJPG("TERRAIN.JPG", &width, &height);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        int difference = LargestDifference(c.rgba, loaded, c.width, c.margin);
        EXPECT_GE(difference, 0) << "alpha not 255";
        EXPECT_LE(difference, c.tolerance);
        ZD_FREE(loaded);
    }
}

TEST_F(JpegFilesTest, GreyImagesDecodeAsGreyRgb) {
    std::vector<uint8_t> grey(8 * 8);
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = (uint8_t)(i < 32 ? 40 : 200);
    int width = 0, height = 0;
    // One grey component a pixel: the top four rows are 40 and the bottom four are 200.
    uint8_t* rgba = Decode(JpegBytes(8, 8, 1, JCS_GRAYSCALE, grey), &width, &height);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(width, 8);
    ASSERT_EQ(height, 8);
    for (int i = 0; i < 64; ++i) {
        const uint8_t* texel = rgba + 4 * i;
        EXPECT_EQ(texel[0], texel[1]);
        EXPECT_EQ(texel[0], texel[2]);
        // Red, green and blue are equal and each is within 12 of the input grey.
        EXPECT_NEAR(texel[0], grey[i], 12) << i;
        EXPECT_EQ(texel[3], 255);
    }
    ZD_FREE(rgba);
}

TEST_F(JpegFilesTest, ProgressiveImagesDecode) {
    std::vector<uint8_t> rgba = Quadrants(16, 8), rgb;
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgb.insert(rgb.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    int width = 0, height = 0;
    // The last argument makes JpegBytes write a progressive file.
    uint8_t* decoded = Decode(JpegBytes(16, 8, 3, JCS_RGB, rgb, 95, true), &width, &height);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 16);
    // Uses the default margin of 2 around the quadrant edges.
    EXPECT_LE(LargestDifference(rgba, decoded, 16), 10);
    ZD_FREE(decoded);
}

// A download cut short shows what arrived, as image viewers show it: the picture at the header's
// size with the rows the data held, the rest grey, and a warning in the log.
TEST_F(JpegFilesTest, AFileCutInItsDataStillGivesTheFullSizeFromTheHeader) {
    std::vector<uint8_t> rgba = Quadrants(64, 64);
    ASSERT_EQ(ZD_SaveJPG("whole.jpg", 90, rgba.data(), 64, 64), 1);
    ImageBytes whole = ReadFileBytes("whole.jpg");
    // Cut halfway through the scan's data.
    size_t scan = 0;
    while (scan + 1 < whole.size() && !(whole[scan] == 0xFF && whole[scan + 1] == 0xDA)) ++scan;
    ASSERT_LT(scan + 1, whole.size());
    // Keeps the header and half of the data past the marker.
    ImageBytes cut(whole.begin(), whole.begin() + (long)(scan + (whole.size() - scan) / 2));
    int width = 0, height = 0;
    zdSettings.verbose = 1;
    // The old log is removed so the warning found below comes from this decode.
    remove("zd.log");
    uint8_t* decoded = Decode(cut, &width, &height);
    zdSettings.verbose = 0;
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
    // The top rows came through; the bottom right quadrant (white) did not.
    EXPECT_NEAR(decoded[0], 220, 12);
    const uint8_t* last = decoded + (64 * 64 - 1) * 4;
    // The last texel lies in the white quadrant but must read 128 in each channel.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(last[c], 128, 2) << c;
    EXPECT_EQ(last[3], 255);
    ZD_FREE(decoded);
    const std::string log(AsText(ReadFileBytes("zd.log")));
    EXPECT_NE(log.find("Premature end of JPEG file"), std::string::npos) << log;
}

TEST_F(JpegFilesTest, ReadsALibraryEntryWhichFileExistsDoesNotSee) {
    std::vector<uint8_t> rgba = Quadrants(8, 8);
    ASSERT_EQ(ZD_SaveJPG("entry.jpg", 95, rgba.data(), 8, 8), 1);
    ImageBytes jpeg = ReadFileBytes("entry.jpg");
    // The handlers are registered before the library is opened, so ZD_LoadJPG can read its
    // entries.
    ZD_RegisterLibraryHandlers();
    // EMPTY.JPG is an entry of zero bytes.
    JmxBuilder().Entry("GROUND.JPG", AsText(jpeg)).Entry("EMPTY.JPG", "").Save("textures.lib");
    ZD_OpenLibrary("textures.lib");
    int width = 0, height = 0;
    uint8_t* decoded = ZD_LoadJPG("ground.jpg", &width, &height);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(width, 8);
    EXPECT_LE(LargestDifference(rgba, decoded, 8), 10);
    ZD_FREE(decoded);
    // The entry is only inside the library, and ZD_FileExists does not see it.
    EXPECT_EQ(ZD_FileExists("GROUND.JPG"), 0);
    // An empty entry gives null; the program goes on (the fixture checks no box was shown).
    EXPECT_EQ(ZD_LoadJPG("EMPTY.JPG", &width, &height), nullptr);
}

TEST_F(JpegFilesTest, FilesTheCodecRejectsGiveNull) {
    std::vector<uint8_t> rgba = Quadrants(8, 8);
    ASSERT_EQ(ZD_SaveJPG("good.jpg", 90, rgba.data(), 8, 8), 1);
    ImageBytes good = ReadFileBytes("good.jpg");
    // Four components a pixel, written as CMYK.
    std::vector<uint8_t> cmyk(8 * 8 * 4, 100);
    // 16385 pixels of 3 bytes, one pixel over the width the test expects the reader to accept.
    std::vector<uint8_t> wideRow(16385 * 3, 7);
    ImageBytes badSize = good;
    // i + 8 < size keeps the two-byte write at i + 5 inside the buffer; only the first SOF0 marker
    // is patched.
    for (size_t i = 0; i + 8 < badSize.size(); ++i) {
        if (badSize[i] == 0xFF && badSize[i + 1] == 0xC0) { // SOF0: height, width at +5, +7
            PutBE(badSize, i + 5, 0, 2);
            break;
        }
    }
    struct Case {
        const char* what;
        ImageBytes file;
    } cases[] = {
        {"empty file", {}},
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'}},
        {"start marker only", {0xFF, 0xD8}},
        {"header cut short", ImageBytes(good.begin(), good.begin() + 40)},
        {"tables but no image", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"zero height in the frame header", badSize},
        {"CMYK", JpegBytes(8, 8, 4, JCS_CMYK, cmyk)},
        {"wider than the cap", JpegBytes(16385, 1, 3, JCS_RGB, wideRow, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int width = 0, height = 0;
        EXPECT_EQ(Decode(c.file, &width, &height), nullptr);
    }
    int width = 0, height = 0;
    // A name with no file gives null too.
    EXPECT_EQ(ZD_LoadJPG("missing.jpg", &width, &height), nullptr);
}

TEST_F(JpegFilesTest, SaveReplacesAnOldFileAndRefusesBadArguments) {
    std::vector<uint8_t> rgba = Quadrants(4, 4);
    WriteFileBytes("terrain.jpg", "old content");
    // The old text content is replaced; the saved file starts with the JPEG start marker 0xFF
    // 0xD8.
    ASSERT_EQ(ZD_SaveJPG("terrain.jpg", 90, rgba.data(), 4, 4), 1);
    ImageBytes saved = ReadFileBytes("terrain.jpg");
    ASSERT_GE(saved.size(), 2u);
    EXPECT_EQ(saved[0], 0xFF);
    EXPECT_EQ(saved[1], 0xD8);

    // A null buffer, a zero or negative side and a null name each give 0.
    EXPECT_EQ(ZD_SaveJPG("bad.jpg", 90, nullptr, 4, 4), 0);
    EXPECT_EQ(ZD_SaveJPG("bad.jpg", 90, rgba.data(), 0, 4), 0);
    EXPECT_EQ(ZD_SaveJPG("bad.jpg", 90, rgba.data(), 4, -1), 0);
    EXPECT_EQ(ZD_SaveJPG(nullptr, 90, rgba.data(), 4, 4), 0);
    // None of the refused saves created the file.
    EXPECT_FALSE(std::filesystem::exists("bad.jpg"));
}

TEST_F(JpegFilesTest, SaveIntoAMissingFolderReturnsZeroAndTheProgramGoesOn) {
    std::vector<uint8_t> rgba = Quadrants(4, 4);
    // The open fails because the folder does not exist; the result is 0 and the test goes on.
    EXPECT_EQ(ZD_SaveJPG("no such folder/terrain.jpg", 90, rgba.data(), 4, 4), 0);
}

// The failed open goes into the engine's log with verbose logging on, never onto the error
// stream of the program that called.
TEST_F(JpegFilesTest, AFileThatCannotBeOpenedIsLoggedNotPrinted) {
    std::vector<uint8_t> rgba = Quadrants(4, 4);
    for (int verbose : {0, 1}) {
        SCOPED_TRACE(verbose);
        zdSettings.verbose = verbose;
        remove("zd.log");
        // Everything written to stderr during the save is captured and must be empty.
        testing::internal::CaptureStderr();
        EXPECT_EQ(ZD_SaveJPG("no such folder/terrain.jpg", 90, rgba.data(), 4, 4), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        std::vector<std::string> expected;
        // The failed open is logged only with verbose on; with verbose off the log holds nothing.
        if (verbose) expected.push_back("can't open no such folder/terrain.jpg");
        EXPECT_EQ(EngineLogMessages(), expected);
    }
    zdSettings.verbose = 0;
}

// Saves a large noisy image under a file size limit and says what came of it.
[[noreturn]] void SaveUnderASizeLimit() {
    std::vector<uint8_t> rgba(256 * 256 * 4);
    // i * 7919 >> 3 gives bytes that change quickly, so at quality 100 the 256 x 256 image writes
    // far more than the 2000-byte limit.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = (uint8_t)(i * 7919 >> 3);
    // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
    // process.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit = {2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
    int result = ZD_SaveJPG("terrain.jpg", 100, rgba.data(), 256, 256);
    // The limit is lifted again before the files are checked.
    limit = {RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    bool kept = AsText(ReadFileBytes("terrain.jpg")) == "old content";
    bool cleaned = !std::filesystem::exists("terrain.jpg.tmp");
    // The outcome goes to stderr, where EXPECT_EXIT matches it against one exact line.
    fprintf(stderr, "saved %d, old file kept %d, temporary file removed %d\n", result, kept,
            cleaned);
    _exit(0);
}

TEST_F(JpegFilesTest, AFailedWriteReturnsZeroAndKeepsTheOldFile) {
    WriteFileBytes("terrain.jpg", "old content");
    // The child must end with code 0 and report a failed save, the old content kept and no
    // temporary file left.
    EXPECT_EXIT(SaveUnderASizeLimit(), testing::ExitedWithCode(0),
                "^saved 0, old file kept 1, temporary file removed 1\n$");
}

TEST_F(JpegFilesTest, FileExistsSeesFilesOnlyThroughThePathResolver) {
    WriteFileBytes("map.dat", "x");
    std::filesystem::create_directory("Maps");
    WriteFileBytes("Maps/level1.hgt", "x");
    // The test expects case to be ignored and a backslash to separate folders; a folder and the
    // empty name both give 0.
    struct Case {
        const char* name;
        int exists;
    } cases[] = {
        {"map.dat", 1},     {"MAP.DAT", 1}, {"maps\\LEVEL1.HGT", 1},
        {"missing.dat", 0}, {"Maps", 0},    {"", 0},
    };
    // Each name is checked against the result it should give.
    for (const Case& c : cases) EXPECT_EQ(ZD_FileExists(c.name), c.exists) << c.name;
}

} // namespace

// Image surfaces and the readers that deliver them: creation, size, locking, the palette readers
// into 8-bit surfaces, and the 8-bit mip reduction of surfaces.
#include <gtest/gtest.h>

#include "engine/images/bmp_reader.h"
#include "engine/images/iff_reader.h"
#include "engine/images/image_surface.h"
#include "engine/images/mip_reduction.h"
#include "engine/images/pcx_reader.h"
#include "engine/math/math_table.h"
#include "zdtest/fatal_output.h"
#include "zdtest/image_device_fixture.h"

namespace {

class ImageSurfaceTest : public ImageDeviceTest {
  protected:
    // Each test starts with the math set installed and the mip reduction state reset, so a
    // heightMode set by one test cannot change another.
    void SetUp() override {
        ImageDeviceTest::SetUp();
        ZD_InstallMathSet(false);
        ZD_ResetMipReductionState();
    }
};

// The pixels of an 8-bit surface, rows top to bottom without padding.
std::vector<uint8_t> Pixels(IDirect3DSurface8* surface) {
    // Rows lie pitch bytes apart; only width bytes of each are kept, one byte per pixel for these
    // 8-bit surfaces.
    int width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface), pitch = 0;
    const uint8_t* bits = (const uint8_t*)ZD_LockSurface(surface, &pitch);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        pixels.insert(pixels.end(), bits + y * pitch, bits + y * pitch + width);
    ZD_UnlockSurface(surface);
    return pixels;
}

// An 8-bit surface holding the given rows.
IDirect3DSurface8* Surface8(int width, int height, const std::vector<uint8_t>& pixels) {
    // The given pixels are packed, width bytes a row; each row is copied to its own pitch offset.
    IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_P8);
    int pitch = 0;
    uint8_t* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
    for (int y = 0; y < height; ++y) memcpy(bits + y * pitch, &pixels[(size_t)y * width], width);
    ZD_UnlockSurface(surface);
    return surface;
}

TEST_F(ImageSurfaceTest, SurfacesHaveTheirSizeAndLockWithAPitch) {
    IDirect3DSurface8* surface = ZD_CreateSurface(5, 3, D3DFMT_P8);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(ZD_SurfaceWidth(surface), 5);
    EXPECT_EQ(ZD_SurfaceHeight(surface), 3);
    int pitch = 0;
    EXPECT_NE(ZD_LockSurface(surface, &pitch), nullptr);
    EXPECT_GE(pitch, 5);
    ZD_UnlockSurface(surface);
    ZD_FreeSurface(surface);

    // A null surface reports a size of 0, and freeing or unlocking it lets the test go on.
    EXPECT_EQ(ZD_SurfaceWidth(nullptr), 0);
    EXPECT_EQ(ZD_SurfaceHeight(nullptr), 0);
    ZD_FreeSurface(nullptr);
    ZD_UnlockSurface(nullptr);
}

TEST_F(ImageSurfaceTest, CreationGivesNullForEmptySidesAndWithoutADeviceAndLogsEachAttempt) {
    // Verbose 1 writes each creation attempt to zd.log, which is read back below.
    zdSettings.verbose = 1;
    EXPECT_EQ(ZD_CreateSurface(0, 10, D3DFMT_P8), nullptr);
    EXPECT_EQ(ZD_CreateSurface(10, -1, D3DFMT_P8), nullptr);
    EXPECT_EQ(ZD_CreateSurface(100000, 4, D3DFMT_P8), nullptr); // the device refuses it
    // The device is put back afterwards so the rest of the test runs with it.
    IDirect3DDevice8* device = zdEngine.device;
    zdEngine.device = nullptr;
    EXPECT_EQ(ZD_CreateSurface(4, 4, D3DFMT_P8), nullptr);
    zdEngine.device = device;
    zdSettings.verbose = 0;
    ImageBytes logBytes = ReadFileBytes("zd.log");
    std::string log(AsText(logBytes));
    // The first attempt is logged with its sides, and the refusal with the device's error name.
    EXPECT_NE(log.find("Allocate Surface: w 0  h 10"), std::string::npos);
    EXPECT_NE(log.find("Error: D3DERR_INVALIDCALL"), std::string::npos);
}

// Locks a surface that is already locked.
[[noreturn]] void LockTwice() {
    // Sends the fatal message to stderr, where EXPECT_EXIT matches it.
    ShowFatalBoxesOnStderr();
    IDirect3DSurface8* surface = ZD_CreateSurface(2, 2, D3DFMT_P8);
    int pitch = 0;
    ZD_LockSurface(surface, &pitch);
    ZD_LockSurface(surface, &pitch);
    // Reached only if the second lock returned; exit code 0 then fails the test, which expects 1.
    _exit(0);
}

TEST_F(ImageSurfaceTest, AFailedLockIsFatal) {
    // Runs LockTwice in a child process that must end with code 1 and the lock error.
    EXPECT_EXIT(LockTwice(), testing::ExitedWithCode(1),
                "\\[Can't lock surface\\] \\[D3DERR_INVALIDCALL\\]");
}

TEST_F(ImageSurfaceTest, PaletteReadersDeliverEightBitSurfaces) {
    // A PCX palette of the bytes 0..767; its first entry 0, 1, 2, shifted right by two, gives 0,
    // 0, 0.
    ImageBytes rgb(768);
    for (int i = 0; i < 768; ++i) rgb[i] = (uint8_t)i;
    BmpBuilder bmp(3, 2, 8);
    bmp.rows = {1, 2, 3, 4, 5, 6};
    // Every BMP colour is {8, 12, 16, 0}; the first palette entry expected is 2, 3, 4, each value
    // shifted right by two.
    bmp.colours.assign(256, {8, 12, 16, 0});
    std::vector<uint8_t> pcxPixels = {7, 8, 9, 10, 11, 12};
    struct Case {
        const char* what;
        const char* name;
        ImageBytes file;
        IDirect3DSurface8* (*load)(const char*, uint8_t*);
        std::vector<uint8_t> pixels;
        // Palette entries come out in six bits: the LBM's 40, 80, 120 become 10, 20, 30.
        uint8_t firstEntry[3];
    } cases[] = {
        {"BMP", "wall.bmp", bmp.Build(), ZD_LoadBMP, {1, 2, 3, 4, 5, 6}, {2, 3, 4}},
        {"PCX",
         "floor.pcx",
         PcxBuilder(3, 2, 4).Rows(pcxPixels, 3, 2, 4).Palette(rgb).bytes,
         ZD_LoadPCX,
         pcxPixels,
         {0, 0, 0}},
        {"LBM",
         "sky.lbm",
         IffBuilder("FORM", "PBM ")
             .Bmhd(3, 2, 8)
             .Cmap({40, 80, 120})
             .Chunk("BODY", {3, 2, 1, 0, 1, 2})
             .Build(),
         ZD_LoadLBM,
         {3, 2, 1, 0, 1, 2},
         {10, 20, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(c.name, AsText(c.file));
        // Zeroed for each case, so the first entry checked comes from this case's reader.
        uint8_t palette[768] = {};
        IDirect3DSurface8* surface = c.load(c.name, palette);
        ASSERT_NE(surface, nullptr);
        D3DSURFACE_DESC desc;
        surface->GetDesc(&desc);
        EXPECT_EQ(desc.Format, D3DFMT_P8);
        EXPECT_EQ(Pixels(surface), c.pixels);
        EXPECT_EQ(palette[0], c.firstEntry[0]);
        EXPECT_EQ(palette[1], c.firstEntry[1]);
        EXPECT_EQ(palette[2], c.firstEntry[2]);
        ZD_FreeSurface(surface);
        // Missing and damaged files give null.
        EXPECT_EQ(c.load("missing.img", palette), nullptr);
        // Only the first 20 bytes, written over the good file under the same name.
        ImageBytes damaged(c.file.begin(), c.file.begin() + 20);
        WriteFileBytes(c.name, AsText(damaged));
        EXPECT_EQ(c.load(c.name, palette), nullptr);
    }
    EXPECT_EQ(zdIffHeader.width, 0); // the damaged LBM was the last load
}

TEST_F(ImageSurfaceTest, ReadIffFillsTheGivenHeaderAndLoadLbmTheEnginesRecord) {
    // A 9-pixel ILBM of 2 planes: 9 pixels take 2 bytes a plane row, rounded to 16 bits, times 2
    // planes is 4 row bytes.
    ImageBytes file = IffBuilder()
                          .Bmhd(9, 1, 2)
                          .Chunk("BODY", IlbmRows({0, 1, 2, 3, 0, 1, 2, 3, 3}, 9, 1, 2))
                          .Build();
    WriteFileBytes("tiles.iff", AsText(file));
    ZD_MEMFILE* memory = ZD_MemFileOpen("tiles.iff");
    ZD_IFF_HEADER header;
    uint8_t palette[768] = {};
    IDirect3DSurface8* surface = ZD_ReadIFF(memory, &header, palette);
    // The memory file is closed before the surface is read, and the surface must still hold the
    // pixels.
    ZD_MemFileClose(memory);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(header.width, 9);
    EXPECT_EQ(header.rowBytes, 4);
    EXPECT_EQ(Pixels(surface), (std::vector<uint8_t>{0, 1, 2, 3, 0, 1, 2, 3, 3}));
    ZD_FreeSurface(surface);

    // Loaded by an upper case name; ZD_LoadLBM fills the engine's record zdIffHeader instead of a
    // header passed in.
    surface = ZD_LoadLBM("TILES.IFF", palette);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(zdIffHeader.width, 9);
    EXPECT_EQ(zdIffHeader.planeCount, 2);
    ZD_FreeSurface(surface);
}

TEST_F(ImageSurfaceTest, ReduceSurface8MakesANewSurfaceAndKeepsTheInput) {
    // Every entry is 63 except the first four, so only entries 0 to 3 are near the averages below.
    std::vector<uint8_t> palette(768, 63);
    const uint8_t greys[][3] = {{0, 0, 0}, {10, 10, 10}, {20, 20, 20}, {30, 0, 0}};
    for (int i = 0; i < 4; ++i) memcpy(&palette[3 * i], greys[i], 3);
    std::vector<uint8_t> pixels = {0, 2, 3, 3, /**/ 0, 2, 3, 1};
    IDirect3DSurface8* source = Surface8(4, 2, pixels);
    struct Case {
        // Shift 1 halves both sides: 4 x 2 becomes 2 x 1. Averaging the left block {0, 2, 0, 2}
        // gives colour (10, 10, 10), entry 1; the right block {3, 3, 3, 1} gives (25, 2.5, 2.5),
        // nearest entry 3. Point keeps the top-left pixels 0 and 3. With heightMode 1 the averaged
        // first components 10 and 25 are stored as they are. Shift 0 gives a copy.
        int shift, mode, heightMode;
        int width, height;
        std::vector<uint8_t> result;
    } cases[] = {
        {1, ZD_REDUCE_AVERAGE, 0, 2, 1, {1, 3}},
        {1, ZD_REDUCE_POINT, 0, 2, 1, {0, 3}},
        {1, ZD_REDUCE_AVERAGE, 1, 2, 1, {10, 25}},
        {0, ZD_REDUCE_POINT, 0, 4, 2, pixels},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "shift " << c.shift << " mode " << c.mode);
        // ZD_ReduceSurface8 reads this global, so it is set per case and reset to 0 after the
        // loop.
        zdMipReduction.heightMode = c.heightMode;
        IDirect3DSurface8* reduced = ZD_ReduceSurface8(source, c.shift, c.mode, palette.data());
        ASSERT_NE(reduced, nullptr);
        EXPECT_NE(reduced, source);
        EXPECT_EQ(ZD_SurfaceWidth(reduced), c.width);
        EXPECT_EQ(ZD_SurfaceHeight(reduced), c.height);
        EXPECT_EQ(Pixels(reduced), c.result);
        ZD_FreeSurface(reduced);
    }
    zdMipReduction.heightMode = 0;
    // Every reduction left the source pixels unchanged.
    EXPECT_EQ(Pixels(source), pixels);
    EXPECT_EQ(ZD_ReduceSurface8(source, 2, ZD_REDUCE_POINT, palette.data()), nullptr); // 1 x 0
    EXPECT_EQ(ZD_ReduceSurface8(nullptr, 1, ZD_REDUCE_AVERAGE, palette.data()), nullptr);
    ZD_FreeSurface(source);
}

} // namespace

// The texture table: slots, lookup, deletion, fitting images to the device and loading texture
// files by name.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "engine/core/driver_table.h"
#include "engine/core/log.h"
#include "engine/device/d3d_driver.h"
#include "zdtest/texture_fixture.h"
#include "platform/win32/files.h"
#include "zdtest/fatal_output.h"
#include "zdtest/jmx_builder.h"

namespace {

// Every test starts from a five-slot table under the D3D driver, with 256 x 256 limits,
// power-of-two fitting, image palettes on and missing textures returning an error code; a test
// that needs other settings, a stage or a format sets them itself.
class TextureTableTest : public TextureTest {
  protected:
    // The settings are written after the base SetUp, and the table is made only once the driver is
    // installed, because the table routines call one another through zdDriver.
    void SetUp() override {
        // An engine that was never started: no deferred triangles for the driver to make.
        ZD_ClearEngineState();
        TextureTest::SetUp();
        zdSettings.maxTextureWidth = 256;
        zdSettings.maxTextureHeight = 256;
        // With pow2 on, a side below 8 becomes 8 (the 5 x 3 row of FitRuleTable), which is why the
        // 2 x 1 and 3 x 2 images below come out 8 x 8.
        zdSettings.pow2Textures = 1;
        zdSettings.squareTextures = 0;
        zdSettings.useImagePalette = 1;
        // Kept at 0 so an absent file gives ZD_ERR_TEXTURE_NOT_FOUND;
        // MissingTextureIsFatalWhenAskedFor turns it on inside a death test.
        zdSettings.missingTextureFatal = 0;
        // The table's routines reach each other through the driver table.
        ZD_InstallD3DDriver();
        // UnreadableFilesReturnNotFoundAndAddNothing relies on this count of five to show that
        // failed loads never grow the table.
        ZDGFX_InitTextures(5);
    }
    // The base teardown runs first and the driver table is reset last, which also drops entries a
    // test replaced, such as the Note functions, before the next SetUp installs the driver again.
    void TearDown() override {
        TextureTest::TearDown();
        ZD_ResetDriverTable();
    }
    // Points the base fixture's release hook at the table's own free, which leaves textureTable
    // null and textureCapacity 0, as FreeAllReleasesEverything checks.
    void ReleaseTable() override { ZDGFX_FreeAllTextures(); }
    // A new tracked RGBA buffer of one colour.
    static uint8_t* Buffer(int width, int height, Rgba texel) {
        // The first factor is cast to size_t, so width * height * 4 is not computed in int; the
        // tests free only the pointer ZD_FitImageToDevice hands back, never the one passed in.
        auto* rgba = (uint8_t*)ZD_MALLOC((size_t)width * height * 4);
        // Copies the four bytes of texel into every texel, so a 2 x 2 buffer holds 16 bytes with
        // that colour four times.
        for (int i = 0; i < width * height; i++) memcpy(rgba + i * 4, &texel, 4);
        return rgba;
    }
    // Writes an 8-bit BMP of one index (colour 1 red, 2 grey) under a file name.
    static void WriteBmp(const char* path, int width, int height, uint32_t index) {
        BmpBuilder bmp(width, height, 8);
        // Entry 1 has a red of 252; once the image's palette is current it shows as 63 at
        // currentPalette[3], the first byte of entry 1, and the texture texel reads 0xFFFF0000.
        bmp.colours = {{0, 0, 0, 0}, {252, 0, 0, 0}, {128, 128, 128, 0}};
        // Every pixel takes the same index, so any point sample of the image gives the same
        // colour.
        bmp.rows.assign((size_t)width * height, index);
        WriteFileBytes(path, AsText(bmp.Build()));
    }
    // A reference into the live block: an add that grows the table can move the block, as the
    // doubling test shows, so a reference taken before such an add must not be used after it.
    ZD_TEXTURE& Record(int index) { return zdTextures.textureTable[index]; }
};

// One row of FitRuleTable: the five settings written before the call, the size passed in and the
// size expected back; mipmaps goes to zdSettings.mipmapLevels, where the rows use -1 and 1.
struct FitCase {
    int maxWidth, maxHeight, pow2, square, mipmaps;
    int width, height;
    int fittedWidth, fittedHeight;
};

// Worked rows: with levels wanted, 100 x 60 rounds each side up to the next power of two, 128 x
// 64; square takes the larger, 128 x 128; with pow2 a 4000 side is clamped to 2048 and a 10 side
// goes to 16; limits of 256 x 128 cut 256 x 256 to 256 x 128; a width limit of 0 leaves 100 x 60
// as it was, even with pow2 on.
TEST_F(TextureTableTest, FitRuleTable) {
    const FitCase cases[] = {
        {256, 256, 0, 0, -1, 100, 60, 128, 64},    // levels wanted: powers of two
        {256, 256, 0, 0, 1, 100, 60, 100, 60},     // one level, no rule: kept
        {256, 256, 0, 1, -1, 100, 60, 128, 128},   // square
        {256, 256, 1, 0, 1, 5, 3, 8, 8},           // at least 8
        {2048, 2048, 1, 0, 1, 4000, 10, 2048, 16}, // at most the limit
        {256, 256, 0, 0, 1, 300, 60, 256, 60},     // one level: still clamped to the limit
        {256, 128, 1, 0, -1, 256, 256, 256, 128},
        {0, 256, 1, 0, -1, 100, 60, 100, 60}, // an unknown limit leaves buffers alone
    };
    for (const FitCase& c : cases) {
        // All rows share one test, so the trace names the row in any failure.
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " limits " << c.maxWidth << "x" << c.maxHeight
                     << " pow2 " << c.pow2 << " square " << c.square << " levels " << c.mipmaps);
        zdSettings.maxTextureWidth = c.maxWidth;
        zdSettings.maxTextureHeight = c.maxHeight;
        zdSettings.pow2Textures = (uint8_t)c.pow2;
        zdSettings.squareTextures = (uint8_t)c.square;
        zdSettings.mipmapLevels = c.mipmaps;
        int width = c.width, height = c.height;
        // The result may be a different buffer, so rgba takes the return value, and the fitted
        // size comes back through width and height.
        uint8_t* rgba = ZD_FitImageToDevice(Buffer(width, height, {1, 2, 3, 4}), &width, &height);
        EXPECT_EQ(width, c.fittedWidth);
        EXPECT_EQ(height, c.fittedHeight);
        // Reads the last texel of the fitted size; since the buffer holds one colour it must be
        // {1, 2, 3, 4} whatever sampling was used, so this checks that the result covers all width
        // * height * 4 bytes.
        const uint8_t* last = rgba + (width * height - 1) * 4;
        EXPECT_EQ((Rgba{last[0], last[1], last[2], last[3]}), (Rgba{1, 2, 3, 4}));
        ZD_FREE(rgba);
    }
}

// The two texels differ only in red, 10 and 20; at 8 x 8, columns 0 to 3 sample texel 0 and 4 to 7
// texel 1, so columns 3 and 4 of row 7 straddle the boundary, and byte (7 * 8 + 3) * 4 = 236 is
// the red of pixel (3, 7).
TEST_F(TextureTableTest, FittingPointSamplesBothKindsOfImage) {
    auto* rgba = (uint8_t*)ZD_MALLOC(8);
    const uint8_t texels[8] = {10, 0, 0, 255, 20, 0, 0, 255};
    memcpy(rgba, texels, 8);
    int width = 2, height = 1;
    rgba = ZD_FitImageToDevice(rgba, &width, &height);
    ASSERT_EQ(width, 8);
    ASSERT_EQ(height, 8);
    EXPECT_EQ(rgba[(7 * 8 + 3) * 4], 10);
    EXPECT_EQ(rgba[(7 * 8 + 4) * 4], 20);
    ZD_FREE(rgba);

    // Surfaces: a limit of 0 counts as 2048.
    zdSettings.maxTextureWidth = 0;
    // Rows {1, 2, 3} and {4, 5, 6}; unlike the RGBA buffers, which a zero width limit leaves
    // alone, this surface is still fitted to 8 x 8.
    IDirect3DSurface8* surface = Surface8(3, 2, {1, 2, 3, 4, 5, 6});
    surface = ZD_FitSurfaceToDevice(surface);
    ASSERT_EQ(ZD_SurfaceWidth(surface), 8);
    ASSERT_EQ(ZD_SurfaceHeight(surface), 8);
    int pitch;
    // Rows are addressed through the returned pitch, not the width, since a locked surface's rows
    // need not be width bytes apart.
    auto* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
    EXPECT_EQ(bits[0], 1);
    EXPECT_EQ(bits[7], 3);
    // Pixel (3, 7): column 3 * 3 / 8 = 1 and row 7 * 2 / 8 = 1, rounded down, pick source value 5;
    // bits[7] is column 7 * 3 / 8 = 2 of row 0, value 3.
    EXPECT_EQ(bits[7 * pitch + 3], 5);
    ZD_UnlockSurface(surface);
    ZD_FreeSurface(surface);
}

// The 2D target and its clip rectangle as a comparable tuple.
auto TargetFields(const ZD_TARGET_STATE& t) {
    return std::make_tuple(t.targetSurface, t.targetWidth, t.targetHeight, t.targetBits,
                           t.targetPitch, t.clipLeft, t.clipTop, t.clipRight, t.clipBottom,
                           t.targetPixelBytes);
}

// The 16 x 16 frame is filled with 9 and locked as the 2D target with a 2 x 2 clip; the target is
// compared with its snapshot after each fit and the frame is read back at the end, so the stretch
// must restore every field and never draw into the frame.
TEST_F(TextureTableTest, FittingStretchesThroughThe2DTargetAndGivesItBack) {
    // A locked 8-bit target in the middle of drawing, with a clip rectangle smaller than the
    // fitted image: the stretch must neither be cut by that clip nor write into that target.
    IDirect3DSurface8* frame = Surface8(16, 16, std::vector<uint8_t>(256, 9));
    ZD_SetTargetSurface(frame);
    zdTarget.clipLeft = 1;
    zdTarget.clipTop = 2;
    zdTarget.clipRight = 3;
    zdTarget.clipBottom = 4;
    ASSERT_NE(ZD_LockTarget(), nullptr);
    // Taken while the frame is locked, so targetBits and targetPitch must come back as this lock's
    // values, not merely as some valid lock.
    const ZD_TARGET_STATE before = zdTarget;

    // 3 x 2 becomes 8 x 8: columns 0,0,0,1,1,1,2,2 and rows 0,0,0,0,1,1,1,1 of the source.
    IDirect3DSurface8* fitted = ZD_FitSurfaceToDevice(Surface8(3, 2, {1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(TargetFields(zdTarget), TargetFields(before));
    ASSERT_EQ(ZD_SurfaceWidth(fitted), 8);
    ASSERT_EQ(ZD_SurfaceHeight(fitted), 8);
    const int columns[8] = {0, 0, 0, 1, 1, 1, 2, 2};
    int pitch;
    auto* bits = (const uint8_t*)ZD_LockSurface(fitted, &pitch);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(bits[y * pitch + x], (y < 4 ? 1 : 4) + columns[x]) << x << "," << y;
    ZD_UnlockSurface(fitted);
    ZD_FreeSurface(fitted);

    // The colour and alpha images of an alpha texture go the same way.
    WriteBmp("fern.bmp", 5, 3, 1);
    BmpBuilder mask(2, 2, 8);
    // Every mask palette colour is black, so the alpha seen below comes from the mask's index
    // bytes, not from its palette.
    mask.colours.assign(256, {0, 0, 0, 0});
    mask.rows = {0x10, 0x20, 0x30, 0x40};
    WriteFileBytes("fernmask.bmp", AsText(mask.Build()));
    // A4R4G4B4, so Texel reads two bytes and the alpha is the top nibble.
    ZD_SetTextureFormat(ZD_TEXFMT_ARGB_4444);
    int fern = ZDGFX_LoadAlphaTexture("fern.bmp", "fernmask.bmp");
    // The alpha load fits two images, and the target must still match the snapshot afterwards.
    EXPECT_EQ(TargetFields(zdTarget), TargetFields(before));
    ASSERT_GE(fern, 0);
    EXPECT_EQ(Record(fern).width, 8);
    EXPECT_EQ(Record(fern).height, 8);
    ASSERT_NE(Record(fern).texture, nullptr);
    // Each mask pixel covers a 4 x 4 block; its value lands in the top four bits of the
    // A4R4G4B4 texel.
    const struct {
        int x, y;
        uint32_t alphaBits;
    } corners[] = {{0, 0, 0x1000}, {7, 0, 0x2000}, {0, 7, 0x3000}, {7, 7, 0x4000}};
    for (const auto& c : corners)
        EXPECT_EQ(Texel(Record(fern).texture, 0, c.x, c.y, 2) & 0xF000, c.alphaBits)
            << c.x << "," << c.y;

    // The frame itself was not written.
    ZD_UnlockTarget();
    bits = (const uint8_t*)ZD_LockSurface(frame, &pitch);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) ASSERT_EQ(bits[y * pitch + x], 9) << x << "," << y;
    ZD_UnlockSurface(frame);
    ZD_FreeSurface(frame);
    // Freeing the surface that is the 2D target leaves targetSurface null.
    EXPECT_EQ(zdTarget.targetSurface, nullptr);
    // The clip values set above live in the global zdTarget, so it is cleared before the next
    // test.
    zdTarget = ZD_TARGET_STATE{};
}

// With no target at all, fitting leaves zdTarget empty rather than keeping the surface it
// stretched through; the 2 x 1 row samples like the RGBA case, 7 up to column 3 and 8 from column
// 4.
TEST_F(TextureTableTest, FittingWithoutATargetLeavesNone) {
    zdTarget = ZD_TARGET_STATE{};
    IDirect3DSurface8* fitted = ZD_FitSurfaceToDevice(Surface8(2, 1, {7, 8}));
    EXPECT_EQ(TargetFields(zdTarget), TargetFields(ZD_TARGET_STATE{}));
    ASSERT_EQ(ZD_SurfaceWidth(fitted), 8);
    int pitch;
    auto* bits = (const uint8_t*)ZD_LockSurface(fitted, &pitch);
    EXPECT_EQ(bits[7 * pitch + 3], 7);
    EXPECT_EQ(bits[7 * pitch + 4], 8);
    ZD_UnlockSurface(fitted);
    ZD_FreeSurface(fitted);
}

// Every call goes through the installed zdDriver entries: two adds fill both slots, the third
// grows the table to 102, a load in other case returns the same slot, and a missing file returns
// the error code.
TEST_F(TextureTableTest, TheInstalledDriverReachesTheTable) {
    const ZD_DRIVER_TABLE& d = zdDriver;
    WriteBmp("stone.bmp", 8, 8, 1);
    WriteBmp("moss.bmp", 8, 8, 2);

    d.ZDGFX_InitTextures(2);
    EXPECT_EQ(zdTextures.textureCapacity, 2);
    int plain = d.ZDGFX_AddSurfaceTexture("plain", Surface8(8, 8, std::vector<uint8_t>(64, 1)));
    // A null alpha surface still yields a device texture, as the loop below checks.
    int masked = d.ZDGFX_AddAlphaSurfaceTexture(
        "masked", Surface8(8, 8, std::vector<uint8_t>(64, 1)), nullptr);
    int stone = d.ZDGFX_LoadTexture("stone.bmp");
    // The mask file does not exist; the texture is still made, and AlphaTextures shows such a
    // texture reads as opaque.
    int moss = d.ZDGFX_LoadAlphaTexture("moss.bmp", "nomask.bmp");
    EXPECT_EQ(std::vector<int>({plain, masked, stone, moss}), std::vector<int>({0, 1, 2, 3}));
    EXPECT_EQ(zdTextures.textureCapacity, 102);
    for (int i = 0; i < 4; i++) EXPECT_NE(Record(i).texture, nullptr) << i;
    EXPECT_EQ(d.ZDGFX_LoadTexture("STONE.BMP"), stone);
    EXPECT_EQ(d.ZDGFX_LoadTexture("missing.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);

    Record(stone).lastUsedFrame = 40;
    // Freeing one texture only resets lastUsedFrame; FreeAllReleasesEverything shows the record
    // keeps its image.
    d.ZDGFX_FreeTexture(stone);
    EXPECT_EQ(Record(stone).lastUsedFrame, 0);
    d.ZDGFX_FreeAllTextures();
    EXPECT_EQ(zdTextures.textureTable, nullptr);
    EXPECT_EQ(zdTextures.textureCapacity, 0);
}

// Calls of the table's routines to the driver, noted by stand-ins that pass them on.
std::vector<std::string> g_driverCalls;
// Each Note function appends its label and then calls the table's own routine, so the table still
// works while the order of driver calls is kept.
int NoteAddSurface(const char* name, IDirect3DSurface8* surface) {
    g_driverCalls.push_back(std::string("add ") + name);
    return ZDGFX_AddSurfaceTexture(name, surface);
}
int NoteAddAlphaSurface(const char* name, IDirect3DSurface8* colour, IDirect3DSurface8* alpha) {
    g_driverCalls.push_back(std::string("add alpha ") + name);
    return ZDGFX_AddAlphaSurfaceTexture(name, colour, alpha);
}
void NoteFreeAll() {
    g_driverCalls.push_back("free all");
    ZDGFX_FreeAllTextures();
}
void NoteFree(int index) {
    g_driverCalls.push_back("free " + std::to_string(index));
    ZDGFX_FreeTexture(index);
}

// Shows which table operations go out through zdDriver: file loads add through it and re-making
// the table frees through it, while the direct add of RGBA data leaves no entry.
TEST_F(TextureTableTest, TheTablesOwnCallsGoThroughTheDriverTable) {
    g_driverCalls.clear();
    zdDriver.ZDGFX_AddSurfaceTexture = NoteAddSurface;
    zdDriver.ZDGFX_AddAlphaSurfaceTexture = NoteAddAlphaSurface;
    zdDriver.ZDGFX_FreeAllTextures = NoteFreeAll;
    zdDriver.ZDGFX_FreeTexture = NoteFree;
    WriteBmp("slate.bmp", 8, 8, 1);
    // Removed so the first alpha load of Slate2.bmp fails; that failure notes nothing, as only one
    // "add alpha" appears below.
    std::remove("slate2.bmp");
    ZDGFX_AddRGBATexture("bare", nullptr, 0, 0);
    EXPECT_GE(ZDGFX_LoadTexture("slate.bmp"), 0);
    EXPECT_EQ(ZDGFX_LoadAlphaTexture("Slate2.bmp", "none.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);
    // The file is written in lower case while the load names Slate2.bmp, and the noted name keeps
    // the caller's spelling.
    WriteBmp("slate2.bmp", 8, 8, 1);
    EXPECT_GE(ZDGFX_LoadAlphaTexture("Slate2.bmp", "none.bmp"), 0);
    // Only records with a device texture are told about; the bare one at 0 is not.
    ZDGFX_InitTextures(4);
    EXPECT_EQ(g_driverCalls, (std::vector<std::string>{"add slate.bmp", "add alpha Slate2.bmp",
                                                       "free all", "free 1", "free 2"}));
    EXPECT_EQ(zdTextures.textureCapacity, 4);
}

// From 0 slots the first add grows to 100; from 2 slots the third add grows to 102 with earlier
// records kept; a delete matches in any case, returns ZD_ERR_TEXTURE_DELETED and clears name and
// texture, and the freed slot 1 is the next one filled.
TEST_F(TextureTableTest, SlotsGrowByAHundredAndFreedSlotsAreReused) {
    ZDGFX_InitTextures(0);
    EXPECT_EQ(zdTextures.textureCapacity, 0);
    EXPECT_EQ(ZDGFX_AddRGBATexture("a", nullptr, 0, 0), 0);
    EXPECT_EQ(zdTextures.textureCapacity, 100);

    ZDGFX_InitTextures(2);
    EXPECT_EQ(ZDGFX_AddRGBATexture("a", nullptr, 0, 0), 0);
    EXPECT_EQ(ZDGFX_AddRGBATexture("b", Buffer(8, 8, {9, 9, 9, 9}), 8, 8), 1);
    // The current stage is stamped into the record at add time, so slot 2 gets stage 1.
    ZD_SetTextureStage(1);
    EXPECT_EQ(ZDGFX_AddSurfaceTexture("c", nullptr), 2);
    EXPECT_EQ(zdTextures.textureCapacity, 102);
    EXPECT_STREQ(Record(1).name, "b");
    EXPECT_NE(Record(1).texture, nullptr); // records kept their contents over the growth
    EXPECT_EQ(Record(2).stage, 1);

    EXPECT_EQ(ZD_DeleteTexture("B"), ZD_ERR_TEXTURE_DELETED);
    EXPECT_EQ(Record(1).name, nullptr);
    EXPECT_EQ(Record(1).texture, nullptr);
    EXPECT_EQ(ZD_DeleteTexture("b"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZDGFX_AddRGBATexture("d", nullptr, 0, 0), 1);
    EXPECT_EQ(ZD_FindTexture("c"), 2);
}

// A full table grows by exactly 100 slots, while the block under it doubles: adding 3,000
// textures to a table of 2 slots grows the table thirty times but moves its records only a
// handful of times. Every texture keeps its slot, and freed slots are still filled first.
TEST_F(TextureTableTest, AFullTableGrowsBy100SlotsInABlockThatDoubles) {
    // Capacities run 2, 102, ..., 3002: the add of index 2902 finds 2902 slots full and grows once
    // more, giving 31 values. The block doubles when capacity passes it, at 102, 202, 302, 502,
    // 902 and 1702, for seven blocks; 3002 still fits in 3264.
    ZDGFX_InitTextures(2);
    std::vector<int> capacities = {zdTextures.textureCapacity};
    std::vector<const ZD_TEXTURE*> blocks = {zdTextures.textureTable};
    for (int i = 0; i < 3000; i++) {
        ASSERT_EQ(ZDGFX_AddRGBATexture(("t" + std::to_string(i)).c_str(), nullptr, 0, 0), i);
        if (zdTextures.textureCapacity != capacities.back())
            capacities.push_back(zdTextures.textureCapacity);
        if (zdTextures.textureTable != blocks.back()) blocks.push_back(zdTextures.textureTable);
    }
    ASSERT_EQ(capacities.size(), 31u);
    for (size_t k = 0; k < capacities.size(); k++)
        EXPECT_EQ(capacities[k], 2 + 100 * (int)k) << k;
    EXPECT_EQ(blocks.size(), 7u) << "blocks of 2, 102, 204, 408, 816, 1632 and 3264 slots";
    // Upper-case lookups on both sides of the growth points, to show no record moved slot when the
    // block did.
    for (int i : {0, 1, 2, 101, 102, 1631, 2999})
        EXPECT_EQ(ZD_FindTexture(("T" + std::to_string(i)).c_str()), i) << i;
    ZD_DeleteTextureIndex(150);
    EXPECT_EQ(ZDGFX_AddRGBATexture("again", nullptr, 0, 0), 150);
    // Capacity is 3002, so index 3000 fits without growth and slot 3001 stays unnamed.
    EXPECT_EQ(ZDGFX_AddRGBATexture("next", nullptr, 0, 0), 3000);
    EXPECT_EQ(ZD_FindTexture("NEXT"), 3000);
    EXPECT_EQ(Record(3001).name, nullptr);
    // 0 means the check found no slot filed under a name other than its own.
    EXPECT_EQ(ZD_CheckTextureNames(), 0);
}

// A texture renamed through the table is found by its new name in any case and no longer by
// its old one, and a load of the new name is served from its slot instead of reading the file
// into a second record. A free slot or one outside the table is not renamed.
TEST_F(TextureTableTest, ARenamedTextureIsFoundByItsNewNameOnly) {
    WriteBmp("brick.bmp", 8, 8, 1);
    ASSERT_EQ(ZDGFX_AddRGBATexture("first", nullptr, 0, 0), 0);
    const int brick = ZDGFX_AddRGBATexture("maps/brick.bmp", Buffer(8, 8, {9, 9, 9, 9}), 8, 8);
    ASSERT_EQ(brick, 1);
    ASSERT_EQ(ZD_FindTexture("maps/brick.bmp"), brick);
    ASSERT_TRUE(ZD_RenameTexture(brick, "brick.bmp"));
    EXPECT_STREQ(Record(brick).name, "brick.bmp");
    EXPECT_NE(Record(brick).texture, nullptr) << "the record keeps its image";
    EXPECT_EQ(ZD_FindTexture("Brick.BMP"), brick);
    EXPECT_EQ(ZD_FindTexture("maps/brick.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZDGFX_LoadTexture("brick.bmp"), brick);
    EXPECT_EQ(Record(2).name, nullptr) << "no second record of the name";
    EXPECT_EQ(ZD_CheckTextureNames(), 0);

    // Renamed again, and once more to a name of another texture: the lower slot wins.
    ASSERT_TRUE(ZD_RenameTexture(brick, "first"));
    EXPECT_EQ(ZD_FindTexture("brick.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZD_FindTexture("FIRST"), 0);
    ZD_DeleteTextureIndex(0);
    EXPECT_EQ(ZD_FindTexture("first"), brick);

    // Slot 0 was just freed, so the rename fails and leaves it unnamed; -1 and textureCapacity lie
    // outside the table.
    EXPECT_FALSE(ZD_RenameTexture(0, "free"));
    EXPECT_EQ(Record(0).name, nullptr);
    EXPECT_FALSE(ZD_RenameTexture(-1, "outside"));
    EXPECT_FALSE(ZD_RenameTexture(zdTextures.textureCapacity, "outside"));
    EXPECT_EQ(ZD_FindTexture("free"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZD_CheckTextureNames(), 0);
}

// Reading a file anew gives a record of its own beside the one of the same name, which stays as
// it was and is still the one found until it goes.
TEST_F(TextureTableTest, AFileReadAnewTakesARecordOfItsOwn) {
    WriteBmp("slate.bmp", 8, 8, 1);
    ZD_SetTextureStage(0);
    const int first = ZDGFX_LoadTexture("slate.bmp");
    ASSERT_GE(first, 0);
    ZD_SetTextureStage(2);
    const int again = ZD_ReadTextureFile("Slate.bmp");
    ASSERT_GE(again, 0);
    EXPECT_NE(again, first);
    EXPECT_EQ(Record(first).stage, 0);
    EXPECT_EQ(Record(again).stage, 2);
    EXPECT_EQ(ZD_FindTexture("slate.bmp"), first);
    ZD_DeleteTextureIndex(first);
    EXPECT_EQ(ZD_FindTexture("slate.bmp"), again);
    EXPECT_EQ(ZD_ReadTextureFile("none.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZD_ReadTextureFile(nullptr), ZD_ERR_TEXTURE_NOT_FOUND);
}

// What the test programs' check of the name index reported.
std::vector<std::string> g_checkReports;

// A name written into a record, or cleared, behind the table's back leaves the record filed under
// what it was: the check of the whole table finds it at the next use of the table, whichever
// name that use looks for, and names the slot.
TEST_F(TextureTableTest, NamesChangedBehindTheTablesBackAreReportedByTheCheck) {
    g_checkReports.clear();
    // Kept so the hook can be put back before any assertion runs.
    auto* const installed = zdNameIndexCheck;
    zdNameIndexCheck = [](const char* message) { g_checkReports.push_back(message); };
    ASSERT_EQ(ZDGFX_AddRGBATexture("a", nullptr, 0, 0), 0);
    ASSERT_EQ(ZDGFX_AddRGBATexture("maps/brick.tga", nullptr, 0, 0), 1);
    ASSERT_EQ(ZDGFX_AddRGBATexture("c", nullptr, 0, 0), 2);
    EXPECT_EQ(ZD_FindTexture("c"), 2);
    EXPECT_EQ(ZD_CheckTextureNames(), 0);
    EXPECT_TRUE(g_checkReports.empty());

    char renamed[] = "brick.tga";
    char* kept = Record(1).name;
    // Points the record at a local array without going through the table, so the name index still
    // files slot 1 under its old name.
    Record(1).name = renamed;
    // A lookup of an untouched name still runs the whole-table check and adds the first report.
    ZD_FindTexture("a");
    const int misfiled = ZD_CheckTextureNames();
    char* cleared = Record(2).name;
    Record(2).name = nullptr;
    // Slot 2 now has no name but is still filed under "c", so the count rises to 2 while the
    // report still names slot 1.
    const int afterClearing = ZD_CheckTextureNames();
    // Everything is put back before the first EXPECT or ASSERT, so a failure cannot leave slot 1
    // pointing at the local array or the hook replaced for teardown.
    Record(1).name = kept;
    Record(2).name = cleared;
    zdNameIndexCheck = installed;
    EXPECT_EQ(misfiled, 1);
    EXPECT_EQ(afterClearing, 2);
    ASSERT_EQ(g_checkReports.size(), 3u);
    EXPECT_EQ(g_checkReports[0], "texture index out of step with its table: slot 1 \"brick.tga\" "
                                 "is filed under another name than its own");
    EXPECT_EQ(g_checkReports[1], g_checkReports[0]);
    EXPECT_EQ(g_checkReports[2], g_checkReports[0]) << "the first misfiled slot is named";
}

// Only whole names match: "wall" does not find "Wall.pcx", a null name finds nothing, and after
// ZDGFX_FreeAllTextures no name is found.
TEST_F(TextureTableTest, FindByNameInAnyCase) {
    EXPECT_EQ(ZD_FindTexture("wall.pcx"), ZD_ERR_TEXTURE_NOT_FOUND);
    ZDGFX_AddSurfaceTexture("first", nullptr);
    int wall = ZDGFX_AddSurfaceTexture("Wall.pcx", nullptr);
    EXPECT_EQ(ZD_FindTexture("WALL.PCX"), wall);
    EXPECT_EQ(ZD_FindTexture("wall.pcx"), wall);
    EXPECT_EQ(ZD_FindTexture("wall"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZD_FindTexture(nullptr), ZD_ERR_TEXTURE_NOT_FOUND);
    ZDGFX_FreeAllTextures();
    EXPECT_EQ(ZD_FindTexture("first"), ZD_ERR_TEXTURE_NOT_FOUND);
}

// Sequences of the table's operations on bare records, each from a table of the given capacity.
// ADD_RUN adds `value` records named the name followed by 0, 1, ..., the first at `result`;
// DELETE_AT frees slot `value`; FREE frees the table; INIT makes a table of `value` slots.
enum TextureOpKind { ADD, ADD_RUN, FIND, DELETE, DELETE_AT, FREE, INIT };
// value is the count for ADD_RUN, the slot for DELETE_AT and the capacity for INIT; result is not
// read by DELETE_AT, FREE or INIT.
struct TextureOp {
    TextureOpKind kind;
    const char* name;
    int value;
    int result; // the index or code expected
};
struct TextureSequence {
    const char* what;
    int capacity;
    std::vector<TextureOp> ops;
};

// Worked case from the first sequence: "Wall.pcx" and "WALL.PCX" take slots 0 and 1; deleting
// "wall.pcx" removes slot 0, so the next find returns 1, and a new "wall.pcx" refills slot 0 and
// wins again as the lower slot. In the third, 150 adds into 100 slots grow the table once, and the
// freed slots 40 and 120 are refilled before 150.
TEST_F(TextureTableTest, NameLookupTable) {
    const TextureSequence sequences[] = {
        {"names are found in any case; of two that differ only in case the lower wins; the empty "
         "name is a name",
         4,
         {{ADD, "Wall.pcx", 0, 0},
          {ADD, "WALL.PCX", 0, 1},
          {FIND, "wall.PCX", 0, 0},
          {FIND, "wall", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {ADD, "", 0, 2},
          {FIND, "", 0, 2},
          {DELETE, "wall.pcx", 0, ZD_ERR_TEXTURE_DELETED},
          {FIND, "WALL.pcx", 0, 1},
          {ADD, "wall.pcx", 0, 0},
          {FIND, "Wall.Pcx", 0, 0}}},
        {"growing past 100 twice keeps every name found at its slot, and no other",
         5,
         {{ADD_RUN, "t", 230, 0},
          {FIND, "T0", 0, 0},
          {FIND, "t4", 0, 4},
          {FIND, "T5", 0, 5},
          {FIND, "t104", 0, 104},
          {FIND, "t229", 0, 229},
          {FIND, "t230", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {FIND, "t", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {INIT, nullptr, 0, 0},
          {FIND, "t1", 0, ZD_ERR_TEXTURE_NOT_FOUND}}},
        {"deleted names are not found, by name or by slot; freed slots are filled lowest first, "
         "before any new one",
         100,
         {{ADD_RUN, "t", 150, 0},
          {DELETE, "T120", 0, ZD_ERR_TEXTURE_DELETED},
          {DELETE_AT, nullptr, 40, 0},
          {DELETE, "t40", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {DELETE, "t120", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {FIND, "t120", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {ADD, "x", 0, 40},
          {ADD, "y", 0, 120},
          {ADD, "z", 0, 150},
          {FIND, "X", 0, 40},
          {FIND, "t41", 0, 41}}},
        {"freeing all forgets every name; a table made again starts at slot 0",
         100,
         {{ADD_RUN, "t", 10, 0},
          {FREE, nullptr, 0, 0},
          {FIND, "t1", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {INIT, nullptr, 100, 0},
          {FIND, "t1", 0, ZD_ERR_TEXTURE_NOT_FOUND},
          {ADD, "u", 0, 0},
          {FIND, "U", 0, 0},
          {FREE, nullptr, 0, 0},
          {ADD, "v", 0, 0},
          {FIND, "v", 0, 0}}},
        {"a table of no slots grows by 100 at its first add",
         0,
         {{FIND, "a", 0, ZD_ERR_TEXTURE_NOT_FOUND}, {ADD, "a", 0, 0}, {FIND, "A", 0, 0}}},
    };
    for (const TextureSequence& seq : sequences) {
        SCOPED_TRACE(seq.what);
        // Each sequence starts from a fresh table; INIT steps show that re-making a live table
        // also drops every name.
        ZDGFX_InitTextures(seq.capacity);
        int step = 0;
        for (const TextureOp& op : seq.ops) {
            SCOPED_TRACE("operation " + std::to_string(step++));
            switch (op.kind) {
            case ADD:
                // Bare records, no image, so only the name index is exercised; the ASSERT stops
                // the sequence before Record reads a slot that may be outside the table.
                ASSERT_EQ(ZDGFX_AddRGBATexture(op.name, nullptr, 0, 0), op.result);
                EXPECT_STREQ(Record(op.result).name, op.name);
                break;
            case ADD_RUN:
                for (int i = 0; i < op.value; i++)
                    ASSERT_EQ(
                        ZDGFX_AddRGBATexture((op.name + std::to_string(i)).c_str(), nullptr, 0, 0),
                        op.result + i);
                break;
            case FIND:
                EXPECT_EQ(ZD_FindTexture(op.name), op.result);
                break;
            case DELETE:
                EXPECT_EQ(ZD_DeleteTexture(op.name), op.result);
                break;
            case DELETE_AT:
                // Nothing returned by ZD_DeleteTextureIndex is checked; the cleared name is the
                // evidence.
                ZD_DeleteTextureIndex(op.value);
                EXPECT_EQ(Record(op.value).name, nullptr);
                break;
            case FREE:
                ZDGFX_FreeAllTextures();
                EXPECT_EQ(zdTextures.textureTable, nullptr);
                break;
            case INIT:
                ZDGFX_InitTextures(op.value);
                EXPECT_EQ(zdTextures.textureCapacity, op.value);
                break;
            }
        }
    }
}

// A null surface still takes a slot, but with no size, texture or palette.
TEST_F(TextureTableTest, NullImagesLeaveBareRecords) {
    int index = ZDGFX_AddSurfaceTexture("empty", nullptr);
    ASSERT_GE(index, 0);
    EXPECT_EQ(Record(index).width, 0);
    EXPECT_EQ(Record(index).height, 0);
    EXPECT_EQ(Record(index).texture, nullptr);
    EXPECT_EQ(Record(index).palette, nullptr);
}

TEST_F(TextureTableTest, SurfaceTextureKeepsItsPaletteAndFittedSize) {
    // Entry 1 is set to red 63 before the add; the record's palette then holds 63 at byte 3, and
    // the 5 x 3 surface of index 1 becomes an 8 x 8 opaque red A8R8G8B8 texture.
    SetPaletteEntry(zdTextures.currentPalette, 1, 63, 0, 0);
    ZD_SetTextureFormat(ZD_TEXFMT_ARGB_8888);
    int index = ZDGFX_AddSurfaceTexture("red", Surface8(5, 3, std::vector<uint8_t>(15, 1)));
    ZD_TEXTURE& record = Record(index);
    EXPECT_EQ(record.width, 8);
    EXPECT_EQ(record.height, 8);
    EXPECT_EQ(record.format, ZD_TEXFMT_ARGB_8888);
    EXPECT_FLOAT_EQ(record.uScale, 1.0f / 255.0f);
    ASSERT_NE(record.palette, nullptr);
    EXPECT_EQ(record.palette[3], 63);
    ASSERT_NE(record.texture, nullptr);
    EXPECT_EQ(Texel(record.texture, 0, 7, 7, 4), 0xFFFF0000u);
}

// The type comes from the text after the last dot, in any case, only when that dot is in the last
// path part ("dir.pcx/file" gives 0); .lbm and .iff share type 5, and .jpeg and .png give 0, so
// loads of those names fail.
TEST_F(TextureTableTest, FileTypesByExtension) {
    const struct {
        const char* name;
        int type;
    } cases[] = {{"a.pcx", 1},  {"A.BLK", 3}, {"x/y.pak", 4}, {"a.lbm", 5},       {"a.IFF", 5},
                 {"a.bmp", 6},  {"a.3df", 7}, {"a.jpg", 8},   {"a.tga", 9},       {"a.dds", 10},
                 {"a.jpeg", 0}, {"a.png", 0}, {"noext", 0},   {"dir.pcx/file", 0}};
    for (auto& c : cases) EXPECT_EQ(ZD_TextureFileType(c.name), c.type) << c.name;
}

// After the first load the file is removed and the format changed; the second load in other case
// still returns the slot with its first format and first spelling, so it did not read the disk.
TEST_F(TextureTableTest, SecondLoadOfTheSameNameIsServedFromTheTable) {
    WriteBmp("brick.bmp", 8, 8, 1);
    ZD_SetTextureFormat(ZD_TEXFMT_ARGB_8888);
    int index = ZDGFX_LoadTexture("brick.bmp");
    ASSERT_GE(index, 0);
    ASSERT_NE(Record(index).texture, nullptr);
    EXPECT_EQ(zdTextures.currentPalette[3], 63); // the image's palette became current
    EXPECT_EQ(Texel(Record(index).texture, 0, 2, 2, 4), 0xFFFF0000u);

    remove("brick.bmp");
    ZD_SetTextureFormat(ZD_TEXFMT_RGB_565);
    EXPECT_EQ(ZDGFX_LoadTexture("BRICK.BMP"), index);
    EXPECT_EQ(Record(index).format, ZD_TEXFMT_ARGB_8888);
    EXPECT_STREQ(Record(index).name, "brick.bmp");
}

// textureFolder is put before the name to find the file, but the record is named as the caller
// gave it, so a second load of "stone.bmp" hits the slot; the folder is reset before the
// assertions so a failure leaves no pointer to the local array.
TEST_F(TextureTableTest, LoadsThroughTheFolderPrefixUnderTheCallersName) {
    CreateDirectory("art", nullptr);
    WriteBmp("art/stone.bmp", 8, 8, 2);
    char folder[] = "art/";
    zdTextures.textureFolder = folder;
    int index = ZDGFX_LoadTexture("stone.bmp");
    zdTextures.textureFolder = nullptr;
    ASSERT_GE(index, 0);
    EXPECT_STREQ(Record(index).name, "stone.bmp");
    EXPECT_EQ(ZDGFX_LoadTexture("stone.bmp"), index);
}

// Names use backslashes and a case unlike the files on disk, in both folder and file part; each of
// the six file kinds must still load at 8 x 8 and keep the name exactly as passed.
TEST_F(TextureTableTest, WindowsMadeNamesReachFilesOfEveryType) {
    // Each file lies in "Maps" under its own case; the loads name it as Windows-made data do.
    CreateDirectory("Maps", nullptr);
    const std::vector<uint8_t> ones(64, 1);
    // 256 three-byte entries, all black except a red of 252 in entry 1, the index every pixel
    // uses.
    ImageBytes rgb(768, 0);
    rgb[3] = 252;
    WriteBmp("Maps/wall.bmp", 8, 8, 1);
    WriteFileBytes("Maps/Floor.pcx",
                   AsText(PcxBuilder(8, 8, 8).Rows(ones, 8, 8, 8).Palette(rgb).bytes));
    WriteFileBytes(
        "Maps/roof.lbm",
        AsText(
            IffBuilder().Bmhd(8, 8, 8).Cmap(rgb).Chunk("BODY", IlbmRows(ones, 8, 8, 8)).Build()));
    TgaBuilder tga(8, 8, 32);
    for (int i = 0; i < 64; i++) tga.Pixel({255, 0, 0, 255});
    WriteFileBytes("Maps/sky.tga", AsText(tga.bytes));
    std::vector<uint8_t> samples(8 * 8 * 3, 0);
    for (size_t i = 0; i < samples.size(); i += 3) samples[i] = 255;
    WriteFileBytes("Maps/grass.jpg", AsText(JpegBytes(8, 8, 3, 2, samples)));
    ImageBytes texels;
    for (int i = 0; i < 64; i++) AppendLE(texels, 0xFFFF0000u, 4);
    WriteFileBytes("Maps/water.dds", AsText(DdsBuilder(8, 8, 0)
                                                .Rgb(0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000)
                                                .Bytes(texels)
                                                .bytes));

    ZD_SetTextureFormat(ZD_TEXFMT_ARGB_8888);
    for (const char* name : {"maps\\WALL.BMP", "MAPS\\floor.PCX", "Maps\\ROOF.LBM", "maps\\Sky.Tga",
                             "MAPS\\GRASS.JPG", "maps\\WATER.DDS"}) {
        SCOPED_TRACE(name);
        int index = ZDGFX_LoadTexture(name);
        ASSERT_GE(index, 0);
        EXPECT_STREQ(Record(index).name, name);
        EXPECT_EQ(Record(index).width, 8);
        ASSERT_NE(Record(index).texture, nullptr);
        // Every image is red (the JPEG within its codec's tolerance).
        const uint32_t texel = Texel(Record(index).texture, 0, 4, 4, 4);
        // In A8R8G8B8 bits 16 to 23 are red; the low 16 bits hold green and blue, each required to
        // be at most 0x10.
        EXPECT_GE((texel >> 16) & 0xFF, 240u);
        EXPECT_LE(texel & 0xFFFF, 0x1010u);
    }
    // The folder prefix is Windows-made too.
    char folder[] = "MAPS\\";
    zdTextures.textureFolder = folder;
    int index = ZDGFX_LoadTexture("Wall.bmp");
    zdTextures.textureFolder = nullptr;
    EXPECT_GE(index, 0);
}

// A 4 x 4 32-bit image of {255, 128, 0, 255} under RGB_565 gives an 8 x 8 texture with no palette;
// texel 0xFC00 is red 31 << 11 = 0xF800 plus green 128 >> 2 = 32, shifted << 5 to 0x400, and blue
// 0.
TEST_F(TextureTableTest, RgbaFilesBecomeRgbaTextures) {
    TgaBuilder tga(4, 4, 32);
    for (int i = 0; i < 16; i++) tga.Pixel({255, 128, 0, 255});
    WriteFileBytes("sky.tga", AsText(tga.bytes));
    ZD_SetTextureFormat(ZD_TEXFMT_RGB_565);
    int index = ZDGFX_LoadTexture("sky.tga");
    ASSERT_GE(index, 0);
    EXPECT_EQ(Record(index).width, 8);
    EXPECT_EQ(Record(index).palette, nullptr);
    ASSERT_NE(Record(index).texture, nullptr);
    EXPECT_EQ(Texel(Record(index).texture, 0, 7, 7, 2), 0xFC00u);
}

// A file that starts like a BMP but is not one, extensions of no known type, a missing .blk and a
// 304-character name all return the error code and leave no name behind; capacity still 5 shows
// nothing grew.
TEST_F(TextureTableTest, UnreadableFilesReturnNotFoundAndAddNothing) {
    WriteFileBytes("broken.bmp", "BM not really");
    WriteFileBytes("photo.jpeg", "whatever");
    std::string longName(300, 'a');
    longName += ".bmp";
    for (const char* name :
         {"missing.bmp", "broken.bmp", "photo.jpeg", "image.png", "level.blk", longName.c_str()}) {
        EXPECT_EQ(ZDGFX_LoadTexture(name), ZD_ERR_TEXTURE_NOT_FOUND) << name;
        EXPECT_EQ(ZD_FindTexture(name), ZD_ERR_TEXTURE_NOT_FOUND) << name;
    }
    EXPECT_EQ(zdTextures.textureCapacity, 5);
}

// Runs in a death-test child: the fatal text is routed to stderr for the pattern, and if the load
// returned, exit(0) would not match the expected exit code 1.
TEST_F(TextureTableTest, MissingTextureIsFatalWhenAskedFor) {
    zdSettings.missingTextureFatal = 1;
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            ZDGFX_LoadTexture("missing.png");
            exit(0);
        },
        testing::ExitedWithCode(1), "\\[Cannot open texture\\] \\[missing.png\\]");
}

// Under the P_8 option an alpha texture still becomes A4R4G4B4 without a palette; the 8 x 8 mask
// of 0x80 is fitted to the 16 x 16 colour image, so texel (15, 15) has alpha 8, red F, green and
// blue 0: 0x8F00.
TEST_F(TextureTableTest, AlphaTextures) {
    WriteBmp("leaf.bmp", 16, 16, 1);
    BmpBuilder mask(8, 8, 8);
    mask.colours.assign(256, {0, 0, 0, 0});
    mask.rows.assign(64, 0x80);
    WriteFileBytes("leafmask.bmp", AsText(mask.Build()));
    ZD_SetTextureFormat(ZD_TEXFMT_P_8);

    // The alpha image is fitted to the colour image's size.
    int leaf = ZDGFX_LoadAlphaTexture("leaf.bmp", "leafmask.bmp");
    ASSERT_GE(leaf, 0);
    EXPECT_EQ(Record(leaf).format, ZD_TEXFMT_ARGB_4444);
    EXPECT_EQ(Record(leaf).palette, nullptr);
    EXPECT_EQ(Record(leaf).width, 16);
    ASSERT_NE(Record(leaf).texture, nullptr);
    EXPECT_EQ(Texel(Record(leaf).texture, 0, 15, 15, 2), 0x8F00u);
    // The second load is found by the colour name alone; the different mask name makes no new
    // record.
    EXPECT_EQ(ZDGFX_LoadAlphaTexture("LEAF.BMP", "other.bmp"), leaf);

    // A missing alpha image reads as opaque.
    WriteBmp("bark.bmp", 8, 8, 1);
    // With no mask file the alpha nibble is F, giving 0xFF00.
    int bark = ZDGFX_LoadAlphaTexture("bark.bmp", "nomask.bmp");
    ASSERT_GE(bark, 0);
    ASSERT_NE(Record(bark).texture, nullptr);
    EXPECT_EQ(Texel(Record(bark).texture, 0, 3, 3, 2), 0xFF00u);

    // A missing colour image adds nothing.
    EXPECT_EQ(ZDGFX_LoadAlphaTexture("nothing.bmp", "leafmask.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);
    EXPECT_EQ(ZD_FindTexture("nothing.bmp"), ZD_ERR_TEXTURE_NOT_FOUND);
    // Making A4R4G4B4 records did not change the selected format option.
    EXPECT_EQ(zdTextures.textureFormatOption, ZD_TEXFMT_P_8);
}

// ZDGFX_FreeTexture only resets lastUsedFrame; ZDGFX_InitTextures(3) forgets "a" and resizes to 3;
// ZDGFX_FreeAllTextures leaves no table and no capacity.
TEST_F(TextureTableTest, FreeAllReleasesEverything) {
    ZDGFX_AddRGBATexture("a", Buffer(8, 8, {1, 1, 1, 1}), 8, 8);
    ZDGFX_AddSurfaceTexture("b", Surface8(8, 8, std::vector<uint8_t>(64, 1)));
    zdTextures.textureTable[0].lastUsedFrame = 12;
    ZDGFX_FreeTexture(0);
    EXPECT_EQ(Record(0).lastUsedFrame, 0);
    EXPECT_NE(Record(0).texture, nullptr); // freeing one releases nothing
    ZDGFX_InitTextures(3);
    EXPECT_EQ(zdTextures.textureCapacity, 3);
    EXPECT_EQ(ZD_FindTexture("a"), ZD_ERR_TEXTURE_NOT_FOUND);
    ZDGFX_FreeAllTextures();
    EXPECT_EQ(zdTextures.textureTable, nullptr);
    EXPECT_EQ(zdTextures.textureCapacity, 0);
}

} // namespace

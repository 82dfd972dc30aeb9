// The 2D target, the 8-bit stretch, rectangle copies and formatted text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/device/draw_2d.h"
#include "platform/win32/process.h"
#include "zdtest/engine_fixture.h"

namespace {

class TargetSurfaceTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Start();
    }
    // An 8-bit surface filled row by row from `values`.
    IDirect3DSurface8* Bytes(int width, int height, const std::vector<uint8_t>& values) {
        // Values are laid out row-major, width bytes per row, so the vector must hold at least
        // width times height bytes.
        IDirect3DSurface8* surface = ZD_CreateSurface(width, height, D3DFMT_L8);
        EXPECT_NE(surface, nullptr);
        int pitch = 0;
        uint8_t* bits = (uint8_t*)ZD_LockSurface(surface, &pitch);
        // Rows are copied one by one because the lock's pitch can be wider than the surface width.
        for (int y = 0; y < height; ++y) memcpy(bits + y * pitch, &values[y * width], width);
        ZD_UnlockSurface(surface);
        return surface;
    }
    std::vector<uint8_t> Read(IDirect3DSurface8* surface) {
        const int width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface);
        std::vector<uint8_t> values((size_t)width * height);
        int pitch = 0;
        const uint8_t* bits = (const uint8_t*)ZD_LockSurface(surface, &pitch);
        // The inverse of Bytes: packs each pitched row back into a dense width-by-height vector.
        for (int y = 0; y < height; ++y) memcpy(&values[y * width], bits + y * pitch, width);
        ZD_UnlockSurface(surface);
        return values;
    }
};

TEST_F(TargetSurfaceTest, TargetKeepsItsSizeAndClipAndLocksOnlyWhenThereIsOne) {
    zdTarget = ZD_TARGET_STATE{};
    // With no target, locking returns null and unlocking does nothing, so drawing code can skip
    // its work.
    EXPECT_EQ(ZD_LockTarget(), nullptr); // no target: callers skip
    ZD_UnlockTarget();

    IDirect3DSurface8* work = ZD_CreateSurface(10, 8, D3DFMT_L8);
    ZD_SetTargetSurface(work);
    EXPECT_EQ(zdTarget.targetSurface, work);
    EXPECT_EQ(zdTarget.targetWidth, 10);
    EXPECT_EQ(zdTarget.targetHeight, 8);
    // The clip is inclusive: width 10 and height 8 give a right edge of 9 and a bottom edge of 7.
    EXPECT_EQ(zdTarget.clipRight, 9);
    EXPECT_EQ(zdTarget.clipBottom, 7);
    ZDGFX_SetClipRect(1, 2, 3, 4);
    // Null keeps the current target but resets the clip rectangle set just before to the full
    // target size.
    ZD_SetTargetSurface(nullptr); // keeps the target, clip from its size again
    EXPECT_EQ(zdTarget.targetSurface, work);
    EXPECT_EQ(zdTarget.clipLeft, 0);
    EXPECT_EQ(zdTarget.clipTop, 0);
    EXPECT_EQ(zdTarget.clipRight, 9);
    EXPECT_EQ(zdTarget.clipBottom, 7);

    uint8_t* bits = (uint8_t*)ZD_LockTarget();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(zdTarget.targetBits, bits);
    // For an 8-bit surface 10 pixels wide each row takes at least 10 bytes; the pitch may be
    // larger.
    EXPECT_GE(zdTarget.targetPitch, 10);
    ZD_UnlockTarget();
    // Unlocking clears the cached bits so they cannot be used after the lock ends.
    EXPECT_EQ(zdTarget.targetBits, nullptr);

    // Freeing the target forgets it.
    ZD_FreeSurface(work);
    EXPECT_EQ(zdTarget.targetSurface, nullptr);
}

TEST_F(TargetSurfaceTest, StretchScalesNearestPixelIntoTheLockedTarget) {
    std::vector<uint8_t> source(16);
    for (int i = 0; i < 16; ++i) source[i] = (uint8_t)(i + 1);
    IDirect3DSurface8* small = Bytes(4, 4, source);
    IDirect3DSurface8* work = Bytes(8, 8, std::vector<uint8_t>(64, 99));
    ZD_SetTargetSurface(work);

    ZD_LockTarget();
    ZD_StretchSurface(0, 0, 7, 7, small, 0);
    ZD_UnlockTarget();
    std::vector<uint8_t> out = Read(work);
    // Stretching 4 by 4 onto 0..7 doubles each source pixel, so destination (x, y) holds source (x
    // / 2, y / 2).
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(out[y * 8 + x], source[(y / 2) * 4 + x / 2]) << x << "," << y;

    // Shrinking takes the pixels at floor(i x step); the clip skips source pixels too.
    IDirect3DSurface8* fresh = Bytes(8, 8, std::vector<uint8_t>(64, 99));
    ZD_SetTargetSurface(fresh);
    ZDGFX_SetClipRect(1, 1, 7, 7);
    ZD_LockTarget();
    // The destination 0..2 is three pixels from four, a step of 4 / 3: destination 1 takes source
    // floor(4 / 3) = 1 and destination 2 takes floor(8 / 3) = 2, so (1, 1) is source index 5,
    // value 6, and (2, 2) is index 10, value 11.
    ZD_StretchSurface(0, 0, 2, 2, small, 0);
    ZD_UnlockTarget();
    out = Read(fresh);
    EXPECT_EQ(out[0], 99);        // outside the clip
    EXPECT_EQ(out[1 * 8 + 1], 6); // source (1, 1)
    EXPECT_EQ(out[2 * 8 + 2], 11);
    // Column 3 lies outside the 0..2 destination, so it keeps its fill value.
    EXPECT_EQ(out[1 * 8 + 3], 99);

    // Transparent: source value 0 is not written.
    IDirect3DSurface8* holes = Bytes(2, 1, {0, 7});
    ZD_SetTargetSurface(fresh);
    ZD_LockTarget();
    // Two source pixels over four destination columns 4..7: columns 4 and 5 come from the source 0
    // and are skipped, columns 6 and 7 get 7.
    ZD_StretchSurface(4, 4, 7, 4, holes, 1);
    ZD_UnlockTarget();
    out = Read(fresh);
    EXPECT_EQ(out[4 * 8 + 4], 99);
    EXPECT_EQ(out[4 * 8 + 5], 99);
    EXPECT_EQ(out[4 * 8 + 6], 7);
    EXPECT_EQ(out[4 * 8 + 7], 7);

    // A null source is only logged; a target of another pixel size is left alone.
    zdSettings.verbose = 1;
    // Deleting the log file first makes the messages read next come only from the call below.
    remove("zd.log");
    ZD_StretchSurface(0, 0, 3, 3, nullptr, 0);
    EXPECT_EQ(EngineLogMessages(),
              std::vector<std::string>{"ERROR - Attempt to resize NULL Surface"});
    // The back buffer holds 32-bit pixels (read as DWORDs), so an 8-bit stretch into it must leave
    // every pixel unchanged.
    ZD_SetTargetSurface(zdEngine.backBuffer);
    std::vector<DWORD> before = BackBuffer();
    ZD_LockTarget();
    ZD_StretchSurface(0, 0, 7, 7, small, 0);
    ZD_UnlockTarget();
    EXPECT_EQ(BackBuffer(), before);
    for (IDirect3DSurface8* s : {small, work, fresh, holes}) ZD_FreeSurface(s);
}

TEST_F(TargetSurfaceTest, RectangleCopiesAreClampedToTheSourceAndFailuresLogged) {
    std::vector<uint8_t> source(24);
    for (int i = 0; i < 24; ++i) source[i] = (uint8_t)(i + 1);
    IDirect3DSurface8* from = Bytes(6, 4, source);
    IDirect3DSurface8* to = Bytes(6, 4, std::vector<uint8_t>(24, 0));
    // The source rectangle is clamped to the 6 by 4 surface, rows 0..1, and lands at destination
    // row 2, so rows 2 and 3 get the first two source rows and row 0 stays zero.
    ZD_CopySurfaceRect(-3, -2, 20, 1, from, 0, 2, to); // clamped to 0..5, 0..1
    std::vector<uint8_t> out = Read(to);
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(out[x], 0);
        EXPECT_EQ(out[2 * 6 + x], source[x]);
        EXPECT_EQ(out[3 * 6 + x], source[6 + x]);
    }
    zdSettings.verbose = 1;
    remove("zd.log");
    ZD_CopySurfaceRect(0, 0, 3, 2, from, 5, 5, to); // does not fit: the device refuses
    std::vector<std::string> log = EngineLogMessages();
    ASSERT_GE(log.size(), 4u);
    // The inclusive rectangle 0..3 by 0..2 is logged with exclusive edges, 3 + 1 = 4 and 2 + 1 =
    // 3.
    EXPECT_EQ(log[0], "Source (0,0,4,3)     Dest (5,5)");
    EXPECT_EQ(log[3], "Error: D3DERR_INVALIDCALL");
    // Null source or destination surfaces must return without copying or crashing.
    ZD_CopySurfaceRect(0, 0, 3, 2, nullptr, 0, 0, to);
    ZD_CopySurfaceRect(0, 0, 3, 2, from, 0, 0, nullptr);
    ZD_FreeSurface(from);
    ZD_FreeSurface(to);
}

std::string g_printed;
int g_printedX, g_printedY;
// Starts non-null so the test can tell that ZD_PrintText really passes a null font.
const uint8_t* g_printedFont = (const uint8_t*)1;
void RecordText(int x, int y, const uint8_t* font, const char* text) {
    g_printedX = x;
    g_printedY = y;
    g_printedFont = font;
    g_printed = text;
}

TEST_F(TargetSurfaceTest, PrintTextFormatsAtMost251Characters) {
    zdDriver.ZDGFX_OutText = RecordText;
    ZD_PrintText(3, 4, "FPS %d", 60);
    EXPECT_EQ(g_printed, "FPS 60");
    EXPECT_EQ(g_printedX, 3);
    EXPECT_EQ(g_printedY, 4);
    EXPECT_EQ(g_printedFont, nullptr);
    ZD_PrintText(0, 0, "%s", std::string(300, 'x').c_str());
    // 300 characters are cut to the first 251.
    EXPECT_EQ(g_printed, std::string(251, 'x'));
}

TEST_F(TargetSurfaceTest, LockingALockedTargetIsFatal) {
    ZD_SetTargetSurface(zdEngine.backBuffer);
    // EXPECT_EXIT runs the block in a child process; the second lock must end it with code 1,
    // since reaching exit(0) fails the expectation.
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            ZD_LockTarget();
            ZD_LockTarget(); // already locked
            exit(0);
        },
        testing::ExitedWithCode(1), "\\[Can't lock surface\\] \\[D3DERR_INVALIDCALL\\]");
}

} // namespace

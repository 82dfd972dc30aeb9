// The terrain editor as it starts today: its pictures, and the program run on Qt's offscreen
// platform until a few frames are shown, photographed and closed. Its window values, tool bar
// and menu are in program_commands_test.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "shell/shell_resources.h"
#include "tools/fellmor/fellmor_program.h"
#include "tools/fellmor/fellmor_resources.h"
#include "zdtest/program_run.h"

namespace {

TEST(FellmorProgram, PicturesAreDrawnWhereTheToolBarAndTheBoxesShowThem) {
    const ZdResources* resources = FellmorResources();
    HINSTANCE module = ZdRegisterModule("fellmor-pictures", resources);
    const ZdImageResource* strip =
        ZdFindBitmapResource(module, MAKEINTRESOURCE(IDB_TOOLBAR_IMAGES));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->width, 19 * 32);
    ASSERT_EQ(strip->height, 32);
    for (int image = 0; image < 19; ++image) {
        const int drawn = DrawnPixels(*strip, image);
        const bool separator =
            image == 3 || image == 6 || image == 11 || image == 13 || image == 14;
        if (separator)
            EXPECT_EQ(drawn, 0) << image;
        else
            EXPECT_GT(drawn, 60) << image;
    }
    const ZdImageResource* icon = ZdFindIconResource(module, MAKEINTRESOURCE(IDI_PROGRAM_ICON));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->width, 32);
    EXPECT_EQ(icon->pixels[0] >> 24, 0u) << "a clear corner";
    EXPECT_EQ(icon->pixels[16 * 32 + 16] >> 24, 255u);
    for (int id : {117, 176}) EXPECT_NE(ZdFindBitmapResource(module, MAKEINTRESOURCE(id)), nullptr);
    for (int id : {122, 177}) EXPECT_NE(ZdFindDialogTemplate(module, MAKEINTRESOURCE(id)), nullptr);
}

TEST(FellmorWindow, StartsShowsFramesAndClosesWithoutALeak) {
    const ProgramRun run = RunProgramUntilClosed(fellmorProgram);
    // With no level open the view clears to black and only the frame rate is printed.
    ExpectShownAndClosedCleanly(run, 0x000000u, 600);
    int white = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 48; ++x)
            white +=
                (run.shot.pixel(x, run.menuBarHeight + run.view.top + y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 20) << "\"FPS: 0\" in the view's corner";
}

// The demo level named on the command line, drawn in the window: sky above, textured ground,
// water and objects below, many colours; the program ends cleanly from there too. The test runs
// from the program's folder, whose packages and demo level are the start folder's.
TEST(FellmorWindow, ShowsTheDemoLevelNamedOnItsCommandLine) {
    const std::string demo = std::string(FELLMOR_PROGRAM_DIR) + "/Demo/Demo.fmx";
    const ProgramRun run = RunProgramUntilClosed(fellmorProgram, 6, demo.c_str());
    EXPECT_GE(run.framesShown, 6);
    EXPECT_EQ(run.exitCode, 1u);
    EXPECT_FALSE(run.engineRunning);
    EXPECT_EQ(run.leaks, 0);
    ASSERT_FALSE(run.shot.isNull());
    EXPECT_FALSE(run.png.empty());
    const int top = run.menuBarHeight + run.view.top;
    const int width = run.view.right - run.view.left, height = run.view.bottom - run.view.top;
    const QRect upper(run.view.left, top + 20, width, height / 4);
    const QRect lower(run.view.left, top + height / 2, width, height / 2);
    EXPECT_GT(DistinctColours(run.shot, lower), 200) << "the textured, lit ground";
    int blue = 0, black = 0;
    for (int y = lower.top(); y <= lower.bottom(); y += 4)
        for (int x = lower.left(); x <= lower.right(); x += 4)
            black += (run.shot.pixel(x, y) & 0xFFFFFF) == 0;
    for (int y = upper.top(); y <= upper.bottom(); y += 4)
        for (int x = upper.left(); x <= upper.right(); x += 4) {
            const QColor c(run.shot.pixel(x, y));
            blue += c.blue() > c.red() + 20;
        }
    EXPECT_EQ(black, 0) << "the level covers the view";
    EXPECT_GT(blue, (upper.width() / 4) * (upper.height() / 4) / 2) << "sky or water above";
}

} // namespace

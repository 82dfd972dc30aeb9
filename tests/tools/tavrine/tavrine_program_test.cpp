// The character editor as it starts today: its pictures, its frame band, and the program run on
// Qt's offscreen platform until a few frames are shown, photographed and closed. Its window
// values, tool bar and menu are in program_commands_test.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "shell/shell_resources.h"
#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/tavrine_program.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/program_run.h"

namespace {

// The tool bar's band shows every button; the "Frame:" band follows it with frame 0.
TEST(TavrineProgram, TheFrameBandFollowsTheWholeToolBar) {
    HeadlessProgramWindow program(tavrineProgram);
    RECT last = {};
    SendMessage(shellState.toolbar, TB_GETITEMRECT, 6, (LPARAM)&last);
    REBARBANDINFO band = {};
    band.cbSize = sizeof band;
    band.fMask = RBBIM_CHILDSIZE;
    SendMessage(shellState.rebar, RB_GETBANDINFO,
                (WPARAM)SendMessage(shellState.rebar, RB_IDTOINDEX, 13000, 0), (LPARAM)&band);
    EXPECT_GE(band.cxMinChild, (UINT)last.right);
    char text[32] = "";
    band.fMask = RBBIM_TEXT;
    band.lpText = text;
    band.cch = sizeof text;
    SendMessage(shellState.rebar, RB_GETBANDINFO, 1, (LPARAM)&band);
    EXPECT_STREQ(text, "Frame: 0000");
}

TEST(TavrineProgram, EveryToolBarImageButTheSeparatorIsDrawn) {
    HINSTANCE module = ZdRegisterModule("tavrine-pictures", TavrineResources());
    const ZdImageResource* strip =
        ZdFindBitmapResource(module, MAKEINTRESOURCE(IDB_TOOLBAR_IMAGES));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->width, 7 * 32);
    for (int image = 0; image < 7; ++image) {
        const int drawn = DrawnPixels(*strip, image);
        if (image == 2)
            EXPECT_EQ(drawn, 0);
        else
            EXPECT_GT(drawn, 60) << image;
    }
    EXPECT_NE(ZdFindIconResource(module, MAKEINTRESOURCE(IDI_PROGRAM_ICON)), nullptr);
    EXPECT_NE(ZdFindDialogTemplate(module, MAKEINTRESOURCE(IDD_ABOUT)), nullptr);
}

TEST(TavrineWindow, StartsShowsFramesAndClosesWithoutALeak) {
    const ProgramRun run = RunProgramUntilClosed(tavrineProgram);
    // With nothing built the preview clears to the background's black.
    ExpectShownAndClosedCleanly(run, 0x000000u, 260);
}

} // namespace

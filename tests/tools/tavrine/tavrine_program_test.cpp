// The character editor's program: its window values, the tool bar of its control bar, its menu
// and pictures, and the program run on Qt's offscreen platform until a few frames of its empty
// preview are shown, photographed and closed.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/tavrine_program.h"
#include "tools/tavrine/tavrine_resources.h"
#include "zdtest/program_run.h"

namespace {

TEST(TavrineProgram, TheShellRunsItWithItsOwnValues) {
    const SHELL_PROGRAM& p = tavrineProgram;
    EXPECT_STREQ(p.title, "Tavrine");
    EXPECT_EQ(p.width, 700);
    EXPECT_EQ(p.height, 640);
    EXPECT_EQ(p.classStyle, 0u);
    EXPECT_EQ(p.initializeCom, 0);
    EXPECT_EQ(p.mainRoutine, &CharacterEditorMain);
    EXPECT_EQ(p.windowProcedure, &CharacterEditorWndProc);
    EXPECT_STREQ(p.helpFile, "tavrine.chm>Mainwin");
}

TEST(TavrineProgram, ToolBarAndMenuHoldTheEditorsCommands) {
    HeadlessProgramWindow program(tavrineProgram);
    HWND toolbar = shellState.toolbar;
    const int commands[] = {40105, 40106, 0, 40100, 40101, 40102, 40104};
    ASSERT_EQ(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0), 7);
    for (int i = 0; i < 7; ++i) {
        TBBUTTON button = {};
        SendMessage(toolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)&button);
        EXPECT_EQ(button.idCommand, commands[i]) << i;
        EXPECT_EQ(ZdToolbarTooltip(toolbar, commands[i]), "") << i;
    }
    // The tool bar's band shows every button; the "Frame:" band follows it with frame 0.
    RECT last = {};
    SendMessage(toolbar, TB_GETITEMRECT, 6, (LPARAM)&last);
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
    HMENU menu = GetMenu(program.window);
    struct Item {
        int command;
        const char* text;
    };
    const Item items[] = {{40040, "New Character"},   {40019, "Open"},
                          {40051, "Build Character"}, {40057, "Character Settings"},
                          {40041, "Motion List"},     {40023, "Fly Mode"},
                          {40034, "Fog Properties"},  {40004, "Exit"},
                          {40025, "About"},           {40032, "Contents"}};
    for (const Item& item : items) {
        char text[64] = "";
        GetMenuString(menu, (UINT)item.command, text, (int)sizeof(text), MF_BYCOMMAND);
        EXPECT_STREQ(text, item.text) << item.command;
    }
}

TEST(TavrineProgram, EveryToolBarImageButTheSeparatorIsDrawn) {
    HINSTANCE module = ZdRegisterModule("tavrine-pictures", TavrineResources());
    const ZdImageResource* strip = ZdFindBitmapResource(module, MAKEINTRESOURCE(119));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->width, 7 * 32);
    for (int image = 0; image < 7; ++image) {
        const int drawn = DrawnPixels(*strip, image);
        if (image == 2)
            EXPECT_EQ(drawn, 0);
        else
            EXPECT_GT(drawn, 60) << image;
    }
    EXPECT_NE(ZdFindIconResource(module, MAKEINTRESOURCE(135)), nullptr);
    EXPECT_NE(ZdFindDialogTemplate(module, MAKEINTRESOURCE(122)), nullptr);
}

TEST(TavrineWindow, StartsShowsFramesAndClosesWithoutALeak) {
    const ProgramRun run = RunProgramUntilClosed(tavrineProgram);
    // With nothing built the preview clears to the background's black.
    ExpectShownAndClosedCleanly(run, 0x000000u, 260);
}

} // namespace

// The object editor as it starts today: its window values, the tool bar of its control bar, its
// menu and pictures, and the program run on Qt's offscreen platform until a few frames are
// shown, photographed and closed.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "program_run.h"
#include "tools/morvane/morvane_program.h"
#include "tools/morvane/morvane_resources.h"

namespace {

TEST(MorvaneProgram, TheShellRunsItWithItsOwnValues) {
    const SHELL_PROGRAM& p = morvaneProgram;
    EXPECT_STREQ(p.title, "Morvane");
    EXPECT_EQ(p.width, 700);
    EXPECT_EQ(p.height, 640);
    EXPECT_EQ(p.classStyle, 0u);
    EXPECT_EQ(p.initializeCom, 0);
    EXPECT_EQ(p.mainRoutine, &ObjectEditorMain);
    EXPECT_STREQ(p.helpFile, "morvane.chm>Mainwin");
}

TEST(MorvaneProgram, ToolBarAndMenuHoldTheEditorsCommands) {
    HeadlessProgramWindow program(morvaneProgram);
    HWND toolbar = shellState.toolbar;
    const int commands[] = {40105, 40106, 0, 40100, 40101, 40102, 40103, 40104};
    ASSERT_EQ(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0), 8);
    for (int i = 0; i < 8; ++i) {
        TBBUTTON button = {};
        SendMessage(toolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)&button);
        EXPECT_EQ(button.idCommand, commands[i]) << i;
        EXPECT_EQ(button.iBitmap, i) << i;
        EXPECT_EQ(ZdToolbarTooltip(toolbar, commands[i]), "") << "no tooltips";
    }
    RECT separator;
    SendMessage(toolbar, TB_GETITEMRECT, 2, (LPARAM)&separator);
    EXPECT_EQ(separator.right - separator.left, 2);
    ZdUserPressToolbarButton(toolbar, 40106);
    EXPECT_TRUE(SendMessage(toolbar, TB_ISBUTTONCHECKED, 40106, 0)) << "move and rotate: a group";

    HMENU menu = GetMenu(program.window);
    struct Item {
        int command;
        const char* text;
    };
    const Item items[] = {{40019, "Open"},
                          {40020, "New Scene"},
                          {40021, "Save As"},
                          {40008, "Edit Materials"},
                          {40039, "Use D3D Pipeline"},
                          {40036, "Scene Manager"},
                          {40031, "Clear all lights"},
                          {40014, "View Hierarchy"},
                          {40004, "Exit"},
                          {40025, "About"},
                          {40032, "Contents"}};
    for (const Item& item : items) {
        char text[64] = "";
        GetMenuString(menu, (UINT)item.command, text, (int)sizeof(text), MF_BYCOMMAND);
        EXPECT_STREQ(text, item.text) << item.command;
    }
    EXPECT_EQ(GetMenuItemCount(menu), 7);
}

TEST(MorvaneProgram, EveryToolBarImageButTheSeparatorsIsDrawn) {
    HINSTANCE module = ZdRegisterModule("morvane-pictures", MorvaneResources());
    const ZdImageResource* strip = ZdFindBitmapResource(module, MAKEINTRESOURCE(119));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->width, 8 * 32);
    for (int image = 0; image < 8; ++image) {
        const int drawn = DrawnPixels(*strip, image);
        if (image == 2)
            EXPECT_EQ(drawn, 0);
        else
            EXPECT_GT(drawn, 60) << image;
    }
    EXPECT_NE(ZdFindIconResource(module, MAKEINTRESOURCE(135)), nullptr);
    EXPECT_NE(ZdFindBitmapResource(module, MAKEINTRESOURCE(117)), nullptr);
    EXPECT_NE(ZdFindDialogTemplate(module, MAKEINTRESOURCE(122)), nullptr);
}

TEST(MorvaneWindow, StartsShowsFramesAndClosesWithoutALeak) {
    const ProgramRun run = RunProgramUntilClosed(morvaneProgram);
    ExpectShownAndClosedCleanly(run, 0x282830u, 300);
}

} // namespace

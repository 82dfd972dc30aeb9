// The terrain editor as it starts today: its window values, the tool bar and tooltips of its
// control bar, its menu and pictures, and the program run on Qt's offscreen platform until a
// few frames are shown, photographed and closed.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "tools/fellmor/fellmor_program.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/terrain_editor_main.h"
#include "zdtest/program_run.h"

namespace {

TEST(FellmorProgram, TheShellRunsItWithItsOwnValues) {
    const SHELL_PROGRAM& p = fellmorProgram;
    EXPECT_STREQ(p.title, "Fellmoor Vistrel 4");
    EXPECT_EQ(p.width, 800);
    EXPECT_EQ(p.height, 640);
    EXPECT_EQ(p.classStyle, (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(p.initializeCom, 1);
    EXPECT_EQ(p.mainRoutine, &TerrainEditorMain);
    EXPECT_STREQ(p.helpFile, "fellmor.chm>Mainwin");
}

// The tool bar's entries: position, command, tooltip ("" for none), and the text the command has
// in menu 105 (null for the drag-mode buttons, which are not in the menu).
struct ButtonCase {
    int position;
    int command;
    const char* tooltip;
    const char* menuText;
};

TEST(FellmorProgram, ToolBarButtonsHaveTheirImagesTooltipsAndMenuCommands) {
    HeadlessProgramWindow program(fellmorProgram);
    HWND toolbar = shellState.toolbar;
    HMENU menu = GetMenu(program.window);
    const ButtonCase cases[] = {
        {0, 40040, "New Level", "New Level"},
        {1, 40019, "Open Level", "Open"},
        {2, 40003, "Save Level", "Save"},
        {4, 40105, "", nullptr},
        {5, 40106, "", nullptr},
        {7, 40079, "Texture Generator", "Texture Generator"},
        {8, 40033, "Terrain Properties", "Terrain Properties"},
        {9, 40062, "Environment Properties", "Environment Properties"},
        {10, 40078, "Level Of Detail Settings", "LOD Settings"},
        {12, 40064, "Object Manager", "Object Library"},
        {15, 40063, "Hide Objects", "Hide Objects"},
        {16, 40075, "View Objects as Icons", "View Objects As Icons"},
        {17, 40076, "View Objects as Meshes", "View Objects as Meshes"},
        {18, 40032, "", "Contents"},
    };
    ASSERT_EQ(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0), 19);
    for (const ButtonCase& c : cases) {
        TBBUTTON button = {};
        SendMessage(toolbar, TB_GETBUTTON, (WPARAM)c.position, (LPARAM)&button);
        EXPECT_EQ(button.idCommand, c.command) << c.position;
        EXPECT_EQ(button.iBitmap, c.position) << "image n belongs to entry n";
        EXPECT_EQ(ZdToolbarTooltip(toolbar, c.command), c.tooltip) << c.position;
        char text[64] = "";
        GetMenuString(menu, (UINT)c.command, text, (int)sizeof(text), MF_BYCOMMAND);
        EXPECT_STREQ(text, c.menuText ? c.menuText : "") << c.position;
    }
    for (int position : {3, 6, 11, 13, 14}) {
        RECT place;
        SendMessage(toolbar, TB_GETITEMRECT, (WPARAM)position, (LPARAM)&place);
        EXPECT_EQ(place.right - place.left, position) << "a separator is its position wide";
    }
    for (int command : {40063, 40076, 40075}) ZdUserPressToolbarButton(toolbar, command);
    EXPECT_FALSE(SendMessage(toolbar, TB_ISBUTTONCHECKED, 40063, 0));
    EXPECT_FALSE(SendMessage(toolbar, TB_ISBUTTONCHECKED, 40076, 0));
    EXPECT_TRUE(SendMessage(toolbar, TB_ISBUTTONCHECKED, 40075, 0)) << "one of 15 to 17 is down";
}

TEST(FellmorProgram, PicturesAreDrawnWhereTheToolBarAndTheBoxesShowThem) {
    const ZdResources* resources = FellmorResources();
    HINSTANCE module = ZdRegisterModule("fellmor-pictures", resources);
    const ZdImageResource* strip = ZdFindBitmapResource(module, MAKEINTRESOURCE(119));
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
    const ZdImageResource* icon = ZdFindIconResource(module, MAKEINTRESOURCE(135));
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
            white += (run.shot.pixel(x, run.menuBarHeight + run.view.top + y) & 0xFFFFFF) ==
                     0xFFFFFF;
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

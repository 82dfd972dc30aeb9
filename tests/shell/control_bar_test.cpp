// The control bar: the rebar and its band, the program's tool bar with its images, separators
// and check group, the tooltips each button shows, and the rebar handing the buttons' commands
// to the main window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/headless/headless.h"
#include "platform/win32/window_backend.h"
#include "shell/control_bar.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;
using ControlBarTest = ShellFixture;

TEST_F(ControlBarTest, TheRebarHoldsTheToolBarInOneBand) {
    HWND main = OpenMainWindow();
    HWND rebar = shellState.rebar;
    HWND toolbar = shellState.toolbar;
    ASSERT_TRUE(IsWindow(rebar));
    ASSERT_TRUE(IsWindow(toolbar));
    char name[32] = "";
    GetClassName(rebar, name, (int)sizeof(name));
    EXPECT_STREQ(name, REBARCLASSNAME);
    EXPECT_EQ(GetParent(rebar), main);
    // The rebar's own id differs from the toolbar's, and the band's wID below carries the
    // toolbar's id.
    EXPECT_EQ(GetDlgCtrlID(rebar), 13001);
    const DWORD rebarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER |
                             RBS_BANDBORDERS | RBS_FIXEDORDER | CCS_NODIVIDER | CCS_NOPARENTALIGN;
    // Masking checks that every listed bit is set, while allowing any extra style bits. The band
    // style, by contrast, is compared exactly.
    EXPECT_EQ((DWORD)GetWindowLong(rebar, GWL_STYLE) & rebarStyle, rebarStyle);

    ASSERT_EQ(SendMessage(rebar, RB_GETBANDCOUNT, 0, 0), 1);
    REBARBANDINFO band = {};
    band.cbSize = sizeof(band);
    band.fMask =
        RBBIM_STYLE | RBBIM_COLORS | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_BACKGROUND | RBBIM_ID;
    // RB_GETBANDINFO fills only the fields named in fMask, and cbSize must be set for the call to
    // succeed.
    ASSERT_TRUE(SendMessage(rebar, RB_GETBANDINFO, 0, (LPARAM)&band));
    EXPECT_EQ(band.fStyle, (UINT)(RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP));
    EXPECT_EQ(band.clrFore, GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(band.clrBack, GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(band.hwndChild, toolbar);
    EXPECT_EQ(band.cxMinChild, 34u);
    EXPECT_EQ(band.cyMinChild, 42u);
    EXPECT_EQ(band.wID, 13000u);
    // ZdImageOf maps a bitmap handle back to the resource it was loaded from, so the band
    // background can be checked by id.
    const ZdImageResource* background = ZdImageOf(band.hbmBack);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->id, IDB_BAND_BACKGROUND);

    EXPECT_EQ(GetDlgCtrlID(toolbar), 13000);
    const DWORD toolStyle = TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE;
    EXPECT_EQ((DWORD)GetWindowLong(toolbar, GWL_STYLE) & toolStyle, toolStyle);
    // The toolbar must hold one button per kButtons entry. The loop then checks each in the
    // table's order, all enabled.
    ASSERT_EQ(SendMessage(toolbar, TB_BUTTONCOUNT, 0, 0), (LRESULT)std::size(kButtons));
    for (int i = 0; i < (int)std::size(kButtons); ++i) {
        TBBUTTON button = {};
        SendMessage(toolbar, TB_GETBUTTON, (WPARAM)i, (LPARAM)&button);
        EXPECT_EQ(button.idCommand, kButtons[i].idCommand) << i;
        EXPECT_EQ(button.iBitmap, kButtons[i].iBitmap) << i;
        EXPECT_EQ(button.fsStyle, kButtons[i].fsStyle) << i;
        EXPECT_EQ(button.fsState, TBSTATE_ENABLED) << i;
    }
    RECT separator;
    // Item 1 is a separator, whose width comes from its iBitmap field rather than from an image.
    SendMessage(toolbar, TB_GETITEMRECT, 1, (LPARAM)&separator);
    EXPECT_EQ(separator.right - separator.left, 3) << "a separator's width is its image number";
    HBITMAP strip = nullptr;
    RECT part;
    // For image 3 the toolbar reports its shared strip and the part it uses. Images sit side by
    // side 32 wide, so part.left is 3 × 32 = 96.
    ASSERT_TRUE(ZdToolbarImage(toolbar, 3, strip, part));
    EXPECT_EQ(ZdImageOf(strip)->id, IDB_TOOLBAR_IMAGES);
    EXPECT_EQ(part.left, 3 * 32) << "32 x 32 images";
    EXPECT_EQ(part.bottom, 32);
}

TEST_F(ControlBarTest, EachButtonShowsItsTooltipOrNone) {
    OpenMainWindow();
    struct Case {
        int command;
        const char* tooltip;
    };
    // An empty string means the button shows no tooltip at all.
    const Case cases[] = {{kOpen, "Open Level"},   {kSave, "Save Level"}, {kCamera, ""},
                          {kHide, "Hide Objects"}, {kIcons, "Icons"},     {kMeshes, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(ZdToolbarTooltip(shellState.toolbar, c.command), c.tooltip) << c.command;
}

TEST_F(ControlBarTest, PressedButtonsReachTheProgramThroughTheRebar) {
    OpenMainWindow();
    HWND toolbar = shellState.toolbar;
    // Each press goes through the toolbar to the rebar, which passes the command up to the main
    // window, where the fixture records it.
    for (int command : {kSave, kHide, kIcons})
        ASSERT_TRUE(ZdUserPressToolbarButton(toolbar, command));
    // Calls() must hold exactly these three records, in this order, with nothing else from opening
    // the window.
    const std::vector<std::string> expected = {"command 40003 0 control", "command 40063 0 control",
                                               "command 40075 0 control"};
    EXPECT_EQ(Calls(), expected);
    // kHide and kIcons share a check group, so pressing kIcons after kHide leaves only kIcons
    // down.
    EXPECT_FALSE(SendMessage(toolbar, TB_ISBUTTONCHECKED, kHide, 0)) << "one of the group is down";
    EXPECT_TRUE(SendMessage(toolbar, TB_ISBUTTONCHECKED, kIcons, 0));
}

TEST_F(ControlBarTest, AToolBarThatCannotBeMadeIsReported) {
    OpenMainWindow();
    // Resetting the headless records makes the box count below start from zero.
    HeadlessReset();
    // A rebar created and then destroyed gives a handle to a parent that no longer exists.
    HWND gone = CreateWindowEx(0, REBARCLASSNAME, nullptr, WS_CHILD, 0, 0, 10, 10,
                               shellState.mainWindow, nullptr, nullptr, nullptr);
    DestroyWindow(gone);
    EXPECT_EQ(CreateToolbar(gone), nullptr);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "Toolbar not created!");
    // The failure box has no owner window, since the parent it would use is gone.
    EXPECT_EQ(HeadlessBoxes()[0].owner, nullptr);
    EXPECT_EQ(CreateRebar(gone), 0) << "a rebar needs a living parent";
}

} // namespace

// Pages described by AddPropertyPage in the running editor: the program's templates under the
// given titles, each tab with the program's page icon; only the pages the user opened hear OK, in page order; Cancel
// applies nothing; a modeless sheet made of them closes to no current page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/gdi.h"
#include "shell/shell_resources.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/environment_sheet.h"
#include "tools/fellmor/property_pages.h"

namespace {

using Step = HeadlessStep;
using PropertyPagesTest = TerrainEditorTest;

// What the pages heard: "init <page>", "apply <page>", "reset <page>".
std::vector<std::string> g_heard;

// Records what a page hears; its number is the page description's lParam.
INT_PTR CALLBACK RecordingPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        const auto* description = (const PROPSHEETPAGE*)lParam;
        SetWindowLongPtr(page, DWLP_USER, description->lParam);
        g_heard.push_back("init " + std::to_string(description->lParam));
        return TRUE;
    }
    if (message != WM_NOTIFY) return FALSE;
    const std::string number = std::to_string(GetWindowLongPtr(page, DWLP_USER));
    switch (((const NMHDR*)lParam)->code) {
    case PSN_APPLY:
        g_heard.push_back("apply " + number);
        SetWindowLongPtr(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
    case PSN_RESET:
        g_heard.push_back("reset " + number);
        return TRUE;
    }
    return FALSE;
}

// A sheet of two of the program's templates, described by AddPropertyPage.
struct TwoPages {
    PROPSHEETPAGE pages[2];
    PROPSHEETHEADER header{};
    explicit TwoPages(HWND owner, DWORD flags) {
        AddPropertyPage(&pages[0], IDD_SKY_PAGE, "First", RecordingPageProc);
        AddPropertyPage(&pages[1], IDD_WATER_PAGE, "Second", RecordingPageProc);
        pages[0].lParam = 0;
        pages[1].lParam = 1;
        header.dwSize = sizeof header;
        header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | flags;
        header.hwndParent = owner;
        header.hInstance = shellState.instance;
        header.pszCaption = "Two Pages";
        header.nPages = 2;
        header.ppsp = pages;
    }
};

// The icon the pages name is the program's own, drawn at its 16 x 16 tab size with a clear
// surround, and every tab of a sheet made of the pages shows it.
TEST_F(PropertyPagesTest, PagesShowTheirTitlesAndTheProgramsIcon) {
    PROPSHEETPAGE page;
    AddPropertyPage(&page, IDD_SKY_PAGE, "First", RecordingPageProc);
    EXPECT_EQ(page.hInstance, shellState.instance);
    EXPECT_STREQ(page.pszIcon, PROPERTY_PAGE_ICON);
    HICON icon = LoadIcon(page.hInstance, page.pszIcon);
    ASSERT_NE(icon, nullptr) << "the program has the pages' icon";
    const ZdImageResource* image = ZdImageOf(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    int opaque = 0;
    for (int i = 0; i < 16 * 16; ++i) opaque += (image->pixels[i] >> 24) == 0xFF;
    EXPECT_GT(opaque, 60) << "the icon is drawn";
    EXPECT_EQ(image->pixels[0] >> 24, 0u) << "its corner is clear";
    EXPECT_NE(icon, LoadIcon(page.hInstance, MAKEINTRESOURCE(IDI_PROGRAM_ICON)))
        << "not the program's own icon";

    TwoPages sheet(window, PSH_MODELESS);
    HWND frame = (HWND)PropertySheet(&sheet.header);
    ASSERT_TRUE(IsWindow(frame));
    ASSERT_EQ(ZdSheetPageCount(frame), 2);
    EXPECT_STREQ(ZdSheetPageTitle(frame, 0), "First");
    EXPECT_STREQ(ZdSheetPageTitle(frame, 1), "Second");
    EXPECT_EQ(ZdSheetPageIcon(frame, 0), icon);
    EXPECT_EQ(ZdSheetPageIcon(frame, 1), icon);
    EXPECT_EQ(HeadlessReadControl(frame, ID_APPLY_NOW).className, "") << "no Apply button";
    DestroyWindow(frame);
}

// The user's path through a modal sheet and what the pages hear of it.
TEST_F(PropertyPagesTest, OnlyOpenedPagesHearOkAndCancelAppliesNothing) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
        INT_PTR result;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"OK on the first page", {Step::PressOk()}, 1, {"init 0", "apply 0"}},
        {"OK after both pages",
         {Step::ShowPage(1), Step::ShowPage(0), Step::PressOk()},
         1,
         {"init 0", "init 1", "apply 0", "apply 1"}},
        {"Cancel after both pages",
         {Step::ShowPage(1), Step::PressCancel()},
         0,
         {"init 0", "init 1", "reset 0", "reset 1"}},
        {"the close box", {Step::CloseBox()}, 0, {"init 0", "reset 0"}},
    };
    for (const Case& c : cases) {
        g_heard.clear();
        TwoPages sheet(window, 0);
        HeadlessScriptDialog("Two Pages", c.steps);
        EXPECT_EQ(PropertySheet(&sheet.header), c.result) << c.name;
        EXPECT_EQ(g_heard, c.heard) << c.name;
    }
}

// A modeless sheet: OK applies the opened page and leaves the sheet without a current page,
// which is how its owner knows to destroy it.
TEST_F(PropertyPagesTest, AModelessSheetClosesToNoCurrentPage) {
    g_heard.clear();
    TwoPages sheet(window, PSH_MODELESS);
    HWND frame = (HWND)PropertySheet(&sheet.header);
    ASSERT_TRUE(IsWindow(frame));
    EXPECT_NE(PropSheet_GetCurrentPageHwnd(frame), nullptr);
    ASSERT_TRUE(HeadlessDo(frame, Step::PressOk()));
    EXPECT_EQ(PropSheet_GetCurrentPageHwnd(frame), nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"init 0", "apply 0"}));
    DestroyWindow(frame);
}

} // namespace

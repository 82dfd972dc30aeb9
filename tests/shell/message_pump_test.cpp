// The frame loop's pump: it empties the queue without waiting, gives the modeless Environment
// sheet its keyboard interface, and destroys the sheet once its user has closed it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/headless/headless.h"
#include "shell/message_pump.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

enum { kPage = 300, kFirst = 301, kSecond = 302 };

constexpr ZdDialogItem kPageItems[] = {
    DlgEditText(kFirst, 7, 7, 80, 13),
    DlgEditText(kSecond, 7, 25, 80, 13),
};
constexpr ZdDialogTemplate kPages[] = {
    {kPage, WS_CHILD, 0, 0, 0, 120, 50, "Sky", "MS Sans Serif", 8, kPageItems},
};
constexpr ZdResources kPageResources = {kPages, {}, {}, {}, {}};

HINSTANCE PageModule() {
    static HINSTANCE module = ZdRegisterModule("pump-test", &kPageResources);
    return module;
}

std::vector<std::string> g_applied;

INT_PTR CALLBACK PageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_NOTIFY && ((NMHDR*)lParam)->code == PSN_APPLY) {
        char text[32] = "";
        GetDlgItemText(page, kFirst, text, (int)sizeof(text));
        g_applied.push_back(text);
    }
    return message == WM_INITDIALOG;
}

// The modeless sheet as the Environment Properties command makes it: owned by the main window,
// which stays disabled while the sheet is open.
HWND OpenSheet(HWND owner) {
    PROPSHEETPAGE page = {};
    page.dwSize = sizeof(page);
    page.hInstance = PageModule();
    page.pszTemplate = MAKEINTRESOURCE(kPage);
    page.pfnDlgProc = PageProc;
    PROPSHEETHEADER header = {};
    header.dwSize = sizeof(header);
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS | PSH_NOAPPLYNOW;
    header.hwndParent = owner;
    header.pszCaption = "Environment Properties";
    header.nPages = 1;
    header.ppsp = &page;
    HWND sheet = (HWND)PropertySheet(&header);
    EnableWindow(owner, FALSE);
    return sheet;
}

using MessagePumpTest = ShellFixture;

TEST_F(MessagePumpTest, ReturnsAtOnceWhenNothingWaits) {
    OpenMainWindow();
    HeadlessPump();
    PumpMessages(); // a pump that waited would never come back
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(MessagePumpTest, TheSheetGetsItsKeysAndIsDestroyedOnceClosed) {
    g_applied.clear();
    HWND main = OpenMainWindow();
    HeadlessPump();
    HWND sheet = OpenSheet(main);
    ASSERT_NE(sheet, nullptr);
    shellState.environmentSheet = sheet;
    HWND page = PropSheet_GetCurrentPageHwnd(sheet);
    HWND first = GetDlgItem(page, kFirst);
    HWND second = GetDlgItem(page, kSecond);

    // Tab inside the sheet moves the focus as in a dialog; the main window's messages still go
    // to the program.
    SetFocus(first);
    ZdUserKey(first, VK_TAB);
    PostMessage(main, WM_COMMAND, kSave, 0);
    PumpMessages();
    EXPECT_EQ(GetFocus(), second);
    EXPECT_EQ(Calls(), std::vector<std::string>{"command 40003 0"});
    EXPECT_EQ(shellState.environmentSheet, sheet);
    EXPECT_FALSE(IsWindowEnabled(main));

    // The user closes the sheet with OK: it is only noticed with the next message.
    ZdUserTypeText(first, "dusk");
    ASSERT_TRUE(HeadlessDo(sheet, HeadlessStep::PressOk()));
    PumpMessages();
    EXPECT_EQ(g_applied, std::vector<std::string>{"dusk"});
    PostMessage(main, WM_NULL, 0, 0);
    PumpMessages();
    EXPECT_EQ(shellState.environmentSheet, nullptr);
    EXPECT_FALSE(IsWindow(sheet));
    EXPECT_TRUE(IsWindowEnabled(main));

    // Without a sheet the pump only dispatches.
    Calls().clear();
    PostMessage(main, WM_COMMAND, kOpen, 0);
    PumpMessages();
    EXPECT_EQ(Calls(), std::vector<std::string>{"command 40019 0"});
}

TEST_F(MessagePumpTest, ASheetDestroyedElsewhereIsForgotten) {
    HWND main = OpenMainWindow();
    HeadlessPump();
    HWND sheet = OpenSheet(main);
    shellState.environmentSheet = sheet;
    DestroyWindow(sheet);
    PostMessage(main, WM_NULL, 0, 0);
    PumpMessages();
    EXPECT_EQ(shellState.environmentSheet, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main));
}

} // namespace

// Menus from templates: the class menu of a window, check and grey states, pop-up menus whose
// choice arrives later as WM_COMMAND, menu choices of the user, and stale menu handles.
#include <gtest/gtest.h>

#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "zdtest/message_log.h"

namespace {

// Each line is depth, flags, command id, text. A line belongs to the nearest earlier MF_POPUP line
// one level up. So the bar gets three entries (File, View, Contents), View gets three (the third
// being the Objects submenu), and Objects gets two.
constexpr ZdMenuLine kMainMenu[] = {
    {0, MF_POPUP, 0, "&File"},
    {1, 0, 40019, "&Open"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 40005, "E&xit"},
    {0, MF_POPUP, 0, "&View"},
    {1, MF_CHECKED, 40039, "Use D3D Pipeline"},
    {1, 0, 40023, "Fly Mode"},
    {1, MF_POPUP, 0, "Objects"},
    {2, MF_GRAYED, 40063, "Hide Objects"},
    {2, 0, 40075, "View Objects As Icons"},
    {0, 0, 40032, "Contents"},
};
// The single top-level pop-up is what the tests hand to TrackPopupMenu through GetSubMenu(menu,
// 0). Its greyed 40077 is the choice the refusal test scripts.
constexpr ZdMenuLine kRightMenu[] = {
    {0, MF_POPUP, 0, "Right Menu"},
    {1, 0, 40070, "Properties"},
    {1, MF_GRAYED, 40077, "Reset to Default Properties"},
    {1, 0, 40071, "Delete"},
};
// 105 is named by the window class below and becomes each window's bar; 167 is loaded with
// LoadMenu for the pop-up tests. Only the menu slot of kResources is filled.
constexpr ZdMenuTemplate kMenus[] = {{105, kMainMenu}, {167, kRightMenu}};
constexpr ZdResources kResources = {{}, kMenus, {}, {}, {}};

// The function-local static registers the module on the first call only, so the class,
// CreateWindowEx and LoadMenu all name the same module in every test.
HINSTANCE Module() {
    static HINSTANCE module = ZdRegisterModule("menus-test", &kResources);
    return module;
}

// Each message is logged with a zero result before default handling; LoggedCommands and
// LoggedCodes read this log.
LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageLog().push_back({window, message, wParam, lParam, 0});
    return DefWindowProc(window, message, wParam, lParam);
}

class Menus : public testing::Test {
  protected:
    void SetUp() override {
        // The class outlives each test's windows, so only the first SetUp registers it and later
        // tests reuse it.
        static bool registered = false;
        if (!registered) {
            WNDCLASS wc{};
            wc.lpfnWndProc = MainProc;
            wc.hInstance = Module();
            // Through this name every window of the class gets the kMainMenu bar that GetMenu
            // returns.
            wc.lpszMenuName = MAKEINTRESOURCE(105);
            wc.lpszClassName = "ZDClass";
            ASSERT_NE(RegisterClass(&wc), 0);
            registered = true;
        }
        main_ = CreateWindowEx(0, "ZDClass", "Menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                               CW_USEDEFAULT, 0, 700, 640, nullptr, nullptr, Module(), nullptr);
        ASSERT_NE(main_, nullptr);
        // Clearing after creation leaves each test a log without the creation messages.
        MessageLog().clear();
    }
    // Destroying the windows also takes their menus, as the stale-handle test shows for the bar.
    void TearDown() override { HeadlessDestroyAllWindows(); }
    HWND main_ = nullptr;
};

TEST_F(Menus, TheClassMenuIsBuiltFromItsTemplate) {
    HMENU bar = GetMenu(main_);
    ASSERT_TRUE(IsMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), 3);
    HMENU view = GetSubMenu(bar, 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetMenuItemCount(view), 3);
    EXPECT_EQ(GetMenuItemID(view, 1), 40023u);
    // Position 2 of View is the Objects submenu, which has no command id.
    EXPECT_EQ(GetMenuItemID(view, 2), (UINT)-1) << "a submenu has no command";
    EXPECT_EQ(GetMenuItemID(bar, 2), 40032u);
    char text[32];
    // MF_BYCOMMAND finds 40075 two levels down, inside View then Objects.
    GetMenuString(bar, 40075, text, sizeof(text), MF_BYCOMMAND);
    EXPECT_STREQ(text, "View Objects As Icons") << "commands are found in nested submenus";
    EXPECT_TRUE(HeadlessMenuChecked(main_, 40039));
    EXPECT_FALSE(HeadlessMenuEnabled(main_, 40063));
    EXPECT_TRUE(GetMenuState(GetSubMenu(bar, 0), 1, MF_BYPOSITION) & MF_SEPARATOR);
    // The menu bar takes room from the client area.
    RECT client;
    GetClientRect(main_, &client);
    // The client rectangle starts at 0, so bottom is the client height: 594 of the window's 640.
    EXPECT_EQ(client.bottom, 640 - 4 - 19 - 19 - 4);
}

TEST_F(Menus, ChecksAndGreyStatesAnswerTheirPreviousState) {
    HMENU bar = GetMenu(main_);
    // CheckMenuItem answers the state before the call: the first call finds 40023 unchecked, the
    // second finds it already checked.
    EXPECT_EQ(CheckMenuItem(bar, 40023, MF_BYCOMMAND | MF_CHECKED), (DWORD)MF_UNCHECKED);
    EXPECT_EQ(CheckMenuItem(bar, 40023, MF_BYCOMMAND | MF_CHECKED), (DWORD)MF_CHECKED);
    EXPECT_TRUE(HeadlessMenuChecked(main_, 40023));
    // MF_BYCOMMAND is zero, so passing MF_UNCHECKED alone still looks 40039 up by command.
    EXPECT_EQ(CheckMenuItem(bar, 40039, MF_UNCHECKED), (DWORD)MF_CHECKED);
    EXPECT_FALSE(HeadlessMenuChecked(main_, 40039));
    EXPECT_EQ(EnableMenuItem(bar, 40063, MF_ENABLED), MF_GRAYED);
    EXPECT_TRUE(HeadlessMenuEnabled(main_, 40063));
    // An unknown command makes both calls answer -1.
    EXPECT_EQ(CheckMenuItem(bar, 49999, MF_CHECKED), (DWORD)-1);
    EXPECT_EQ(EnableMenuItem(bar, 49999, MF_GRAYED), -1);
}

TEST_F(Menus, TheUserChoosesEnabledCommandsWhichArriveAsPostedCommands) {
    // The choice is posted, not sent, so WM_COMMAND reaches MainProc only when HeadlessPump
    // dispatches it; the logged pair is the command id with 0.
    ASSERT_TRUE(ZdUserChooseMenuItem(main_, 40019));
    EXPECT_TRUE(LoggedCommands().empty()) << "not before the program's loop takes it";
    HeadlessPump();
    std::vector<std::pair<int, int>> expected = {{40019, 0}};
    EXPECT_EQ(LoggedCommands(), expected);
    // A greyed item and an id no menu has are both refused with false, and nothing is posted.
    EXPECT_FALSE(ZdUserChooseMenuItem(main_, 40063)) << "greyed";
    EXPECT_FALSE(ZdUserChooseMenuItem(main_, 12345));
}

TEST_F(Menus, APopupMenuChoiceArrivesLaterAsACommandToItsOwner) {
    // The scripted answer is consumed by the next TrackPopupMenu, so it must be set before the
    // call.
    HeadlessAnswerNextPopupMenu(40071);
    HMENU menu = LoadMenu(Module(), MAKEINTRESOURCE(167));
    HMENU popup = GetSubMenu(menu, 0);
    // Without TPM_RETURNCMD the call returns true and posts the choice to main_. The menu-loop
    // messages are sent during the call, so they are logged before any pump.
    EXPECT_TRUE(TrackPopupMenu(popup, TPM_RIGHTBUTTON, 300, 200, 0, main_, nullptr));
    // The command is already in the queue, so destroying the menu before the pump does not lose
    // it.
    DestroyMenu(menu);
    EXPECT_FALSE(IsMenu(popup)) << "destroying a menu destroys its submenus";
    std::vector<UINT> codes = LoggedCodes(main_);
    std::vector<UINT> expected = {WM_ENTERMENULOOP, WM_INITMENUPOPUP, WM_EXITMENULOOP};
    EXPECT_EQ(codes, expected);
    HeadlessPump();
    std::vector<std::pair<int, int>> commands = {{40071, 0}};
    EXPECT_EQ(LoggedCommands(), commands);
    // Each tracked pop-up is recorded with its position and flags; only the first call has
    // happened so far.
    ASSERT_EQ(HeadlessPopupMenus().size(), 1u);
    EXPECT_EQ(HeadlessPopupMenus()[0].x, 300);
    EXPECT_EQ(HeadlessPopupMenus()[0].flags, (UINT)TPM_RIGHTBUTTON);

    // Returned at once with TPM_RETURNCMD, and nothing posted.
    menu = LoadMenu(Module(), MAKEINTRESOURCE(167));
    HeadlessAnswerNextPopupMenu(40070);
    EXPECT_EQ(
        TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, main_, nullptr),
        40070);
    // Clearing here means only messages the pump dispatches can show up as commands.
    MessageLog().clear();
    HeadlessPump();
    EXPECT_TRUE(LoggedCommands().empty());
    // Dismissed: nothing chosen.
    HeadlessAnswerNextPopupMenu(0);
    EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, 0, 0, 0, main_, nullptr), 0);
    DestroyMenu(menu);
}

// The handler below captures nothing, so it collects the failure messages in this global.
std::vector<std::string> g_failures;

TEST_F(Menus, UnscriptedOrGreyedPopupChoicesFailTheTest) {
    // The saved handler is put back before the assertions, so a failing ASSERT cannot return with
    // the collecting handler still installed.
    HeadlessFailureHandler saved = HeadlessGetFailureHandler();
    g_failures.clear();
    HeadlessSetFailureHandler([](const std::string& message) { g_failures.push_back(message); });
    HMENU menu = LoadMenu(Module(), MAKEINTRESOURCE(167));
    // With no scripted answer the call returns 0 and reports "no scripted choice"; the greyed
    // answer that follows reports "greyed", in that order.
    EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, 0, 0, 0, main_, nullptr), 0);
    HeadlessAnswerNextPopupMenu(40077);
    EXPECT_EQ(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD, 0, 0, 0, main_, nullptr), 0);
    HeadlessSetFailureHandler(saved);
    DestroyMenu(menu);
    ASSERT_EQ(g_failures.size(), 2u);
    EXPECT_NE(g_failures[0].find("no scripted choice"), std::string::npos);
    EXPECT_NE(g_failures[1].find("greyed"), std::string::npos);
}

// other is made after menu is gone, with the same command 7. Its item staying unchecked shows the
// calls through the stale handle reached neither menu, and each of those calls fails.
TEST_F(Menus, StaleMenuHandlesAreHarmless) {
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 7, "Seven");
    DestroyMenu(menu);
    HMENU other = CreatePopupMenu();
    AppendMenu(other, MF_STRING, 7, "Other");
    EXPECT_FALSE(IsMenu(menu));
    EXPECT_EQ(CheckMenuItem(menu, 7, MF_CHECKED), (DWORD)-1);
    EXPECT_FALSE(AppendMenu(menu, MF_STRING, 8, "x"));
    EXPECT_FALSE(TrackPopupMenu(menu, 0, 0, 0, 0, main_, nullptr));
    EXPECT_FALSE(DestroyMenu(menu));
    EXPECT_EQ(GetMenuState(other, 7, MF_BYCOMMAND), (UINT)MF_UNCHECKED);
    DestroyMenu(other);
    // The bar is fetched while the window still exists, since GetMenu needs a live window.
    HMENU bar = GetMenu(main_);
    DestroyWindow(main_);
    EXPECT_FALSE(IsMenu(bar)) << "a window's menu goes with it";
}

} // namespace

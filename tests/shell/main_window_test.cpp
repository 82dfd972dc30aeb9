// The main window procedure: each message's result and effect, the view rectangle below the
// control bar, a rebar that cannot be made, and the close box ending the process.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "platform/win32/headless/headless.h"
#include "shell/control_bar.h"
#include "shell/main_window.h"
#include "shell_fixture.h"
#include "zdtest/message_log.h"

namespace {

using namespace shell_test;
using MainWindowTest = ShellFixture;

// One message sent straight to the main window, with the LRESULT it must return, the log lines it
// must produce, and an optional check of its effect on the window.
struct MessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;                   // kWindowHandle: the main window's handle
    std::vector<std::string> calls;   // what the program's routines were handed
    std::function<bool(HWND)> effect; // null: none to check
};
// This is a marker, not a result. The main window's handle is only known once the window is
// opened, so rows expecting it use this value and the loop substitutes the handle.
const LRESULT kWindowHandle = -12345;

TEST_F(MainWindowTest, EachMessageHasItsResultAndEffect) {
    HWND main = OpenMainWindow();
    HWND other = CreateLoggingWindow();
    // The buffer is static so that the capture-less tipFor and the effect lambdas can all reach
    // it. tipFor clears it, points lpszText at its own szText and passes its address as lParam.
    // That call happens while the table is built, before the loop sends anything.
    static NMTTDISPINFO tip;
    auto tipFor = [](UINT code) {
        tip = {};
        tip.hdr.code = code;
        tip.lpszText = tip.szText;
        return (LPARAM)&tip;
    };
    // The loop makes the other window foreground before each send. This check therefore passes
    // only if the procedure itself brought the main window forward.
    auto wasForeground = [](HWND window) { return GetForegroundWindow() == window; };
    // Mouse rows show both rules at work. MAKELPARAM(-5, 300) must be logged as -5, not 65531, so
    // the coordinates are read signed. MK_LBUTTON|MK_SHIFT is 1|4, logged as 5. The
    // SC_SCREENSAVE|2 row holds because the low four bits of a system command's wParam are masked
    // off before comparing. A nonzero high word in WM_ACTIVATE means minimised, so the foreground
    // stays with the other window.
    const MessageCase cases[] = {
        {"keys are consumed", WM_KEYDOWN, VK_SPACE, 0, 0, {}, nullptr},
        {"key releases too", WM_KEYUP, VK_SPACE, 0, 0, {}, nullptr},
        {"a command goes to the program with its id, control and code",
         WM_COMMAND,
         MAKEWPARAM(kSave, BN_CLICKED),
         (LPARAM)other,
         0,
         {"command 40003 0 control"},
         nullptr},
        {"a menu command",
         WM_COMMAND,
         MAKEWPARAM(IDM_ABOUT, 0),
         0,
         0,
         {"command 40025 0"},
         nullptr},
        {"the mouse: signed coordinates and the key flags",
         WM_MOUSEMOVE,
         MK_LBUTTON,
         MAKELPARAM(-5, 300),
         0,
         {"move -5 300 1"},
         nullptr},
        {"left button down",
         WM_LBUTTONDOWN,
         MK_LBUTTON | MK_SHIFT,
         MAKELPARAM(10, -2),
         0,
         {"ldown 10 -2 5"},
         nullptr},
        {"left button up", WM_LBUTTONUP, 0, MAKELPARAM(11, 12), 0, {"lup 11 12 0"}, nullptr},
        {"right button down",
         WM_RBUTTONDOWN,
         MK_RBUTTON,
         MAKELPARAM(1, 2),
         0,
         {"rdown 1 2 2"},
         nullptr},
        {"right button up", WM_RBUTTONUP, 0, MAKELPARAM(3, 4), 0, {"rup 3 4 0"}, nullptr},
        {"painting is the frame loop's", WM_PAINT, 0, 0, 1, {}, nullptr},
        {"the screen saver is refused",
         WM_SYSCOMMAND,
         SC_SCREENSAVE,
         0,
         kWindowHandle,
         {},
         nullptr},
        {"also with the system's own low bits",
         WM_SYSCOMMAND,
         SC_SCREENSAVE | 2,
         0,
         kWindowHandle,
         {},
         nullptr},
        {"other system commands are the default's",
         WM_SYSCOMMAND,
         SC_MINIMIZE,
         0,
         0,
         {},
         [](HWND w) { return IsIconic(w) != FALSE; }},
        {"a tooltip's request is answered from the program's table",
         WM_NOTIFY,
         kSave,
         tipFor(TTN_NEEDTEXT),
         1,
         {},
         [](HWND) { return tip.lpszText && std::string(tip.lpszText) == "Save Level"; }},
        {"activation brings the window forward", WM_ACTIVATE, WA_ACTIVE, 0, 0, {}, wasForeground},
        {"a click activation too", WM_ACTIVATE, WA_CLICKACTIVE, 0, 0, {}, wasForeground},
        {"not while minimised",
         WM_ACTIVATE,
         MAKEWPARAM(WA_ACTIVE, 1),
         0,
         0,
         {},
         [=](HWND) { return GetForegroundWindow() == other; }},
        {"nor on deactivation",
         WM_ACTIVATE,
         WA_INACTIVE,
         0,
         0,
         {},
         [=](HWND) { return GetForegroundWindow() == other; }},
    };
    // Every row starts from the same state: the log is emptied, the window is restored (undoing
    // the minimise row) and the other window is made foreground.
    for (const MessageCase& c : cases) {
        Calls().clear();
        ShowWindow(main, SW_SHOWNORMAL);
        SetForegroundWindow(other);
        const LRESULT result = SendMessage(main, c.message, c.wParam, c.lParam);
        // Rows marked kWindowHandle expect the main window's own handle, cast to LRESULT.
        EXPECT_EQ(result, c.result == kWindowHandle ? (LRESULT)main : c.result) << c.name;
        EXPECT_EQ(Calls(), c.calls) << c.name;
        if (c.effect) {
            EXPECT_TRUE(c.effect(main)) << c.name;
        }
    }
}

// Two requests go unanswered: TTN_NEEDTEXT for kCamera, which is not in the table, and a different
// notify code for kSave. Both still return 1 and leave lpszText at szText. A null lParam also
// returns 1.
TEST_F(MainWindowTest, TooltipsForCommandsOutsideTheTableAreNotAnswered) {
    OpenMainWindow();
    for (UINT code : {(UINT)TTN_NEEDTEXT, (UINT)NM_CLICK}) {
        NMTTDISPINFO tip = {};
        tip.hdr.code = code;
        tip.lpszText = tip.szText;
        const WPARAM command = code == TTN_NEEDTEXT ? kCamera : kSave;
        EXPECT_EQ(ToolbarTooltip(shellState.mainWindow, command, (LPARAM)&tip), 1);
        EXPECT_EQ(tip.lpszText, tip.szText) << "left as it was";
    }
    EXPECT_EQ(ToolbarTooltip(shellState.mainWindow, kSave, 0), 1);
}

// SetCursor returns the cursor it replaces, so the second call shows what WM_SETCURSOR left. In
// windowed mode the arrow stays; in full screen the cursor is set to null.
TEST_F(MainWindowTest, TheCursorIsHiddenOnlyFullScreen) {
    HWND main = OpenMainWindow();
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    for (int windowed : {1, 0}) {
        zdSettings.windowed = (uint8_t)windowed;
        SetCursor(arrow);
        SendMessage(main, WM_SETCURSOR, (WPARAM)main, MAKELPARAM(1, WM_MOUSEMOVE));
        EXPECT_EQ(SetCursor(arrow), windowed ? arrow : nullptr) << windowed;
    }
}

// Destroying the main window must queue WM_QUIT with exit code 0.
TEST_F(MainWindowTest, DestroyingPostsTheQuitMessage) {
    HWND main = OpenMainWindow();
    DestroyWindow(main);
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 0u);
}

// StartEngine is needed so that the resize reaches the engine's present rectangles and screen
// size.
TEST_F(MainWindowTest, SizingMovesTheRebarAndPutsTheViewBelowIt) {
    HWND main = OpenMainWindow();
    StartEngine();
    ZdUserResize(main, 620, 450);
    RECT client, bar;
    GetClientRect(main, &client);
    GetWindowRect(shellState.rebar, &bar);
    EXPECT_EQ(bar.right - bar.left, client.right) << "the rebar spans the window";
    const LONG barHeight = (LONG)SendMessage(shellState.rebar, RB_GETBARHEIGHT, 0, 0);
    EXPECT_GT(barHeight, 40);
    const RECT view = zdEngine.presentDestRect;
    // The view starts where the rebar window ends. Its height is the bar's rows plus a two-pixel
    // border, so a bar height of 44 puts view.top at 46.
    EXPECT_EQ(view.top, bar.bottom - bar.top) << "right below the bar, with no strip between";
    EXPECT_EQ(view.top, barHeight + 2) << "the bar's rows and its border";
    EXPECT_EQ(view.bottom, client.bottom);
    EXPECT_EQ(view.right, client.right);
    EXPECT_EQ(zdEngine.presentSourceRect.top, 0);
    EXPECT_EQ(zdEngine.presentSourceRect.bottom, client.bottom);
    EXPECT_EQ(zdEngine.screenWidth, (int)client.right) << "the device follows";
    EXPECT_EQ(zdEngine.screenHeight, (int)client.bottom);

    // Full screen: the view is left alone.
    zdSettings.windowed = 0;
    ZdUserResize(main, 500, 400);
    EXPECT_EQ(zdEngine.presentDestRect.bottom, view.bottom);
}

// HeadlessReset clears the recorded message boxes, so exactly one box can be counted. WM_CREATE
// goes straight to MainWndProc with a destroyed handle. It returns 0 and reports the failure in an
// unowned box, and the real main window is unaffected.
TEST_F(MainWindowTest, ARebarThatCannotBeMadeIsReportedAndTheWindowGoesOn) {
    HWND main = OpenMainWindow();
    HeadlessReset();
    // A creation message for a window that has gone: the rebar has no parent to live in.
    HWND gone = CreateLoggingWindow();
    DestroyWindow(gone);
    EXPECT_EQ(MainWndProc(gone, WM_CREATE, 0, 0), 0);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    EXPECT_EQ(HeadlessBoxes()[0].text, "Could not create rebar.");
    EXPECT_EQ(HeadlessBoxes()[0].owner, nullptr);
    EXPECT_TRUE(IsWindow(main));
}

// The close box, in a child process: the program's teardown runs, the Environment sheet and the
// window go, and the process ends with exit code 1.
void ReportExit(UINT code) {
    // Used as the exit hook, this prints the exit code and whether each window still exists. The
    // death test's output matcher can then see that both were gone before the exit.
    fprintf(stderr, "exit %u: window %s, sheet %s\n", code,
            IsWindow(shellState.mainWindow) ? "alive" : "gone",
            IsWindow(shellState.environmentSheet) ? "alive" : "gone");
}

// The threadsafe style runs the child in a freshly started process. The expected output requires
// program.closing to run while the window still exists, then exit code 1 after the window and the
// sheet are destroyed. HeadlessPump delivers the close.
TEST_F(MainWindowTest, TheCloseBoxTearsDownAndEndsTheProcessWithCode1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            program.closing = [] {
                fprintf(stderr, "closing with the window %s\n",
                        IsWindow(shellState.mainWindow) ? "alive" : "gone");
            };
            HWND main = OpenMainWindow();
            shellState.environmentSheet = CreateLoggingWindow("Environment Properties");
            ZdSetExitHook(ReportExit);
            ZdUserClose(main);
            HeadlessPump();
        },
        testing::ExitedWithCode(1),
        "closing with the window alive\nexit 1: window gone, sheet gone");
}

} // namespace

// The programs' stand-in main routine on a headless screen: frames are cleared, counted and
// presented below the control bar until Exit; About and Contents answer; the window follows a
// resize; closing the window (also with the about box or the Environment sheet open) shuts the
// engine down without a leak and ends the process with exit code 1.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <unistd.h>

#include "engine/core/memory.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/timing.h"
#include "shell/stand_in.h"
#include "shell_fixture.h"
#include "zdtest/png_writer.h"

namespace {

using namespace shell_test;
using Step = HeadlessStep;

// The user, acting between frames: called with the number of frames shown so far.
std::function<void(int)> g_user;
// The frame count the user was last called with; starting at -1 makes the first clock read count
// as new, so the user is called once with 0 before any frame is shown.
int g_lastSeen = -1;

// Every read of the fake clock moves it on; once per new frame the user acts.
void Tick() {
    // Each read moves the fake clock on by the same step, so the frame loop's timing advances
    // without real waiting.
    ZdAdvanceFakeClock(4000000);
    const HeadlessFrame* shown = HeadlessLastFrame(shellState.mainWindow);
    const int frames = shown ? shown->count : 0;
    // The loop reads the clock many times per frame; comparing with g_lastSeen lets the user act
    // once per new frame count, and not at all when no user is set.
    if (frames == g_lastSeen || !g_user) return;
    g_lastSeen = frames;
    g_user(frames);
}

class StandInTest : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        // The last three arguments, 10, 20 and 30, are the bytes of 0x0A141E, the clear colour the
        // first test expects in the frame.
        program.mainRoutine = [](int, char**) { return RunStandInFrameLoop(100, 10, 20, 30); };
        program.command = StandInCommand;
        program.closing = StandInClosing;
        // Cleared so that a callback or frame count from an earlier test cannot act in this one.
        g_user = nullptr;
        g_lastSeen = -1;
        // The clock is installed before its read hook is set; TearDown clears the hook before it
        // removes the clock.
        ZdInstallFakeClock();
        ZdSetFakeClockReadHook(Tick);
    }
    void TearDown() override {
        ZdSetFakeClockReadHook(nullptr);
        ZdRemoveFakeClock();
        g_user = nullptr;
        ShellFixture::TearDown();
    }
    int Run() {
        // WinMain takes a writable command line, so the text lives in a local array rather than in
        // a literal.
        char line[] = "C:\\Zandrel\\test.exe";
        return WinMain(TestModule(), nullptr, line, SW_SHOWNORMAL);
    }
};

TEST_F(StandInTest, FramesAreClearedAndPresentedBelowTheBarUntilExit) {
    HeadlessFrame last;
    RECT client = {};
    LRESULT barHeight = 0;
    g_user = [&](int frames) {
        // Resizing at frame 3 leaves frames 4 to 6 to show that the view follows the new client
        // size.
        if (frames == 3) ZdUserResize(shellState.mainWindow, 420, 360);
        if (frames == 6) {
            // Copied before Exit, because the window is destroyed before Run returns, as checked
            // below.
            last = *HeadlessLastFrame(shellState.mainWindow);
            GetClientRect(shellState.mainWindow, &client);
            barHeight = SendMessage(shellState.rebar, RB_GETBARHEIGHT, 0, 0);
            ZdUserChooseMenuItem(shellState.mainWindow, IDM_EXIT);
        }
    };
    // Exit from the menu ends WinMain with 0; closing the window instead ends the process with
    // code 1, as the tests below expect.
    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(last.count, 6);
    EXPECT_GT(barHeight, 40);
    EXPECT_EQ(last.dest.top, barHeight + 2) << "the view lies right below the control bar";
    EXPECT_EQ(last.dest.bottom, client.bottom) << "and follows the window";
    EXPECT_EQ(last.dest.right, client.right);
    ASSERT_EQ(last.pixels.size(), (size_t)last.width * last.height);
    WriteTestPng(TestPngName(), last.pixels, last.width, last.height);
    // The last pixel is the bottom-right one, far from the text at the top left, so it shows only
    // the clear colour; the mask drops the top byte.
    EXPECT_EQ(last.pixels.back() & 0xFFFFFF, 0x0A141Eu) << "the program's clear colour";
    int white = 0;
    // Counts white pixels in the 48 x 8 block at the top left of the frame.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 48; ++x)
            white += (last.pixels[(size_t)y * last.width + x] & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 20) << "the frame rate is printed at the top left";

    EXPECT_FALSE(IsWindow(shellState.mainWindow));
    EXPECT_FALSE(ZD_MemTrackerOn()) << "the engine was shut down";
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
}

TEST_F(StandInTest, AboutAndContentsAnswerFromTheMenu) {
    char before[1024];
    ASSERT_NE(getcwd(before, sizeof(before)), nullptr);
    std::vector<int> modalAt;
    g_user = [&](int frames) {
        HWND main = shellState.mainWindow;
        if (frames == 2) {
            // The script is set before the menu choice because the about box runs its own modal
            // loop inside that call; pressing OK ends it so the frames go on.
            HeadlessScriptDialog(IDD_ABOUT, {Step::PressOk()});
            ZdUserChooseMenuItem(main, IDM_ABOUT);
        }
        if (frames == 3) ZdUserChooseMenuItem(main, IDM_HELP_CONTENTS);
        if (frames == 4) ZdUserChooseMenuItem(main, IDM_EXIT);
    };
    EXPECT_EQ(Run(), 0);
    ASSERT_EQ(HeadlessModals().size(), 1u);
    EXPECT_EQ(HeadlessModals()[0].templateId, IDD_ABOUT);
    ASSERT_EQ(HeadlessShellCalls().size(), 1u);
    const HeadlessShellRecord& help = HeadlessShellCalls()[0];
    EXPECT_EQ(help.kind, "help");
    // The program's helpFile, "shelltest.chm>Mainwin", is split at '>' into the file and the
    // window type.
    EXPECT_EQ(help.file, "shelltest.chm");
    EXPECT_EQ(help.windowType, "Mainwin");
    EXPECT_EQ(help.command, (UINT)HH_DISPLAY_TOPIC);
    char after[1024];
    ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
    EXPECT_STREQ(after, before) << "the folder is restored after the help file opened";
    EXPECT_EQ(ZD_MemLeaksAtShutdown(), 0);
}

// In a child process: the exit says how the engine was left.
void ReportExit(UINT code) {
    // EXPECT_EXIT matches this stderr line against kCleanExit, so the child reports the engine,
    // leak, window and sheet state at the moment it exits.
    fprintf(stderr, "exit %u: engine %s, %d leaks, window %s, sheet %s\n", code,
            ZD_MemTrackerOn() ? "running" : "shut down", ZD_MemLeaksAtShutdown(),
            IsWindow(shellState.mainWindow) ? "alive" : "gone",
            IsWindow(shellState.environmentSheet) ? "alive" : "gone");
}
const char kCleanExit[] = "exit 1: engine shut down, 0 leaks, window gone, sheet gone";

TEST_F(StandInTest, ClosingTheWindowShutsTheEngineDownAndEndsWithCode1) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary rather
    // than in a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZdSetExitHook(ReportExit);
            g_user = [](int frames) {
                if (frames == 2) ZdUserClose(shellState.mainWindow);
            };
            Run();
        },
        testing::ExitedWithCode(1), kCleanExit);
}

TEST_F(StandInTest, ClosingWhileTheAboutBoxWaitsEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZdSetExitHook(ReportExit);
            g_user = [](int frames) {
                // Only at frame 2, so the box is opened once.
                if (frames != 2) return;
                // The window system closes the main window while the box's own loop runs.
                HeadlessScriptDialog(IDD_ABOUT, {Step::Call([](HWND) {
                                         // Sent from inside the about box's scripted step, so the
                                         // close arrives while the box's modal loop is still
                                         // running.
                                         SendMessage(shellState.mainWindow, WM_CLOSE, 0, 0);
                                     })});
                ZdUserChooseMenuItem(shellState.mainWindow, IDM_ABOUT);
            };
            Run();
        },
        testing::ExitedWithCode(1), kCleanExit);
}

TEST_F(StandInTest, ClosingWithTheEnvironmentSheetOpenEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ZdSetExitHook(ReportExit);
            g_user = [](int frames) {
                if (frames == 2) {
                    PROPSHEETPAGE page = {};
                    page.dwSize = sizeof(page);
                    page.hInstance = TestModule();
                    page.pszTemplate = MAKEINTRESOURCE(kSheetPage);
                    // Returns TRUE only for WM_INITDIALOG, which lets the dialog manager set the
                    // default focus; other messages go unhandled.
                    page.pfnDlgProc = [](HWND, UINT message, WPARAM, LPARAM) -> INT_PTR {
                        return message == WM_INITDIALOG;
                    };
                    PROPSHEETHEADER header = {};
                    header.dwSize = sizeof(header);
                    // PSH_MODELESS makes PropertySheet return the sheet's window instead of
                    // waiting for it to close, so it can be stored in shellState and checked by
                    // ReportExit.
                    header.dwFlags = PSH_PROPSHEETPAGE | PSH_MODELESS;
                    header.hwndParent = shellState.mainWindow;
                    header.pszCaption = "Environment Properties";
                    header.nPages = 1;
                    header.ppsp = &page;
                    shellState.environmentSheet = (HWND)PropertySheet(&header);
                }
                // Closes one frame after the sheet opened, while the sheet is still alive.
                if (frames == 3) ZdUserClose(shellState.mainWindow);
            };
            Run();
        },
        testing::ExitedWithCode(1), kCleanExit);
}

} // namespace

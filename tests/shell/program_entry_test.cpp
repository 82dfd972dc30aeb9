// Program entry: the command-line splitter's cases, the rebuilt command line, the main window
// with the program's values, and WinMain's order of work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "platform/win32/files.h"
#include "platform/win32/timing.h"
#include "shell/device_dialog.h"
#include "shell/program_entry.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;

// The array is not freed, because a later test shows SplitCommandLine hands back the same array on
// every call. If count is never set, it stays -1 and the loop yields nothing.
std::vector<std::string> Split(const char* text) {
    int count = -1;
    char** arguments = SplitCommandLine(text, &count);
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back(arguments[i]);
    return out;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<std::string> arguments;
};

// The line has the program and 40 words. The result holds 32 entries: the program, a1 to a30, and
// one last entry keeping a31 to a40 with their single blanks.
TEST(SplitCommandLine, CutsTheLineAsTheProgramsDo) {
    std::string many = "C:\\z\\prog.exe";
    for (int i = 1; i <= 40; ++i) many += " a" + std::to_string(i);
    std::string rest;
    for (int i = 31; i <= 40; ++i) rest += (i > 31 ? " a" : "a") + std::to_string(i);
    std::vector<std::string> manyArguments = {"C:\\z\\prog.exe"};
    for (int i = 1; i <= 30; ++i) manyArguments.push_back("a" + std::to_string(i));
    manyArguments.push_back(rest);

    // Rules these rows show: the first entry runs to the end of the word holding the last
    // backslash on the line. An opening quote after a blank is dropped, while a closing quote
    // stays, and blanks inside quotes still split. A quoted first word with no backslash comes out
    // empty.
    const SplitCase cases[] = {
        {"quoted program path with blanks in its folders",
         "\"C:\\Program Files\\Zandrel Tools\\fellmor.exe\"",
         {"C:\\Program Files\\Zandrel Tools\\fellmor.exe"}},
        {"no backslash anywhere", "fellmor a b", {"fellmor", "a", "b"}},
        {"a quoted argument with a blank becomes two",
         "C:\\tools\\fellmor.exe \"two words\"",
         {"C:\\tools\\fellmor.exe", "two", "words\""}},
        {"a backslash in an argument moves the end of the program path",
         "C:\\tools\\fellmor.exe level.fmx data\\level2.fmx extra",
         {"C:\\tools\\fellmor.exe level.fmx data\\level2.fmx", "extra"}},
        {"more than 32 arguments: the last keeps the rest", many, manyArguments},
        {"blanks around and between", "C:\\p.exe   a    b  ", {"C:\\p.exe", "a", "b"}},
        {"quotes after blanks are dropped, closing quotes kept",
         "C:\\p.exe \"a\" \"b c\"",
         {"C:\\p.exe", "a\"", "b", "c\""}},
        {"a quoted path without a backslash loses itself at its opening quote",
         "\"fellmor\" a",
         {"", "a"}},
        {"an empty line is one empty argument", "", {""}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(Split(c.text.c_str()), c.arguments) << c.name;
}

// "C:\p.exe " is 9 characters, so after cutting at 1022 the second argument holds 1022 - 9 = 1013
// x's.
TEST(SplitCommandLine, ALongLineIsCutAt1022Characters) {
    std::string line = "C:\\p.exe " + std::string(2000, 'x');
    std::vector<std::string> arguments = Split(line.c_str());
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[1].size(), 1022u - 9u);
}

// A null line sets count to 0 and returns the same array, and strings from the previous split stay
// readable in it.
TEST(SplitCommandLine, NoTextGivesNoArgumentsAndLeavesTheVector) {
    int count = -1;
    char** before = SplitCommandLine("C:\\p.exe one", &count);
    const std::string kept = before[1];
    char** after = SplitCommandLine(nullptr, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(after, before);
    EXPECT_EQ(std::string(after[1]), kept);
}

// Arguments with a blank, or with no characters, are wrapped in quotes. A count of zero gives an
// empty string.
TEST(JoinCommandLine, QuotesArgumentsWithBlanksOrNothing) {
    char a[] = "/opt/zandrel/fellmor", b[] = "two words", c[] = "", d[] = "plain";
    char* arguments[] = {a, b, c, d};
    EXPECT_EQ(JoinCommandLine(4, arguments), "/opt/zandrel/fellmor \"two words\" \"\" plain");
    EXPECT_EQ(JoinCommandLine(0, arguments), "");
}

using ProgramEntryTest = ShellFixture;

// What the main routine saw of the program's state.
struct MainView {
    std::vector<std::string> arguments;
    bool windowShown = false;
    bool focused = false;
    bool engineHasWindow = false;
    std::string startFolder;
};
// The main routine is a plain function pointer with no context, so its snapshot goes to this
// global. Each test resets it first.
MainView g_view;

// This records the state at the moment WinMain hands over, while the window is still open.
int RecordingMain(int count, char** arguments) {
    g_view.arguments.assign(arguments, arguments + count);
    HWND main = shellState.mainWindow;
    g_view.windowShown = IsWindowVisible(main);
    g_view.focused = GetFocus() == main;
    g_view.engineHasWindow = zdEngine.windowHandle == main;
    g_view.startFolder = startPath;
    return 0;
}

// The SW_HIDE show command is ignored. The start folder must be the executable's folder, not the
// C:\Elsewhere of argument 0. After WinMain returns, the window is gone and WM_QUIT with 0 is
// queued.
TEST_F(ProgramEntryTest, WinMainOpensTheWindowRunsTheMainRoutineAndDestroysTheWindow) {
    g_view = {};
    program.mainRoutine = RecordingMain;
    char line[] = "C:\\Elsewhere\\fellmor.exe -level one";
    EXPECT_EQ(WinMain(TestModule(), nullptr, line, SW_HIDE), 0);

    const std::vector<std::string> expected = {"C:\\Elsewhere\\fellmor.exe", "-level", "one"};
    EXPECT_EQ(g_view.arguments, expected);
    EXPECT_TRUE(g_view.windowShown) << "shown whatever the show command";
    EXPECT_TRUE(g_view.focused);
    EXPECT_TRUE(g_view.engineHasWindow);
    EXPECT_EQ(g_view.startFolder, ZdExecutableFolder())
        << "the executable's folder, not argument 0";
    EXPECT_FALSE(IsWindow(shellState.mainWindow));
    MSG quit;
    ASSERT_TRUE(PeekMessage(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
}

// InitMainWindow alone builds the window from the program's values. The log must hold exactly one
// "bind", so dialog procedures are bound once per window.
TEST_F(ProgramEntryTest, TheMainWindowHasTheProgramsClassTitleSizeMenuAndControlBar) {
    ASSERT_EQ(InitMainWindow(TestModule(), SW_SHOWNORMAL), 1);
    HWND main = shellState.mainWindow;
    char name[32] = "";
    GetClassName(main, name, (int)sizeof(name));
    EXPECT_STREQ(name, "ZDClass");
    WNDCLASS info = {};
    ASSERT_TRUE(GetClassInfo(TestModule(), "ZDClass", &info));
    EXPECT_EQ(info.style, (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_NE(info.hIcon, nullptr) << "icon 135";
    EXPECT_EQ(info.hbrBackground, (HBRUSH)GetStockObject(BLACK_BRUSH));
    char title[64] = "";
    GetWindowText(main, title, (int)sizeof(title));
    EXPECT_STREQ(title, "Shell Test");
    RECT outer;
    GetWindowRect(main, &outer);
    EXPECT_EQ(outer.right - outer.left, 500);
    EXPECT_EQ(outer.bottom - outer.top, 400);
    EXPECT_EQ(GetWindowLong(main, GWL_STYLE) & WS_OVERLAPPEDWINDOW, (LONG)WS_OVERLAPPEDWINDOW);
    EXPECT_EQ(GetWindowLong(main, GWL_EXSTYLE) & WS_EX_OVERLAPPEDWINDOW,
              (LONG)WS_EX_OVERLAPPEDWINDOW);
    HMENU menu = GetMenu(main);
    ASSERT_NE(menu, nullptr) << "menu 105";
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_TRUE(IsWindow(shellState.rebar));
    EXPECT_TRUE(IsWindow(shellState.toolbar));
    EXPECT_EQ(Calls(), std::vector<std::string>{"bind"}) << "dialog procedures bound once";
}

// Registering ZDClass first with DefWindowProc makes WinMain's own registration fail. WinMain
// still returns 0, but the main routine never runs and no window is recorded.
TEST_F(ProgramEntryTest, WithoutItsWindowWinMainRunsNothing) {
    WNDCLASS taken = {};
    taken.lpfnWndProc = DefWindowProc;
    taken.hInstance = TestModule();
    taken.lpszClassName = "ZDClass";
    ASSERT_TRUE(RegisterClass(&taken));
    g_view = {};
    program.mainRoutine = RecordingMain;
    char line[] = "C:\\p.exe a";
    EXPECT_EQ(WinMain(TestModule(), nullptr, line, SW_SHOWNORMAL), 0);
    EXPECT_TRUE(g_view.arguments.empty()) << "the main routine never ran";
    EXPECT_EQ(shellState.mainWindow, nullptr);
}

// What a program's start-up saw when it was started without its main routine.
struct StartView {
    bool ran = false;
    std::string startFolder;
    bool windowOpen = false;
    // These fields start at -1, so reading 0 proves start-up reset the settings and the viewport.
    int mipmapLevels = -1;
    int viewportWidth = -1;
    bool deviceDialogLinked = false;
    bool fogSlotEmpty = false;
    bool clockFake = false;
    // The gap between two back-to-back counter reads, in nanoseconds.
    long long clockStep = 0;
};
StartView g_start;

// Passed as the start-up routine, this snapshots state while the main window is open.
void RecordingStartup() {
    g_start.ran = true;
    g_start.startFolder = startPath;
    g_start.windowOpen = IsWindow(shellState.mainWindow);
    g_start.mipmapLevels = zdSettings.mipmapLevels;
    g_start.viewportWidth = zdEngine.currentViewport.width;
    g_start.deviceDialogLinked = zdShellLinks.chooseD3DDevice == ChooseD3DDevice;
    g_start.fogSlotEmpty = zdDriver.ZD_EnableFog == nullptr;
    g_start.clockFake = ZdFakeClockInstalled();
    LARGE_INTEGER frequency, first, second;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&first);
    QueryPerformanceCounter(&second);
    // The counter difference is scaled by 1e9 over the frequency to get nanoseconds. With a clock
    // that moves one step per read, it must equal SHELL_FAKE_CLOCK_STEP exactly.
    g_start.clockStep = (second.QuadPart - first.QuadPart) * 1'000'000'000 / frequency.QuadPart;
}

// A program driven without its main routine (the build step that runs an editor, the tests)
// starts as in a new process, whatever the one before it left: the engine's record, settings,
// links and driver table at their start values, the device dialog linked, the main window open and
// a fake clock that moves at every read; closed, it leaves nothing behind, so the next start finds
// its class free.
TEST_F(ProgramEntryTest, AProgramStartedWithoutItsMainRoutineStartsFreshAndClosesClean) {
    // The second round checks that the first round's close left nothing behind, such as the
    // registered class or the fake clock.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Each round dirties settings, engine, links and driver table before starting, so the
        // start-up can only see start values if StartProgramWindow resets them.
        zdSettings.mipmapLevels = 7;
        zdEngine.currentViewport.width = 640;
        zdShellLinks.chooseD3DDevice = nullptr;
        zdDriver.ZD_EnableFog = [](int) {};
        g_start = {};
        HINSTANCE module = StartProgramWindow(program, "/opt/zandrel", RecordingStartup);
        ASSERT_EQ(module, TestModule());
        HWND main = shellState.mainWindow;
        EXPECT_TRUE(g_start.ran);
        EXPECT_EQ(g_start.startFolder, "/opt/zandrel");
        EXPECT_TRUE(g_start.windowOpen);
        EXPECT_EQ(g_start.mipmapLevels, 0);
        EXPECT_EQ(g_start.viewportWidth, 0) << "the last run's viewport";
        EXPECT_TRUE(g_start.deviceDialogLinked);
        EXPECT_TRUE(g_start.fogSlotEmpty);
        EXPECT_TRUE(g_start.clockFake);
        EXPECT_EQ(g_start.clockStep, SHELL_FAKE_CLOCK_STEP);

        // Closing must destroy the window, unregister the class, clear mainWindow and remove the
        // fake clock.
        CloseProgramWindow(module);
        EXPECT_FALSE(IsWindow(main));
        WNDCLASS info = {};
        EXPECT_FALSE(GetClassInfo(module, SHELL_CLASS_NAME, &info)) << "the class is removed";
        EXPECT_EQ(shellState.mainWindow, nullptr);
        EXPECT_FALSE(ZdFakeClockInstalled());
    }
}

// When the main window cannot be made, the start-up does not run and no fake clock is left.
TEST_F(ProgramEntryTest, WithoutItsWindowAProgramStartedWithoutItsMainRoutineRunsNothing) {
    // With SHELL_CLASS_NAME already taken, StartProgramWindow returns null before the start-up
    // runs and before any fake clock stays installed.
    WNDCLASS taken = {};
    taken.lpfnWndProc = DefWindowProc;
    taken.hInstance = TestModule();
    taken.lpszClassName = SHELL_CLASS_NAME;
    ASSERT_TRUE(RegisterClass(&taken));
    g_start = {};
    EXPECT_EQ(StartProgramWindow(program, "/opt/zandrel", RecordingStartup), nullptr);
    EXPECT_FALSE(g_start.ran);
    EXPECT_EQ(shellState.mainWindow, nullptr);
    EXPECT_FALSE(ZdFakeClockInstalled());
}

} // namespace

// A program for the shell's suites: small resource tables, routines that record what the shell
// hands them, and its main window made by InitMainWindow on a headless screen.
#pragma once

#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/device/viewport.h"
#include "shell/program_entry.h"
#include "shell/shell_resources.h"
#include "zdtest/engine_fixture.h"

namespace shell_test {

enum {
    kOpen = 40019,
    kSave = 40003,
    kCamera = 40105,
    kObjects = 40106,
    kHide = 40063,
    kIcons = 40075,
    kMeshes = 40076,
    kSheetPage = 310,
};

constexpr ZdMenuLine kMenuLines[] = {
    {0, MF_POPUP, 0, "File"},   {1, 0, kOpen, "Open"},    {1, 0, kSave, "Save"},
    {1, 0, IDM_EXIT, "Exit"},   {0, MF_POPUP, 0, "Help"}, {1, 0, IDM_HELP_CONTENTS, "Contents"},
    {1, 0, IDM_ABOUT, "About"},
};
constexpr ZdMenuTemplate kMenus[] = {{IDR_MAIN_MENU, kMenuLines}};

constexpr ZdDialogItem kAboutItems[] = {
    DlgLText("Test program", IDC_STATIC, 10, 10, 100, 8),
    DlgPushButton("Web Page", IDC_WEB_PAGE, 10, 30, 50, 14),
    DlgDefPushButton("OK", IDOK, 70, 30, 50, 14),
};
constexpr ZdDialogItem kSplashItems[] = {
    DlgBitmap(IDB_SPLASH_PICTURE, IDC_STATIC, 0, 0, 468, 337, SS_CENTERIMAGE),
};
constexpr ZdDialogItem kPageItems[] = {DlgEditText(311, 7, 7, 80, 13)};
constexpr ZdDialogTemplate kDialogs[] = {
    {kSheetPage, WS_CHILD, 0, 0, 0, 120, 40, "Sky", "MS Sans Serif", 8, kPageItems},
    {IDD_ABOUT, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 130, 50, "About Test",
     "MS Sans Serif", 8, kAboutItems},
    {IDD_SPLASH, DS_MODALFRAME | WS_POPUP | WS_VISIBLE, 0, 0, 0, 468, 337, nullptr, "MS Sans Serif",
     8, kSplashItems},
};

// Four 2 x 2 images in the tool-bar strip, a band background, a splash picture and an icon.
constexpr DWORD kStrip[] = {1, 1, 2, 2, 3, 3, 4, 4, 1, 1, 2, 2, 3, 3, 4, 4};
constexpr DWORD kPlain[] = {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080};
constexpr ZdImageResource kBitmaps[] = {
    {IDB_TOOLBAR_IMAGES, nullptr, 8, 2, kStrip},
    {IDB_BAND_BACKGROUND, nullptr, 2, 2, kPlain},
    {IDB_SPLASH_PICTURE, nullptr, 2, 2, kPlain},
};
constexpr ZdImageResource kIconImages[] = {{IDI_PROGRAM_ICON, nullptr, 2, 2, kPlain}};
constexpr ZdResources kResources = {kDialogs, kMenus, kBitmaps, kIconImages, {}};

inline const ZdResources* TestResources() {
    return &kResources;
}

// Open, a separator 3 pixels wide, Save, Camera (no tooltip), and a group of two.
constexpr TBBUTTON kButtons[] = {
    {0, kOpen, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {3, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {1, kSave, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {2, kCamera, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {3, kHide, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    {0, kIcons, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
};
constexpr SHELL_TOOLTIP kTooltips[] = {
    {kOpen, "Open Level"}, {kSave, "Save Level"}, {kHide, "Hide Objects"}, {kIcons, "Icons"}};

// What the program's routines were handed, one line each.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}
inline void Note(const std::string& line) {
    Calls().push_back(line);
}

inline void RecordCommand(HWND, int id, HWND control, int code) {
    Note("command " + std::to_string(id) + " " + std::to_string(code) +
         (control ? " control" : ""));
}
inline void RecordMouse(const char* what, int x, int y, WPARAM keys) {
    Note(std::string(what) + " " + std::to_string(x) + " " + std::to_string(y) + " " +
         std::to_string(keys));
}

inline SHELL_PROGRAM TestProgram() {
    SHELL_PROGRAM program = {};
    program.moduleName = "shell-test";
    program.resources = TestResources;
    program.title = "Shell Test";
    program.width = 500;
    program.height = 400;
    program.classStyle = CS_HREDRAW | CS_VREDRAW;
    program.mainRoutine = [](int, char**) { return 0; };
    program.helpFile = "shelltest.chm>Mainwin";
    program.toolbarButtons = kButtons;
    program.toolbarButtonCount = (int)std::size(kButtons);
    program.tooltips = kTooltips;
    program.tooltipCount = (int)std::size(kTooltips);
    program.command = RecordCommand;
    program.mouseMove = [](HWND, int x, int y, WPARAM k) { RecordMouse("move", x, y, k); };
    program.leftButtonDown = [](HWND, int x, int y, WPARAM k) { RecordMouse("ldown", x, y, k); };
    program.leftButtonUp = [](HWND, int x, int y, WPARAM k) { RecordMouse("lup", x, y, k); };
    program.rightButtonDown = [](HWND, int x, int y, WPARAM k) { RecordMouse("rdown", x, y, k); };
    program.rightButtonUp = [](HWND, int x, int y, WPARAM k) { RecordMouse("rup", x, y, k); };
    program.bindModelessDialogs = [] { Note("bind"); };
    return program;
}

inline HINSTANCE TestModule() {
    static HINSTANCE module = ZdRegisterModule("shell-test", &kResources);
    return module;
}

// The engine fixture with the test program as the shell's program and its main window.
class ShellFixture : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        Calls().clear();
        program = TestProgram();
        shellProgram = &program;
        shellState = SHELL_STATE{};
        zdEngine = ZD_ENGINE_STATE{};
    }
    void TearDown() override {
        EngineFixture::TearDown();
        UnregisterClass(SHELL_CLASS_NAME, TestModule());
        shellState = SHELL_STATE{};
        shellProgram = nullptr;
    }
    // The main window as InitMainWindow makes it; what its creation handed the program is
    // forgotten.
    HWND OpenMainWindow() {
        EXPECT_EQ(InitMainWindow(TestModule(), SW_SHOWNORMAL), 1);
        window = shellState.mainWindow;
        Calls().clear();
        return window;
    }
    // Starts the engine on the main window with a windowed display mode and a viewport over the
    // whole back buffer, as the programs do.
    void StartEngine(const ZdDeviceProfile& profile = ZdDefaultDeviceProfile()) {
        ZdSetDeviceProfile(profile);
        zdSettings.windowed = 1;
        ZD_InitializeEngine(10);
        ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
        ZD_InstallD3DDriver();
        ASSERT_EQ(zdDriver.ZD_SetMode(640, 480, 60), 1);
        ZD_VIEWPORT view;
        ZD_InitViewport(&view, 0, 0, zdEngine.screenWidth - 1, zdEngine.screenHeight - 1, 8);
        ZD_SetViewport(&view);
    }
    SHELL_PROGRAM program{};
};

} // namespace shell_test

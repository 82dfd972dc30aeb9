// An engine started on a headless main window with the software device, for the suites of
// start-up, device set-up, presentation and 2D drawing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/images/image_surface.h"
#include "engine/startup.h"
#include "platform/d3d8/profiles.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/process.h"
#include "platform/win32/windows.h"
#include "zdtest/engine_links.h"
#include "zdtest/fatal_output.h"
#include "zdtest/png_writer.h"

inline LRESULT CALLBACK EngineFixtureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// A main window whose client area is `width` x `height` (with `style`'s frame around it).
inline HWND MakeEngineWindow(int width, int height, DWORD style = WS_POPUP | WS_VISIBLE) {
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = EngineFixtureProc;
        wc.lpszClassName = "ZDEngineTest";
        RegisterClass(&wc);
        registered = true;
    }
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowEx(0, "ZDEngineTest", "Main", style, 0, 0, frame.right - frame.left,
                          frame.bottom - frame.top, nullptr, nullptr, nullptr, nullptr);
}

// zd.log's messages without their time stamps.
inline std::vector<std::string> EngineLogMessages() {
    std::ifstream in("zd.log");
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line.size() >= 9 && line[2] == ':' ? line.substr(9) : line);
    return lines;
}

// The desktop (and so the windowed back buffer) of the default profile in another format.
inline ZdDeviceProfile ProfileWithDesktop(D3DFORMAT format) {
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    profile.desktopMode.Format = format;
    return profile;
}

// Start-up with a profile, a main window of a client size and windowed settings; the test
// enumerates, installs and sets the mode as it needs (Start does all three).
class EngineFixture : public testing::Test {
  protected:
    void SetUp() override {
        HeadlessReset();
        remove("zd.log");
        zdSettings = ZD_SETTINGS{};
        zdSettings.windowed = 1;
        zdDeviceLinks = ZD_DEVICE_LINKS{};
        zdRenderLinks = ZD_RENDER_LINKS{};
        zdShellLinks = ZD_SHELL_LINKS{};
        // No renderer and no device dialog here: routines that do nothing, and the first device.
        StandInMissingLinks();
        zdTarget = ZD_TARGET_STATE{};
        ZD_ResetDriverTable();
    }
    void TearDown() override {
        ZD_ShutdownEngine();
        ZD_ResetDriverTable();
        zdDeviceLinks = ZD_DEVICE_LINKS{};
        ZdSetDeviceProfile(ZdDefaultDeviceProfile());
        HeadlessDestroyAllWindows();
    }
    // Starts the engine on a new main window.
    void Boot(const ZdDeviceProfile& profile = ZdDefaultDeviceProfile(), int width = 64,
              int height = 48, int capacity = 10) {
        ZdSetDeviceProfile(profile);
        window = MakeEngineWindow(width, height);
        ZD_SetWindowHandle(window);
        ZD_InitializeEngine(capacity);
    }
    // Boots, enumerates, installs the driver and sets the windowed mode.
    void Start(const ZdDeviceProfile& profile = ZdDefaultDeviceProfile(), int width = 64,
               int height = 48) {
        Boot(profile, width, height);
        ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
        ZD_InstallD3DDriver();
        ASSERT_EQ(zdDriver.ZD_SetMode(640, 480, 0), 1);
    }
    // The back buffer as ARGB pixels.
    std::vector<DWORD> BackBuffer() {
        std::vector<DWORD> pixels;
        EXPECT_TRUE(ZdReadSurface(zdEngine.backBuffer, &pixels));
        return pixels;
    }
    DWORD BackBufferPixel(int x, int y) {
        return BackBuffer()[(size_t)y * zdEngine.screenWidth + x];
    }
    // The colour most pixels of a rectangle of the back buffer share (a texture's marks left
    // aside), without its alpha.
    DWORD Dominant(int x0, int y0, int x1, int y1) {
        const std::vector<DWORD> pixels = BackBuffer();
        std::map<DWORD, int> counts;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                ++counts[pixels[(size_t)y * zdEngine.screenWidth + x] & 0xFFFFFF];
        return std::max_element(counts.begin(), counts.end(),
                                [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    }
    static int Red(DWORD c) { return (int)((c >> 16) & 255); }
    static int Green(DWORD c) { return (int)((c >> 8) & 255); }
    static int Blue(DWORD c) { return (int)(c & 255); }
    // Writes the back buffer as a PNG named for the running test (needs zd_test_device).
    void SaveBackBuffer(const std::string& tag = "") {
        WriteTestPng(TestPngName(tag), BackBuffer(), zdEngine.screenWidth, zdEngine.screenHeight);
    }
    HWND window = nullptr;
};

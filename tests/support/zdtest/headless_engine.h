// The engine started on the software device in a headless window of the frame's size, the
// renderer registered, and the shutdown that gives everything back: the start of the frame
// scenes that benchmarks time and tests check.
#pragma once

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/device_setup.h"
#include "engine/startup.h"
#include "platform/d3d8/profiles.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "render/renderer.h"

inline LRESULT CALLBACK HeadlessEngineWindowProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam) {
    return DefWindowProc(window, message, wParam, lParam);
}

// Starts the engine windowed on a width x height back buffer with a deferred list of
// `deferred` triangles.
inline void StartHeadlessEngine(int width, int height, int deferred = 10000) {
    HeadlessReset();
    zdSettings = ZD_SETTINGS{};
    zdSettings.windowed = 1;
    ZD_RegisterRenderer();
    zdShellLinks.chooseD3DDevice = ZD_ChooseFirstDevice;
    ZdSetDeviceProfile(ZdDefaultDeviceProfile());
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = HeadlessEngineWindowProc;
        wc.lpszClassName = "ZDHeadlessEngine";
        RegisterClass(&wc);
        registered = true;
    }
    HWND window = CreateWindowEx(0, "ZDHeadlessEngine", "Frame", WS_POPUP | WS_VISIBLE, 0, 0, width,
                                 height, nullptr, nullptr, nullptr, nullptr);
    ZD_SetWindowHandle(window);
    ZD_InitializeEngine(deferred);
    EnumDisplaymodes();
    ZD_InstallD3DDriver();
    zdDriver.ZD_SetMode(width, height, 0);
}

// Shuts the engine down and closes its window.
inline void StopHeadlessEngine() {
    ZD_ShutdownEngine();
    ZD_ResetDriverTable();
    HeadlessDestroyAllWindows();
}

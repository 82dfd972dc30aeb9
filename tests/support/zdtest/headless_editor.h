// The object editor started on the headless screen as its main routine starts it, for its test
// suites and its benchmark: the program's main window with the control bar, the engine on the
// software device, the camera, the head light, sound and characters. The clock is faked and moves
// on at every read, so the frame loop's wait for a tick ends at once.
#pragma once

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/timing.h"
#include "platform/win32/windows.h"
#include "shell/device_dialog.h"
#include "shell/program_entry.h"
#include "shell/shell_resources.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_program.h"
#include "tools/morvane/object_editor_main.h"

// Clock steps of the fake clock, in nanoseconds a read.
#define HEADLESS_EDITOR_CLOCK_STEP 2'000'000

// Makes the editor's main window as the shell does before the editor's main routine runs;
// returns its resource module, or null when the window could not be made.
inline HINSTANCE MakeHeadlessEditorWindow() {
    HeadlessReset();
    zdSettings = ZD_SETTINGS{};
    zdDeviceLinks = ZD_DEVICE_LINKS{};
    zdShellLinks = ZD_SHELL_LINKS{};
    ZD_ResetDriverTable();
    ZdInstallFakeClock();
    ZdSetFakeClockReadHook([] { ZdAdvanceFakeClock(HEADLESS_EDITOR_CLOCK_STEP); });
    shellProgram = &morvaneProgram;
    shellState = SHELL_STATE{};
    HINSTANCE module = GetModuleHandle(morvaneProgram.moduleName);
    if (!module) module = ZdRegisterModule(morvaneProgram.moduleName, morvaneProgram.resources());
    RegisterDeviceDialog();
    return InitMainWindow(module, SW_SHOWNORMAL) ? module : nullptr;
}

// Starts the editor with `startFolder` (the folder of its light icon) as its start folder;
// returns its resource module, or null when the main window could not be made.
inline HINSTANCE StartHeadlessEditor(const char* startFolder) {
    HINSTANCE module = MakeHeadlessEditorWindow();
    if (!module) return nullptr;
    ZD_InitializePaths((std::string(startFolder) + "/morvane").c_str());
    ObjectEditorStartup();
    return module;
}

// Shuts the editor down when it still runs and removes its window and the fake clock.
inline void StopHeadlessEditor(HINSTANCE module, bool running) {
    if (running) ObjectEditorShutdown();
    HeadlessDestroyAllWindows();
    UnregisterClass(SHELL_CLASS_NAME, module);
    shellState = SHELL_STATE{};
    ZD_ResetDriverTable();
    ZdSetFakeClockReadHook(nullptr);
    ZdRemoveFakeClock();
}

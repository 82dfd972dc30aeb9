// A program started on the headless screen as its main routine starts it, for the editors'
// suites and benchmarks: the main window made as the shell makes it, with the engine's settings,
// links and driver table at their start values, and a fake clock that moves on at every read, so
// that a frame loop's wait for a tick ends at once.
#pragma once

#include <string>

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

// Clock steps of the fake clock, in nanoseconds a read.
#define HEADLESS_PROGRAM_CLOCK_STEP 2'000'000

// Makes the program's main window as the shell does before the program's main routine runs;
// returns its resource module, or null when the window could not be made.
inline HINSTANCE MakeHeadlessProgramWindow(const SHELL_PROGRAM& program) {
    HeadlessReset();
    zdSettings = ZD_SETTINGS{};
    zdDeviceLinks = ZD_DEVICE_LINKS{};
    zdShellLinks = ZD_SHELL_LINKS{};
    ZD_ResetDriverTable();
    ZdInstallFakeClock();
    ZdSetFakeClockReadHook([] { ZdAdvanceFakeClock(HEADLESS_PROGRAM_CLOCK_STEP); });
    shellProgram = &program;
    shellState = SHELL_STATE{};
    HINSTANCE module = GetModuleHandle(program.moduleName);
    if (!module) module = ZdRegisterModule(program.moduleName, program.resources());
    RegisterDeviceDialog();
    return InitMainWindow(module, SW_SHOWNORMAL) ? module : nullptr;
}

// Makes the main window, then runs the program's start-up with the program's folder inside
// `startFolder` as its start folder; returns its resource module, or null when the main window
// could not be made (the start-up does not run then).
inline HINSTANCE StartHeadlessProgram(const SHELL_PROGRAM& program, const std::string& startFolder,
                                      void (*startup)()) {
    HINSTANCE module = MakeHeadlessProgramWindow(program);
    if (!module) return nullptr;
    ZD_InitializePaths((startFolder + "/" + program.moduleName).c_str());
    startup();
    return module;
}

// Runs the program's shut-down when one is given (null for a program that is no longer running),
// then removes its windows, its window class and the fake clock.
inline void StopHeadlessProgram(HINSTANCE module, void (*shutdown)()) {
    if (shutdown) shutdown();
    HeadlessDestroyAllWindows();
    UnregisterClass(SHELL_CLASS_NAME, module);
    shellState = SHELL_STATE{};
    ZD_ResetDriverTable();
    ZdSetFakeClockReadHook(nullptr);
    ZdRemoveFakeClock();
}

// The terrain editor started as its main routine starts it, on the headless screen with the
// software device, for the editor's suites and its benchmarks. The clock is faked and moves on at
// every read, so the frame loop's wait for a tick ends at once, and the splash box does not wait.
#pragma once

#include <string>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "platform/dsound/audio_output.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/timing.h"
#include "platform/win32/windows.h"
#include "render/renderer.h"
#include "shell/device_dialog.h"
#include "shell/program_entry.h"
#include "shell/shell_resources.h"
#include "tools/fellmor/fellmor_program.h"
#include "tools/fellmor/terrain_editor_main.h"

// Clock steps of the fake clock, in nanoseconds a read.
#define TERRAIN_EDITOR_CLOCK_STEP 2'000'000

namespace terrain_editor_fixture {

inline void NoSplashWait(DWORD) {}

// Makes the editor's main window as the shell does before the main routine runs; the editor's
// resource module, or null.
inline HINSTANCE MakeTerrainEditorWindow() {
    HeadlessReset();
    zdSettings = ZD_SETTINGS{};
    zdDeviceLinks = ZD_DEVICE_LINKS{};
    zdShellLinks = ZD_SHELL_LINKS{};
    ZD_ResetDriverTable();
    ZdInstallFakeClock();
    ZdSetFakeClockReadHook([] { ZdAdvanceFakeClock(TERRAIN_EDITOR_CLOCK_STEP); });
    shellProgram = &fellmorProgram;
    shellState = SHELL_STATE{};
    HINSTANCE module = GetModuleHandle(fellmorProgram.moduleName);
    if (!module) module = ZdRegisterModule(fellmorProgram.moduleName, fellmorProgram.resources());
    RegisterDeviceDialog();
    return InitMainWindow(module, SW_SHOWNORMAL) ? module : nullptr;
}

// Starts the editor with `startFolder` as its start folder; its module, or null.
inline HINSTANCE StartTerrainEditor(const std::string& startFolder) {
    // Sound runs without an audio device.
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NONE);
    HINSTANCE module = MakeTerrainEditorWindow();
    if (!module) return nullptr;
    ZD_InitializePaths((startFolder + "/fellmor").c_str());
    // What the shell's program entry does before WinMain.
    ZD_RegisterRenderer();
    splashWait = NoSplashWait;
    TerrainEditorStartup();
    return module;
}

// Shuts the editor down when it still runs and removes its window and the fake clock.
inline void StopTerrainEditor(HINSTANCE module, bool running) {
    if (running) TerrainEditorShutdown();
    HeadlessDestroyAllWindows();
    UnregisterClass(SHELL_CLASS_NAME, module);
    shellState = SHELL_STATE{};
    ZD_ResetDriverTable();
    ZdSetFakeClockReadHook(nullptr);
    ZdRemoveFakeClock();
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
}

} // namespace terrain_editor_fixture

// The terrain editor started as its main routine starts it, on the headless screen with the
// software device, for the editor's suites and its benchmarks; the splash box does not wait.
#pragma once

#include <string>

#include "platform/dsound/audio_output.h"
#include "render/renderer.h"
#include "tools/fellmor/fellmor_program.h"
#include "tools/fellmor/terrain_editor_main.h"
#include "zdtest/headless_program.h"

namespace terrain_editor_fixture {

inline void NoSplashWait(DWORD) {}

// Starts the editor with `startFolder` as its start folder; its module, or null.
inline HINSTANCE StartTerrainEditor(const std::string& startFolder) {
    // Sound runs without an audio device.
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NONE);
    return StartHeadlessProgram(fellmorProgram, startFolder, [] {
        // What the shell's program entry does before WinMain.
        ZD_RegisterRenderer();
        splashWait = NoSplashWait;
        TerrainEditorStartup();
    });
}

// Shuts the editor down when it still runs and removes its window and the fake clock.
inline void StopTerrainEditor(HINSTANCE module, bool running) {
    StopHeadlessProgram(module, running ? TerrainEditorShutdown : nullptr);
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
}

} // namespace terrain_editor_fixture

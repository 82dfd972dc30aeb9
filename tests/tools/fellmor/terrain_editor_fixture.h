// The terrain editor started as its main routine starts it, on the headless screen with the
// software device, for the editor's suites and its benchmarks. Each test gets a start folder of
// its own that holds the build's default level, object package and pointer icon, and can copy
// the build's demo level into it. The clock is faked and moves on at every read, so the frame
// loop's wait for a tick ends at once, and the splash box does not wait.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/shell_services.h"
#include "engine/device/driver_table.h"
#include "level/level_loading.h"
#include "level/level_settings.h"
#include "platform/dsound/audio_output.h"
#include "platform/win32/headless/headless.h"
#include "render/renderer.h"
#include "platform/win32/timing.h"
#include "platform/win32/windows.h"
#include "shell/device_dialog.h"
#include "shell/program_entry.h"
#include "shell/shell_resources.h"
#include "support/jmx_builder.h"
#include "support/level_folder.h"
#include "support/test_folder.h"
#include "tools/fellmor/fellmor_program.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/start_folder_content.h"
#include "tools/fellmor/terrain_editor_main.h"
#include "tools/fellmor/terrain_editor_state.h"

// Clock steps of the fake clock, in nanoseconds a read.
#define TERRAIN_EDITOR_CLOCK_STEP 2'000'000

namespace terrain_editor_fixture {

inline void NoSplashWait(DWORD) {}

// A start folder of its own under the test folder, with the build's start-folder content
// linked into it.
inline std::string MakeStartFolder(const std::string& name) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(TestFolder()) / name;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder);
    const fs::path program = FELLMOR_PROGRAM_DIR;
    // The default level is only read; the packages folder is the test's own, so that tests can
    // add packages to it.
    fs::create_directory_symlink(program / CONTENT_DEFAULT_LEVEL, folder / CONTENT_DEFAULT_LEVEL,
                                 ec);
    fs::create_directories(folder / CONTENT_PACKAGES);
    fs::create_symlink(program / CONTENT_PACKAGES / CONTENT_OBJECT_PACKAGE,
                       folder / CONTENT_PACKAGES / CONTENT_OBJECT_PACKAGE, ec);
    fs::create_symlink(program / CONTENT_POINTER, folder / CONTENT_POINTER, ec);
    return folder.string();
}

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

// Copies the build's demo level into a folder; the project file's path.
inline std::string CopyDemo(const std::string& into) {
    namespace fs = std::filesystem;
    const fs::path target = fs::path(into) / CONTENT_DEMO_LEVEL;
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::copy(fs::path(FELLMOR_PROGRAM_DIR) / CONTENT_DEMO_LEVEL, target,
             fs::copy_options::recursive);
    return (target / (std::string(CONTENT_DEMO_LEVEL) + ".fmx")).string();
}

} // namespace terrain_editor_fixture

class TerrainEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        SetCurrentDirectory(TestFolder().c_str());
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        startFolder = terrain_editor_fixture::MakeStartFolder(std::string(test->test_suite_name()) +
                                                              "." + test->name());
        module = terrain_editor_fixture::StartTerrainEditor(startFolder);
        ASSERT_NE(module, nullptr);
        window = shellState.mainWindow;
        running = true;
    }
    void TearDown() override {
        HeadlessCheckScriptsUsed();
        terrain_editor_fixture::StopTerrainEditor(module, running);
        running = false;
        SetCurrentDirectory(TestFolder().c_str());
    }
    // Sends a menu, pop-up menu or tool-bar command to the main window.
    void Command(int id) { SendMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Writes a level made in code into the folder `name` of the start folder, its packages into
    // the start folder's packages and a project file naming the folder; the project's path.
    std::string WriteLevel(const std::string& name, LevelFolder level) {
        level.packagesFolder = startFolder + "/packages";
        const std::string folder = startFolder + "/" + name;
        auto settings = level.settings;
        level.settings = [settings, name, folder](LEVEL_SETTINGS& s) {
            if (settings) settings(s);
            snprintf(s.levelName, sizeof s.levelName, "%s", name.c_str());
            snprintf(s.levelFolder, sizeof s.levelFolder, "%s", folder.c_str());
        };
        EXPECT_TRUE(WriteLevelFolder(folder, level));
        WriteFileBytes(folder + "/" + name + ".fmx", name + "\r\n" + folder + "\r\n");
        return folder + "/" + name + ".fmx";
    }
    // Writes a level made in code and opens it; true when it opened.
    bool OpenLevel(const std::string& name, const LevelFolder& level) {
        return LoadProject(WriteLevel(name, level).c_str()) == 1;
    }
    // Opens a copy of the demo level in the start folder; true when it opened.
    bool OpenDemo() {
        const std::string project = terrain_editor_fixture::CopyDemo(startFolder);
        return LoadProject(project.c_str()) == 1;
    }
    // Ends the editor as Exit does; true when the engine reported no leak.
    bool ExitWithoutLeak() {
        Command(40004);
        TerrainEditorFrame();
        EXPECT_EQ(terrainEditor.quit, 1);
        TerrainEditorShutdown();
        running = false;
        return ZD_MemLeaksAtShutdown() == 0;
    }

    std::string startFolder;
    HWND window = nullptr;
    HINSTANCE module = nullptr;
    bool running = false;
};

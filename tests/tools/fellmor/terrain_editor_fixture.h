// The terrain editor's suites: the editor started on the headless screen (terrain_editor_start.h)
// in a start folder of each test's own that holds the build's default level, object package and
// pointer icon, and can copy the build's demo level into it; mouse messages to its view; a level
// of hills with two cubes, and a flat level with objects on it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/scene/camera.h"
#include "level/level_loading.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/windows.h"
#include "shell/shell_resources.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/start_folder_content.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "zdtest/jmx_builder.h"
#include "zdtest/level_folder.h"
#include "zdtest/terrain_editor_start.h"
#include "zdtest/test_folder.h"

namespace terrain_editor_fixture {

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
    for (const char* package : {CONTENT_OBJECT_PACKAGE, CONTENT_CHARACTER_PACKAGE})
        fs::create_symlink(program / CONTENT_PACKAGES / package,
                           folder / CONTENT_PACKAGES / package, ec);
    fs::create_symlink(program / CONTENT_POINTER, folder / CONTENT_POINTER, ec);
    return folder.string();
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
    // Writes a level made in code into the folder `name` of the start folder (or into `in`, when
    // given), its packages into the start folder's packages and a project file naming the folder;
    // the project's path.
    std::string WriteLevel(const std::string& name, LevelFolder level, std::string in = "") {
        level.packagesFolder = startFolder + "/packages";
        const std::string folder = in.empty() ? startFolder + "/" + name : in;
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
    // Writes a level of 128 cells of rolling heights with two cubes on it, like WriteLevel; the
    // project's path.
    std::string WriteHills(const std::string& name, const std::string& in = "") {
        LevelFolder level;
        level.side = 128;
        level.height = [](int row, int column) { return (row * 7 + column * 3) % 200; };
        level.packages = {CubePackage(name + ".dat", "Cube")};
        level.objects = {{.type = "Cube", .number = 1, .position = {500, 0, 700}},
                         {.type = "Cube", .number = 2, .position = {900, 0, 300}}};
        return WriteLevel(name, level, in);
    }
    // The objects placed in the open level.
    static int InstanceCount() {
        int n = 0;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) ++n;
        return n;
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
        Command(IDM_EXIT);
        TerrainEditorFrame();
        EXPECT_EQ(terrainEditor.quit, 1);
        TerrainEditorShutdown();
        running = false;
        return ZD_MemLeaksAtShutdown() == 0;
    }

    // The client position of a view position given as a share of the view's half sizes from
    // its centre (right and down positive).
    static POINT At(float right, float down) {
        const ZD_VIEWPORT& v = zdEngine.currentViewport;
        const RECT& source = zdEngine.presentSourceRect;
        const RECT& dest = zdEngine.presentDestRect;
        const float vx = v.centreX + right * v.halfWidth, vy = v.centreY + down * v.halfHeight;
        const float sx = (float)(dest.right - dest.left) / (float)(source.right - source.left);
        const float sy = (float)(dest.bottom - dest.top) / (float)(source.bottom - source.top);
        return {(LONG)std::lround((float)dest.left + vx * sx),
                (LONG)std::lround((float)dest.top + vy * sy)};
    }
    // A mouse message at a client position with the keys of its flags.
    void Send(UINT message, WPARAM keys, POINT at) {
        SendMessage(window, message, keys, MAKELPARAM(at.x, at.y));
    }
    // A left or right click with the keys (MK_CONTROL) held. The command chosen from a pop-up
    // menu arrives through the queue, delivered as the frame loop's pump delivers it.
    void Click(POINT at, WPARAM keys = 0) {
        Send(WM_LBUTTONDOWN, MK_LBUTTON | keys, at);
        Send(WM_LBUTTONUP, keys, at);
    }
    void RightClick(POINT at, WPARAM keys = 0) {
        Send(WM_RBUTTONDOWN, MK_RBUTTON | keys, at);
        Send(WM_RBUTTONUP, keys, at);
        HeadlessPump();
    }

    std::string startFolder;
    HWND window = nullptr;
    HINSTANCE module = nullptr;
    bool running = false;
};

// A flat level at height byte 50 with objects placed on it, and a camera pointed at them.
class FlatLevelTest : public TerrainEditorTest {
  public:
    static constexpr float kGround = 50.0f * 24.0f; // the height byte x the height scale

  protected:
    // A flat level of `side` cells, `spacing` world units each; `objects` placed.
    void OpenFlat(int side = 128, int spacing = 1024, std::vector<LevelObject> objects = {},
                  std::vector<LevelPackage> packages = {}) {
        LevelFolder level;
        level.side = side;
        level.height = [](int, int) { return 50; };
        level.settings = [spacing](LEVEL_SETTINGS& s) { s.tileScale = spacing; };
        level.objects = std::move(objects);
        level.packages = std::move(packages);
        ASSERT_TRUE(OpenLevel("Flat", level));
    }
    // Points the camera from `at` to `target` without following its angles, and makes it current.
    static void Aim(const float at[3], const float target[3]) {
        ZD_CAMERA* camera = terrainEditor.camera;
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
        ZD_SetCameraPosition(camera, at[0], at[1], at[2]);
        ZD_SetCameraTarget(camera, target[0], target[1], target[2]);
        ZD_SetCamera(camera);
    }
    static int CentreX() { return (int)zdEngine.currentViewport.centreX; }
    static int CentreY() { return (int)zdEngine.currentViewport.centreY; }
};

// The flat level's ground, for tables outside the tests' bodies.
constexpr float kGround = FlatLevelTest::kGround;

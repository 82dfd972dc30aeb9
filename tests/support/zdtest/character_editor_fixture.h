// The character editor started as its main routine starts it, on the headless screen with the
// software device and a fake clock, for the editor's suites and its benchmarks; and the small
// projects its tests build, made in code in a folder of their own.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/tavrine_program.h"
#include "zdtest/headless_program.h"

// A whole file's text, as the editor wrote it.
inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Starts the editor with `startFolder` as its start folder (the folder of the particle-effect
// templates); returns its resource module, or null when the main window could not be made.
inline HINSTANCE StartHeadlessCharacterEditor(const char* startFolder) {
    return StartHeadlessProgram(tavrineProgram, startFolder, CharacterEditorStartup);
}

// Shuts the editor down when it still runs and removes its window and the fake clock.
inline void StopHeadlessCharacterEditor(HINSTANCE module, bool running) {
    StopHeadlessProgram(module, running ? CharacterEditorShutdown : nullptr);
}

// Small projects' sources written into a folder.
namespace project_sources {

// A segmented character: "%s.zdo" imported from a 3DS box of 4 x 4 quads, 200 units across and
// upright facing the camera, and the motions WALK (the box slides 300 units along x over 30 frames)
// and RUN (it climbs 200 units over 20 frames) as 3DS files of the same box with key tracks.
void WriteSegmentedSources(const std::string& folder, const std::string& name);
// A skinned character: "%s.zdo" (two vertices), "bones.zdo" (bones root and hand), "weights.dat",
// and RUN.zdb and WALK.zdb.
void WriteSkinnedSources(const std::string& folder, const std::string& name);
// A short WAV "step.wav".
void WriteSound(const std::string& folder);
// An MD2 character: "%s.md2", a band of 61 x 6 vertices (366) 600 units wide and 200 high, upright
// and facing the camera once imported, that waves over `frames` frames, its 600 triangles in
// strips; and its skin "%s.pcx", an 8-bit PCX of two colours.
void WriteMd2Sources(const std::string& folder, const std::string& name, int frames);
// The body of a ".zdb" file: one motion's tracks as an ANB file holds them after its name.
std::vector<uint8_t> ZdbBody(int32_t frames, const std::vector<float>& boneXs);

} // namespace project_sources

#ifdef TAVRINE_PROGRAM_DIR
#include <gtest/gtest.h>

#include <filesystem>

#include "tools/scene_view/scene_view.h"
#include "zdtest/test_folder.h"

// The editor started on the headless screen in the program's folder of the build (with its
// particle-effect templates), each test with a fresh project folder of its own.
class CharacterEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        SetCurrentDirectory(TestFolder().c_str());
        folder = TestFolder() + "/" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        module = StartHeadlessCharacterEditor(TAVRINE_PROGRAM_DIR);
        ASSERT_NE(module, nullptr);
        window = shellState.mainWindow;
        running = true;
    }
    void TearDown() override {
        HeadlessCheckScriptsUsed();
        StopHeadlessCharacterEditor(module, running);
        running = false;
        SetCurrentDirectory(TestFolder().c_str());
    }
    // Sends a menu or tool-bar command to the main window.
    void Command(int id) { SendMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
    // Frames of the preview loop; the last one presented.
    const HeadlessFrame* RunFrames(int frames) {
        for (int i = 0; i < frames; ++i) CharacterEditorFrame();
        return HeadlessLastFrame(window);
    }

    std::string folder; // the project folder of the test
    HWND window = nullptr;
    HINSTANCE module = nullptr;
    bool running = false;
};
#endif

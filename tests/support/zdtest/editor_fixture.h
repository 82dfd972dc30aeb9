// The object editor started as its main routine starts it, on the headless screen with the
// software device, for the editor's suites.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "zdtest/headless_editor.h"
#include "zdtest/test_folder.h"

class ObjectEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        SetCurrentDirectory(TestFolder().c_str());
        module = StartHeadlessEditor(MORVANE_PROGRAM_DIR);
        ASSERT_NE(module, nullptr);
        window = shellState.mainWindow;
        running = true;
    }
    void TearDown() override {
        HeadlessCheckScriptsUsed();
        StopHeadlessEditor(module, running);
        running = false;
        SetCurrentDirectory(TestFolder().c_str());
    }
    // The folder the editor starts in: the program's own in the build, with the light icon.
    static std::string StartFolder() { return MORVANE_PROGRAM_DIR; }
    // Sends a menu or tool-bar command to the main window.
    void Command(int id) { SendMessage(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    HWND window = nullptr;
    HINSTANCE module = nullptr;
    bool running = false;
};

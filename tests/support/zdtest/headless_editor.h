// The object editor started on the headless screen as its main routine starts it, for its test
// suites and its benchmark: the program's main window with the control bar, the engine on the
// software device, the camera, the head light, sound and characters.
#pragma once

#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_program.h"
#include "tools/morvane/object_editor_main.h"
#include "zdtest/headless_program.h"

// Makes the editor's main window as the shell does before the editor's main routine runs;
// returns its resource module, or null when the window could not be made.
inline HINSTANCE MakeHeadlessEditorWindow() {
    return MakeHeadlessProgramWindow(morvaneProgram);
}

// Starts the editor with `startFolder` (the folder of its light icon) as its start folder;
// returns its resource module, or null when the main window could not be made.
inline HINSTANCE StartHeadlessEditor(const char* startFolder) {
    return StartHeadlessProgram(morvaneProgram, startFolder, ObjectEditorStartup);
}

// Shuts the editor down when it still runs and removes its window and the fake clock.
inline void StopHeadlessEditor(HINSTANCE module, bool running) {
    StopHeadlessProgram(module, running ? ObjectEditorShutdown : nullptr);
}

// A program started on the headless screen as its main routine starts it, for the editors'
// suites and benchmarks: the shell's start of a program driven without its main routine (main
// window, engine settings, links and driver table at their start values, a fake clock that moves
// on at every read), on a headless screen with nothing recorded or queued.
#pragma once

#include <string>

#include "platform/win32/headless/headless.h"
#include "shell/program_entry.h"

// Makes the program's main window as the shell does before the program's main routine runs;
// returns its resource module, or null when the window could not be made.
inline HINSTANCE MakeHeadlessProgramWindow(const SHELL_PROGRAM& program) {
    HeadlessReset();
    return OpenProgramWindow(program);
}

// Makes the main window, then runs the program's start-up with the program's folder inside
// `startFolder` as its start folder; returns its resource module, or null when the main window
// could not be made (the start-up does not run then).
inline HINSTANCE StartHeadlessProgram(const SHELL_PROGRAM& program, const std::string& startFolder,
                                      void (*startup)()) {
    HeadlessReset();
    return StartProgramWindow(program, startFolder, startup);
}

// Runs the program's shut-down when one is given (null for a program that is no longer running),
// then removes its windows, its window class and the fake clock.
inline void StopHeadlessProgram(HINSTANCE module, void (*shutdown)()) {
    if (shutdown) shutdown();
    HeadlessDestroyAllWindows();
    CloseProgramWindow(module);
}

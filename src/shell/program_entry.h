// Program entry: the window class and main window every program shares, the splitting of the
// command line, and the record through which a program tells the shell its own values and the
// routines of its own that the shell calls.
#pragma once

#include <string>

#include "engine/math/math_types.h"
#include "platform/win32/windows.h"

// One entry of a program's tool-bar tooltips: the text shown for a command's button.
struct SHELL_TOOLTIP {
    int command;
    const char* text;
};

// What the shared skeleton needs to know of the program it runs. Routines left null do nothing.
struct SHELL_PROGRAM {
    const char* moduleName = nullptr;            // its resource tables' registered name
    const ZdResources* (*resources)() = nullptr; // its resource tables, made on first use
    const char* title = nullptr;
    int width = 0; // outer size of the main window, pixels
    int height = 0;
    UINT classStyle = 0;
    int initializeCom = 0; // COM is initialised around the main routine
    int (*mainRoutine)(int argumentCount, char** arguments) = nullptr;
    WNDPROC windowProcedure = nullptr;    // null: MainWndProc
    const char* helpFile = nullptr;       // opened by Help > Contents, "name.chm>window type"
    const char* webPageAddress = nullptr; // the about box's web page; null: none
    // The tool bar (bitmap 119 holds one image per entry) and the tooltips of its buttons.
    const TBBUTTON* toolbarButtons = nullptr;
    int toolbarButtonCount = 0;
    const SHELL_TOOLTIP* tooltips = nullptr;
    int tooltipCount = 0;
    // What MainWndProc hands on: menu and tool-bar commands, the mouse in the view, the binding
    // of the modeless dialog procedures at creation, and the program's own teardown when the
    // window is closed (the process ends right after it).
    void (*command)(HWND window, int id, HWND control, int notification) = nullptr;
    void (*mouseMove)(HWND window, int x, int y, WPARAM keys) = nullptr;
    void (*leftButtonDown)(HWND window, int x, int y, WPARAM keys) = nullptr;
    void (*leftButtonUp)(HWND window, int x, int y, WPARAM keys) = nullptr;
    void (*rightButtonDown)(HWND window, int x, int y, WPARAM keys) = nullptr;
    void (*rightButtonUp)(HWND window, int x, int y, WPARAM keys) = nullptr;
    void (*bindModelessDialogs)() = nullptr;
    void (*closing)() = nullptr;
};

// Sizes of the command-line copy and of the argument vector.
#define SHELL_COMMAND_LINE_SIZE 1024
#define SHELL_MAX_ARGUMENTS 32

// The shell's state, one set per program.
struct SHELL_STATE {
    HINSTANCE instance;
    HWND mainWindow;
    HWND rebar;
    HWND toolbar;
    HWND environmentSheet; // the modeless "Environment Properties" sheet while it exists
    char commandLine[SHELL_COMMAND_LINE_SIZE];
    char* arguments[SHELL_MAX_ARGUMENTS];
    ZD_VECTOR groundForward; // the current camera's axes in the ground plane
    ZD_VECTOR groundSide;
    float groundRoll; // that camera's roll in degrees: how far its picture is turned
};

extern SHELL_STATE shellState;
// The program being run; set before WinMain.
extern const SHELL_PROGRAM* shellProgram;

// The entry point: main window, command line, start folder, the program's main routine (inside
// COM when the program asks for it), then the window is destroyed. Always returns 0.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);
// Registers "ZDClass" and creates, shows and focuses the main window: 1, or 0 on failure.
int InitMainWindow(HINSTANCE instance, int showCommand);
// Cuts a copy of the command line into at most 32 arguments, in place. Blanks separate the
// arguments and quotes do not group them: a leading quote is dropped, a closing one kept. The
// program path may hold blanks up to its last backslash.
char** SplitCommandLine(const char* text, int* count);

// The process arguments as one command line, each argument that holds a blank (or nothing)
// in quotes.
std::string JoinCommandLine(int argumentCount, char** arguments);
// Runs a program: registers its resources, lets the engine ask the shell for the device,
// registers the renderer with the engine, and calls WinMain with the command line rebuilt from the
// process arguments.
int RunShellProgram(const SHELL_PROGRAM& program, int argumentCount, char** arguments);

// Puts what a new process starts with back for a program started again in the same process (the
// build step that runs an editor, the tests): the engine's record, settings, links and driver
// table at their start values and the shell's state empty. What one run left there (its window
// size and viewport, its settings) would otherwise steer the next run's first steps.
void ResetProgramProcess();

// A program driven without its main routine (the build step that runs the character editor, the
// tests) reads a fake clock that moves on this many nanoseconds at every read, so that a frame
// loop's wait for a tick ends at once.
#define SHELL_FAKE_CLOCK_STEP 2'000'000
// Makes a program's main window as WinMain does, on the screen installed, for a program driven
// without its main routine: ResetProgramProcess, the program's resources registered, the device
// dialog ready for engine start-up and the fake clock installed. Returns the resource module, or
// null (and no fake clock) when the window could not be made.
HINSTANCE OpenProgramWindow(const SHELL_PROGRAM& program);
// OpenProgramWindow, then the program's start-up as if it ran from `startFolder` (its start
// folder); null, and no start-up, when the window could not be made.
HINSTANCE StartProgramWindow(const SHELL_PROGRAM& program, const std::string& startFolder,
                             void (*startup)());
// Undoes OpenProgramWindow once the program's own shut-down has run: destroys the main window
// while it is open, removes the window class and the fake clock, and puts the shell's state and
// the driver table back.
void CloseProgramWindow(HINSTANCE module);

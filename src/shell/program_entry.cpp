// Program entry: WinMain, the main window and the command line.
#include "shell/program_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "platform/win32/timing.h"
#include "render/renderer.h"
#include "shell/device_dialog.h"
#include "shell/main_window.h"
#include "shell/shell_resources.h"

SHELL_STATE shellState;
const SHELL_PROGRAM* shellProgram;

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
    if (!InitMainWindow(instance, showCommand)) return 0;
    int count = 0;
    char** arguments = SplitCommandLine(commandLine, &count);
    // The start folder is the executable's own: argument 0 may not name it (a program started
    // through a link or by a bare name).
    char programPath[MAX_PATH] = "";
    GetModuleFileName(nullptr, programPath, sizeof(programPath));
    ZD_InitializePaths(programPath);
    const bool com = shellProgram->initializeCom != 0;
    if (com) CoInitialize(nullptr);
    shellProgram->mainRoutine(count, arguments);
    if (com) CoUninitialize();
    DestroyWindow(shellState.mainWindow);
    return 0;
}

int InitMainWindow(HINSTANCE instance, int) {
    shellState.instance = instance;
    WNDCLASS windowClass = {};
    windowClass.style = shellProgram->classStyle;
    windowClass.lpfnWndProc =
        shellProgram->windowProcedure ? shellProgram->windowProcedure : MainWndProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_PROGRAM_ICON));
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    windowClass.lpszMenuName = MAKEINTRESOURCE(IDR_MAIN_MENU);
    windowClass.lpszClassName = SHELL_CLASS_NAME;
    if (!RegisterClass(&windowClass)) return 0;

    HWND window =
        CreateWindowEx(WS_EX_OVERLAPPEDWINDOW, SHELL_CLASS_NAME, shellProgram->title,
                       WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, shellProgram->width,
                       shellProgram->height, nullptr, nullptr, instance, nullptr);
    if (!window) return 0;
    shellState.mainWindow = window;
    ZD_SetWindowHandle(window);
    BringWindowToTop(window);
    SetFocus(window);
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    return 1;
}

char** SplitCommandLine(const char* text, int* count) {
    char** arguments = shellState.arguments;
    if (!text) {
        *count = 0;
        return arguments;
    }
    char* buffer = shellState.commandLine;
    // The copy is bounded; only the first 1022 characters are ever looked at.
    snprintf(buffer, SHELL_COMMAND_LINE_SIZE, "%s", text);
    char* end = buffer + std::min<size_t>(strlen(buffer), SHELL_COMMAND_LINE_SIZE - 2);
    *end = 0;

    // The program path runs to the first blank after its last backslash; quotes on the way end
    // it where they stand.
    char* p = end;
    while (p > buffer && *p != '\\') --p;
    while (p < end && *p != ' ') {
        if (*p == '"') *p = 0;
        ++p;
    }
    if (p < end) {
        *p++ = 0;
        if (p < end && *p == '"') *p++ = 0;
    }
    char* first = buffer;
    while (*first == '"') ++first;
    arguments[0] = first;
    int n = 1;

    while (n < SHELL_MAX_ARGUMENTS) {
        while (p < end && (*p == ' ' || *p == 0)) ++p;
        if (p >= end) break;
        while (p < end && *p == '"') ++p;
        if (p >= end) break;
        arguments[n++] = p;
        if (n == SHELL_MAX_ARGUMENTS) break; // the last entry keeps the rest of the line
        while (p < end && *p != ' ' && *p != 0) ++p;
        if (p < end && *p == ' ') {
            *p++ = 0;
            if (p < end && *p == '"') *p++ = 0;
        }
    }
    *count = n;
    return arguments;
}

std::string JoinCommandLine(int argumentCount, char** arguments) {
    std::string line;
    for (int i = 0; i < argumentCount; ++i) {
        const char* argument = arguments[i] ? arguments[i] : "";
        if (i > 0) line += ' ';
        const bool quote = !*argument || strchr(argument, ' ');
        if (quote) line += '"';
        line += argument;
        if (quote) line += '"';
    }
    return line;
}

namespace {

// Makes `program` the shell's program with its resources registered (once a process) and lets
// engine start-up ask the device dialog; returns the resource module.
HINSTANCE TakeProgram(const SHELL_PROGRAM& program) {
    shellProgram = &program;
    HINSTANCE module = GetModuleHandle(program.moduleName);
    if (!module) module = ZdRegisterModule(program.moduleName, program.resources());
    RegisterDeviceDialog();
    return module;
}

} // namespace

int RunShellProgram(const SHELL_PROGRAM& program, int argumentCount, char** arguments) {
    HINSTANCE module = TakeProgram(program);
    ZdSetProgramModule(module);
    // The renderer's links build the shading tables when engine start-up sets the display mode.
    ZD_RegisterRenderer();
    std::string line = JoinCommandLine(argumentCount, arguments);
    return WinMain(module, nullptr, line.data(), SW_SHOWNORMAL);
}

void ResetProgramProcess() {
    zdEngine = ZD_ENGINE_STATE{};
    zdSettings = ZD_SETTINGS{};
    zdDeviceLinks = ZD_DEVICE_LINKS{};
    zdShellLinks = ZD_SHELL_LINKS{};
    ZD_ResetDriverTable();
    shellState = SHELL_STATE{};
}

HINSTANCE OpenProgramWindow(const SHELL_PROGRAM& program) {
    ResetProgramProcess();
    ZdInstallFakeClock();
    ZdSetFakeClockReadHook([] { ZdAdvanceFakeClock(SHELL_FAKE_CLOCK_STEP); });
    HINSTANCE module = TakeProgram(program);
    if (InitMainWindow(module, SW_SHOWNORMAL)) return module;
    ZdRemoveFakeClock();
    return nullptr;
}

HINSTANCE StartProgramWindow(const SHELL_PROGRAM& program, const std::string& startFolder,
                             void (*startup)()) {
    HINSTANCE module = OpenProgramWindow(program);
    if (!module) return nullptr;
    ZD_InitializePaths((startFolder + "/" + program.moduleName).c_str());
    startup();
    return module;
}

void CloseProgramWindow(HINSTANCE module) {
    if (shellState.mainWindow && IsWindow(shellState.mainWindow))
        DestroyWindow(shellState.mainWindow);
    UnregisterClass(SHELL_CLASS_NAME, module);
    shellState = SHELL_STATE{};
    ZD_ResetDriverTable();
    ZdRemoveFakeClock();
}

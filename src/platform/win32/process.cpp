// Process services: the single exit path, message boxes and debugger output.
#include "platform/win32/process.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
ZdExitHook g_exitHook = nullptr;
ZdMessageBoxHandler g_messageBox = nullptr;
DWORD g_lastError = 0;
} // namespace

DWORD GetLastError() { return g_lastError; }

void SetLastError(DWORD error) { g_lastError = error; }

void ZdSetExitHook(ZdExitHook hook) { g_exitHook = hook; }

void ExitProcess(UINT exitCode) {
    if (g_exitHook) g_exitHook(exitCode);
    fflush(nullptr);
    // Like the Windows call, this ends the process without running the program's destructors.
    _exit((int)exitCode);
}

void ZdSetMessageBoxHandler(ZdMessageBoxHandler handler) { g_messageBox = handler; }

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    if (g_messageBox) return g_messageBox(owner, text, caption, type);
    // No backend yet: say it on standard error and answer as if the first button was pressed.
    fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    UINT buttons = type & 0xf;
    if (buttons == MB_YESNO || buttons == MB_YESNOCANCEL) return IDYES;
    if (buttons == MB_ABORTRETRYIGNORE) return IDABORT;
    if (buttons == MB_RETRYCANCEL) return IDRETRY;
    return IDOK;
}

void OutputDebugString(LPCSTR text) {
    // Debugger output is invisible unless someone asks for it.
    if (text && getenv("ZD_DEBUG_OUTPUT")) fputs(text, stderr);
}

void ZdPinNumericLocale() { setlocale(LC_NUMERIC, "C"); }

// The main window procedure.
#include "shell/main_window.h"

#include "engine/core/engine_state.h"
#include "shell/control_bar.h"
#include "shell/device_resize.h"
#include "shell/program_entry.h"

namespace {

// Hands a mouse message to one of the program's view handlers: signed 16-bit client
// coordinates, the key flags in wParam.
LRESULT ToMouseHandler(void (*handler)(HWND, int, int, WPARAM), HWND window, WPARAM wParam,
                       LPARAM lParam) {
    if (handler) handler(window, (short)LOWORD(lParam), (short)HIWORD(lParam), wParam);
    return 0;
}

} // namespace

void UpdateViewRectangle(HWND window) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    zdEngine.presentSourceRect = client;
    zdEngine.presentDestRect = client;
    // The view begins where the control bar ends, its border included: a fixed margin below the
    // bar's rows would leave a strip of the window's black between the two.
    RECT bar = {0, 0, 0, 0};
    if (shellState.rebar && GetWindowRect(shellState.rebar, &bar))
        zdEngine.presentDestRect.top += bar.bottom - bar.top;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const SHELL_PROGRAM& program = *shellProgram;
    switch (message) {
    case WM_CREATE:
        if (!CreateRebar(window)) MessageBox(nullptr, "Could not create rebar.", nullptr, MB_OK);
        if (program.bindModelessDialogs) program.bindModelessDialogs();
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        break;
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
        MoveWindow(shellState.rebar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        if (zdSettings.windowed) {
            UpdateViewRectangle(window);
            ResizeDevice(zdEngine.presentSourceRect.right, zdEngine.presentSourceRect.bottom);
        }
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) SetForegroundWindow(window);
        return 0;
    case WM_PAINT: {
        // The frame loop draws the client area.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 1;
    }
    case WM_CLOSE:
        if (IsWindow(shellState.environmentSheet)) DestroyWindow(shellState.environmentSheet);
        if (program.closing) program.closing();
        DestroyWindow(window);
        ExitProcess(1);
    case WM_SETCURSOR:
        if (!zdSettings.windowed) SetCursor(nullptr);
        break;
    case WM_NOTIFY:
        return ToolbarTooltip(window, wParam, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
        return 0;
    case WM_COMMAND:
        if (program.command) program.command(window, LOWORD(wParam), (HWND)lParam, HIWORD(wParam));
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are the system's own.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE) return (LRESULT)window;
        break;
    case WM_MOUSEMOVE:
        return ToMouseHandler(program.mouseMove, window, wParam, lParam);
    case WM_LBUTTONDOWN:
        return ToMouseHandler(program.leftButtonDown, window, wParam, lParam);
    case WM_LBUTTONUP:
        return ToMouseHandler(program.leftButtonUp, window, wParam, lParam);
    case WM_RBUTTONDOWN:
        return ToMouseHandler(program.rightButtonDown, window, wParam, lParam);
    case WM_RBUTTONUP:
        return ToMouseHandler(program.rightButtonUp, window, wParam, lParam);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

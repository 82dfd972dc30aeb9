// A window class that records its messages, for tests of message order and notifications.
#include "zdtest/message_log.h"

namespace {

// Stays empty until SetLogHook is called, and it is shared by every window of the logging class.
LogHook g_hook;

LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The notify code is copied now because lParam points at the sender's header, which exists
    // only during this call.
    UINT code = message == WM_NOTIFY && lParam ? ((const NMHDR*)lParam)->code : 0;
    // Messages are logged before the hook runs, so a message the hook answers still appears in the
    // log.
    MessageLog().push_back({window, message, wParam, lParam, code});
    LRESULT result = 0;
    if (g_hook && g_hook(window, message, wParam, lParam, result)) return result;
    return DefWindowProc(window, message, wParam, lParam);
}

} // namespace

std::vector<LoggedMessage>& MessageLog() {
    static std::vector<LoggedMessage> log;
    return log;
}

void SetLogHook(LogHook hook) {
    g_hook = std::move(hook);
}

LPCSTR LoggingClass() {
    // The class is registered at most once in the process, and later calls just return its name.
    static bool registered = false;
    if (!registered) {
        WNDCLASS wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = "ZdTestLog";
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
        RegisterClass(&wc);
        registered = true;
    }
    return "ZdTestLog";
}

std::vector<UINT> LoggedCodes(HWND window) {
    std::vector<UINT> codes;
    for (const LoggedMessage& m : MessageLog())
        if (!window || m.window == window) codes.push_back(m.message);
    return codes;
}

std::vector<std::pair<int, int>> LoggedCommands() {
    std::vector<std::pair<int, int>> commands;
    for (const LoggedMessage& m : MessageLog())
        if (m.message == WM_COMMAND) commands.emplace_back(LOWORD(m.wParam), HIWORD(m.wParam));
    return commands;
}

std::vector<UINT> LoggedNotifications() {
    std::vector<UINT> codes;
    for (const LoggedMessage& m : MessageLog())
        if (m.message == WM_NOTIFY) codes.push_back(m.notifyCode);
    return codes;
}

HWND CreateLoggingWindow(LPCSTR title, int width, int height) {
    // The window has no parent, is placed at (10, 10) and is visible as soon as it is created.
    HWND window = CreateWindowEx(0, LoggingClass(), title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                 width, height, nullptr, nullptr, nullptr, nullptr);
    return window;
}

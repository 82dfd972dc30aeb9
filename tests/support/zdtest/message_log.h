// Test helpers for the window layer: a window class whose procedure records every message it
// gets, and a filter for the notifications a parent receives.
#pragma once

#include <functional>
#include <vector>

#include "platform/win32/windows.h"

struct LoggedMessage {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT notifyCode; // the code of a WM_NOTIFY, read while its header still exists
};

// Every message the logging class received, in order.
std::vector<LoggedMessage>& MessageLog();
// Extra handling a test adds to the logging class (after the message is recorded); return true
// with `result` set to answer the message instead of DefWindowProc.
using LogHook = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;
void SetLogHook(LogHook hook);
// The logging class, registered once: "ZdTestLog".
LPCSTR LoggingClass();
// Just the message codes of the log, optionally only those for one window.
std::vector<UINT> LoggedCodes(HWND window = nullptr);
// The WM_COMMAND notifications in the log: (control id, code) pairs.
std::vector<std::pair<int, int>> LoggedCommands();
// The WM_NOTIFY codes in the log.
std::vector<UINT> LoggedNotifications();
// A top-level window of the logging class, shown.
HWND CreateLoggingWindow(LPCSTR title = "Log", int width = 400, int height = 300);

// The message queue of the one thread: posted messages in order, then WM_QUIT, then WM_PAINT
// for windows that need painting. PeekMessage never blocks; GetMessage asks the backend to wait.
#include <cstdio>

#include "platform/win32/process.h"
#include "platform/win32/timing.h"
#include "platform/win32/window_records.h"

namespace {

// A message filter of 0, 0 takes everything.
bool InRange(UINT message, UINT first, UINT last) {
    if (first == 0 && last == 0) return true;
    return message >= first && message <= last;
}

// A filter window takes its own messages and those of its descendants; (HWND)-1 takes only
// messages posted to no window.
bool ForWindow(HWND target, HWND filter) {
    if (!filter) return true;
    if (filter == (HWND)(LONG_PTR)-1) return target == nullptr;
    return target == filter || IsChild(filter, target);
}

// The next window that needs painting, as a WM_PAINT message.
bool TakePaint(LPMSG msg, HWND filter, UINT first, UINT last, bool remove) {
    if (!InRange(WM_PAINT, first, last)) return false;
    ZdWindowSystem& s = ZdWin();
    HWND found = nullptr;
    s.windows.ForEach([&](ZdWindow* w) {
        if (!found && w->needsPaint && !w->destroying && ZdReallyVisible(w->handle) &&
            ForWindow(w->handle, filter))
            found = w->handle;
    });
    if (!found) return false;
    // Taken once per invalidation, so a procedure that never validates cannot spin the loop.
    if (remove) ZdFindWindow(found)->needsPaint = false;
    *msg = {found, WM_PAINT, 0, 0, GetTickCount(), s.cursor};
    return true;
}

// The character a key makes, or 0.
char KeyCharacter(WPARAM key) {
    bool shift = (ZdWin().keys[VK_SHIFT] & 0x80) != 0;
    if (key >= 'A' && key <= 'Z') return shift ? (char)key : (char)(key - 'A' + 'a');
    if (key >= '0' && key <= '9') return (char)key;
    switch (key) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return 0x08;
    }
    return 0;
}

// A key message taken from the queue sets the key's state, so GetKeyState answers as of the
// message being handled: a Shift pressed before Tab is down while the Tab is handled.
void TakeKeyState(const MSG& msg) {
    bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    bool up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if ((!down && !up) || msg.wParam > 255) return;
    BYTE& state = ZdWin().keys[msg.wParam];
    if (down && !(state & 0x80)) state = (BYTE)((state | 0x80) ^ 1);
    if (up) state &= (BYTE)~0x80;
}

} // namespace

BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    ZdWindowSystem& s = ZdWin();
    if (!msg) return FALSE;
    if (s.backend && s.backend->pollInput) s.backend->pollInput();
    bool take = (remove & PM_REMOVE) != 0;
    for (auto it = s.queue.begin(); it != s.queue.end(); ++it) {
        if (!ForWindow(it->hwnd, window) || !InRange(it->message, first, last)) continue;
        *msg = *it;
        if (take) {
            s.queue.erase(it);
            s.messagePos = msg->pt;
            s.messageTime = msg->time;
            TakeKeyState(*msg);
        }
        return TRUE;
    }
    if (s.quitPosted && !window && InRange(WM_QUIT, first, last)) {
        *msg = {nullptr, WM_QUIT, (WPARAM)s.quitCode, 0, GetTickCount(), s.cursor};
        if (take) s.quitPosted = false;
        return TRUE;
    }
    return TakePaint(msg, window, first, last, take) ? TRUE : FALSE;
}

BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last) {
    if (!msg) return -1;
    if (window && !ZdFindWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    for (;;) {
        if (PeekMessage(msg, window, first, last, PM_REMOVE)) return msg->message != WM_QUIT;
        if (!ZdWaitForInput(ZdTopModal())) {
            // Nothing will ever arrive: end the caller's loop instead of hanging.
            *msg = {nullptr, WM_QUIT, 0, 0, GetTickCount(), ZdWin().cursor};
            return 0;
        }
    }
}

BOOL WaitMessage() {
    MSG msg;
    while (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
        if (!ZdWaitForInput(ZdTopModal())) return FALSE;
    return TRUE;
}

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    char c = KeyCharacter(msg->wParam);
    if (!c) return FALSE;
    // The character message comes next, ahead of anything posted meanwhile.
    MSG chr = *msg;
    chr.message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    chr.wParam = (WPARAM)(BYTE)c;
    ZdWin().queue.push_front(chr);
    return TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd) return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    WNDPROC proc = w->proc;
    ZdCallScope scope;
    return proc(window, message, wParam, lParam);
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ZdWindowSystem& s = ZdWin();
    if (window && !ZdFindWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    s.queue.push_back({window, message, wParam, lParam, GetTickCount(), s.cursor});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    ZdWin().quitPosted = true;
    ZdWin().quitCode = exitCode;
}

LRESULT CallWindowProc(WNDPROC previous, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!previous) return 0;
    ZdCallScope scope;
    return previous(window, message, wParam, lParam);
}

DWORD GetMessagePos() {
    POINT p = ZdWin().messagePos;
    return (DWORD)MAKELONG((WORD)(SHORT)p.x, (WORD)(SHORT)p.y);
}

LONG GetMessageTime() {
    return (LONG)ZdWin().messageTime;
}

SHORT GetKeyState(int key) {
    if (key < 0 || key > 255) return 0;
    BYTE state = ZdWin().keys[key];
    return (SHORT)(((state & 0x80) ? 0x8000 : 0) | (state & 1));
}

SHORT GetAsyncKeyState(int key) {
    return (SHORT)(GetKeyState(key) & 0x8000);
}

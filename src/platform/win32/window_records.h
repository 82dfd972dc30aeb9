// Inside the window layer: the window and class records, the layer's global state and the
// helpers its modules share. Not for the programs; they use the Win32-style calls.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/handle_table.h"
#include "platform/win32/window.h"
#include "platform/win32/window_backend.h"

// What the user can do to a control of a built-in class (null: nothing of that kind).
struct ZdControlActions {
    BOOL (*click)(HWND control);
    BOOL (*typeText)(HWND control, LPCSTR text);
    BOOL (*selectItem)(HWND control, int index);
    BOOL (*dragTo)(HWND control, int position);
    BOOL (*pressArrow)(HWND control, BOOL up);
    BOOL (*pressButton)(HWND control, int command);
    BOOL (*clickItem)(HWND control, HTREEITEM item, BOOL rightButton);
    BOOL (*activatePage)(HWND control, int index);
};

struct ZdWindowClass {
    std::string name;
    UINT style;
    WNDPROC proc;
    int classExtra;
    int windowExtra;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    HBRUSH background;
    LPCSTR menuName; // as registered: MAKEINTRESOURCE or the caller's string
    std::string menuNameText;
    ATOM atom;
    bool system;
    int windowCount;
    const ZdControlActions* actions;
};

// What a dialog window keeps besides its window longs (DWLP_*).
struct ZdDialogInfo {
    INT_PTR result = 0;
    bool ended = false;
    bool modal = false;
    HWND disabledOwner = nullptr; // the owner a modal dialog disabled, enabled again at its end
    int templateId = 0;
    HINSTANCE module = nullptr;
    HWND lastFocus = nullptr;
    std::string font = "MS Sans Serif"; // the template's font
    int points = 8;
    int baseX = 6; // dialog base units of the template's font
    int baseY = 13;
    UINT defaultId = 0;
};

struct ZdWindow {
    HWND handle = nullptr;
    ZdWindowClass* windowClass = nullptr;
    HINSTANCE instance = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    HWND parent = nullptr; // child windows
    HWND owner = nullptr;  // top-level windows
    std::vector<HWND> children;
    UINT_PTR id = 0;
    HMENU menu = nullptr;
    RECT rect{};        // screen coordinates for top-level windows, parent client ones for children
    RECT restoreRect{}; // the rectangle to return to after maximising
    HWND notify = nullptr; // the window common controls notify (the creator's parent or owner)
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;
    bool destroying = false;
    bool everVisible = false;
    bool needsPaint = false;
    // Private state of a control's procedure, freed with the window.
    void* controlState = nullptr;
    const void* controlTag = nullptr;
    void (*freeControlState)(void*) = nullptr;
    std::shared_ptr<ZdDialogInfo> dialog;
};

struct ZdWindowSystem {
    ZdHandleTable<ZdWindow> windows{ZD_HANDLE_WINDOW};
    std::vector<std::unique_ptr<ZdWindowClass>> classes;
    ATOM nextAtom = 0xC000;
    std::vector<HWND> topLevel; // top of the z-order first
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
    std::deque<MSG> queue;
    bool quitPosted = false;
    int quitCode = 0;
    POINT cursor{0, 0};
    POINT messagePos{0, 0};
    DWORD messageTime = 0;
    int cursorCount = 0;
    BYTE keys[256] = {};
    int screenWidth = 1024;
    int screenHeight = 768;
    std::vector<std::unique_ptr<ZdWindow>> graveyard;
    int callDepth = 0;
    std::vector<HWND> modalStack;
    const ZdWindowBackend* backend = nullptr;
    bool systemClassesRegistered = false;
};

ZdWindowSystem& ZdWin();

// The record of a live window, or null for a stale or foreign handle.
ZdWindow* ZdFindWindow(HWND window);

// Keeps records of windows destroyed during a call alive until the outermost call returns.
struct ZdCallScope {
    ZdCallScope();
    ~ZdCallScope();
};

// The class a window of `instance` gets for this name (also an atom as MAKEINTATOM).
ZdWindowClass* ZdFindClass(LPCSTR name, HINSTANCE instance);
// Registers the built-in control classes once.
void ZdRegisterSystemClasses();
// Class registration for the built-in controls.
void ZdRegisterSystemClass(LPCSTR name, WNDPROC proc, UINT style, int windowExtra,
                           const ZdControlActions* actions);
// Records why a user action could not be done; returns FALSE for the caller to pass on.
BOOL ZdUserFailed(const char* format, ...);
// True when a user could act on the window now; otherwise says why through ZdUserFailed.
bool ZdUserCanReach(HWND window);

// Tells the backend what changed.
void ZdNotifyChanged(HWND window, UINT changes);

// Non-client insets (left, top, right, bottom) of a window with these styles.
RECT ZdNonClientInsets(DWORD style, DWORD exStyle, bool hasMenu);
// The pseudo handle of the desktop (the screen); not a window of the table.
#define ZD_DESKTOP_WINDOW ((HWND)(ULONG_PTR)0x10)

// Client rectangle origin in screen coordinates.
POINT ZdClientOrigin(HWND window);

// Moves the keyboard focus and activation as the platform does; used by the focus calls, by
// ShowWindow and by DestroyWindow.
void ZdActivate(HWND window, bool clickActivate);
// The top-level window a window belongs to (itself for a top-level one).
HWND ZdTopLevelOf(HWND window);
// True when the window and every parent are visible.
bool ZdReallyVisible(HWND window);
// Marks the window and its visible descendants as seen by the user.
void ZdMarkSeen(HWND window);

// The innermost modal loop's window, or null.
HWND ZdTopModal();
// Waits for input through the backend; FALSE when none will come.
BOOL ZdWaitForInput(HWND modal);

// Private control state helpers.
void ZdSetControlState(HWND window, const void* tag, void* state, void (*free)(void*));
void* ZdGetControlState(HWND window, const void* tag);

template <class T> T* ZdControlState(HWND window, const void* tag) {
    return static_cast<T*>(ZdGetControlState(window, tag));
}
template <class T> T* ZdNewControlState(HWND window, const void* tag) {
    T* state = new T();
    ZdSetControlState(window, tag, state, [](void* p) { delete static_cast<T*>(p); });
    return state;
}

// Sends WM_COMMAND with a control's notification code to its parent.
void ZdNotifyParent(HWND control, UINT code);
// Sends WM_NOTIFY with a filled header to a window; returns its answer.
LRESULT ZdSendNotify(HWND to, HWND from, UINT code, NMHDR* header);

// Copies text into a caller's buffer of `size` characters with a terminator; returns the count.
int ZdCopyText(const std::string& text, LPSTR buffer, int size);

// The dialog info of a dialog window, or null.
ZdDialogInfo* ZdDialogOf(HWND window);

// The modal message loop of DialogBox and PropertySheet: runs until `finished` says so.
// `isSheet` routes keyboard messages through PSM_ISDIALOGMESSAGE instead of IsDialogMessage.
void ZdRunModalLoop(HWND window, bool (*finished)(HWND), void (*forceEnd)(HWND), bool isSheet);

// The window layer's global state, the backend hook and helpers shared by its modules.
#include <cstring>

#include "platform/win32/window_records.h"

// The window layer's state block.
ZdWindowSystem& ZdWin() {
    // A function-local static, so the block is built on first use and every helper shares this one
    // instance.
    static ZdWindowSystem system;
    return system;
}

ZdWindow* ZdFindWindow(HWND window) {
    // A null handle returns nullptr before the table is consulted.
    if (!window) return nullptr;
    return ZdWin().windows.Find(window);
}

ZdCallScope::ZdCallScope() {
    ++ZdWin().callDepth;
}

ZdCallScope::~ZdCallScope() {
    ZdWindowSystem& s = ZdWin();
    // Only the outermost scope frees records: with two nested scopes, the inner one takes the
    // depth from 2 to 1 and leaves the graveyard alone, and the outer one takes it to 0 and
    // empties it.
    if (--s.callDepth == 0 && !s.graveyard.empty()) {
        // Records of windows destroyed inside the call are freed once nobody can hold them.
        std::vector<std::unique_ptr<ZdWindow>> dead;
        // Swapping leaves the graveyard empty and hands the records to dead, which destroys them
        // at the end of this block.
        dead.swap(s.graveyard);
    }
}

void ZdSetWindowBackend(const ZdWindowBackend* backend) {
    // Stores the pointer itself, so the backend must outlive its use; nullptr makes ZdWaitForInput
    // return FALSE and ZdNotifyChanged do nothing.
    ZdWin().backend = backend;
}

const ZdWindowBackend* ZdGetWindowBackend() {
    return ZdWin().backend;
}

const std::vector<HWND>& ZdModalWindows() {
    return ZdWin().modalStack;
}

std::string ZdWindowText(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    return w ? w->text : std::string();
}

LRESULT ZdAskControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    ZdWindow* w = ZdFindWindow(control);
    // Calls the class procedure directly and returns 0 when the handle is unknown or its class has
    // no procedure.
    if (!w || !w->windowClass->proc) return 0;
    ZdCallScope scope;
    return w->windowClass->proc(control, message, wParam, lParam);
}

void ZdGetMinMaxInfo(HWND window, MINMAXINFO* info) {
    *info = MINMAXINFO{};
    info->ptMaxSize = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    info->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
    // The window's handler may overwrite these defaults through the pointer before this returns.
    SendMessage(window, WM_GETMINMAXINFO, 0, (LPARAM)info);
}

bool ZdWindowEverVisible(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    return w && w->everVisible;
}

HWND ZdTopModal() {
    const std::vector<HWND>& stack = ZdWin().modalStack;
    return stack.empty() ? nullptr : stack.back();
}

BOOL ZdWaitForInput(HWND modal) {
    const ZdWindowBackend* backend = ZdWin().backend;
    if (!backend || !backend->waitInput) return FALSE;
    return backend->waitInput(modal);
}

void ZdNotifyChanged(HWND window, UINT changes) {
    const ZdWindowBackend* backend = ZdWin().backend;
    if (backend && backend->windowChanged && ZdFindWindow(window))
        backend->windowChanged(window, changes);
}

void ZdSetControlState(HWND window, const void* tag, void* state, void (*free)(void*)) {
    ZdWindow* w = ZdFindWindow(window);
    // Ownership of state passes in here: an unknown window frees it at once, and a known one frees
    // its previous state with its previous freer before taking the new one.
    if (!w) {
        free(state);
        return;
    }
    if (w->controlState && w->freeControlState) w->freeControlState(w->controlState);
    w->controlState = state;
    w->controlTag = tag;
    w->freeControlState = free;
}

void* ZdGetControlState(HWND window, const void* tag) {
    ZdWindow* w = ZdFindWindow(window);
    // The tag must match the one stored with the state, so a reader using another tag gets
    // nullptr.
    if (!w || w->controlTag != tag) return nullptr;
    return w->controlState;
}

void ZdNotifyParent(HWND control, UINT code) {
    ZdWindow* w = ZdFindWindow(control);
    if (!w) return;
    HWND parent = GetParent(control);
    if (!parent) return;
    // The low word of wParam carries the control id and the high word the code, so ids above 65535
    // lose their upper bits.
    SendMessage(parent, WM_COMMAND, MAKEWPARAM((WORD)w->id, (WORD)code), (LPARAM)control);
}

LRESULT ZdSendNotify(HWND to, HWND from, UINT code, NMHDR* header) {
    ZdWindow* w = ZdFindWindow(from);
    // The header is filled even when there is no recipient, and an unknown sender gets id 0.
    header->hwndFrom = from;
    header->idFrom = w ? w->id : 0;
    header->code = code;
    if (!to) return 0;
    return SendMessage(to, WM_NOTIFY, header->idFrom, (LPARAM)header);
}

int ZdCopyText(const std::string& text, LPSTR buffer, int size) {
    // Copies at most size - 1 bytes and always terminates: "hello" into a size of 4 gives "hel"
    // and returns 3, the count without the terminator.
    if (!buffer || size <= 0) return 0;
    int n = (int)text.size();
    if (n > size - 1) n = size - 1;
    memcpy(buffer, text.data(), (size_t)n);
    buffer[n] = 0;
    return n;
}

ZdDialogInfo* ZdDialogOf(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    return w ? w->dialog.get() : nullptr;
}

void ZdSetScreenSize(int width, int height) {
    // Each dimension falls back on its own, so (0, 600) gives 1024 by 600.
    ZdWin().screenWidth = width > 0 ? width : 1024;
    ZdWin().screenHeight = height > 0 ? height : 768;
}

int GetSystemMetrics(int index) {
    ZdWindowSystem& s = ZdWin();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXTRACK:
        return s.screenWidth;
    case SM_CYSCREEN:
    case SM_CYMAXTRACK:
        return s.screenHeight;
    case SM_CYFULLSCREEN:
        // Subtracts one caption height of 19, so a height of 768 gives 749; indices not listed in
        // this switch return 0.
        return s.screenHeight - 19;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return 4;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXMIN:
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMIN:
    case SM_CYMINTRACK:
        return 27;
    case SM_CMONITORS:
        return 1;
    }
    return 0;
}

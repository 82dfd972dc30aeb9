// The state of a window once it exists: visibility, enabling, activation and focus, position
// and size, relations to other windows, its text and its window longs.
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "platform/win32/process.h"
#include "platform/win32/window_records.h"

namespace {

// The record of a live window; a stale handle sets the last error.
ZdWindow* Live(HWND window) {
    // The public calls use this instead of ZdFindWindow so that a stale handle also sets the last
    // error.
    ZdWindow* w = ZdFindWindow(window);
    if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

bool IsTopLevel(const ZdWindow* w) {
    // Popups count as top-level too; only WS_CHILD decides.
    return !(w->style & WS_CHILD);
}

// Puts a top-level window at the top of the z-order.
void RaiseTopLevel(HWND window) {
    auto& order = ZdWin().topLevel;
    auto it = std::find(order.begin(), order.end(), window);
    // A window not in the list, such as a child, or one already at the top leaves the order
    // unchanged.
    if (it == order.end() || it == order.begin()) return;
    order.erase(it);
    order.insert(order.begin(), window);
}

// Reads the window's extra bytes at an offset.
LONG_PTR ReadExtra(const ZdWindow* w, int index, size_t size) {
    // The index plus the access size must fit in the extra bytes. With 8 extra bytes,
    // GetWindowLong at 4 reads bytes 4 to 7, while at 6 it fails with ERROR_INVALID_INDEX and
    // returns 0.
    if (index < 0 || (size_t)index + size > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR value = 0;
    // The 32-bit form reads a LONG and sign-extends it into LONG_PTR.
    if (size == sizeof(LONG_PTR)) {
        memcpy(&value, w->extra.data() + index, size);
    } else {
        LONG v;
        memcpy(&v, w->extra.data() + index, sizeof(v));
        value = v;
    }
    return value;
}

// Writes the window's extra bytes at an offset; returns the old value.
LONG_PTR WriteExtra(ZdWindow* w, int index, LONG_PTR value, size_t size) {
    // ReadExtra sets the error on a bad index. The check is repeated here so nothing is written
    // out of bounds.
    LONG_PTR old = ReadExtra(w, index, size);
    if (index < 0 || (size_t)index + size > w->extra.size()) return 0;
    if (size == sizeof(LONG_PTR)) {
        memcpy(w->extra.data() + index, &value, size);
    } else {
        LONG v = (LONG)value;
        memcpy(w->extra.data() + index, &v, sizeof(v));
    }
    return old;
}

// The window longs shared by the pointer-sized and 32-bit forms.
LONG_PTR SetLong(HWND window, int index, LONG_PTR value, size_t size) {
    ZdWindow* w = Live(window);
    if (!w) return 0;
    LONG_PTR old = 0;
    switch (index) {
    case GWLP_WNDPROC:
        old = (LONG_PTR)w->proc;
        // A zero value leaves the procedure unchanged, but the old one is still returned.
        if (value) w->proc = (WNDPROC)value;
        return old;
    case GWLP_HINSTANCE:
        old = (LONG_PTR)w->instance;
        w->instance = (HINSTANCE)value;
        return old;
    case GWLP_HWNDPARENT:
        old = (LONG_PTR)(IsTopLevel(w) ? w->owner : w->parent);
        // Only a top-level window's owner changes, and a stale value becomes null. For a child,
        // the call just returns the parent.
        if (IsTopLevel(w)) w->owner = ZdFindWindow((HWND)value) ? (HWND)value : nullptr;
        return old;
    case GWLP_ID:
        old = (LONG_PTR)w->id;
        w->id = (UINT_PTR)value;
        return old;
    case GWL_STYLE: {
        old = (LONG)w->style;
        // Visibility and the child bit change only through their own calls.
        DWORD keep = WS_VISIBLE | WS_CHILD;
        w->style = (w->style & keep) | ((DWORD)value & ~keep);
        // ZD_CHANGE_ENABLED is reported as well because WS_DISABLED can flip here without
        // EnableWindow, and then no WM_ENABLE is sent.
        ZdNotifyChanged(window, ZD_CHANGE_STYLE | ZD_CHANGE_ENABLED);
        return old;
    }
    case GWL_EXSTYLE:
        old = (LONG)w->exStyle;
        w->exStyle = (DWORD)value;
        ZdNotifyChanged(window, ZD_CHANGE_STYLE);
        return old;
    case GWLP_USERDATA:
        old = w->userData;
        w->userData = value;
        return old;
    }
    // Any index that is not a named one addresses the extra bytes. The size argument picks a
    // pointer-sized or a 32-bit access.
    return WriteExtra(w, index, value, size);
}

// The window longs shared by the pointer-sized and 32-bit forms.
LONG_PTR GetLong(HWND window, int index, size_t size) {
    ZdWindow* w = Live(window);
    if (!w) return 0;
    switch (index) {
    case GWLP_WNDPROC:
        return (LONG_PTR)w->proc;
    case GWLP_HINSTANCE:
        return (LONG_PTR)w->instance;
    case GWLP_HWNDPARENT:
        return (LONG_PTR)(IsTopLevel(w) ? w->owner : w->parent);
    case GWLP_ID:
        return (LONG_PTR)w->id;
    case GWL_STYLE:
        return (LONG)w->style;
    case GWL_EXSTYLE:
        return (LONG)w->exStyle;
    case GWLP_USERDATA:
        return w->userData;
    }
    return ReadExtra(w, index, size);
}

// Hides a window; the focus and activation leave it.
void HideWindow(HWND window) {
    // The caller has already sent WM_SHOWWINDOW; this only changes state and moves the focus and
    // activation.
    ZdWindowSystem& s = ZdWin();
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return;
    w->style &= ~WS_VISIBLE;
    ZdNotifyChanged(window, ZD_CHANGE_VISIBLE);
    // A focus inside the hidden window moves to a visible parent of a hidden child; otherwise it
    // is cleared.
    if (s.focus && (s.focus == window || IsChild(window, s.focus))) {
        HWND parent = (w->style & WS_CHILD) ? w->parent : nullptr;
        SetFocus(parent && IsWindowVisible(parent) ? parent : nullptr);
    }
    // Unlike NextActive, only the owner is tried here. If the owner is hidden or disabled, no
    // window stays active.
    if (s.active == window) {
        HWND next = nullptr;
        if (ZdWindow* o = ZdFindWindow(w->owner);
            o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
            next = w->owner;
        ZdActivate(next, false);
    }
}

} // namespace

// The window counts as visible only if every window up the parent chain to a top-level one has
// WS_VISIBLE. A child with a stale parent counts as hidden.
bool ZdReallyVisible(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    while (w) {
        if (!(w->style & WS_VISIBLE)) return false;
        if (!(w->style & WS_CHILD)) return true;
        w = ZdFindWindow(w->parent);
    }
    return false;
}

// The walk stops at hidden windows, so a hidden subtree stays unseen until it is shown. Owned
// top-level windows are marked too, but only those not marked before.
void ZdMarkSeen(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w || !(w->style & WS_VISIBLE)) return;
    w->everVisible = true;
    std::vector<HWND> children = w->children;
    for (HWND child : children) ZdMarkSeen(child);
    if (IsTopLevel(w))
        for (HWND h : std::vector<HWND>(ZdWin().topLevel))
            if (ZdWindow* t = ZdFindWindow(h); t && t->owner == window && !t->everVisible)
                ZdMarkSeen(h);
}

// Example: WS_THICKFRAME with WS_EX_CLIENTEDGE, a full caption and a menu gives a frame of 4+2=6
// on every side and a top of 6+19+19=44.
RECT ZdNonClientInsets(DWORD style, DWORD exStyle, bool hasMenu) {
    RECT r{0, 0, 0, 0};
    int frame = 0;
    if (style & WS_THICKFRAME)
        frame = 4;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        frame = 3;
    else if (style & WS_BORDER)
        frame = 1;
    if (exStyle & WS_EX_CLIENTEDGE) frame += 2;
    if (exStyle & WS_EX_STATICEDGE) frame += 1;
    r.left = r.top = r.right = r.bottom = frame;
    // Both bits of WS_CAPTION are needed. WS_BORDER or WS_DLGFRAME alone adds only frame.
    if ((style & WS_CAPTION) == WS_CAPTION) r.top += 19;
    if (hasMenu && !(style & WS_CHILD)) r.top += 19;
    return r;
}

// A child's rectangle is in its parent's client coordinates, so the parent's client origin is
// added recursively. Example: a top-level window at (100,50) with insets 3 and 22 has its client
// at (103,72), and a borderless child at (10,10) has its client at (113,82).
POINT ZdClientOrigin(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return {0, 0};
    RECT in = ZdNonClientInsets(w->style, w->exStyle, w->menu != nullptr);
    POINT p{w->rect.left + in.left, w->rect.top + in.top};
    if (w->style & WS_CHILD) {
        POINT base = ZdClientOrigin(w->parent);
        p.x += base.x;
        p.y += base.y;
    }
    return p;
}

void ZdActivate(HWND window, bool clickActivate) {
    ZdWindowSystem& s = ZdWin();
    // Any window maps to its top-level window, and null means no window becomes active.
    if (window) window = ZdTopLevelOf(window);
    if (s.active == window) return;
    if (window) {
        ZdWindow* w = ZdFindWindow(window);
        // A disabled or dying target is refused with no change, and the old window stays active.
        if (!w || w->destroying || (w->style & WS_DISABLED)) return;
    }
    HWND old = s.active;
    // s.active is set before any message, so handlers that ask for the active window see the new
    // one.
    s.active = window;
    if (window) RaiseTopLevel(window);
    if (ZdWindow* o = ZdFindWindow(old)) {
        SendMessage(old, WM_NCACTIVATE, FALSE, 0);
        SendMessage(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (o->style & WS_MINIMIZE) ? 1 : 0),
                    (LPARAM)window);
        ZdNotifyChanged(old, ZD_CHANGE_ACTIVE);
        // The focus is dropped only if no handler changed the activation meanwhile and the focus
        // was in the old window's tree.
        if (s.focus && s.active == window && (s.focus == old || IsChild(old, s.focus))) {
            HWND lost = s.focus;
            s.focus = nullptr;
            SendMessage(lost, WM_KILLFOCUS, 0, 0);
        }
    }
    ZdWindow* w = ZdFindWindow(window);
    // The new window gets its messages only if the old window's handlers left it active. lParam
    // names the previous window, and the high word of wParam is 1 when the window is minimised.
    if (w && s.active == window) {
        SendMessage(window, WM_NCACTIVATE, TRUE, 0);
        SendMessage(window, WM_ACTIVATE,
                    MAKEWPARAM(clickActivate ? WA_CLICKACTIVE : WA_ACTIVE,
                               (w->style & WS_MINIMIZE) ? 1 : 0),
                    (LPARAM)old);
        ZdNotifyChanged(window, ZD_CHANGE_ACTIVE);
    }
}

BOOL ShowWindow(HWND window, int command) {
    ZdWindowSystem& s = ZdWin();
    ZdWindow* w = Live(window);
    if (!w) return FALSE;
    ZdCallScope scope;
    BOOL wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    if (command == SW_HIDE) {
        // Hiding a window that is already hidden sends nothing and returns FALSE.
        if (!wasVisible) return FALSE;
        SendMessage(window, WM_SHOWWINDOW, FALSE, 0);
        HideWindow(window);
        return TRUE;
    }
    // These commands show the window without activating it.
    bool activate = command != SW_SHOWNA && command != SW_SHOWNOACTIVATE &&
                    command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
    WPARAM sizeKind = SIZE_RESTORED;
    bool resized = false;
    switch (command) {
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        // Minimising clears WS_MAXIMIZE but keeps the rectangle and restoreRect.
        if (!(w->style & WS_MINIMIZE)) {
            w->style = (w->style | WS_MINIMIZE) & ~WS_MAXIMIZE;
            sizeKind = SIZE_MINIMIZED;
            resized = true;
        }
        break;
    case SW_SHOWMAXIMIZED:
        // Only top-level windows maximise. restoreRect is saved only from the normal state, so
        // minimise then maximise keeps the earlier one. The window then fills the screen, 1024 by
        // 768 by default.
        if (!(w->style & WS_MAXIMIZE) && IsTopLevel(w)) {
            if (!(w->style & WS_MINIMIZE)) w->restoreRect = w->rect;
            w->style = (w->style | WS_MAXIMIZE) & ~WS_MINIMIZE;
            w->rect = {0, 0, s.screenWidth, s.screenHeight};
            sizeKind = SIZE_MAXIMIZED;
            resized = true;
        }
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT:
        if (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) {
            // Restoring from maximised puts back restoreRect; restoring from minimised keeps the
            // rectangle as stored. sizeKind stays SIZE_RESTORED.
            if (w->style & WS_MAXIMIZE) w->rect = w->restoreRect;
            w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
            resized = true;
        }
        break;
    default:
        break;
    }
    if (!wasVisible) {
        // WM_SHOWWINDOW is sent before WS_VISIBLE is set. needsPaint makes a later UpdateWindow
        // send WM_PAINT.
        SendMessage(window, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = ZdFindWindow(window))) return FALSE;
        w->style |= WS_VISIBLE;
        w->needsPaint = true;
        // The window is marked as seen only when the whole chain up to its top-level window is
        // visible.
        if (ZdReallyVisible(window)) ZdMarkSeen(window);
        ZdNotifyChanged(window, ZD_CHANGE_VISIBLE);
    }
    if (resized) {
        RECT client;
        GetClientRect(window, &client);
        ZdNotifyChanged(window, ZD_CHANGE_GEOMETRY);
        // WM_SIZE goes out only when the minimised or maximised state changed. A minimised window
        // reports a 0 by 0 client.
        SendMessage(window, WM_SIZE, sizeKind, MAKELPARAM(client.right, client.bottom));
    }
    // Activation comes last and only for top-level windows, so showing a child never activates
    // anything.
    if (activate && ZdFindWindow(window) && IsTopLevel(ZdFindWindow(window)))
        ZdActivate(window, false);
    // The result is the previous visibility, not success: showing a hidden window returns FALSE.
    return wasVisible;
}

BOOL UpdateWindow(HWND window) {
    ZdWindow* w = Live(window);
    if (!w) return FALSE;
    // WM_PAINT is sent only when needsPaint was set by ShowWindow or SetWindowPos and the window
    // is visible up its chain.
    if (w->needsPaint && ZdReallyVisible(window)) SendMessage(window, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL IsWindowVisible(HWND window) {
    return ZdReallyVisible(window) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    ZdWindowSystem& s = ZdWin();
    ZdWindow* w = Live(window);
    if (!w) return FALSE;
    // The result is the previous disabled state. The style changes before WM_ENABLE, so the
    // handler sees the new state.
    BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        ZdNotifyChanged(window, ZD_CHANGE_ENABLED);
        SendMessage(window, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        // The focus is cleared only when it is exactly this window, not one of its children.
        if (s.focus == window) SetFocus(nullptr);
        ZdNotifyChanged(window, ZD_CHANGE_ENABLED);
        SendMessage(window, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND window) {
    ZdWindow* w = Live(window);
    if (!w) return FALSE;
    HWND top = ZdTopLevelOf(window);
    // Raising first changes the z-order even when ZdActivate refuses a disabled window.
    RaiseTopLevel(top);
    ZdActivate(top, false);
    return TRUE;
}

BOOL SetForegroundWindow(HWND window) {
    if (!Live(window)) return FALSE;
    HWND top = ZdTopLevelOf(window);
    ZdActivate(top, false);
    // Returns FALSE when activation was refused, for example for a disabled window.
    return ZdWin().active == top ? TRUE : FALSE;
}

HWND GetForegroundWindow() {
    return ZdWin().active;
}

HWND SetActiveWindow(HWND window) {
    HWND old = ZdWin().active;
    // Null deactivates. A stale handle returns null and changes nothing.
    if (window && !Live(window)) return nullptr;
    ZdActivate(window, false);
    return old;
}

HWND GetActiveWindow() {
    return ZdWin().active;
}

HWND SetFocus(HWND window) {
    ZdWindowSystem& s = ZdWin();
    ZdCallScope scope;
    // Clearing the focus sends WM_KILLFOCUS with no successor and leaves activation as it was.
    if (!window) {
        HWND old = s.focus;
        if (old) {
            s.focus = nullptr;
            SendMessage(old, WM_KILLFOCUS, 0, 0);
            ZdNotifyChanged(old, ZD_CHANGE_FOCUS);
        }
        return old;
    }
    ZdWindow* w = Live(window);
    if (!w) return nullptr;
    // A minimised or disabled window, or one inside a disabled parent, takes no focus.
    for (ZdWindow* p = w; p; p = (p->style & WS_CHILD) ? ZdFindWindow(p->parent) : nullptr)
        if (p->style & (WS_MINIMIZE | WS_DISABLED)) return nullptr;
    // The top-level window is activated first, and the call fails if that is refused.
    HWND top = ZdTopLevelOf(window);
    if (s.active != top) {
        ZdActivate(top, false);
        if (s.active != top) return nullptr;
    }
    HWND old = s.focus;
    if (old == window) return old;
    // The focus is set before WM_KILLFOCUS, whose wParam names the new window.
    s.focus = window;
    if (old && ZdFindWindow(old)) {
        SendMessage(old, WM_KILLFOCUS, (WPARAM)window, 0);
        ZdNotifyChanged(old, ZD_CHANGE_FOCUS);
    }
    // WM_SETFOCUS is skipped if the kill-focus handler moved the focus elsewhere.
    if (s.focus == window && ZdFindWindow(window)) {
        SendMessage(window, WM_SETFOCUS, (WPARAM)old, 0);
        ZdNotifyChanged(window, ZD_CHANGE_FOCUS);
    }
    return old;
}

HWND GetFocus() {
    return ZdWin().focus;
}

HWND SetCapture(HWND window) {
    HWND old = ZdWin().capture;
    // A stale handle clears the capture. Unlike ReleaseCapture, no WM_CAPTURECHANGED is sent.
    ZdWin().capture = ZdFindWindow(window) ? window : nullptr;
    return old;
}

BOOL ReleaseCapture() {
    HWND old = ZdWin().capture;
    ZdWin().capture = nullptr;
    // The message goes out after the capture is cleared, so GetCapture in the handler returns
    // null.
    if (old) SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return ZdWin().capture;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    ZdWindow* w = Live(window);
    if (!w) return FALSE;
    ZdCallScope scope;
    WINDOWPOS pos{window, insertAfter, x, y, width, height, flags};
    // The current position and size fill in for SWP_NOMOVE and SWP_NOSIZE, so WM_WINDOWPOSCHANGING
    // always sees the full rectangle and may edit it.
    if (flags & SWP_NOMOVE) {
        pos.x = w->rect.left;
        pos.y = w->rect.top;
    }
    if (flags & SWP_NOSIZE) {
        pos.cx = w->rect.right - w->rect.left;
        pos.cy = w->rect.bottom - w->rect.top;
    }
    SendMessage(window, WM_WINDOWPOSCHANGING, 0, (LPARAM)&pos);
    // Edits made by the handler are applied, and negative sizes become 0.
    if (!(w = ZdFindWindow(window))) return FALSE;
    if (pos.cx < 0) pos.cx = 0;
    if (pos.cy < 0) pos.cy = 0;
    RECT old = w->rect;
    // The rectangle is stored in the window's own coordinates: screen for top-level windows,
    // parent client for children.
    w->rect = {pos.x, pos.y, pos.x + pos.cx, pos.y + pos.cy};
    bool moved = old.left != w->rect.left || old.top != w->rect.top;
    bool sized = (old.right - old.left) != pos.cx || (old.bottom - old.top) != pos.cy;
    // Only HWND_TOP or HWND_TOPMOST raise a top-level window; any other insertAfter leaves the
    // z-order unchanged.
    bool zorder = !(flags & SWP_NOZORDER) && IsTopLevel(w) &&
                  (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST);
    if (zorder) RaiseTopLevel(window);
    // Showing or hiding comes after the rectangle is stored, and either may destroy the window,
    // which is checked next.
    if ((flags & SWP_SHOWWINDOW) && !(w->style & WS_VISIBLE))
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) && ZdFindWindow(window) &&
        (ZdFindWindow(window)->style & WS_VISIBLE))
        ShowWindow(window, SW_HIDE);
    if (!(w = ZdFindWindow(window))) return TRUE;
    if (moved || sized) {
        if (sized && !(flags & SWP_NOREDRAW)) w->needsPaint = true;
        ZdNotifyChanged(window, ZD_CHANGE_GEOMETRY);
        // WM_WINDOWPOSCHANGED is sent only when the rectangle changed, with flags saying what did
        // not. A pure move gains SWP_NOSIZE.
        pos.flags = flags | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE);
        SendMessage(window, WM_WINDOWPOSCHANGED, 0, (LPARAM)&pos);
    }
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // MoveWindow never touches z-order or activation, and a repaint of FALSE adds SWP_NOREDRAW.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    // The desktop pseudo handle has no record; it answers with the screen size.
    if (window == ZD_DESKTOP_WINDOW) {
        *rect = {0, 0, ZdWin().screenWidth, ZdWin().screenHeight};
        return TRUE;
    }
    ZdWindow* w = Live(window);
    if (!w) return FALSE;
    *rect = w->rect;
    if (w->style & WS_CHILD) {
        // A child's stored rectangle is shifted by its parent's client origin into screen
        // coordinates.
        POINT base = ZdClientOrigin(w->parent);
        rect->left += base.x;
        rect->right += base.x;
        rect->top += base.y;
        rect->bottom += base.y;
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (!rect) return FALSE;
    if (window == ZD_DESKTOP_WINDOW) {
        *rect = {0, 0, ZdWin().screenWidth, ZdWin().screenHeight};
        return TRUE;
    }
    ZdWindow* w = Live(window);
    if (!w) return FALSE;
    // A minimised window reports an empty client area.
    if (w->style & WS_MINIMIZE) {
        *rect = {0, 0, 0, 0};
        return TRUE;
    }
    RECT in = ZdNonClientInsets(w->style, w->exStyle, w->menu != nullptr);
    LONG width = (w->rect.right - w->rect.left) - in.left - in.right;
    LONG height = (w->rect.bottom - w->rect.top) - in.top - in.bottom;
    *rect = {0, 0, width > 0 ? width : 0, height > 0 ? height : 0};
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    if (!point || (window != ZD_DESKTOP_WINDOW && !Live(window))) return FALSE;
    // Desktop coordinates are screen coordinates, so the point is unchanged.
    if (window == ZD_DESKTOP_WINDOW) return TRUE;
    POINT origin = ZdClientOrigin(window);
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    if (!point || (window != ZD_DESKTOP_WINDOW && !Live(window))) return FALSE;
    if (window == ZD_DESKTOP_WINDOW) return TRUE;
    POINT origin = ZdClientOrigin(window);
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    // Null or the desktop counts as the screen origin. Example: from a client at (113,82) to one
    // at (103,72), each point moves by (10,10), and both offsets are packed into the result as
    // 16-bit words.
    POINT a = from && from != ZD_DESKTOP_WINDOW ? ZdClientOrigin(from) : POINT{0, 0};
    POINT b = to && to != ZD_DESKTOP_WINDOW ? ZdClientOrigin(to) : POINT{0, 0};
    LONG dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG((WORD)(SHORT)dx, (WORD)(SHORT)dy);
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    // This is the inverse of GetClientRect. A client of 0,0,634,455 with a caption style grows to
    // -3,-22,637,458, which is 640 by 480.
    RECT in = ZdNonClientInsets(style, exStyle, menu != FALSE);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) {
    return AdjustWindowRectEx(rect, style, menu, 0);
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = ZdWin().cursor;
    return TRUE;
}

BOOL SetCursorPos(int x, int y) {
    ZdWindowSystem& s = ZdWin();
    // The cursor is clamped to the screen: x 2000 on a 1024-wide screen becomes 1023.
    s.cursor.x = std::clamp(x, 0, s.screenWidth - 1);
    s.cursor.y = std::clamp(y, 0, s.screenHeight - 1);
    return TRUE;
}

int ShowCursor(BOOL show) {
    // Only a counter moves; it has no bounds.
    return show ? ++ZdWin().cursorCount : --ZdWin().cursorCount;
}

HWND GetParent(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return nullptr;
    // A child gives its parent and a popup its owner. An overlapped window gives null even when it
    // has an owner.
    if (w->style & WS_CHILD) return w->parent;
    if (w->style & WS_POPUP) return w->owner;
    return nullptr;
}

HWND SetParent(HWND child, HWND newParent) {
    ZdWindow* w = Live(child);
    if (!w) return nullptr;
    ZdWindow* p = ZdFindWindow(newParent);
    // A stale new parent fails. Null makes the window top-level.
    if (newParent && !p) return nullptr;
    HWND old = (w->style & WS_CHILD) ? w->parent : nullptr;
    // The window is taken out of both lists first, since it may be in either.
    if (ZdWindow* o = ZdFindWindow(w->parent)) {
        auto& kids = o->children;
        kids.erase(std::remove(kids.begin(), kids.end(), child), kids.end());
    }
    auto& order = ZdWin().topLevel;
    order.erase(std::remove(order.begin(), order.end(), child), order.end());
    // A new child goes last among its parent's children, while a new top-level window goes to the
    // top of the z-order. The owner is left unchanged.
    if (p) {
        w->parent = newParent;
        w->style |= WS_CHILD;
        p->children.push_back(child);
    } else {
        w->parent = nullptr;
        w->style &= ~WS_CHILD;
        order.insert(order.begin(), child);
    }
    ZdNotifyChanged(child, ZD_CHANGE_GEOMETRY | ZD_CHANGE_STYLE);
    // The previous parent is returned, or the desktop pseudo handle when the window was top-level.
    return old ? old : ZD_DESKTOP_WINDOW;
}

HWND GetAncestor(HWND window, UINT flags) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return nullptr;
    switch (flags) {
    case GA_PARENT:
        // A top-level window reports the desktop as its parent.
        return (w->style & WS_CHILD) ? w->parent : ZD_DESKTOP_WINDOW;
    case GA_ROOT:
        return ZdTopLevelOf(window);
    case GA_ROOTOWNER: {
        HWND h = ZdTopLevelOf(window);
        // Owners are followed from the root window until a window with no owner is reached.
        while (ZdWindow* t = ZdFindWindow(h)) {
            if (!t->owner) break;
            h = t->owner;
        }
        return h;
    }
    }
    return nullptr;
}

HWND GetWindow(HWND window, UINT command) {
    ZdWindow* w = Live(window);
    if (!w) return nullptr;
    // GW_CHILD gives the earliest child still present, since children are appended. GW_OWNER is
    // null for children.
    if (command == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
    if (command == GW_OWNER) return IsTopLevel(w) ? w->owner : nullptr;
    // Siblings are the z-order list for top-level windows, or the parent's children in insertion
    // order.
    const std::vector<HWND>* siblings = &ZdWin().topLevel;
    if (w->style & WS_CHILD) {
        ZdWindow* p = ZdFindWindow(w->parent);
        if (!p) return nullptr;
        siblings = &p->children;
    }
    if (siblings->empty()) return nullptr;
    auto it = std::find(siblings->begin(), siblings->end(), window);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings->front();
    case GW_HWNDLAST:
        return siblings->back();
    case GW_HWNDNEXT:
        // Next moves away from the front of the list, toward the bottom of the z-order.
        return (it == siblings->end() || it + 1 == siblings->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return (it == siblings->end() || it == siblings->begin()) ? nullptr : *(it - 1);
    }
    return nullptr;
}

HWND GetDesktopWindow() {
    return ZD_DESKTOP_WINDOW;
}

BOOL IsChild(HWND parent, HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    // The window itself is never its own child, and a top-level window is no one's child.
    while (w && (w->style & WS_CHILD)) {
        if (w->parent == parent) return TRUE;
        w = ZdFindWindow(w->parent);
    }
    return FALSE;
}

HWND FindWindow(LPCSTR className, LPCSTR windowName) {
    for (HWND h : ZdWin().topLevel) {
        ZdWindow* w = ZdFindWindow(h);
        // Only top-level windows are searched, and dying ones are skipped. Class names match
        // without regard to case, titles match exactly, and null matches any.
        if (!w || w->destroying) continue;
        if (className && strcasecmp(w->windowClass->name.c_str(), className) != 0) continue;
        if (windowName && w->text != windowName) continue;
        return h;
    }
    return nullptr;
}

namespace {
// Depth-first walk over a window's descendants.
bool EnumChildren(HWND parent, WNDENUMPROC callback, LPARAM param) {
    ZdWindow* w = ZdFindWindow(parent);
    if (!w) return true;
    // The list is copied so the callback may destroy windows; stale handles are skipped.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        if (!ZdFindWindow(child)) continue;
        // Each child is visited before its descendants, and a FALSE from the callback stops the
        // whole walk.
        if (!callback(child, param)) return false;
        if (!EnumChildren(child, callback, param)) return false;
    }
    return true;
}
} // namespace

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param) {
    if (!callback) return FALSE;
    return EnumChildren(parent, callback, param) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM param) {
    if (!callback) return FALSE;
    // A copy, so a callback that raises or destroys windows does not disturb the walk.
    std::vector<HWND> order = ZdWin().topLevel;
    for (HWND h : order)
        if (ZdFindWindow(h) && !callback(h, param)) return FALSE;
    return TRUE;
}

BOOL SetWindowText(HWND window, LPCSTR text) {
    if (!Live(window)) return FALSE;
    // Null text is sent as an empty string. The window procedure decides what is stored and
    // whether the call succeeds.
    return SendMessage(window, WM_SETTEXT, 0, (LPARAM)(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowText(HWND window, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The buffer is emptied first, so a stale handle leaves an empty string.
    buffer[0] = 0;
    if (!Live(window)) return 0;
    return (int)SendMessage(window, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer);
}

int GetWindowTextLength(HWND window) {
    if (!Live(window)) return 0;
    return (int)SendMessage(window, WM_GETTEXTLENGTH, 0, 0);
}

LONG_PTR SetWindowLongPtr(HWND window, int index, LONG_PTR value) {
    return SetLong(window, index, value, sizeof(LONG_PTR));
}

LONG_PTR GetWindowLongPtr(HWND window, int index) {
    return GetLong(window, index, sizeof(LONG_PTR));
}

LONG SetWindowLong(HWND window, int index, LONG value) {
    // The 32-bit forms reach the extra bytes in 4-byte units; the named indexes behave as in the
    // pointer-sized forms.
    return (LONG)SetLong(window, index, value, sizeof(LONG));
}

LONG GetWindowLong(HWND window, int index) {
    return (LONG)GetLong(window, index, sizeof(LONG));
}

// Creation and destruction of windows, with the platform's message order: WM_NCCREATE,
// WM_CREATE, WM_SIZE, WM_MOVE on creation; WM_DESTROY top-down and WM_NCDESTROY bottom-up on
// destruction, owned windows first.
#include <algorithm>

#include "platform/win32/menus.h"
#include "platform/win32/process.h"
#include "platform/win32/window_records.h"

namespace {

// Takes a window out of every table once its last message has been sent.
void Finalize(HWND window) {
    ZdWindowSystem& s = ZdWin();
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return;
    // The backend hook may send messages or destroy windows itself, so the record is looked up
    // again after it rather than trusting w.
    if (s.backend && s.backend->windowDestroyed) s.backend->windowDestroyed(window);
    w = ZdFindWindow(window);
    if (!w) return;
    // The handle is removed from its parent's children, the z-order list and the pending queue, so
    // no later walk or posted message reaches it.
    if (ZdWindow* p = ZdFindWindow(w->parent)) {
        auto& kids = p->children;
        kids.erase(std::remove(kids.begin(), kids.end(), window), kids.end());
    }
    s.topLevel.erase(std::remove(s.topLevel.begin(), s.topLevel.end(), window), s.topLevel.end());
    s.queue.erase(std::remove_if(s.queue.begin(), s.queue.end(),
                                 [window](const MSG& m) { return m.hwnd == window; }),
                  s.queue.end());
    if (s.focus == window) s.focus = nullptr;
    if (s.active == window) s.active = nullptr;
    if (s.capture == window) s.capture = nullptr;
    if (w->controlState && w->freeControlState) w->freeControlState(w->controlState);
    w->controlState = nullptr;
    // Only a top-level window's menu is destroyed with it; for a child window the menu argument
    // became its id in CreateWindowEx.
    HMENU menu = (w->style & WS_CHILD) ? nullptr : w->menu;
    w->menu = nullptr;
    if (menu) DestroyMenu(menu);
    // Lowering the count here is what lets UnregisterClass succeed once the class's last window is
    // gone.
    w->windowClass->windowCount--;
    std::unique_ptr<ZdWindow> record = s.windows.Remove(window);
    // Inside a call (callDepth above zero), the record moves to the graveyard, so callers up the
    // stack holding a ZdWindow* read valid memory until the outermost ZdCallScope ends. At depth
    // zero, the record is freed when this local goes out of scope.
    if (s.callDepth > 0) s.graveyard.push_back(std::move(record));
}

// WM_DESTROY to a window, then its children, then WM_NCDESTROY, bottom-up.
void DestroyTree(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return;
    // Setting destroying before WM_DESTROY does two things. A DestroyWindow made from the handler
    // fails. The loop below also skips children that are already being torn down.
    w->destroying = true;
    SendMessage(window, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may already have finalized this window.
    w = ZdFindWindow(window);
    if (!w) return;
    // The children are copied because Finalize of each child erases it from the parent's vector
    // during the loop.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        ZdWindow* c = ZdFindWindow(child);
        if (c && !c->destroying) DestroyTree(child);
    }
    // WM_NCDESTROY goes out only after every child's subtree has finished, so descendants get
    // theirs first: bottom-up.
    SendMessage(window, WM_NCDESTROY, 0, 0);
    Finalize(window);
}

// The window that becomes active when the active one goes: its owner, else the topmost other
// visible and enabled top-level window.
HWND NextActive(HWND leaving) {
    // Example: a dialog owned by a visible, enabled main window hands activation back to it.
    // Without such an owner, the first usable entry of topLevel wins, which is the highest in
    // z-order.
    ZdWindow* w = ZdFindWindow(leaving);
    if (w && w->owner) {
        ZdWindow* o = ZdFindWindow(w->owner);
        if (o && !o->destroying && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED))
            return w->owner;
    }
    for (HWND h : ZdWin().topLevel) {
        ZdWindow* t = ZdFindWindow(h);
        if (h != leaving && t && !t->destroying && (t->style & WS_VISIBLE) &&
            !(t->style & WS_DISABLED))
            return h;
    }
    return nullptr;
}

} // namespace

HWND ZdTopLevelOf(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    // The walk climbs parent links while the style has WS_CHILD. If a child's parent handle is
    // stale, the walk stops and returns the last live window. An unknown handle gives null.
    while (w && (w->style & WS_CHILD)) {
        ZdWindow* p = ZdFindWindow(w->parent);
        if (!p) break;
        window = w->parent;
        w = p;
    }
    return w ? window : nullptr;
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    LPVOID param) {
    ZdWindowSystem& s = ZdWin();
    ZdWindowClass* windowClass = ZdFindClass(className, instance);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    HWND parentWindow = nullptr, owner = nullptr;
    if (style & WS_CHILD) {
        if (!ZdFindWindow(parent)) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        parentWindow = parent;
    } else if (parent && parent != ZD_DESKTOP_WINDOW) {
        if (!ZdFindWindow(parent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        owner = ZdTopLevelOf(parent);
    }
    // Overlapped windows always have a caption.
    if (!(style & (WS_CHILD | WS_POPUP))) style |= WS_CAPTION | WS_CLIPSIBLINGS;

    // Default placement: an overlapped window goes to (32,32) at 640 by 480, while popups and
    // children go to 0. The y argument follows x whenever x is CW_USEDEFAULT, and height follows
    // width the same way.
    if (!(style & WS_CHILD)) {
        bool overlapped = !(style & WS_POPUP);
        if (x == CW_USEDEFAULT) x = y = overlapped ? 32 : 0;
        if (width == CW_USEDEFAULT) {
            width = overlapped ? 640 : 0;
            height = overlapped ? 480 : 0;
        }
    } else {
        if (x == CW_USEDEFAULT) x = y = 0;
        if (width == CW_USEDEFAULT) width = height = 0;
    }
    if (width < 0) width = 0;
    if (height < 0) height = 0;

    auto record = std::make_unique<ZdWindow>();
    ZdWindow* w = record.get();
    w->windowClass = windowClass;
    w->instance = instance;
    w->proc = windowClass->proc;
    // WS_VISIBLE is held back so the window stays hidden through the creation messages. The
    // ShowWindow call at the end sets it and sends WM_SHOWWINDOW.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    if (windowName && !IS_INTRESOURCE(windowName)) w->text = windowName;
    w->parent = parentWindow;
    w->owner = owner;
    // notify keeps the parent argument as given, whether it became the parent or the owner. The
    // desktop pseudo handle maps to null.
    w->notify = parent == ZD_DESKTOP_WINDOW ? nullptr : parent;
    w->rect = {x, y, x + width, y + height};
    w->extra.assign((size_t)windowClass->windowExtra, 0);
    // For a child, the menu argument is its control id. A top-level window keeps the argument only
    // if IsMenu accepts it. With no argument, it loads the class menu from the class's instance,
    // or from the creating instance when the class has none.
    if (style & WS_CHILD) {
        w->id = (UINT_PTR)menu;
    } else if (menu) {
        w->menu = IsMenu(menu) ? menu : nullptr;
    } else if (windowClass->menuName || !windowClass->menuNameText.empty()) {
        LPCSTR name =
            windowClass->menuName ? windowClass->menuName : windowClass->menuNameText.c_str();
        w->menu = LoadMenu(windowClass->instance ? windowClass->instance : instance, name);
    }
    // Ownership of the record passes to the handle table, and w stays valid because the object
    // itself is not moved.
    HWND window = (HWND)s.windows.Add(std::move(record));
    w->handle = window;
    windowClass->windowCount++;
    if (ZdWindow* p = ZdFindWindow(parentWindow))
        p->children.push_back(window);
    else
        s.topLevel.insert(s.topLevel.begin(), window);
    if (w->menu) ZdAttachMenu(w->menu, window);
    if (s.backend && s.backend->windowCreated) s.backend->windowCreated(window);

    // This scope keeps every record destroyed by the handlers below alive until this call returns.
    ZdCallScope scope;
    // CREATESTRUCT carries the style as requested, including WS_VISIBLE, and the raw parent
    // argument. The record holds the style without WS_VISIBLE and the resolved parent and owner.
    CREATESTRUCT cs{param, instance, menu,        parent,     height,    width,
                    y,     x,        (LONG)style, windowName, className, exStyle};
    // When WM_NCCREATE returns zero, creation stops. Only WM_NCDESTROY is sent, never WM_DESTROY,
    // the record is finalized, and the caller gets null.
    if (!SendMessage(window, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if (ZdFindWindow(window)) {
            SendMessage(window, WM_NCDESTROY, 0, 0);
            Finalize(window);
        }
        return nullptr;
    }
    if (!ZdFindWindow(window)) return nullptr;
    // A WM_CREATE result of -1 goes through DestroyWindow, so the window does get WM_DESTROY and
    // WM_NCDESTROY.
    if (SendMessage(window, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // Each step checks the handle again because any handler may have destroyed the window; the
    // call then returns null.
    if (!ZdFindWindow(window)) return nullptr;
    RECT client;
    GetClientRect(window, &client);
    // WM_SIZE carries the client size. For a default overlapped window with only the forced
    // caption, the insets are 3, 22, 3, 3, so 640 by 480 gives 634 by 455.
    SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    if (ZdWindow* now = ZdFindWindow(window)) {
        // WM_MOVE carries the stored rectangle's top-left, taken after the handlers so any move
        // they made is reported.
        POINT origin{now->rect.left, now->rect.top};
        SendMessage(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    }
    // SW_SHOW also activates a top-level window, so a visible new window ends up active.
    if ((style & WS_VISIBLE) && ZdFindWindow(window)) ShowWindow(window, SW_SHOW);
    return ZdFindWindow(window) ? window : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowEx(0, className, windowName, style, x, y, width, height, parent, menu,
                          instance, param);
}

BOOL DestroyWindow(HWND window) {
    ZdWindowSystem& s = ZdWin();
    ZdWindow* w = ZdFindWindow(window);
    // A second DestroyWindow made during teardown fails here because destroying is already set.
    if (!w || w->destroying) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ZdCallScope scope;
    w->destroying = true;
    // Owned windows are collected first, because destroying them edits topLevel. They go down
    // before their owner does.
    std::vector<HWND> owned;
    for (HWND h : s.topLevel)
        if (ZdWindow* t = ZdFindWindow(h); t && t->owner == window && !t->destroying)
            owned.push_back(h);
    for (HWND h : owned) DestroyWindow(h);
    // A handler of an owned window may already have destroyed this window.
    w = ZdFindWindow(window);
    if (!w) return TRUE;

    // The window is hidden without WM_SHOWWINDOW; only the backend is told.
    if (w->style & WS_VISIBLE) {
        w->style &= ~WS_VISIBLE;
        ZdNotifyChanged(window, ZD_CHANGE_VISIBLE);
    }
    // If the focus lies anywhere in this tree, it is dropped, and WM_KILLFOCUS names no new
    // window.
    if (s.focus && (s.focus == window || IsChild(window, s.focus))) {
        HWND old = s.focus;
        s.focus = nullptr;
        SendMessage(old, WM_KILLFOCUS, 0, 0);
    }
    if (s.capture && (s.capture == window || IsChild(window, s.capture))) s.capture = nullptr;
    // Activation moves to the owner or another top-level window, or to none when NextActive finds
    // nothing.
    if (s.active == window) ZdActivate(NextActive(window), false);
    // If activation did not leave this window, it is cleared by hand so s.active never names a
    // destroyed window.
    if (s.active == window) s.active = nullptr;
    DestroyTree(window);
    return TRUE;
}

BOOL IsWindow(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    // A window stays a window until Finalize removes it, including while its destroy messages are
    // running.
    return w != nullptr;
}

// Window classes: registration by programs and by the layer's own controls, and lookup by name
// (without regard to case) or atom.
#include <strings.h>

#include "platform/win32/process.h"
#include "platform/win32/window_records.h"

namespace {

// Class names compare without regard to case; atoms compare exactly.
bool SameName(const ZdWindowClass& c, LPCSTR name) {
    // An integer-resource value stands for an atom, so it matches only the atom the class got at
    // registration and never a name. Any other pointer is compared as text, so "button" finds a
    // class registered as "Button".
    if (IS_INTRESOURCE(name)) return c.atom == (ATOM)(ULONG_PTR)name;
    return strcasecmp(c.name.c_str(), name) == 0;
}

// Application classes belong to their module; system and global classes serve every module.
ZdWindowClass* FindExact(LPCSTR name, HINSTANCE instance) {
    // Returns the first match in registration order. AddClass refuses a second application class
    // with the same name and instance, so at most one record can match here.
    for (auto& c : ZdWin().classes)
        if (!c->system && c->instance == instance && SameName(*c, name)) return c.get();
    return nullptr;
}

// Registers a class record.
ATOM AddClass(const WNDCLASSEX& wc, bool system, const ZdControlActions* actions) {
    // A class record always needs a text name, so an atom given as the name is refused. The atom
    // is handed out below instead.
    if (!wc.lpszClassName || !wc.lpfnWndProc || IS_INTRESOURCE(wc.lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A system class clashes with a class of that name from any module, because ZdFindClass falls
    // back to every application class. An application class clashes only with one of its own
    // instance, so two modules may each register "Foo".
    if (system ? ZdFindClass(wc.lpszClassName, nullptr)
               : FindExact(wc.lpszClassName, wc.hInstance)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_unique<ZdWindowClass>();
    c->name = wc.lpszClassName;
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    // A negative extra size becomes zero. windowExtra later sizes every window's extra byte
    // vector, which ReadExtra and WriteExtra bounds-check against.
    c->classExtra = wc.cbClsExtra < 0 ? 0 : wc.cbClsExtra;
    c->windowExtra = wc.cbWndExtra < 0 ? 0 : wc.cbWndExtra;
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    // A text menu name is copied into menuNameText and menuName is nulled, so the record keeps no
    // pointer to the caller's string. A resource id or null stays in menuName; readers try
    // menuName first, then the text.
    if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
        c->menuNameText = wc.lpszMenuName;
        c->menuName = nullptr;
    } else {
        c->menuName = wc.lpszMenuName;
    }
    // Atoms come from a counter that only grows, so an atom freed by UnregisterClass is not handed
    // out again.
    c->atom = ZdWin().nextAtom++;
    c->system = system;
    c->windowCount = 0;
    c->actions = actions;
    // The atom is read before the move because c is empty afterwards.
    ATOM atom = c->atom;
    ZdWin().classes.push_back(std::move(c));
    return atom;
}

} // namespace

// The search runs in this order: the class of this exact instance, then a global application
// class, then a built-in class, then any application class. Example: if module A has its own "Foo"
// and module B has a global "Foo", a window of A gets A's class and every other module gets B's.
ZdWindowClass* ZdFindClass(LPCSTR name, HINSTANCE instance) {
    if (!name) return nullptr;
    ZdRegisterSystemClasses();
    if (ZdWindowClass* c = FindExact(name, instance)) return c;
    for (auto& c : ZdWin().classes)
        if (!c->system && (c->style & CS_GLOBALCLASS) && SameName(*c, name)) return c.get();
    for (auto& c : ZdWin().classes)
        if (c->system && SameName(*c, name)) return c.get();
    // A program that registers a class without its instance still finds it.
    for (auto& c : ZdWin().classes)
        if (!c->system && SameName(*c, name)) return c.get();
    return nullptr;
}

void ZdRegisterSystemClass(LPCSTR name, WNDPROC proc, UINT style, int windowExtra,
                           const ZdControlActions* actions) {
    WNDCLASSEX wc{};
    wc.cbSize = sizeof(wc);
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = windowExtra;
    wc.lpszClassName = name;
    AddClass(wc, true, actions);
}

ATOM RegisterClass(const WNDCLASS* windowClass) {
    if (!windowClass) return 0;
    ZdRegisterSystemClasses();
    WNDCLASSEX wc{};
    wc.cbSize = sizeof(wc);
    wc.style = windowClass->style;
    wc.lpfnWndProc = windowClass->lpfnWndProc;
    wc.cbClsExtra = windowClass->cbClsExtra;
    wc.cbWndExtra = windowClass->cbWndExtra;
    wc.hInstance = windowClass->hInstance;
    wc.hIcon = windowClass->hIcon;
    wc.hCursor = windowClass->hCursor;
    wc.hbrBackground = windowClass->hbrBackground;
    wc.lpszMenuName = windowClass->lpszMenuName;
    wc.lpszClassName = windowClass->lpszClassName;
    return AddClass(wc, false, nullptr);
}

ATOM RegisterClassEx(const WNDCLASSEX* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ZdRegisterSystemClasses();
    return AddClass(*windowClass, false, nullptr);
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) {
    auto& classes = ZdWin().classes;
    // Only an application class of exactly this instance can be removed. System classes and other
    // modules' classes with the same name are passed over.
    for (size_t i = 0; i < classes.size(); ++i) {
        ZdWindowClass& c = *classes[i];
        if (c.system || c.instance != instance || !SameName(c, className)) continue;
        // windowCount is raised in CreateWindowEx and lowered in Finalize. While any window of the
        // class lives, the record stays, because each window holds a raw pointer to it.
        if (c.windowCount > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        classes.erase(classes.begin() + (long)i);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, LPWNDCLASS out) {
    ZdWindowClass* c = ZdFindClass(className, instance);
    if (!c || !out) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->classExtra;
    out->cbWndExtra = c->windowExtra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // Returns what was registered: the resource id, else the copied text, else null when no menu
    // was given.
    out->lpszMenuName =
        c->menuName ? c->menuName : (c->menuNameText.empty() ? nullptr : c->menuNameText.c_str());
    // The returned name and menu text point into the class record and are valid only while the
    // class stays registered.
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int GetClassName(HWND window, LPSTR buffer, int size) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return ZdCopyText(w->windowClass->name, buffer, size);
}

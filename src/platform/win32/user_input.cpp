// The user's input: reachability checks, then the control's own action (from its class's action
// table) or the queued messages of keys, mouse, menus and the window frame.
#include <cstdarg>
#include <cstdio>

#include "platform/win32/menus.h"
#include "platform/win32/timing.h"
#include "platform/win32/user_input.h"
#include "platform/win32/window_records.h"

namespace {

// Reason for the last failed user call, read through ZdUserError. Every call that checks reach
// empties it in ZdUserCanReach once the window is reachable, so after a later failure it holds
// only that call's reason.
std::string g_userError;

// The user actions of a window's class.
const ZdControlActions* ActionsOf(HWND window) {
    // Null for a window the records no longer hold. A class may also leave any single action null,
    // so callers check both the table and the entry before calling.
    ZdWindow* w = ZdFindWindow(window);
    return w ? w->windowClass->actions : nullptr;
}

// A control as words for error messages.
std::string Describe(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    if (!w) return "a window that no longer exists";
    char text[200];
    // The text is cut to 199 characters by snprintf and reads like `Button 1 "OK"`: the class
    // name, the id, then the quoted text.
    snprintf(text, sizeof(text), "%s %d \"%s\"", w->windowClass->name.c_str(), (int)w->id,
             w->text.c_str());
    return text;
}

// Input goes into the queue, as the platform's does.
void PostInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ZdWindowSystem& s = ZdWin();
    // Each entry carries the current tick count and cursor position, as a queued platform message
    // carries its time and point. Nothing is dispatched here, so the input takes effect only when
    // a message loop reads the queue.
    s.queue.push_back({window, message, wParam, lParam, GetTickCount(), s.cursor});
}

} // namespace

// Formats the reason into a 512-byte buffer, cutting longer text, and stores it. It always returns
// FALSE, so a caller can write `return ZdUserFailed(...)`.
BOOL ZdUserFailed(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    g_userError = text;
    return FALSE;
}

const std::string& ZdUserError() {
    return g_userError;
}

bool ZdUserCanReach(HWND window) {
    ZdWindow* w = ZdFindWindow(window);
    // The comma expression records the reason and then returns false. A window still in the
    // records but being destroyed counts as gone.
    if (!w || w->destroying) return ZdUserFailed("the window no longer exists"), false;
    if (!ZdReallyVisible(window))
        return ZdUserFailed("%s is not visible", Describe(window).c_str()), false;
    // Walks up through parents only while a window has WS_CHILD. A disabled ancestor blocks the
    // control, but a top-level window ends the walk, so its owner is not examined here.
    for (HWND h = window; h;) {
        ZdWindow* p = ZdFindWindow(h);
        // A parent missing from the records ends the walk as if it were the top.
        if (!p) break;
        if (p->style & WS_DISABLED)
            return ZdUserFailed("%s is disabled", Describe(h).c_str()), false;
        h = (p->style & WS_CHILD) ? p->parent : nullptr;
    }
    g_userError.clear();
    return true;
}

BOOL ZdUserClick(HWND control) {
    if (!ZdUserCanReach(control)) return FALSE;
    const ZdControlActions* a = ActionsOf(control);
    // Every action call runs the same way: first the reach check, then the class's action entry. A
    // class without the entry fails with a reason naming the control; otherwise the action's own
    // result is returned.
    if (!a || !a->click) return ZdUserFailed("%s cannot be clicked", Describe(control).c_str());
    return a->click(control);
}

BOOL ZdUserTypeText(HWND control, LPCSTR text) {
    if (!ZdUserCanReach(control)) return FALSE;
    const ZdControlActions* a = ActionsOf(control);
    if (!a || !a->typeText) return ZdUserFailed("%s takes no typing", Describe(control).c_str());
    // A null text is typed as the empty string, which clears the field.
    return a->typeText(control, text ? text : "");
}

BOOL ZdUserSelectItem(HWND control, int index) {
    if (!ZdUserCanReach(control)) return FALSE;
    const ZdControlActions* a = ActionsOf(control);
    if (!a || !a->selectItem)
        return ZdUserFailed("%s has no entries to pick", Describe(control).c_str());
    return a->selectItem(control, index);
}

BOOL ZdUserDragTrackbar(HWND trackbar, int position) {
    if (!ZdUserCanReach(trackbar)) return FALSE;
    const ZdControlActions* a = ActionsOf(trackbar);
    if (!a || !a->dragTo) return ZdUserFailed("%s is not a trackbar", Describe(trackbar).c_str());
    return a->dragTo(trackbar, position);
}

BOOL ZdUserPressUpDown(HWND upDown, BOOL up) {
    if (!ZdUserCanReach(upDown)) return FALSE;
    const ZdControlActions* a = ActionsOf(upDown);
    if (!a || !a->pressArrow) return ZdUserFailed("%s has no arrows", Describe(upDown).c_str());
    return a->pressArrow(upDown, up);
}

BOOL ZdUserPressToolbarButton(HWND toolbar, int command) {
    if (!ZdUserCanReach(toolbar)) return FALSE;
    const ZdControlActions* a = ActionsOf(toolbar);
    if (!a || !a->pressButton)
        return ZdUserFailed("%s is not a tool bar", Describe(toolbar).c_str());
    return a->pressButton(toolbar, command);
}

BOOL ZdUserClickTreeItem(HWND tree, HTREEITEM item, BOOL rightButton) {
    if (!ZdUserCanReach(tree)) return FALSE;
    const ZdControlActions* a = ActionsOf(tree);
    if (!a || !a->clickItem)
        return ZdUserFailed("%s has no items to click", Describe(tree).c_str());
    return a->clickItem(tree, item, rightButton);
}

BOOL ZdUserActivatePage(HWND sheet, int index) {
    if (!ZdUserCanReach(sheet)) return FALSE;
    const ZdControlActions* a = ActionsOf(sheet);
    if (!a || !a->activatePage) return ZdUserFailed("%s has no pages", Describe(sheet).c_str());
    return a->activatePage(sheet, index);
}

void ZdUserSetKeyDown(UINT key, BOOL down) {
    // Keys above 255 are ignored, so the key table is indexed only by 0 to 255.
    if (key > 255) return;
    BYTE& state = ZdWin().keys[key];
    // Bit 0x80 marks the key as held, and each press also flips bit 1, a toggle. From 0x00 a press
    // gives 0x81 and the release 0x01; the next press gives 0x80 and its release 0x00.
    if (down)
        state = (BYTE)((state | 0x80) ^ 1);
    else
        state &= (BYTE)~0x80;
}

BOOL ZdUserKey(HWND window, UINT key) {
    // With no window given, the focus takes the key, then the active window. If both are null,
    // ZdUserCanReach fails as it does for a gone window.
    if (!window) window = GetFocus();
    if (!window) window = GetActiveWindow();
    if (!ZdUserCanReach(window)) return FALSE;
    // Alt held through ZdUserSetKeyDown(VK_MENU, TRUE) turns the pair into WM_SYSKEYDOWN and
    // WM_SYSKEYUP.
    bool alt = (ZdWin().keys[VK_MENU] & 0x80) != 0;
    // The lParam of 1 is a repeat count of one. The key-up's 0xC0000001 adds bit 30 (key was down)
    // and bit 31 (being released). The down message is queued before the up.
    PostInput(window, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1);
    PostInput(window, alt ? WM_SYSKEYUP : WM_KEYUP, key, (LPARAM)0xC0000001);
    return TRUE;
}

BOOL ZdUserMouse(HWND window, UINT message, int x, int y, WPARAM keys) {
    if (!ZdUserCanReach(window)) return FALSE;
    POINT p{x, y};
    // The cursor moves in screen coordinates, while the message keeps client coordinates.
    // MAKELPARAM keeps the low 16 bits of each, and GET_X_LPARAM reads x = -5 back as -5.
    ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
    PostInput(window, message, keys, MAKELPARAM(x, y));
    return TRUE;
}

BOOL ZdUserChooseMenuItem(HWND window, UINT id) {
    if (!ZdUserCanReach(window)) return FALSE;
    HMENU menu = GetMenu(window);
    if (!menu) return ZdUserFailed("%s has no menu", Describe(window).c_str());
    // GetMenuState answers (UINT)-1 for a command id the menu does not hold; otherwise its flags
    // are tested for grey or disabled.
    UINT state = GetMenuState(menu, id, MF_BYCOMMAND);
    if (state == (UINT)-1)
        return ZdUserFailed("the menu of %s has no item %u", Describe(window).c_str(), id);
    if (state & (MF_GRAYED | MF_DISABLED))
        return ZdUserFailed("menu item %u of %s is greyed", id, Describe(window).c_str());
    ZdCallScope scope;
    // The menu-loop messages are sent first so the procedure can update its menu in WM_INITMENU,
    // as it would before a real choice.
    SendMessage(window, WM_ENTERMENULOOP, FALSE, 0);
    SendMessage(window, WM_INITMENU, (WPARAM)menu, 0);
    SendMessage(window, WM_EXITMENULOOP, FALSE, 0);
    // A handler may have destroyed the window during the sent messages. Then nothing is posted,
    // but the call still returns TRUE.
    if (!ZdFindWindow(window)) return TRUE;
    // The command goes through the queue with notification code 0 in the high word, and it runs
    // when the loop next dispatches.
    PostInput(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
    return TRUE;
}

BOOL ZdUserClose(HWND window) {
    if (!ZdUserCanReach(window)) return FALSE;
    // The close box is posted as WM_SYSCOMMAND with SC_CLOSE, not as WM_CLOSE, so the procedure
    // sees the system command a click on the frame produces.
    PostInput(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
}

BOOL ZdUserResize(HWND window, int width, int height) {
    if (!ZdUserCanReach(window)) return FALSE;
    ZdCallScope scope;
    SendMessage(window, WM_ENTERSIZEMOVE, 0, 0);
    MINMAXINFO info;
    // The size is clamped to WM_GETMINMAXINFO's answer between the enter and exit messages. With a
    // minimum width of 200, a request of 150 becomes 200; a maximum of 0 or less sets no upper
    // bound.
    ZdGetMinMaxInfo(window, &info);
    if (width < info.ptMinTrackSize.x) width = info.ptMinTrackSize.x;
    if (height < info.ptMinTrackSize.y) height = info.ptMinTrackSize.y;
    if (info.ptMaxTrackSize.x > 0 && width > info.ptMaxTrackSize.x) width = info.ptMaxTrackSize.x;
    if (info.ptMaxTrackSize.y > 0 && height > info.ptMaxTrackSize.y) height = info.ptMaxTrackSize.y;
    // SWP_NOMOVE and SWP_NOZORDER leave the position and stacking unchanged, and SWP_NOACTIVATE
    // keeps activation where it is.
    SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessage(window, WM_EXITSIZEMOVE, 0, 0);
    return TRUE;
}

BOOL ZdUserActivate(HWND window) {
    if (!ZdUserCanReach(window)) return FALSE;
    ZdActivate(window, true);
    // The result is whether the window's top-level window is now active, checked after ZdActivate
    // returns rather than taken from it.
    return GetActiveWindow() == ZdTopLevelOf(window);
}

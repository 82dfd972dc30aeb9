// The up-down control: a position in a range whose ends may be given in either order. The up
// arrow moves towards the upper end, so with a reversed range it makes the number smaller. An
// integer buddy shows the position and is read back by UDM_GETPOS.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"

namespace {

// Keeps a range, a position, an optional buddy window and a number base in per-window state
// created on WM_NCCREATE. Low and High order the range ends, so clamping and wrapping work
// whichever end is larger. With UDS_SETBUDDYINT the buddy's text is written after each change and
// parsed back before a press or a position query. A press sends UDN_DELTAPOS, moves the position
// by the reply's delta with wrapping or clamping, and then sends SB_THUMBPOSITION and SB_ENDSCROLL
// scroll messages. The state is fetched again after each message sent, as a handler may destroy
// the control.
const char kTag = 0;

struct UpDownState {
    int lower = 100; // the platform's default range: 100 down to 0
    int upper = 0;
    int pos = 0;
    HWND buddy = nullptr;
    // Either 10 or 16; UDM_SETBASE accepts no other value.
    int base = 10;
};

UpDownState* StateOf(HWND control) {
    return ZdControlState<UpDownState>(control, &kTag);
}

DWORD StyleOf(HWND control) {
    return (DWORD)GetWindowLong(control, GWL_STYLE);
}

int Low(const UpDownState* s) {
    return std::min(s->lower, s->upper);
}
int High(const UpDownState* s) {
    return std::max(s->lower, s->upper);
}

// Writes the position into an integer buddy.
void ShowInBuddy(HWND control, const UpDownState* s) {
    if (!(StyleOf(control) & UDS_SETBUDDYINT) || !IsWindow(s->buddy)) return;
    char text[32];
    if (s->base == 16)
        snprintf(text, sizeof(text), "0x%X", (unsigned)s->pos);
    else
        snprintf(text, sizeof(text), "%d", s->pos);
    SetWindowText(s->buddy, text);
}

// Reads the buddy's number into the position; false when it is not a number in the range.
bool ReadBuddy(HWND control, UpDownState* s) {
    // Without an integer buddy there is nothing to read, which counts as success.
    if (!(StyleOf(control) & UDS_SETBUDDYINT) || !IsWindow(s->buddy)) return true;
    char text[64];
    GetWindowText(s->buddy, text, (int)sizeof(text));
    char* end = nullptr;
    // In base 16, strtol also accepts a leading 0x, so "0x1F" reads as 31, matching what
    // ShowInBuddy writes.
    long value = strtol(text, &end, s->base == 16 ? 16 : 10);
    if (end == text) return false;
    while (*end == ' ') ++end;
    // Trailing spaces are allowed, but any other leftover text or an out-of-range value leaves pos
    // unchanged and reports failure.
    if (*end || value < Low(s) || value > High(s)) return false;
    s->pos = (int)value;
    return true;
}

// Docks the control to its buddy's side, taking room from the buddy.
void PlaceBeside(HWND control, UpDownState* s) {
    DWORD style = StyleOf(control);
    if (!(style & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT)) || !IsWindow(s->buddy)) return;
    RECT own, buddy;
    GetWindowRect(control, &own);
    GetWindowRect(s->buddy, &buddy);
    HWND parent = GetParent(s->buddy);
    POINT corner{buddy.left, buddy.top};
    ScreenToClient(parent, &corner);
    int width = own.right - own.left, height = buddy.bottom - buddy.top;
    // The buddy gives up the control's width and keeps its own height for both; a 100-wide buddy
    // beside a 20-wide control becomes 80 wide.
    int buddyWidth = std::max(0, (int)(buddy.right - buddy.left) - width);
    if (style & UDS_ALIGNRIGHT) {
        MoveWindow(s->buddy, corner.x, corner.y, buddyWidth, height, TRUE);
        MoveWindow(control, corner.x + buddyWidth, corner.y, width, height, TRUE);
    } else {
        MoveWindow(s->buddy, corner.x + width, corner.y, buddyWidth, height, TRUE);
        MoveWindow(control, corner.x, corner.y, width, height, TRUE);
    }
}

// Tells the parent about a position change (WM_VSCROLL, or WM_HSCROLL when horizontal).
void Notify(HWND control, WORD code, int pos) {
    ZdWindow* w = ZdFindWindow(control);
    if (!w || !w->notify) return;
    UINT message = (StyleOf(control) & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // The position is cut to 16 bits in the high word of wParam.
    SendMessage(w->notify, message, MAKEWPARAM(code, (WORD)pos), (LPARAM)control);
}

// One press of an arrow: UDN_DELTAPOS (which may refuse), the move, then the scroll notices.
BOOL UserPress(HWND control, BOOL up) {
    UpDownState* s = StateOf(control);
    if (!s) return FALSE;
    ReadBuddy(control, s);
    int delta = up ? 1 : -1;
    // For the default range (lower 100, upper 0) the up arrow gives delta -1.
    if (s->lower > s->upper) delta = -delta;
    NMUPDOWN info{};
    info.iPos = s->pos;
    info.iDelta = delta;
    ZdWindow* w = ZdFindWindow(control);
    // The handler may change iDelta, and the move uses the changed value; a nonzero reply refuses
    // the move.
    bool refused = w && w->notify && ZdSendNotify(w->notify, control, UDN_DELTAPOS, &info.hdr) != 0;
    if (!(s = StateOf(control))) return TRUE;
    if (!refused) {
        long target = (long)s->pos + info.iDelta;
        if (target < Low(s) || target > High(s)) {
            if (StyleOf(control) & UDS_WRAP)
                target = target < Low(s) ? High(s) : Low(s);
            else
                target = std::clamp<long>(target, Low(s), High(s));
        }
        if (target != s->pos) {
            s->pos = (int)target;
            ZdNotifyChanged(control, ZD_CHANGE_STATE);
            ShowInBuddy(control, s);
        }
    }
    if (!(s = StateOf(control))) return TRUE;
    // The scroll messages are sent even when the move was refused or left the position unchanged.
    Notify(control, SB_THUMBPOSITION, s->pos);
    if ((s = StateOf(control))) Notify(control, SB_ENDSCROLL, s->pos);
    return TRUE;
}

} // namespace

LRESULT CALLBACK ZdUpDownProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    UpDownState* s = StateOf(control);
    if (message == WM_NCCREATE) {
        ZdNewControlState<UpDownState>(control, &kTag);
        return DefWindowProc(control, message, wParam, lParam);
    }
    if (!s) return DefWindowProc(control, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (StyleOf(control) & UDS_AUTOBUDDY) {
            // The automatic buddy is the window just before the control in z-order.
            s->buddy = GetWindow(control, GW_HWNDPREV);
            PlaceBeside(control, s);
        }
        return 0;
    case UDM_SETRANGE:
        // The low word is the upper end and the high word the lower end, each sign-extended as a
        // 16-bit value.
        s->upper = (SHORT)LOWORD(lParam);
        s->lower = (SHORT)HIWORD(lParam);
        ZdNotifyChanged(control, ZD_CHANGE_STATE);
        return 0;
    case UDM_GETRANGE:
        return MAKELONG((WORD)(SHORT)s->upper, (WORD)(SHORT)s->lower);
    case UDM_SETRANGE32:
        s->lower = (int)wParam;
        s->upper = (int)lParam;
        ZdNotifyChanged(control, ZD_CHANGE_STATE);
        return 0;
    case UDM_GETRANGE32:
        if (wParam) *(int*)wParam = s->lower;
        if (lParam) *(int*)lParam = s->upper;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = s->pos;
        int pos = message == UDM_SETPOS ? (SHORT)LOWORD(lParam) : (int)lParam;
        // The new position is clamped into the range, and the old one is returned.
        s->pos = std::clamp(pos, Low(s), High(s));
        ZdNotifyChanged(control, ZD_CHANGE_STATE);
        ShowInBuddy(control, s);
        return old;
    }
    case UDM_GETPOS: {
        bool ok = ReadBuddy(control, s);
        // The high word is 1 when the buddy's text could not be read as a number in the range.
        return MAKELONG((WORD)(SHORT)s->pos, ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
        bool ok = ReadBuddy(control, s);
        if (lParam) *(BOOL*)lParam = ok ? FALSE : TRUE;
        return s->pos;
    }
    case UDM_SETBUDDY: {
        HWND old = s->buddy;
        s->buddy = (HWND)wParam;
        PlaceBeside(control, s);
        return (LRESULT)old;
    }
    case UDM_GETBUDDY:
        return (LRESULT)s->buddy;
    case UDM_SETBASE: {
        // Any base other than 10 or 16 is rejected with 0 and leaves the base unchanged.
        if (wParam != 10 && wParam != 16) return 0;
        int old = s->base;
        s->base = (int)wParam;
        return old;
    }
    case UDM_GETBASE:
        return s->base;
    case UDM_SETACCEL:
        // Acceleration settings are accepted but not stored.
        return TRUE;
    case UDM_GETACCEL:
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(control, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(control, message, wParam, lParam);
}

// Only the fifth entry is filled, with UserPress.
const ZdControlActions kZdUpDownActions = {nullptr,   nullptr, nullptr, nullptr,
                                           UserPress, nullptr, nullptr, nullptr};

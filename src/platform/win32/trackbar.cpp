// The trackbar: a signed range with a thumb. TBM_SETPOS is silent; the user's drags and keys
// move the thumb and send WM_HSCROLL (WM_VSCROLL when vertical) to the parent.
#include <algorithm>

#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"

namespace {

// Only its address is used, as the tag for the trackbar's state.
const char kTag = 0;
// Pixels kept free at each end of the channel.
const int kMargin = 8;

// The range is 0 to 100 with a page size of 20 until changed, and pageSizeSet stops later ranges
// from resetting the page. tics holds only the tics set by TBM_SETTIC, kept sorted. While
// exactDrag is set, exactPos replaces the mouse position during UserDrag's move.
struct TrackState {
    LONG min = 0;
    LONG max = 100;
    LONG pos = 0;
    LONG lineSize = 1;
    LONG pageSize = 20;
    bool pageSizeSet = false;
    LONG ticFrequency = 1;
    std::vector<LONG> tics;
    LONG selStart = 0;
    LONG selEnd = 0;
    bool dragging = false;
    bool tracking = false; // a page click or key press waiting for its TB_ENDTRACK
    bool exactDrag = false;
    LONG exactPos = 0;
};

TrackState* StateOf(HWND bar) {
    return ZdControlState<TrackState>(bar, &kTag);
}

bool Vertical(HWND bar) {
    return (GetWindowLong(bar, GWL_STYLE) & TBS_VERT) != 0;
}

LONG Clamp(const TrackState* s, LONG value) {
    // The upper bound is never below min, so an inverted range such as 10 to 5 clamps every value
    // to 10.
    return std::clamp(value, s->min, std::max(s->min, s->max));
}

// A new range keeps the position inside it; the page size follows unless set.
void SetRange(TrackState* s, LONG min, LONG max) {
    s->min = min;
    s->max = max;
    // Unless set, the page is a fifth of the range and at least 1: 0 to 100 gives 20, and 0 to 3
    // gives 1.
    if (!s->pageSizeSet) s->pageSize = std::max<LONG>(1, (max - min) / 5);
    s->pos = Clamp(s, s->pos);
}

// The channel runs along the control's length, less a margin at each end.
void Channel(HWND bar, int& from, int& to, int& across) {
    RECT r;
    GetClientRect(bar, &r);
    int length = Vertical(bar) ? r.bottom : r.right;
    across = (Vertical(bar) ? r.right : r.bottom) / 2;
    from = kMargin;
    // A 200-pixel-wide bar has its channel from 8 to 192. A bar that is too short still gets a
    // channel at least one pixel long.
    to = std::max(from + 1, length - kMargin);
}

// Where a position lies along the channel.
int PositionToPixel(HWND bar, const TrackState* s, LONG pos) {
    int from, to, across;
    Channel(bar, from, to, across);
    // An empty or inverted range puts every position at the channel's start.
    if (s->max <= s->min) return from;
    // The product is taken in 64 bits. On a 0 to 100 range over 8 to 192, position 50 lies at 8 +
    // 50 * 184 / 100 = 100.
    return from + (int)((long long)(pos - s->min) * (to - from) / (s->max - s->min));
}

// The position at a point of the channel.
LONG PixelToPosition(HWND bar, const TrackState* s, int pixel) {
    int from, to, across;
    Channel(bar, from, to, across);
    long long span = s->max - s->min;
    long long offset = std::clamp(pixel, from, to) - from;
    // Rounds to the nearest position: pixel 100 on that channel gives (92 * 100 + 92) / 184 = 50.
    // Points outside the channel count as its ends.
    return s->min + (LONG)((offset * span + (to - from) / 2) / (to - from));
}

// Tells the parent about a thumb movement (WM_HSCROLL, or WM_VSCROLL when vertical).
void Scroll(HWND bar, WORD code, LONG pos) {
    ZdWindow* w = ZdFindWindow(bar);
    // Nothing is sent when the window has no notify target.
    if (!w || !w->notify) return;
    WPARAM wParam =
        MAKEWPARAM(code, (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? (WORD)pos : 0);
    SendMessage(w->notify, Vertical(bar) ? WM_VSCROLL : WM_HSCROLL, wParam, (LPARAM)bar);
}

// Moves the thumb, kept inside the range.
void MoveTo(HWND bar, TrackState* s, LONG pos) {
    pos = Clamp(s, pos);
    // An unchanged position reports nothing. The parent is notified by the callers, not here.
    if (pos == s->pos) return;
    s->pos = pos;
    ZdNotifyChanged(bar, ZD_CHANGE_STATE);
}

// The client point of the thumb at a position.
LPARAM PointFor(HWND bar, const TrackState* s, LONG pos) {
    int from, to, across;
    Channel(bar, from, to, across);
    int along = PositionToPixel(bar, s, pos);
    return Vertical(bar) ? MAKELPARAM(across, along) : MAKELPARAM(along, across);
}

// A drag as the mouse makes it: press on the thumb, move to the target, release there.
BOOL UserDrag(HWND bar, int target) {
    TrackState* s = StateOf(bar);
    if (!s) return FALSE;
    target = Clamp(s, target);
    // The press starts at the thumb's own point, so WM_LBUTTONDOWN begins a drag rather than a
    // page step.
    LPARAM start = PointFor(bar, s, s->pos), end = PointFor(bar, s, target);
    POINT p{GET_X_LPARAM(start), GET_Y_LPARAM(start)};
    ClientToScreen(bar, &p);
    SetCursorPos(p.x, p.y);
    // The cursor is moved before each message so the message position matches the point sent.
    ZdWin().messagePos = ZdWin().cursor;
    SendMessage(bar, WM_LBUTTONDOWN, MK_LBUTTON, start);
    // The state is read again after each message, since the parent's handling may have destroyed
    // the control; the drag then counts as done.
    if (!(s = StateOf(bar))) return TRUE;
    // Positions finer than a pixel are reached exactly, as a drag with the arrow keys would.
    s->exactDrag = true;
    s->exactPos = target;
    p = {GET_X_LPARAM(end), GET_Y_LPARAM(end)};
    ClientToScreen(bar, &p);
    SetCursorPos(p.x, p.y);
    ZdWin().messagePos = ZdWin().cursor;
    SendMessage(bar, WM_MOUSEMOVE, MK_LBUTTON, end);
    if ((s = StateOf(bar))) s->exactDrag = false;
    if (IsWindow(bar)) SendMessage(bar, WM_LBUTTONUP, 0, end);
    return TRUE;
}

// Arrow, page and end keys move the thumb and notify.
void KeyMove(HWND bar, TrackState* s, WPARAM key) {
    WORD code;
    LONG pos = s->pos;
    switch (key) {
    case VK_LEFT:
    case VK_UP:
        code = TB_LINEUP;
        pos -= s->lineSize;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        code = TB_LINEDOWN;
        pos += s->lineSize;
        break;
    case VK_PRIOR:
        code = TB_PAGEUP;
        pos -= s->pageSize;
        break;
    case VK_NEXT:
        code = TB_PAGEDOWN;
        pos += s->pageSize;
        break;
    case VK_HOME:
        code = TB_TOP;
        pos = s->min;
        break;
    case VK_END:
        code = TB_BOTTOM;
        pos = s->max;
        break;
    default:
        return;
    }
    // The notification goes out even when the thumb is already at the end: page down from 95 with
    // a max of 100 moves to 100, and from 100 it still sends TB_PAGEDOWN.
    MoveTo(bar, s, pos);
    // Setting tracking makes the key's release send TB_ENDTRACK.
    s->tracking = true;
    Scroll(bar, code, s->pos);
}

} // namespace

LRESULT CALLBACK ZdTrackbarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    TrackState* s = StateOf(bar);
    if (message == WM_NCCREATE) {
        ZdNewControlState<TrackState>(bar, &kTag);
        return DefWindowProc(bar, message, wParam, lParam);
    }
    if (!s) return DefWindowProc(bar, message, wParam, lParam);
    switch (message) {
    case TBM_GETPOS:
        return s->pos;
    case TBM_GETRANGEMIN:
        return s->min;
    case TBM_GETRANGEMAX:
        return s->max;
    case TBM_SETPOS:
        MoveTo(bar, s, (LONG)lParam);
        return 0;
    case TBM_SETRANGE:
        // Both ends are signed 16-bit values.
        SetRange(s, (SHORT)LOWORD(lParam), (SHORT)HIWORD(lParam));
        ZdNotifyChanged(bar, ZD_CHANGE_STATE);
        return 0;
    case TBM_SETRANGEMIN:
        // The single-end messages take the full LONG from lParam.
        SetRange(s, (LONG)lParam, s->max);
        ZdNotifyChanged(bar, ZD_CHANGE_STATE);
        return 0;
    case TBM_SETRANGEMAX:
        SetRange(s, s->min, (LONG)lParam);
        ZdNotifyChanged(bar, ZD_CHANGE_STATE);
        return 0;
    case TBM_SETTICFREQ:
        // Zero becomes 1, the divisor used by TBM_GETNUMTICS.
        s->ticFrequency = wParam ? (LONG)wParam : 1;
        ZdNotifyChanged(bar, ZD_CHANGE_STATE);
        return 0;
    case TBM_SETTIC:
        // Tics outside the range are refused, and duplicates are kept.
        if ((LONG)lParam < s->min || (LONG)lParam > s->max) return FALSE;
        s->tics.push_back((LONG)lParam);
        std::sort(s->tics.begin(), s->tics.end());
        return TRUE;
    case TBM_GETTIC:
        // Gives -1 for an index outside the list.
        return (int)wParam >= 0 && wParam < s->tics.size() ? s->tics[wParam] : -1;
    case TBM_CLEARTICS:
        s->tics.clear();
        return 0;
    case TBM_GETNUMTICS: {
        DWORD style = (DWORD)GetWindowLong(bar, GWL_STYLE);
        if (style & TBS_NOTICKS) return 0;
        // Counts both ends, the automatic tics inside the range and the tics set by hand. 0 to 10
        // with frequency 2 and TBS_AUTOTICKS gives 2 + (10 - 0 - 1) / 2 = 6 before the manual
        // tics.
        LONG automatic = (style & TBS_AUTOTICKS) && s->max > s->min
                             ? (s->max - s->min - 1) / s->ticFrequency
                             : 0;
        return (LRESULT)(2 + std::max<LONG>(0, automatic) + (LONG)s->tics.size());
    }
    case TBM_SETPAGESIZE: {
        LONG old = s->pageSize;
        s->pageSize = (LONG)lParam;
        // From now on, range changes leave the page size alone.
        s->pageSizeSet = true;
        return old;
    }
    case TBM_GETPAGESIZE:
        return s->pageSize;
    case TBM_SETLINESIZE: {
        LONG old = s->lineSize;
        s->lineSize = (LONG)lParam;
        return old;
    }
    case TBM_GETLINESIZE:
        return s->lineSize;
    case TBM_SETSEL:
        // Both ends are signed 16-bit values and are not checked against the range.
        s->selStart = (SHORT)LOWORD(lParam);
        s->selEnd = (SHORT)HIWORD(lParam);
        return 0;
    case TBM_SETSELSTART:
        s->selStart = (LONG)lParam;
        return 0;
    case TBM_SETSELEND:
        s->selEnd = (LONG)lParam;
        return 0;
    case TBM_GETSELSTART:
        return s->selStart;
    case TBM_GETSELEND:
        return s->selEnd;
    case TBM_CLEARSEL:
        s->selStart = s->selEnd = 0;
        return 0;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT: {
        if (!lParam) return 0;
        int from, to, across;
        Channel(bar, from, to, across);
        RECT* r = (RECT*)lParam;
        // The channel is 4 pixels thick across the middle. The thumb is 10 pixels along and 16
        // across, centred on the position.
        if (message == TBM_GETCHANNELRECT) {
            *r = Vertical(bar) ? RECT{across - 2, from, across + 2, to}
                               : RECT{from, across - 2, to, across + 2};
        } else {
            int at = PositionToPixel(bar, s, s->pos);
            *r = Vertical(bar) ? RECT{across - 8, at - 5, across + 8, at + 5}
                               : RECT{at - 5, across - 8, at + 5, across + 8};
        }
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
        SetFocus(bar);
        // The state is read again, since the focus change may have destroyed the control.
        if (!(s = StateOf(bar))) return 0;
        int along = Vertical(bar) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        int thumb = PositionToPixel(bar, s, s->pos);
        SetCapture(bar);
        // A press within 5 pixels of the thumb starts a drag; anywhere else, the thumb steps one
        // page toward the press.
        if (std::abs(along - thumb) <= 5) {
            s->dragging = true;
        } else {
            bool down = along > thumb;
            MoveTo(bar, s, s->pos + (down ? s->pageSize : -s->pageSize));
            s->tracking = true;
            Scroll(bar, down ? TB_PAGEDOWN : TB_PAGEUP, s->pos);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        // Moves count only while dragging with the button held.
        if (s->dragging && (wParam & MK_LBUTTON)) {
            int along = Vertical(bar) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            LONG pos = s->exactDrag ? s->exactPos : PixelToPosition(bar, s, along);
            MoveTo(bar, s, pos);
            Scroll(bar, TB_THUMBTRACK, s->pos);
        }
        return 0;
    case WM_LBUTTONUP:
        if (GetCapture() == bar) ReleaseCapture();
        if (s->dragging) {
            s->dragging = false;
            Scroll(bar, TB_THUMBPOSITION, s->pos);
            // The state is read again after the first notification, which may destroy the control.
            if ((s = StateOf(bar))) Scroll(bar, TB_ENDTRACK, 0);
        } else if (s->tracking) {
            // A page click ends here with TB_ENDTRACK.
            s->tracking = false;
            Scroll(bar, TB_ENDTRACK, 0);
        }
        return 0;
    case WM_KEYDOWN:
        KeyMove(bar, s, wParam);
        return 0;
    case WM_KEYUP:
        if (s->tracking) {
            s->tracking = false;
            Scroll(bar, TB_ENDTRACK, 0);
        }
        return 0;
    case WM_ENABLE:
        ZdNotifyChanged(bar, ZD_CHANGE_ENABLED);
        return 0;
    }
    return DefWindowProc(bar, message, wParam, lParam);
}

// Only the fourth slot is filled, with UserDrag.
const ZdControlActions kZdTrackbarActions = {nullptr, nullptr, nullptr, UserDrag,
                                             nullptr, nullptr, nullptr, nullptr};

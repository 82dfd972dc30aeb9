// The progress bar: a position in a range, moved by the program. Stepping past the end starts
// over from the beginning, as the platform's bar does.
#include <algorithm>

#include "platform/win32/common_controls.h"
#include "platform/win32/control_procedures.h"

namespace {

// Its address, not its value, marks a window's attached state as this control's.
const char kTag = 0;

struct ProgressState {
    int min = 0;
    int max = 100;
    int pos = 0;
    int step = 10;
    // Kept and handed back by PBM_SETBARCOLOR and PBM_SETBKCOLOR; nothing in this file draws with
    // them.
    COLORREF bar = (COLORREF)-1;
    COLORREF background = (COLORREF)-1;
};

ProgressState* StateOf(HWND bar) {
    return ZdControlState<ProgressState>(bar, &kTag);
}

// Clamps into min..max, taking a max below min as min (min 10, max 5 puts any position at 10). It
// reports a change only when the position moved, and returns the old position.
int SetPosition(HWND bar, ProgressState* s, int pos) {
    int old = s->pos;
    s->pos = std::clamp(pos, s->min, std::max(s->min, s->max));
    if (s->pos != old) ZdNotifyChanged(bar, ZD_CHANGE_STATE);
    return old;
}

} // namespace

LRESULT CALLBACK ZdProgressProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    ProgressState* s = StateOf(bar);
    if (message == WM_NCCREATE) {
        ZdNewControlState<ProgressState>(bar, &kTag);
        return DefWindowProc(bar, message, wParam, lParam);
    }
    if (!s) return DefWindowProc(bar, message, wParam, lParam);
    switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
        // The old range packed into 16-bit halves, so 32-bit limits come back truncated.
        LRESULT old = MAKELONG((WORD)s->min, (WORD)s->max);
        if (message == PBM_SETRANGE) {
            s->min = LOWORD(lParam);
            s->max = HIWORD(lParam);
        } else {
            s->min = (int)wParam;
            s->max = (int)lParam;
        }
        // Brings the current position back inside the new range.
        SetPosition(bar, s, s->pos);
        ZdNotifyChanged(bar, ZD_CHANGE_STATE);
        return old;
    }
    case PBM_GETRANGE:
        if (lParam) *(PBRANGE*)lParam = {s->min, s->max};
        // A nonzero wParam asks for the low limit.
        return wParam ? s->min : s->max;
    case PBM_SETPOS:
        return SetPosition(bar, s, (int)wParam);
    case PBM_DELTAPOS:
        return SetPosition(bar, s, s->pos + (int)wParam);
    case PBM_GETPOS:
        return s->pos;
    case PBM_SETSTEP: {
        int old = s->step;
        s->step = (int)wParam;
        return old;
    }
    case PBM_STEPIT: {
        int old = s->pos;
        // Wraps instead of clamping. With a range of 0..100 and a step of 10, 95 goes to 105 and
        // then to 5. With a step of -10, 5 goes to -5 and then to 95. An empty range skips the
        // wrap, and SetPosition clamps.
        long next = (long)s->pos + s->step;
        long span = (long)s->max - s->min;
        if (span > 0 && (next > s->max || next < s->min))
            next = s->min + (((next - s->min) % span) + span) % span;
        SetPosition(bar, s, (int)next);
        return old;
    }
    case PBM_SETBARCOLOR: {
        COLORREF old = s->bar;
        s->bar = (COLORREF)lParam;
        return old;
    }
    case PBM_SETBKCOLOR: {
        COLORREF old = s->background;
        s->background = (COLORREF)lParam;
        return old;
    }
    }
    return DefWindowProc(bar, message, wParam, lParam);
}

// The dialog manager: the dialog window's procedure around the program's dialog procedure,
// its defaults (default button, focus, close box as IDCANCEL) and the keyboard interface
// (Enter, Escape, Tab) that IsDialogMessage gives a dialog's loop.
#include <algorithm>

#include "platform/win32/control_procedures.h"

namespace {

// The few messages whose answer is the dialog procedure's own return value.
bool AnswersDirectly(UINT message) {
    // Only for these messages is the dialog procedure's return value the answer itself; for any
    // other message ZdDialogWindowProc answers with DWLP_MSGRESULT.
    switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case 0x0039: // WM_COMPAREITEM
    case 0x002E: // WM_VKEYTOITEM
    case 0x002F: // WM_CHARTOITEM
    case 0x0037: // WM_QUERYDRAGICON
        return true;
    }
    return false;
}

// A control the user can reach: visible and enabled.
bool Usable(HWND control) {
    return control && IsWindowVisible(control) && IsWindowEnabled(control);
}

// Remembers the focused control of a dialog that loses activation.
void SaveFocus(HWND dialog) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    HWND focus = GetFocus();
    // Only a focus inside the dialog is stored; otherwise the previous lastFocus stays.
    if (info && focus && IsChild(dialog, focus)) info->lastFocus = focus;
}

// Gives the focus back to the remembered control, or to the first Tab stop.
void RestoreFocus(HWND dialog) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    if (!info) return;
    HWND target = info->lastFocus;
    // The remembered control is dropped if it is gone, no longer inside the dialog, hidden or
    // disabled; a null control makes GetNextDlgTabItem return the first Tab stop.
    if (!target || !IsChild(dialog, target) || !Usable(target))
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // Skipping SetFocus when the target already has the focus avoids a needless focus change.
    if (target && target != GetFocus()) SetFocus(target);
}

// Tab stops in child order, looking into pages and other control parents.
void CollectTabStops(HWND parent, std::vector<HWND>& out) {
    ZdWindow* w = ZdFindWindow(parent);
    if (!w) return;
    for (HWND child : w->children) {
        ZdWindow* c = ZdFindWindow(child);
        // A hidden window is skipped together with everything below it.
        if (!c || !(c->style & WS_VISIBLE)) continue;
        // A WS_EX_CONTROLPARENT window is not a stop itself; its own stops are inserted at its
        // place, depth first, unless it is disabled.
        if (c->exStyle & WS_EX_CONTROLPARENT) {
            if (!(c->style & WS_DISABLED)) CollectTabStops(child, out);
        } else if ((c->style & WS_TABSTOP) && !(c->style & WS_DISABLED)) {
            out.push_back(child);
        }
    }
}

// Moves the default-button look to the button with this id.
void SetDefaultButton(HWND dialog, UINT id) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    if (!info) return;
    // A defaultId of 0 means there is no default button.
    HWND old = info->defaultId ? GetDlgItem(dialog, (int)info->defaultId) : nullptr;
    // The old button loses the default look only if it reports itself as a default push button.
    if (old && (SendMessage(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessage(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    // The id is stored even when no control has it or it is not a push button, and DM_GETDEFID
    // still reports it.
    info->defaultId = id;
    HWND now = GetDlgItem(dialog, (int)id);
    if (now && (SendMessage(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessage(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

} // namespace

// Every control Tab reaches in a dialog.
std::vector<HWND> ZdTabStops(HWND dialog) {
    std::vector<HWND> stops;
    CollectTabStops(dialog, stops);
    return stops;
}

// The siblings from the last WS_GROUP control up to the next one.
std::vector<HWND> ZdGroupOf(HWND control) {
    std::vector<HWND> group;
    ZdWindow* w = ZdFindWindow(control);
    ZdWindow* p = w ? ZdFindWindow(w->parent) : nullptr;
    if (!p) return group;
    const std::vector<HWND>& siblings = p->children;
    auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end()) return group;
    auto start = at;
    // Walks back to the nearest sibling with WS_GROUP, the control itself included; without one
    // the group starts at the first sibling. With siblings A(WS_GROUP) B C D(WS_GROUP) E, C gives
    // A B C and D gives D E.
    while (start != siblings.begin()) {
        ZdWindow* s = ZdFindWindow(*start);
        if (s && (s->style & WS_GROUP)) break;
        --start;
    }
    for (auto it = start; it != siblings.end(); ++it) {
        ZdWindow* s = ZdFindWindow(*it);
        // Hidden and disabled siblings are kept here; GetNextDlgGroupItem filters them out.
        if (it != start && s && (s->style & WS_GROUP)) break;
        group.push_back(*it);
    }
    return group;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> stops = ZdTabStops(dialog);
    if (stops.empty()) return nullptr;
    // A null control, or one that is not a stop, gives the first stop, or the last stop when going
    // back.
    auto it = control ? std::find(stops.begin(), stops.end(), control) : stops.end();
    if (it == stops.end()) return previous ? stops.back() : stops.front();
    size_t i = (size_t)(it - stops.begin());
    size_t n = stops.size();
    // Wraps around: with three stops, going back from index 0 gives (0 + 3 - 1) % 3 = 2.
    return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    if (!control || !IsChild(dialog, control)) return nullptr;
    std::vector<HWND> group = ZdGroupOf(control);
    std::vector<HWND> usable;
    for (HWND h : group)
        if (h == control || Usable(h)) usable.push_back(h);
    auto it = std::find(usable.begin(), usable.end(), control);
    // Only reached when the group is empty, as for a control without a known parent.
    if (it == usable.end()) return control;
    size_t i = (size_t)(it - usable.begin()), n = usable.size();
    return usable[previous ? (i + n - 1) % n : (i + 1) % n];
}

LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased without drawing anything.
        return 1;
    case WM_SHOWWINDOW:
        // Hiding the dialog remembers the focus, just as losing activation does.
        if (!wParam) SaveFocus(dialog);
        break;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            RestoreFocus(dialog);
        else
            SaveFocus(dialog);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog);
        return 0;
    case DM_SETDEFID:
        SetDefaultButton(dialog, (UINT)wParam);
        return TRUE;
    case DM_GETDEFID:
        // The high word DC_HASDEFID marks a real answer; IsDialogMessage checks it before taking
        // the low word as the id.
        if (info && info->defaultId) return MAKELONG(info->defaultId, DC_HASDEFID);
        return 0;
    case WM_NEXTDLGCTL: {
        // A nonzero lParam means wParam is the control to focus; otherwise a nonzero wParam means
        // the previous Tab stop.
        HWND target = lParam ? (HWND)wParam : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0);
        if (target) {
            SetFocus(target);
            // Controls that take EM_SETSEL, such as the edit, get their whole text selected with
            // (0, -1).
            if (SendMessage(target, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
                SendMessage(target, EM_SETSEL, 0, -1);
        }
        return 0;
    }
    case WM_CLOSE: {
        // The close box acts as the Cancel button, unless that button is disabled.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
        return 0;
    }
    }
    return DefWindowProc(dialog, message, wParam, lParam);
}

// The dialog window's procedure: the program's dialog procedure first, then the defaults.
LRESULT CALLBACK ZdDialogWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    DLGPROC proc = (DLGPROC)GetWindowLongPtr(dialog, DWLP_DLGPROC);
    if (proc) {
        // Cleared so that a result set for an earlier message cannot be returned for this one.
        SetWindowLongPtr(dialog, DWLP_MSGRESULT, 0);
        INT_PTR result;
        {
            ZdCallScope scope;
            result = proc(dialog, message, wParam, lParam);
        }
        // The procedure may have destroyed the dialog; then its window longs are not read and the
        // raw result is returned.
        if (!ZdFindWindow(dialog)) return result;
        // Zero means unhandled and falls through to DefDlgProc; nonzero returns DWLP_MSGRESULT,
        // except for AnswersDirectly messages.
        if (result)
            return AnswersDirectly(message) ? result : GetWindowLongPtr(dialog, DWLP_MSGRESULT);
    }
    return DefDlgProc(dialog, message, wParam, lParam);
}

BOOL IsDialogMessage(HWND dialog, LPMSG msg) {
    if (!msg || !ZdFindWindow(dialog) || !msg->hwnd) return FALSE;
    // Only messages for the dialog or windows inside it are taken; others are left for the caller
    // to dispatch.
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
    ZdCallScope scope;
    if (msg->message == WM_KEYDOWN) {
        // The MSG is passed so a control can claim single keys, as a multi-line ES_WANTRETURN edit
        // claims Enter.
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
        if (!(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS))) {
            switch (msg->wParam) {
            case VK_TAB:
                if (!(code & DLGC_WANTTAB)) {
                    // The high bit of GetKeyState is set while Shift is down, so Shift+Tab moves
                    // back.
                    BOOL back = (GetKeyState(VK_SHIFT) & 0x8000) ? TRUE : FALSE;
                    SendMessage(dialog, WM_NEXTDLGCTL, back, 0);
                    return TRUE;
                }
                break;
            case VK_RETURN: {
                // A focused push button takes Enter; otherwise the default button does.
                int id = IDOK;
                HWND focus = GetFocus();
                // A focused push button is pressed by its own id; otherwise the DM_GETDEFID answer
                // is used, and IDOK when there is none.
                if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) &&
                    IsChild(dialog, focus)) {
                    id = GetDlgCtrlID(focus);
                } else {
                    LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
                    if (HIWORD(def) == DC_HASDEFID) id = LOWORD(def);
                }
                HWND button = GetDlgItem(dialog, id);
                // A disabled button swallows Enter; a missing one still produces the command, with
                // a null lParam.
                if (!button || IsWindowEnabled(button))
                    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)button);
                return TRUE;
            }
            case VK_ESCAPE:
                // Unlike WM_CLOSE, Escape does not look at whether the Cancel button is enabled.
                SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                            (LPARAM)GetDlgItem(dialog, IDCANCEL));
                return TRUE;
            }
        }
    } else if (msg->message == WM_CHAR) {
        LRESULT code = SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, (LPARAM)msg);
        // Tab, Enter and Escape also arrive as characters after TranslateMessage; these are
        // dropped unless the control wants them.
        bool special = msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 0x1B;
        if (special && !(code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS | DLGC_WANTCHARS)))
            return TRUE;
    }
    // Everything else is translated and dispatched here and TRUE is returned, so the caller's loop
    // must not dispatch it again.
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

// Only the last slot is set, to ZdSheetUserActivatePage.
const ZdControlActions kZdDialogActions = {nullptr, nullptr, nullptr, nullptr,
                                           nullptr, nullptr, nullptr, ZdSheetUserActivatePage};

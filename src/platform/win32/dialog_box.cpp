// Dialogs from templates: building the window and its controls, WM_INITDIALOG, modal dialogs
// with their nested loop (the owner disabled meanwhile), modeless dialogs and EndDialog.
#include <algorithm>
#include <strings.h>

#include "platform/win32/control_procedures.h"
#include "platform/win32/property_sheets.h"

namespace {

// value x base / divisor, rounded.
int Scale(int value, int base, int divisor) {
    // Rounds half up. For example, Scale(6, 10, 8) = (60 + 4) / 8 = 8, and Scale(13, 10, 8) = 134
    // / 8 = 16.
    return (value * base + divisor / 2) / divisor;
}

// True once EndDialog was called (or the dialog is gone).
bool DialogEnded(HWND dialog) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    // A vanished dialog counts as ended, so a modal loop waiting on it stops.
    return !info || info->ended;
}

// A modal loop with nothing left to wait for ends its dialog as if cancelled.
void ForceEndDialog(HWND dialog) {
    EndDialog(dialog, IDCANCEL);
}

// The template's font face, or the classic one.
const char* FontOf(const ZdDialogTemplate* t) {
    return t->font && *t->font ? t->font : "MS Sans Serif";
}

// The template's point size, or 8.
int PointsOf(const ZdDialogTemplate* t) {
    return t->pointSize ? t->pointSize : 8;
}

} // namespace

// Starts from 6 by 13 at 8 points, scaled by point size: 10 points gives 8 by 16. The backend's
// measure replaces these when it gives one.
void ZdTemplateBaseUnits(const ZdDialogTemplate* t, int& baseX, int& baseY) {
    int points = PointsOf(t);
    baseX = Scale(6, points, 8);
    baseY = Scale(13, points, 8);
    const ZdWindowBackend* backend = ZdGetWindowBackend();
    if (!backend || !backend->dialogBaseUnits) return;
    int x = baseX, y = baseY;
    backend->dialogBaseUnits(FontOf(t), points, &x, &y);
    // A backend's measure is used only when it makes sense.
    if (x > 0 && y > 0) {
        baseX = x;
        baseY = y;
    }
}

// Builds a dialog and its controls from a template, then sends WM_INITDIALOG.
HWND ZdCreateDialog(const ZdDialogCreate& c) {
    const ZdDialogTemplate* t = c.dialogTemplate;
    if (!t) return nullptr;
    DWORD style = t->style;
    DWORD exStyle = t->exStyle;
    // A child dialog drops its frame, caption and system buttons so it can sit inside another
    // window as a control parent.
    if (c.child) {
        style &= ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | WS_VISIBLE |
                   WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        style |= WS_CHILD | DS_CONTROL;
    }
    if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
    if (style & DS_CONTROL) exStyle |= WS_EX_CONTROLPARENT;
    // A modal dialog is shown later by DialogBoxParam, after its owner is disabled. WS_VISIBLE is
    // removed so the window does not appear before its controls exist.
    bool visible = (style & WS_VISIBLE) && !c.modal;
    style &= ~WS_VISIBLE;

    int baseX, baseY;
    ZdTemplateBaseUnits(t, baseX, baseY);
    // Dialog units are quarters of baseX and eighths of baseY. For example, cx 200 with baseX 6
    // gives (1200 + 2) / 4 = 300 pixels. The frame is then grown to fit the non-client area.
    RECT frame{0, 0, Scale(t->cx, baseX, 4), Scale(t->cy, baseY, 8)};
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = Scale(t->x, baseX, 4), y = Scale(t->y, baseY, 8);
    // A child is placed in its parent. A top-level dialog is owned by the parent's root window.
    HWND owner = c.child ? c.parent : (c.parent ? GetAncestor(c.parent, GA_ROOT) : nullptr);
    if (!c.child) {
        RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        // Centred on the owner, or on the screen without one, when DS_CENTER is set or the
        // template position is 0,0. Otherwise the position is taken from the owner's client origin
        // unless DS_ABSALIGN is set.
        if ((style & DS_CENTER) || (t->x == 0 && t->y == 0)) {
            if (owner) GetWindowRect(owner, &area);
            x = area.left + ((area.right - area.left) - width) / 2;
            y = area.top + ((area.bottom - area.top) - height) / 2;
        } else if (owner && !(style & DS_ABSALIGN)) {
            POINT origin{0, 0};
            ClientToScreen(owner, &origin);
            x += origin.x;
            y += origin.y;
        }
        // Kept on screen. A dialog wider than the screen is placed at 0.
        x = std::clamp(x, 0, std::max(0, GetSystemMetrics(SM_CXSCREEN) - width));
        y = std::clamp(y, 0, std::max(0, GetSystemMetrics(SM_CYSCREEN) - height));
    }

    HWND dialog =
        CreateWindowEx(exStyle, WC_DIALOG, t->caption ? t->caption : "", style, x, y, width, height,
                       owner, c.child ? (HMENU)(INT_PTR)t->id : nullptr, c.module, nullptr);
    ZdWindow* w = ZdFindWindow(dialog);
    if (!w) return nullptr;
    auto info = std::make_shared<ZdDialogInfo>();
    info->modal = c.modal;
    info->templateId = t->id;
    info->module = c.module;
    info->font = FontOf(t);
    info->points = PointsOf(t);
    info->baseX = baseX;
    info->baseY = baseY;
    // Attached before any control is made or WM_INITDIALOG is sent, so these can find the dialog's
    // base units and procedure.
    w->dialog = info;
    SetWindowLongPtr(dialog, DWLP_DLGPROC, (LONG_PTR)c.proc);
    ZdNotifyChanged(dialog, ZD_CHANGE_STYLE);

    for (const ZdDialogItem& item : t->items) {
        RECT r{item.x, item.y, item.x + item.cx, item.y + item.cy};
        MapDialogRect(dialog, &r);
        HWND control = CreateWindowEx(
            item.exStyle, item.className, item.image ? MAKEINTRESOURCE(item.image) : item.text,
            item.style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top, dialog,
            (HMENU)(INT_PTR)item.id, c.module, nullptr);
        // Making a control runs other code, which may have destroyed the dialog.
        if (!ZdFindWindow(dialog)) return nullptr;
        if (!control) {
            // With DS_NOFAILCREATE a control that cannot be made is skipped; otherwise the whole
            // dialog fails.
            if (t->style & DS_NOFAILCREATE) continue;
            DestroyWindow(dialog);
            return nullptr;
        }
        // The first button styled BS_DEFPUSHBUTTON becomes the default. A class given as an atom
        // is not compared.
        if (!info->defaultId && item.className && !IS_INTRESOURCE(item.className) &&
            strcasecmp(item.className, WC_BUTTON) == 0 &&
            (item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            info->defaultId = (UINT)item.id;
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    // wParam is the first tab stop. A nonzero answer asks for the default focus.
    LRESULT wantsFocus = SendMessage(dialog, WM_INITDIALOG, (WPARAM)first, c.param);
    if (!ZdFindWindow(dialog)) return nullptr;
    if (wantsFocus && !info->ended) {
        // The first tab stop is remembered as the focus. A child dialog takes the focus now only
        // when its root window is active.
        info->lastFocus = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (c.child && info->lastFocus && GetActiveWindow() == GetAncestor(dialog, GA_ROOT))
            SetFocus(info->lastFocus);
    }
    // Not shown when the procedure already ended it during WM_INITDIALOG.
    if (visible && !info->ended) ShowWindow(dialog, SW_SHOWNORMAL);
    return ZdFindWindow(dialog) ? dialog : nullptr;
}

// Takes messages until the modal window is finished; waits through the backend when idle.
void ZdRunModalLoop(HWND window, bool (*finished)(HWND), void (*forceEnd)(HWND), bool isSheet) {
    ZdWindowSystem& s = ZdWin();
    // Pushed so nested modal loops stack. The window is removed again when its loop ends.
    s.modalStack.push_back(window);
    for (;;) {
        if (!ZdFindWindow(window) || finished(window)) break;
        MSG msg;
        if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // When nothing can come any more, the dialog is ended instead of spinning forever.
            if (!ZdWaitForInput(window)) forceEnd(window);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // The quit stays for the program's own loop; the dialog ends.
            PostQuitMessage((int)msg.wParam);
            forceEnd(window);
            continue;
        }
        // A property sheet decides through its own message; other dialogs use IsDialogMessage for
        // keyboard navigation.
        bool handled = isSheet ? SendMessage(window, PSM_ISDIALOGMESSAGE, 0, (LPARAM)&msg) != 0
                               : IsDialogMessage(window, &msg) != FALSE;
        if (!handled) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    // Removes the last entry for this window, which need not be the top if loops ended out of
    // order. std::next(it).base() is that entry's forward position.
    auto it = std::find(s.modalStack.rbegin(), s.modalStack.rend(), window);
    if (it != s.modalStack.rend()) s.modalStack.erase(std::next(it).base());
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                       LPARAM param) {
    const ZdDialogTemplate* t = ZdFindDialogTemplate(instance, templateName);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return -1;
    }
    if (owner && !IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    // The dialog is owned by, and disables, the owner's root window rather than a child.
    HWND top = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    HWND dialog = ZdCreateDialog({instance, t, top, procedure, param, true, false});
    if (!dialog) return -1;
    // Held through a shared pointer so the record outlives the window destroyed below.
    std::shared_ptr<ZdDialogInfo> info = ZdFindWindow(dialog)->dialog;
    if (!info->ended) {
        // Only an owner that was enabled is disabled and remembered. An owner already disabled
        // stays disabled afterwards.
        if (top && IsWindowEnabled(top)) {
            EnableWindow(top, FALSE);
            info->disabledOwner = top;
        }
        ShowWindow(dialog, SW_SHOWNORMAL);
        ZdRunModalLoop(dialog, DialogEnded, ForceEndDialog, false);
    }
    // Covers a loop left without EndDialog, for example when the window was destroyed. EndDialog
    // clears disabledOwner itself.
    if (info->disabledOwner) {
        HWND disabled = info->disabledOwner;
        info->disabledOwner = nullptr;
        EnableWindow(disabled, TRUE);
    }
    if (IsWindow(dialog)) DestroyWindow(dialog);
    // A dialog destroyed without EndDialog answers IDCANCEL.
    return info->ended ? info->result : IDCANCEL;
}

INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure) {
    return DialogBoxParam(instance, templateName, owner, procedure, 0);
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                       LPARAM param) {
    const ZdDialogTemplate* t = ZdFindDialogTemplate(instance, templateName);
    if (!t) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Modeless: no owner is disabled and there is no loop. The template's WS_VISIBLE decides
    // whether it is shown.
    return ZdCreateDialog({instance, t, owner, procedure, param, false, false});
}

HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure) {
    return CreateDialogParam(instance, templateName, owner, procedure, 0);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    if (!info) return FALSE;
    info->result = result;
    // The modal loop reads this flag. The window is only hidden here; DialogBoxParam destroys it
    // after the loop.
    info->ended = true;
    if (info->disabledOwner) {
        HWND owner = info->disabledOwner;
        info->disabledOwner = nullptr;
        EnableWindow(owner, TRUE);
    }
    if (IsWindow(dialog) && (GetWindowLong(dialog, GWL_STYLE) & WS_VISIBLE))
        ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

bool ZdDialogFont(HWND dialog, std::string& face, int& points) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    // False for a window that is not a dialog; face and points are then left unchanged.
    if (!info) return false;
    face = info->font;
    points = info->points;
    return true;
}

int ZdDialogTemplateId(HWND dialog) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    // 0 for a window that is not a dialog.
    return info ? info->templateId : 0;
}

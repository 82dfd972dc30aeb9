// Dialog-item helpers: finding controls by id and reading or setting their text, numbers and
// check states through the controls' own messages.
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/control_procedures.h"

// Only the dialog's direct children are searched, in child order, and the first whose id matches
// is returned; a missing dialog or an unused id gives null.
HWND GetDlgItem(HWND dialog, int id) {
    ZdWindow* w = ZdFindWindow(dialog);
    if (!w) return nullptr;
    for (HWND child : w->children) {
        ZdWindow* c = ZdFindWindow(child);
        if (c && (int)c->id == id) return child;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND control) {
    ZdWindow* w = ZdFindWindow(control);
    // A window without WS_CHILD reports 0, whatever id it holds.
    return w && (w->style & WS_CHILD) ? (int)w->id : 0;
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    return SetWindowText(control, text);
}

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    // The buffer is emptied first, so a missing control still leaves an empty string behind.
    if (buffer && size > 0) buffer[0] = 0;
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    return (UINT)GetWindowText(control, buffer, size);
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    char text[16];
    // With isSigned the bits are read as an int, so 0xFFFFFFFF is written as -1; 16 bytes hold the
    // longest text, -2147483648, with its terminator.
    if (isSigned)
        snprintf(text, sizeof(text), "%d", (int)value);
    else
        snprintf(text, sizeof(text), "%u", value);
    return SetDlgItemText(dialog, id, text);
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated) *translated = FALSE;
    char text[64];
    if (!GetDlgItemText(dialog, id, text, (int)sizeof(text))) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    // Any failure returns 0 with translated FALSE. Blanks may lead or trail, nothing else: " -42 "
    // signed gives (UINT)-42 and TRUE, "12a" fails, and "-1" fails when unsigned.
    if (!isSigned && *p == '-') return 0;
    if (*p != '-' && *p != '+' && (*p < '0' || *p > '9')) return 0;
    errno = 0;
    char* end = nullptr;
    long long value = strtoll(p, &end, 10);
    if (end == p || errno == ERANGE) return 0;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end) return 0;
    // Values outside the int range (signed) or 0 to UINT32_MAX (unsigned) fail; strtoll's ERANGE
    // has already caught those beyond long long.
    if (isSigned ? (value < INT32_MIN || value > INT32_MAX)
                 : (value < 0 || value > (long long)UINT32_MAX))
        return 0;
    if (translated) *translated = TRUE;
    return (UINT)value;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    return (UINT)SendMessage(control, BM_GETCHECK, 0, 0);
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    ZdWindow* w = ZdFindWindow(dialog);
    if (!w) return FALSE;
    // The loop runs on a copy, so a BM_SETCHECK handler that changes the child list cannot disturb
    // it; only direct children whose id is in the range are touched.
    std::vector<HWND> children = w->children;
    for (HWND child : children) {
        int id = GetDlgCtrlID(child);
        if (id >= first && id <= last)
            SendMessage(child, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) return 0;
    return SendMessage(control, message, wParam, lParam);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    ZdDialogInfo* info = ZdDialogOf(dialog);
    if (!info || !rect) return FALSE;
    // Dialog units become pixels rounded to the nearest one: x = 10 with baseX 6 gives (60 + 2) /
    // 4 = 15, and y = 10 with baseY 13 gives (130 + 4) / 8 = 16.
    auto x = [&](LONG v) { return (v * info->baseX + (v >= 0 ? 2 : -2)) / 4; };
    auto y = [&](LONG v) { return (v * info->baseY + (v >= 0 ? 4 : -4)) / 8; };
    rect->left = x(rect->left);
    rect->right = x(rect->right);
    rect->top = y(rect->top);
    rect->bottom = y(rect->bottom);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    // The low word is 6 and the high word 13; MapDialogRect uses the dialog's own base values
    // instead.
    return MAKELONG(6, 13);
}

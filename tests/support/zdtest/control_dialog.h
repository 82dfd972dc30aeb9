// The dialog with one control of every class that the headless and the Qt control suites drive
// (dialog 400 of ControlDialogModule), and the readable log of what its controls report.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/windows.h"

enum ControlDialogId {
    kPush = 200,
    kCheck = 201,
    kRadioA = 202,
    kRadioB = 203,
    kGroup = 204,
    kText = 205,
    kPicture = 206,
    kEdit = 207,
    kMemo = 208,
    kCombo = 209,
    kList = 210,
    kComboEx = 211,
    kSlider = 212,
    kBuddy = 213,
    kSpin = 214,
    kProgress = 215,
    kTree = 216,
    kNoPicture = 217, // names a bitmap the module does not have
    kDropDown = 218,
};

inline constexpr DWORD kControlDialogPixels[] = {0x00FF0000, 0x0000FF00};
inline constexpr ZdImageResource kControlDialogBitmaps[] = {
    {300, nullptr, 2, 1, kControlDialogPixels}};

inline constexpr ZdDialogItem kControlDialogItems[] = {
    DlgPushButton("&Push", kPush, 5, 5, 40, 14),
    DlgAutoCheckBox("Check", kCheck, 5, 22, 40, 10),
    DlgAutoRadioButton("A", kRadioA, 5, 35, 30, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("B", kRadioB, 5, 47, 30, 10),
    DlgGroupBox("Group", kGroup, 50, 5, 60, 50, WS_GROUP),
    DlgLText("&Label && more", kText, 115, 5, 60, 8),
    DlgBitmap(300, kPicture, 115, 15, 20, 20),
    DlgBitmap(301, kNoPicture, 140, 15, 20, 20),
    DlgEditText(kEdit, 5, 60, 60, 14, ES_AUTOHSCROLL),
    DlgEditText(kMemo, 70, 60, 80, 30, ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL),
    DlgComboBox(kCombo, 5, 95, 60, 60, CBS_DROPDOWNLIST),
    DlgListBox(kList, 70, 95, 60, 40),
    DlgControl("", kComboEx, WC_COMBOBOXEX, CBS_DROPDOWNLIST | WS_TABSTOP, 135, 95, 60, 60),
    DlgControl("", kSlider, TRACKBAR_CLASS, TBS_AUTOTICKS | WS_TABSTOP, 5, 140, 100, 15),
    DlgEditText(kBuddy, 110, 140, 40, 14),
    DlgControl("", kSpin, UPDOWN_CLASS, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT, 150, 140,
               10, 14),
    DlgControl("", kProgress, PROGRESS_CLASS, WS_BORDER, 5, 160, 100, 10),
    DlgControl("", kTree, WC_TREEVIEW, TVS_HASLINES | TVS_HASBUTTONS | TVS_LINESATROOT | WS_BORDER,
               110, 160, 90, 60),
    DlgComboBox(kDropDown, 5, 175, 60, 60, CBS_DROPDOWN),
    DlgDefPushButton("OK", IDOK, 150, 230, 50, 14),
};
inline constexpr ZdDialogTemplate kControlDialogs[] = {
    {400, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 210, 250, "Controls",
     "MS Sans Serif", 8, kControlDialogItems},
};
inline constexpr ZdResources kControlDialogResources = {
    kControlDialogs, {}, kControlDialogBitmaps, {}, {}};

// The module that holds the dialog.
inline HINSTANCE ControlDialogModule() {
    static HINSTANCE module = ZdRegisterModule("control-dialog", &kControlDialogResources);
    return module;
}

// True for the focus notices of the dialog's edits, combo and list boxes.
inline bool IsFocusNotice(int id, int code) {
    switch (id) {
    case kEdit:
    case kMemo:
    case kBuddy:
        return code == EN_SETFOCUS || code == EN_KILLFOCUS;
    case kCombo:
    case kComboEx:
    case kDropDown:
        return code == CBN_SETFOCUS || code == CBN_KILLFOCUS;
    case kList:
        return code == LBN_SETFOCUS || code == LBN_KILLFOCUS;
    }
    return false;
}

// The dialog procedure's part both suites share: each report of a control (commands, scrolls,
// notifications; focus notices left out) added to `events` as one readable line. Returns what
// the procedure returns.
inline INT_PTR LogControlReport(UINT message, WPARAM wParam, LPARAM lParam,
                                std::vector<std::string>& events) {
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_COMMAND:
        if (!IsFocusNotice(LOWORD(wParam), HIWORD(wParam)))
            events.push_back("cmd " + std::to_string(LOWORD(wParam)) + " " +
                             std::to_string(HIWORD(wParam)));
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL:
        events.push_back(std::string(message == WM_HSCROLL ? "h " : "v ") +
                         std::to_string(GetDlgCtrlID((HWND)lParam)) + " " +
                         std::to_string(LOWORD(wParam)));
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR* header = (const NMHDR*)lParam;
        if (header->code != NM_SETFOCUS && header->code != NM_KILLFOCUS)
            events.push_back("note " + std::to_string(header->idFrom) + " " +
                             std::to_string((int)header->code));
        return FALSE;
    }
    }
    return FALSE;
}

// The log lines of a command, a notification and the two scrolls.
inline std::string Cmd(int id, int code) {
    return "cmd " + std::to_string(id) + " " + std::to_string(code);
}
inline std::string Note(int id, UINT code) {
    return "note " + std::to_string(id) + " " + std::to_string((int)code);
}
inline std::string HScroll(int id, int code) {
    return "h " + std::to_string(id) + " " + std::to_string(code);
}
inline std::string VScroll(int id, int code) {
    return "v " + std::to_string(id) + " " + std::to_string(code);
}

// Adds a tree item whose item data is the first letter of its text.
inline HTREEITEM AddItem(HWND tree, HTREEITEM parent, const char* text,
                         HTREEITEM after = TVI_LAST) {
    TVINSERTSTRUCT insert{};
    insert.hParent = parent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM;
    insert.item.pszText = (LPSTR)text;
    insert.item.lParam = (LPARAM)text[0];
    return (HTREEITEM)SendMessage(tree, TVM_INSERTITEM, 0, (LPARAM)&insert);
}

// Fills the dialog's lists: "red", "green" and "blue" in every combo and list box, and a tree of
// "root" holding "leaf", expanded.
inline void FillControlDialog(HWND dialog, HTREEITEM* root, HTREEITEM* leaf) {
    for (const char* text : {"red", "green", "blue"}) {
        SendDlgItemMessage(dialog, kCombo, CB_ADDSTRING, 0, (LPARAM)text);
        SendDlgItemMessage(dialog, kDropDown, CB_ADDSTRING, 0, (LPARAM)text);
        SendDlgItemMessage(dialog, kList, LB_ADDSTRING, 0, (LPARAM)text);
        COMBOBOXEXITEM item{};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = (LPSTR)text;
        SendDlgItemMessage(dialog, kComboEx, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
    HWND tree = GetDlgItem(dialog, kTree);
    *root = AddItem(tree, TVI_ROOT, "root");
    *leaf = AddItem(tree, *root, "leaf");
    SendMessage(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)*root);
}

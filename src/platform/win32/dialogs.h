// Dialogs built from templates: modal dialogs with their nested message loop, modeless dialogs,
// the dialog manager (Enter, Escape, Tab) and the dialog-item helpers. Also constexpr helpers
// that read like the lines of a resource script, for writing templates as C++ tables.
#pragma once

#include "platform/win32/controls.h"
#include "platform/win32/process.h"
#include "platform/win32/resources.h"
#include "platform/win32/window.h"

// A nonzero return means the message was handled; the answer then comes from DWLP_MSGRESULT, as
// ZdDialogWindowProc shows.
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);

#define IDCLOSE 8
#define IDHELP 9

// Dialog styles.
#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_NOFAILCREATE 0x0010
#define DS_LOCALEDIT 0x0020
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_NOIDLEMSG 0x0100
#define DS_SETFOREGROUND 0x0200
#define DS_CONTROL 0x0400
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
#define DS_CONTEXTHELP 0x2000
// Combines DS_SETFONT and DS_FIXEDSYS, so testing for it needs both bits.
#define DS_SHELLFONT (DS_SETFONT | DS_FIXEDSYS)

// Dialog window longs and messages.
#define DWLP_MSGRESULT 0
// The dialog's window longs: DWLP_MSGRESULT at offset 0, the procedure after one LRESULT, and the
// user value after the procedure; with 8-byte LRESULT and pointers the offsets are 0, 8 and 16.
#define DWLP_DLGPROC (DWLP_MSGRESULT + (int)sizeof(LRESULT))
#define DWLP_USER (DWLP_DLGPROC + (int)sizeof(DLGPROC))
#define DWL_MSGRESULT DWLP_MSGRESULT
#define DWL_USER DWLP_USER
#define DLGWINDOWEXTRA 48
// DM_GETDEFID answers MAKELONG(id, DC_HASDEFID), or 0 when no default is set.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
#define DM_REPOSITION (WM_USER + 2)
#define DC_HASDEFID 0x534B
// The class name of dialog windows.
#define WC_DIALOG "#32770"

// The modal forms run their own message loop; the Create forms return the modeless dialog, whose
// messages the caller's loop passes through IsDialogMessage.
INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                       LPARAM param);
INT_PTR DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure);
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure,
                       LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure);
BOOL EndDialog(HWND dialog, INT_PTR result);
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Returns TRUE for every message of the dialog or its children, having handled or dispatched it.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
BOOL MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();

// The template a dialog was made from: its id (0 for none) and module.
int ZdDialogTemplateId(HWND dialog);

// Template lines in the manner of a resource script. Every control is a visible child; the
// default styles are those of the script statement, `style` is added to them.
constexpr DWORD kZdItemBase = WS_CHILD | WS_VISIBLE;

// The generic line: style bits can only be added to kZdItemBase, never taken away, and the last
// field, the image, stays 0.
constexpr ZdDialogItem DlgControl(LPCSTR text, int id, LPCSTR className, DWORD style, short x,
                                  short y, short cx, short cy, DWORD exStyle = 0) {
    return {className, text, id, x, y, cx, cy, kZdItemBase | style, exStyle, 0};
}
// Push buttons carry WS_TABSTOP, so Tab reaches them.
constexpr ZdDialogItem DlgPushButton(LPCSTR text, int id, short x, short y, short cx, short cy,
                                     DWORD style = 0) {
    return {WC_BUTTON, text, id, x, y, cx, cy, kZdItemBase | BS_PUSHBUTTON | WS_TABSTOP | style,
            0,         0};
}
// DM_SETDEFID moves this look from one button to another later on.
constexpr ZdDialogItem DlgDefPushButton(LPCSTR text, int id, short x, short y, short cx, short cy,
                                        DWORD style = 0) {
    return {WC_BUTTON, text, id, x, y, cx, cy, kZdItemBase | BS_DEFPUSHBUTTON | WS_TABSTOP | style,
            0,         0};
}
constexpr ZdDialogItem DlgAutoCheckBox(LPCSTR text, int id, short x, short y, short cx, short cy,
                                       DWORD style = 0) {
    return {WC_BUTTON, text, id, x, y, cx, cy, kZdItemBase | BS_AUTOCHECKBOX | WS_TABSTOP | style,
            0,         0};
}
// Unlike the check box there is no WS_TABSTOP, so Tab skips radio buttons unless style adds it.
constexpr ZdDialogItem DlgAutoRadioButton(LPCSTR text, int id, short x, short y, short cx, short cy,
                                          DWORD style = 0) {
    return {WC_BUTTON, text, id, x, y, cx, cy, kZdItemBase | BS_AUTORADIOBUTTON | style, 0, 0};
}
// Neither a Tab stop nor a group start; pass WS_GROUP in style to start a group.
constexpr ZdDialogItem DlgGroupBox(LPCSTR text, int id, short x, short y, short cx, short cy,
                                   DWORD style = 0) {
    return {WC_BUTTON, text, id, x, y, cx, cy, kZdItemBase | BS_GROUPBOX | style, 0, 0};
}
// The WS_GROUP on every text line makes a label begin a new group in ZdGroupOf, ending the group
// of the controls before it.
constexpr ZdDialogItem DlgLText(LPCSTR text, int id, short x, short y, short cx, short cy,
                                DWORD style = 0) {
    return {WC_STATIC, text, id, x, y, cx, cy, kZdItemBase | SS_LEFT | WS_GROUP | style, 0, 0};
}
constexpr ZdDialogItem DlgCText(LPCSTR text, int id, short x, short y, short cx, short cy,
                                DWORD style = 0) {
    return {WC_STATIC, text, id, x, y, cx, cy, kZdItemBase | SS_CENTER | WS_GROUP | style, 0, 0};
}
constexpr ZdDialogItem DlgRText(LPCSTR text, int id, short x, short y, short cx, short cy,
                                DWORD style = 0) {
    return {WC_STATIC, text, id, x, y, cx, cy, kZdItemBase | SS_RIGHT | WS_GROUP | style, 0, 0};
}
// A picture of the program's bitmap `image`.
constexpr ZdDialogItem DlgBitmap(int image, int id, short x, short y, short cx, short cy,
                                 DWORD style = 0) {
    // There is no text; the image number goes in the last field.
    return {WC_STATIC, nullptr, id, x, y, cx, cy, kZdItemBase | SS_BITMAP | style, 0, image};
}
// A picture of the program's icon `image`.
constexpr ZdDialogItem DlgIcon(int image, int id, short x, short y, short cx, short cy,
                               DWORD style = 0) {
    return {WC_STATIC, nullptr, id, x, y, cx, cy, kZdItemBase | SS_ICON | style, 0, image};
}
// Starts empty, with a border, and is a Tab stop.
constexpr ZdDialogItem DlgEditText(int id, short x, short y, short cx, short cy, DWORD style = 0) {
    return {WC_EDIT, "", id, x, y, cx, cy, kZdItemBase | ES_LEFT | WS_BORDER | WS_TABSTOP | style,
            0,       0};
}
// No combo-box type style is set here, so style must supply it.
constexpr ZdDialogItem DlgComboBox(int id, short x, short y, short cx, short cy, DWORD style = 0) {
    return {WC_COMBOBOX, "", id, x, y, cx, cy, kZdItemBase | WS_TABSTOP | style, 0, 0};
}
constexpr ZdDialogItem DlgListBox(int id, short x, short y, short cx, short cy, DWORD style = 0) {
    // Has LBS_NOTIFY and a border, but no WS_TABSTOP unless style adds it.
    return {WC_LISTBOX, "", id, x, y, cx, cy, kZdItemBase | LBS_NOTIFY | WS_BORDER | style, 0, 0};
}

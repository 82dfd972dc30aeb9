// Property sheets: a frame with one tab per page and OK, Cancel and Apply. Pages are dialogs
// made from their templates when first shown; OK sends PSN_APPLY to the pages made so far, in
// page order. A modeless sheet stays until its owner destroys it after it has closed.
#pragma once

#include <string>

#include "platform/win32/dialogs.h"

#define PSH_DEFAULT 0x00000000
#define PSH_PROPTITLE 0x00000001
#define PSH_USEHICON 0x00000002
#define PSH_USEICONID 0x00000004
#define PSH_PROPSHEETPAGE 0x00000008
#define PSH_WIZARD 0x00000020
#define PSH_USEPSTARTPAGE 0x00000040
#define PSH_NOAPPLYNOW 0x00000080
#define PSH_USECALLBACK 0x00000100
#define PSH_HASHELP 0x00000200
#define PSH_MODELESS 0x00000400
#define PSH_RTLREADING 0x00000800

#define PSP_DEFAULT 0x00000000
#define PSP_DLGINDIRECT 0x00000001
#define PSP_USEHICON 0x00000002
#define PSP_USEICONID 0x00000004
#define PSP_USETITLE 0x00000008
#define PSP_RTLREADING 0x00000010
#define PSP_HASHELP 0x00000020
#define PSP_USEREFPARENT 0x00000040
#define PSP_USECALLBACK 0x00000080
#define PSP_PREMATURE 0x00000400

#define PSPCB_ADDREF 0
#define PSPCB_RELEASE 1
#define PSPCB_CREATE 2
#define PSCB_INITIALIZED 1

#define PSN_FIRST (0U - 200U)
#define PSN_SETACTIVE (PSN_FIRST - 0)
#define PSN_KILLACTIVE (PSN_FIRST - 1)
#define PSN_APPLY (PSN_FIRST - 2)
#define PSN_RESET (PSN_FIRST - 3)
#define PSN_HELP (PSN_FIRST - 5)
#define PSN_WIZBACK (PSN_FIRST - 6)
#define PSN_WIZNEXT (PSN_FIRST - 7)
#define PSN_WIZFINISH (PSN_FIRST - 8)
#define PSN_QUERYCANCEL (PSN_FIRST - 9)

#define PSNRET_NOERROR 0
#define PSNRET_INVALID 1
#define PSNRET_INVALID_NOCHANGEPAGE 2

#define PSM_SETCURSEL (WM_USER + 101)
#define PSM_REMOVEPAGE (WM_USER + 102)
#define PSM_ADDPAGE (WM_USER + 103)
#define PSM_CHANGED (WM_USER + 104)
#define PSM_RESTARTWINDOWS (WM_USER + 105)
#define PSM_REBOOTSYSTEM (WM_USER + 106)
#define PSM_CANCELTOCLOSE (WM_USER + 107)
#define PSM_QUERYSIBLINGS (WM_USER + 108)
#define PSM_UNCHANGED (WM_USER + 109)
#define PSM_APPLY (WM_USER + 110)
#define PSM_SETTITLE (WM_USER + 111)
#define PSM_SETWIZBUTTONS (WM_USER + 112)
#define PSM_PRESSBUTTON (WM_USER + 113)
#define PSM_SETCURSELID (WM_USER + 114)
#define PSM_GETTABCONTROL (WM_USER + 116)
#define PSM_ISDIALOGMESSAGE (WM_USER + 117)
#define PSM_GETCURRENTPAGEHWND (WM_USER + 118)

#define PSBTN_BACK 0
#define PSBTN_NEXT 1
#define PSBTN_FINISH 2
#define PSBTN_OK 3
#define PSBTN_APPLYNOW 4
#define PSBTN_CANCEL 5
#define PSBTN_HELP 6

// Control ids inside the sheet frame.
#define ID_APPLY_NOW 0x3021
#define ZD_SHEET_TAB_ID 0x3020

typedef struct _PROPSHEETPAGE* LPPROPSHEETPAGE;
typedef UINT(CALLBACK* LPFNPSPCALLBACK)(HWND, UINT, LPPROPSHEETPAGE);

typedef struct _PROPSHEETPAGE {
    DWORD dwSize;
    DWORD dwFlags;
    HINSTANCE hInstance;
    union {
        LPCSTR pszTemplate;
        const ZdDialogTemplate* pResource;
    };
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszTitle;
    DLGPROC pfnDlgProc;
    LPARAM lParam;
    LPFNPSPCALLBACK pfnCallback;
    UINT* pcRefParent;
} PROPSHEETPAGE, PROPSHEETPAGEA;
typedef const PROPSHEETPAGE* LPCPROPSHEETPAGE;

typedef int(CALLBACK* PFNPROPSHEETCALLBACK)(HWND, UINT, LPARAM);

typedef struct _PROPSHEETHEADER {
    DWORD dwSize;
    DWORD dwFlags;
    HWND hwndParent;
    HINSTANCE hInstance;
    union {
        HICON hIcon;
        LPCSTR pszIcon;
    };
    LPCSTR pszCaption;
    UINT nPages;
    union {
        UINT nStartPage;
        LPCSTR pStartPage;
    };
    union {
        LPCPROPSHEETPAGE ppsp;
        HPROPSHEETPAGE* phpage;
    };
    PFNPROPSHEETCALLBACK pfnCallback;
} PROPSHEETHEADER, *LPPROPSHEETHEADER, PROPSHEETHEADERA;
typedef const PROPSHEETHEADER* LPCPROPSHEETHEADER;

// The notification a page gets (lParam of PSN_APPLY is TRUE when OK closes the sheet).
typedef struct _PSHNOTIFY {
    NMHDR hdr;
    LPARAM lParam;
} PSHNOTIFY, *LPPSHNOTIFY;

// Modal: 1 when the user applied changes (OK, or Apply before closing), 0 when cancelled, -1 on
// failure. Modeless (PSH_MODELESS): the sheet's window.
INT_PTR PropertySheet(LPCPROPSHEETHEADER header);
HPROPSHEETPAGE CreatePropertySheetPage(LPCPROPSHEETPAGE page);
BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page);

inline HWND PropSheet_GetCurrentPageHwnd(HWND sheet) {
    return (HWND)SendMessage(sheet, PSM_GETCURRENTPAGEHWND, 0, 0);
}
inline BOOL PropSheet_IsDialogMessage(HWND sheet, LPMSG msg) {
    return (BOOL)SendMessage(sheet, PSM_ISDIALOGMESSAGE, 0, (LPARAM)msg);
}
inline BOOL PropSheet_Changed(HWND sheet, HWND page) {
    return (BOOL)SendMessage(sheet, PSM_CHANGED, (WPARAM)page, 0);
}
inline BOOL PropSheet_SetCurSel(HWND sheet, HPROPSHEETPAGE page, int index) {
    return (BOOL)SendMessage(sheet, PSM_SETCURSEL, (WPARAM)index, (LPARAM)page);
}
inline BOOL PropSheet_PressButton(HWND sheet, int button) {
    return PostMessage(sheet, PSM_PRESSBUTTON, (WPARAM)button, 0);
}

// What a backend shows of a sheet: its pages' titles and tab icons (null when a page has none),
// the current page and the page windows made so far (null until a page is first shown).
bool ZdIsPropertySheet(HWND window);
int ZdSheetPageCount(HWND sheet);
int ZdSheetCurrentPage(HWND sheet);
LPCSTR ZdSheetPageTitle(HWND sheet, int index);
HICON ZdSheetPageIcon(HWND sheet, int index);
HWND ZdSheetPageWindow(HWND sheet, int index);

// Inside the window layer: the procedures and user-action tables of the built-in classes.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/dialogs.h"
#include "platform/win32/window_records.h"

// The hidden window a folder browser gives its callback.
#define ZD_FOLDER_BROWSER_CLASS "ZdFolderBrowser"

LRESULT CALLBACK ZdDialogWindowProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdStaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdEditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdComboBoxExProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdTrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdUpDownProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdProgressProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdTreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdRebarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdToolbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdTooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ZdFolderBrowserProc(HWND, UINT, WPARAM, LPARAM);

extern const ZdControlActions kZdDialogActions;
extern const ZdControlActions kZdButtonActions;
extern const ZdControlActions kZdStaticActions;
extern const ZdControlActions kZdEditActions;
extern const ZdControlActions kZdComboBoxActions;
extern const ZdControlActions kZdListBoxActions;
extern const ZdControlActions kZdComboBoxExActions;
extern const ZdControlActions kZdTrackbarActions;
extern const ZdControlActions kZdUpDownActions;
extern const ZdControlActions kZdTreeViewActions;
extern const ZdControlActions kZdToolbarActions;

// Everything needed to build a dialog window and its controls from a template. A child dialog
// (a property-sheet page) drops its frame and caption and becomes a control parent.
struct ZdDialogCreate {
    HINSTANCE module;
    const ZdDialogTemplate* dialogTemplate;
    HWND parent;
    DLGPROC proc;
    LPARAM param;
    bool modal;
    bool child;
};
HWND ZdCreateDialog(const ZdDialogCreate& create);
// The dialog base units of a template's font, from the backend when it measures fonts.
void ZdTemplateBaseUnits(const ZdDialogTemplate* dialogTemplate, int& baseX, int& baseY);
// Every control of a dialog that Tab reaches, in order, looking into control parents.
std::vector<HWND> ZdTabStops(HWND dialog);
// The siblings of a control that form its group (WS_GROUP starts a group).
std::vector<HWND> ZdGroupOf(HWND control);

// The entries of a list box or combo box.
struct ZdListItem {
    std::string text;
    LPARAM data = 0;
    bool selected = false;
};
// Inserts at `index` (-1: at the end; `sorted`: in order, ignoring case); the index or -1.
int ZdListInsert(std::vector<ZdListItem>& items, int index, LPCSTR text, bool sorted);
// The first entry after `start` (wrapping) that begins with or equals `text`, ignoring case.
int ZdListFind(const std::vector<ZdListItem>& items, int start, LPCSTR text, bool exact);

// The property-sheet side of a dialog window's actions.
BOOL ZdSheetUserActivatePage(HWND sheet, int index);

// A built-in class: name, procedure, class style, window extra bytes, user actions.
struct ZdSystemClass {
    LPCSTR name;
    WNDPROC proc;
    UINT style;
    int windowExtra;
    const ZdControlActions* actions;
};

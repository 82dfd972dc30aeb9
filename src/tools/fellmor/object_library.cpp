// The Object Library Manager and Select Objects by Type. Both lists are filled from the head of
// the type list and select CurrentObjectTypeIndex; choosing a line makes its type current. The
// dialogs keep nothing of their own, so a choice in one shows in the other when it is filled.
#include "tools/fellmor/object_library.h"

#include <cstdio>

#include "level/objects/object_types.h"
#include "level/world/instance_editing.h"
#include "platform/win32/controls.h"
#include "shell/program_entry.h"
#include "tools/fellmor/object_properties.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

// Refills a type list: the type name, followed by its package when `withPackage`.
void FillTypeList(HWND dialog, int id, bool withPackage, int selection) {
    // The list is rebuilt from scratch, so line n is always the n-th type of objectTypeList;
    // ChooseLine relies on this when it maps a line back through GetTypeByIndex.
    SendDlgItemMessage(dialog, id, CB_RESETCONTENT, 0, 0);
    for (const OBJECT_TYPE* type = objectTypeList; type; type = type->next) {
        // The longest line is 15 name characters, " (", 31 package characters, ")" and the
        // terminator: 50 bytes, which fits in 64.
        char line[64];
        if (withPackage)
            snprintf(line, sizeof line, "%.15s (%.31s)", type->name, type->package);
        else
            snprintf(line, sizeof line, "%.15s", type->name);
        SendDlgItemMessage(dialog, id, CB_ADDSTRING, 0, (LPARAM)line);
    }
    // An index past the last line, or -1, leaves the list with no line selected rather than
    // failing.
    SendDlgItemMessage(dialog, id, CB_SETCURSEL, (WPARAM)selection, 0);
}

// The line the user chose becomes the current type.
void ChooseLine(HWND dialog, int id) {
    // CB_GETCURSEL gives CB_ERR (-1) when no line is selected; the current type then stays as it
    // was.
    const int line = (int)SendDlgItemMessage(dialog, id, CB_GETCURSEL, 0, 0);
    if (line < 0) return;
    // The index and the pointer are set together so that both name the same type.
    CurrentObjectTypeIndex = line;
    CurrentObjectType = GetTypeByIndex(line, objectTypeList);
}

// The stored handle is cleared along with the window, so the editor never keeps a handle to a
// destroyed dialog.
void CloseDialog(HWND dialog, HWND* handle) {
    DestroyWindow(dialog);
    *handle = nullptr;
}

void EditDefaultProperties(HWND dialog) {
    // The sheet edits the current type: with none there is nothing to edit.
    if (!CurrentObjectType) return;
    ObjectPropertiesSheet(dialog);
    // The sheet is modal and may have changed the type's files; the list is refilled afterwards
    // with the current type still selected.
    FillObjectLibraryList(CurrentObjectTypeIndex, dialog);
}

void SelectOfType() {
    if (!CurrentObjectType) return;
    // The old selection is cleared first, so only instances of the chosen type end up selected.
    ClearSelection();
    SelectInstancesOfType(CurrentObjectType->name);
}

// WS_VISIBLE makes the modeless dialog show as soon as CreateDialog returns, without a ShowWindow
// call.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
// A drop-down list takes no typed text, so every selection is the index of a real line.
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

constexpr ZdDialogItem kObjectLibraryItems[] = {
    DlgLText("Object:", IDC_STATIC, 7, 9, 30, 8),
    DlgComboBox(IDC_LIBRARY_OBJECT, 40, 7, 170, 120, kList),
    DlgPushButton("Edit Default Object Properties", IDC_EDIT_DEFAULT_PROPERTIES, 7, 27, 120, 14),
    DlgDefPushButton("CLOSE", IDOK, 160, 27, 50, 14),
};

constexpr ZdDialogItem kSelectByTypeItems[] = {
    DlgLText("Object:", IDC_STATIC, 7, 9, 30, 8),
    DlgComboBox(IDC_SELECT_TYPE_OBJECT, 40, 7, 120, 120, kList),
    DlgPushButton("Select", IDC_SELECT_OF_TYPE, 56, 27, 50, 14),
    DlgDefPushButton("Close", IDOK, 110, 27, 50, 14),
};

} // namespace

extern const ZdDialogTemplate objectLibraryDialogTemplate = {IDD_OBJECT_LIBRARY,
                                                             kDialogStyle,
                                                             0,
                                                             0,
                                                             0,
                                                             217,
                                                             48,
                                                             "Object Library Manager",
                                                             "MS Sans Serif",
                                                             8,
                                                             kObjectLibraryItems};
extern const ZdDialogTemplate selectByTypeDialogTemplate = {IDD_SELECT_BY_TYPE,
                                                            kDialogStyle,
                                                            0,
                                                            0,
                                                            0,
                                                            167,
                                                            48,
                                                            "Select Objects by Type",
                                                            "MS Sans Serif",
                                                            8,
                                                            kSelectByTypeItems};

void FillObjectLibraryList(int selection, HWND dialog) {
    FillTypeList(dialog, IDC_LIBRARY_OBJECT, true, selection);
}

INT_PTR CALLBACK ObjectLibraryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // The pointer is looked up from the index after the fill, so CurrentObjectType matches the
        // selected line even if it was out of step before.
        FillObjectLibraryList(CurrentObjectTypeIndex, dialog);
        CurrentObjectType = GetTypeByIndex(CurrentObjectTypeIndex, objectTypeList);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LIBRARY_OBJECT:
            // Other combo box notifications are taken as handled and do nothing.
            if (HIWORD(wParam) == CBN_SELCHANGE) ChooseLine(dialog, IDC_LIBRARY_OBJECT);
            return TRUE;
        case IDC_EDIT_DEFAULT_PROPERTIES:
            EditDefaultProperties(dialog);
            return TRUE;
        case IDOK:
        // Esc and the Close button both end the dialog the same way.
        case IDCANCEL:
            CloseDialog(dialog, &terrainEditor.objectLibraryDialog);
            return TRUE;
        }
        // Commands this dialog does not handle return FALSE, so the dialog manager can treat them.
        break;
    // A modeless dialog is ended with DestroyWindow, not EndDialog, so the title bar's close box
    // goes through CloseDialog too.
    case WM_CLOSE:
        CloseDialog(dialog, &terrainEditor.objectLibraryDialog);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK SelectByTypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // Unlike the Object Library, this dialog does not look up CurrentObjectType from the index
        // on opening; SelectOfType uses whatever type is current.
        FillTypeList(dialog, IDC_SELECT_TYPE_OBJECT, false, CurrentObjectTypeIndex);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_SELECT_TYPE_OBJECT:
            if (HIWORD(wParam) == CBN_SELCHANGE) ChooseLine(dialog, IDC_SELECT_TYPE_OBJECT);
            return TRUE;
        case IDC_SELECT_OF_TYPE:
            SelectOfType();
            return TRUE;
        case IDOK:
        case IDCANCEL:
            CloseDialog(dialog, &terrainEditor.selectTypeDialog);
            return TRUE;
        }
        break;
    case WM_CLOSE:
        CloseDialog(dialog, &terrainEditor.selectTypeDialog);
        return TRUE;
    }
    return FALSE;
}

// CreateDialog returns at once with the dialog's window; the caller keeps it in the terrainEditor
// field that CloseDialog clears.
HWND CreateObjectLibraryDialog(HWND owner) {
    return CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_OBJECT_LIBRARY), owner,
                        ObjectLibraryDlgProc);
}

HWND CreateSelectTypeDialog(HWND owner) {
    return CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_SELECT_BY_TYPE), owner,
                        SelectByTypeDlgProc);
}

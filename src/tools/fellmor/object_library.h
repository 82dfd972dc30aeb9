// The Object Library Manager and Select Objects by Type: two modeless dialogs that choose the
// editor's current object type (CurrentObjectType and CurrentObjectTypeIndex) from the types of
// the loaded level, one to place and edit it, the other to select its placed instances.
#pragma once

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Dialog 141, "Object Library Manager".
#define IDD_OBJECT_LIBRARY 141
#define IDC_LIBRARY_OBJECT 1146
#define IDC_EDIT_DEFAULT_PROPERTIES 1269

// Dialog 169, "Select Objects by Type".
#define IDD_SELECT_BY_TYPE 169
#define IDC_SELECT_TYPE_OBJECT 1278
#define IDC_SELECT_OF_TYPE 1277

extern const ZdDialogTemplate objectLibraryDialogTemplate;
extern const ZdDialogTemplate selectByTypeDialogTemplate;

INT_PTR CALLBACK ObjectLibraryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Refills the Object Library's list, one line "name (package)" per type in list order, and
// selects line `selection`.
void FillObjectLibraryList(int selection, HWND dialog);
INT_PTR CALLBACK SelectByTypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The Scene Manager: the modeless dialog that chooses the current object file and instance,
// places and deletes instances and removes a loaded file with its instances.
#pragma once

#include "platform/win32/windows.h"

#define IDD_SCENE_MANAGER 136
#define IDC_SCENE_OBJECT_FILE 1129
#define IDC_SCENE_REMOVE_OBJECT 1131
#define IDC_SCENE_INSTANCE 1132
#define IDC_SCENE_NEW_INSTANCE 1133
#define IDC_SCENE_DELETE_INSTANCE 1135

// Dialog 136, "Scene Manager".
extern const ZdDialogTemplate sceneManagerDialogTemplate;

INT_PTR CALLBACK SceneManagerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The two lists from the slot tables, each selecting the current slot.
void FillSceneManager(HWND dialog);
// Fills the Scene Manager again when it is open (after a command changed the slots).
void RefillSceneManager();

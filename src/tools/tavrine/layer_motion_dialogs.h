// The dialogs of the project's structure: the modeless Edit Layer and Edit Motions and the modal
// Character Settings. Values the user leaves as they were shown are written back unchanged.
#pragma once

#include <cstdint>

#include "platform/win32/resources.h"
#include "platform/win32/windows.h"

#define IDD_CHARACTER_SETTINGS 134
#define IDD_EDIT_LAYER 153
#define IDD_EDIT_MOTIONS 159

// Controls of Edit Layer.
#define IDC_LAYER_NUMBER 1196
#define IDC_LAYER_NAME 1205
#define IDC_LAYER_VISIBLE 1198
#define IDC_LAYER_MESH_FILE 1149
#define IDC_LAYER_MOTION_FILE 1199
#define IDC_LAYER_ANIMATION_FILE 1200
#define IDC_LAYER_PARTICLE_FILE 1201
#define IDC_LAYER_WEIGHTS_FILE 1202
#define IDC_LAYER_BONE_FILE 1203
#define IDC_LAYER_ATTACH_BONE 1148

// Controls of Edit Motions.
#define IDC_MOTION_LIST 1248
#define IDC_MOTION_NAME 1149
#define IDC_MOTION_START 1144
#define IDC_MOTION_END 1148
#define IDC_ADD_MOTION 1246
#define IDC_DELETE_MOTION 1247

// Controls of Character Settings.
#define IDC_MAX_HEALTH 1144
#define IDC_SCALE_X 1207
#define IDC_SCALE_Y 1148
#define IDC_SCALE_Z 1149
#define IDC_ROTATION_X 1208
#define IDC_ROTATION_Y 1150
#define IDC_ROTATION_Z 1151

// What Edit Motions shows: the layer whose motions fill its list (the current layer when it
// opened) and the motion whose values its edits hold.
struct EDIT_MOTIONS_STATE {
    int32_t layer;
    int32_t shownMotion;
};

extern const ZdDialogTemplate editLayerDialogTemplate;
extern const ZdDialogTemplate editMotionsDialogTemplate;
extern const ZdDialogTemplate characterSettingsDialogTemplate;

// Edit > Edit Layer and Edit > Edit Motions: open the dialog on the current layer unless it is
// open already; a project without layers has nothing to edit (said in a message box).
void OpenEditLayerDialog(HWND window);
void OpenEditMotionsDialog(HWND window);
// Edit > Character Settings.
void OpenCharacterSettingsDialog(HWND window);
// After Open, New and Build: the open Edit Layer and Edit Motions show the project as it now is,
// or close when it has no layers; the motion tree is refilled.
void RefreshProjectViews();

INT_PTR CALLBACK EditLayerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Shows the current layer's number, name, visibility and file names.
void FillEditLayerDlg(HWND dialog);

INT_PTR CALLBACK EditMotionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Refills the list with the shown layer's motions and the edits with motion `motion` (held
// inside the list), which is selected and becomes the shown motion.
void FillEditMotionsDlg(int motion, HWND dialog);
// Stores the edits into the motion selected in the list; nothing when none is. Typed frames that
// make no range (a start below 0 or after the end) are refused with a message: nothing is stored
// and the result is false.
bool StoreEditMotionsDlg(HWND dialog);

INT_PTR CALLBACK CharacterSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam,
                                          LPARAM lParam);

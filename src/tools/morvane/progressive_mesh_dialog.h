// Progressive Mesh Options: builds the level-of-detail tables of the current instance's object
// for either pipeline and previews a level of detail.
#pragma once

#include "platform/win32/windows.h"

#define IDD_PROGRESSIVE_MESH 142

// Dialog 142 "Progressive Mesh Options".
extern const ZdDialogTemplate progressiveMeshDialogTemplate;

// The modeless dialog.
INT_PTR CALLBACK ProgressiveMeshDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillProgressiveMeshDialog(HWND dialog);
// Fills the open dialog again for the current instance (another model opened, New Scene, a scene
// loaded, another instance chosen); nothing when it is closed.
void RefillProgressiveMeshDialog();
// The "Percentage:" trackbar moved: the engine's level-of-detail factor follows it.
void OnProgressiveMeshSlider(HWND dialog, HWND slider);

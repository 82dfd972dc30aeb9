// The Level Of Detail Settings dialog: four sliders that set the distances at which a placed
// object changes to its next level-of-detail mesh. The distances live in the level's instance
// drawing, start at 0 and are not saved with the level.
#pragma once

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Dialog 173, "Level Of Detail Settings": a slider and the distance it shows per level.
#define IDD_LOD_SETTINGS 173
#define IDC_LOD1_SLIDER 1312
#define IDC_LOD1_LABEL 1311
#define IDC_LOD2_SLIDER 1111
#define IDC_LOD2_LABEL 1113
#define IDC_LOD3_SLIDER 1313
#define IDC_LOD3_LABEL 1115
#define IDC_LOD4_SLIDER 1116
#define IDC_LOD4_LABEL 1117

// A slider position is the distance / 4, from 0 to this.
#define LOD_SLIDER_HIGH 16383

extern const ZdDialogTemplate lodSettingsDialogTemplate;

// The dialog's procedure; OK destroys it and clears the editor's handle of it.
INT_PTR CALLBACK LodSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The Terrain Properties dialog: the terrain's dimensions, which reload the level when they
// change, and the pixel/vertex fog, which changes at once.
#pragma once

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Dialog 125, "Terrain Properties:".
#define IDD_TERRAIN_PROPERTIES 125
#define IDC_TILE_SCALE 1144
#define IDC_HEIGHT_SCALE 1149
#define IDC_VISIBILITY_RADIUS 1148
#define IDC_TERRAIN_FOG_RED 1104
#define IDC_TERRAIN_FOG_GREEN 1105
#define IDC_TERRAIN_FOG_BLUE 1106
#define IDC_TERRAIN_FOG_RED_LABEL 1107
#define IDC_TERRAIN_FOG_GREEN_LABEL 1108
#define IDC_TERRAIN_FOG_BLUE_LABEL 1109
#define IDC_TERRAIN_FOG_ENABLE 1247
#define IDC_TERRAIN_FOG_NEAR 1110
#define IDC_TERRAIN_FOG_FAR 1111
#define IDC_TERRAIN_FOG_NEAR_LABEL 1112
#define IDC_TERRAIN_FOG_FAR_LABEL 1113

extern const ZdDialogTemplate terrainPropertiesDialogTemplate;

// The dialog's procedure. OK with dimensions outside what the terrain can be made with tells
// the user and keeps the dialog open; otherwise it closes, and a level whose dimensions changed
// is saved and loaded again.
INT_PTR CALLBACK TerrainPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

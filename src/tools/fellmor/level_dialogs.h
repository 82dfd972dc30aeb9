// The level's Lens Flare Properties and Level Properties dialogs: parts of the level settings
// that leave the terrain as it is. Both close only with OK.
#pragma once

#include <cstdint>

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Dialog 179, "Lens Flare Properties".
#define IDD_LENS_FLARE 179
#define IDC_FLARE_NUMBER 1146
#define IDC_FLARE_TEXTURE 1145
#define IDC_FLARE_SCALE 1153
#define IDC_FLARE_DISTANCE 1161
#define IDC_SUN_LOCATION_X 1375
#define IDC_SUN_LOCATION_Y 1376
#define IDC_SUN_LOCATION_Z 1377
#define IDC_FLARE_ENABLE 1373

// Dialog 184, "Level Properties". The music buttons are numbered by music type from 1416.
#define IDD_LEVEL_PROPERTIES 184
#define IDC_NO_MUSIC 1416
#define IDC_CD_MUSIC 1417
#define IDC_FILE_MUSIC 1418
#define IDC_SEGMENT_MUSIC 1419
#define IDC_CD_TRACK 1412
#define IDC_MUSIC_FILE 1148
#define IDC_USE_DETAIL_TEXTURING 1409
#define IDC_DETAIL_SCALE 1149
#define IDC_LEVEL_SCREENSHOT 1410
#define IDC_LONG_LEVEL_NAME 1136
#define IDC_LEVEL_AUTHOR 1137
#define IDC_LEVEL_DESCRIPTION 1138
#define IDC_DISABLE_SHADOWS 1420
#define IDC_DISABLE_WORLD_WRAPPING 1421

extern const ZdDialogTemplate lensFlareDialogTemplate;
extern const ZdDialogTemplate levelPropertiesDialogTemplate;

INT_PTR CALLBACK LensFlareDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LevelPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The modeless "Environment Properties" sheet: the sky and the water of the level. Its pages edit
// the level settings; OK stores their fields and builds the water, sky and wash again.
#pragma once

#include "platform/win32/windows.h"
#include "shell/shell_resources.h"

// Page "Sky", dialog 159.
#define IDD_SKY_PAGE 159
#define IDC_SKY_CUBE_FILE 1249
#define IDC_SKY_CUBE_SCALE 1253
#define IDC_SKY_CUBE_RED 1110
#define IDC_SKY_CUBE_GREEN 1111
#define IDC_SKY_CUBE_BLUE 1112
#define IDC_SKY_CUBE_RED_LABEL 1113
#define IDC_SKY_CUBE_GREEN_LABEL 1114
#define IDC_SKY_CUBE_BLUE_LABEL 1115
#define IDC_SKY_PLANE_FILE 1250
#define IDC_SKY_PLANE_SCALE 1254
#define IDC_SKY_PLANE_HEIGHT 1255
#define IDC_CLOUD_SCROLL_U 1256
#define IDC_CLOUD_SCROLL_V 1257
#define IDC_SKY_PLANE_ALPHA 1264
#define IDC_SKY_PLANE_ALPHA_LABEL 1265
#define IDC_USE_MODULATION 1358
#define IDC_SKY_TEXTURE_SCALE 1371
#define IDC_SKY_PLANE_RED 1359
#define IDC_SKY_PLANE_GREEN 1360
#define IDC_SKY_PLANE_BLUE 1361
#define IDC_SKY_PLANE_RED_LABEL 1362
#define IDC_SKY_PLANE_GREEN_LABEL 1363
#define IDC_SKY_PLANE_BLUE_LABEL 1364

// Page "Water", dialog 160.
#define IDD_WATER_PAGE 160
#define IDC_WATER_SCALE 1258
#define IDC_WATER_HEIGHT 1259
#define IDC_WATER_SCROLL_U 1251
#define IDC_WATER_SCROLL_V 1252
#define IDC_WATER_ALPHA 1260
#define IDC_WATER_ALPHA_LABEL 1266
#define IDC_WASH_RED 1365
#define IDC_WASH_GREEN 1366
#define IDC_WASH_BLUE 1367
#define IDC_WASH_RED_LABEL 1368
#define IDC_WASH_GREEN_LABEL 1369
#define IDC_WASH_BLUE_LABEL 1370
#define IDC_NORMAL_WATER_FILE 1261
#define IDC_USE_BUMP_WATER 1263
#define IDC_BUMP_WATER_FILE 1262
#define IDC_WAVE_AMPLITUDE_X 1253
#define IDC_WAVE_PERIOD_X 1254
#define IDC_WAVE_SPEED_X 1255
#define IDC_WAVE_AMPLITUDE_Z 1256
#define IDC_WAVE_PERIOD_Z 1257
#define IDC_WAVE_SPEED_Z 1264

#define ENVIRONMENT_SHEET_CAPTION "Environment Properties"

extern const ZdDialogTemplate skyPageTemplate;
extern const ZdDialogTemplate waterPageTemplate;

// Makes the modeless sheet (no Apply button) owned by `parent` and returns it; the message pump
// destroys it once it has closed.
HWND EnvironmentPropertiesSheet(HWND parent);
// The page procedures.
INT_PTR CALLBACK SkyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK WaterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

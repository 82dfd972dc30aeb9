// The Background Properties and Fog Properties dialogs of the object and character editors: how
// the view is cleared and fogged.
#pragma once

#include "platform/win32/windows.h"

#define IDD_BACKGROUND 125
#define IDD_FOG_PROPERTIES 132

// Controls of dialog 125.
#define IDC_CHOOSE_IMAGE 1076
#define IDC_IMAGE_NAME 1077
#define IDC_USE_TEXTURE 1078
#define IDC_USE_COLOR 1079
#define IDC_BACKGROUND_RED 1104
#define IDC_BACKGROUND_GREEN 1105
#define IDC_BACKGROUND_BLUE 1106
#define IDC_BACKGROUND_RED_LABEL 1107
#define IDC_BACKGROUND_GREEN_LABEL 1108
#define IDC_BACKGROUND_BLUE_LABEL 1109

// Controls of dialog 132.
#define IDC_FOG_NEAR 1110
#define IDC_FOG_FAR 1111
#define IDC_FOG_NEAR_LABEL 1112
#define IDC_FOG_FAR_LABEL 1113
#define IDC_FOG_RED 1114
#define IDC_FOG_GREEN 1115
#define IDC_FOG_BLUE 1116
#define IDC_FOG_BLUE_LABEL 1117
#define IDC_FOG_GREEN_LABEL 1118
#define IDC_FOG_RED_LABEL 1119
#define IDC_ENABLE_FOG 1120

// Dialogs 125 "Background Properties" and 132 "Fog Properties".
extern const ZdDialogTemplate backgroundDialogTemplate;
extern const ZdDialogTemplate fogDialogTemplate;

// Whether a material in use names the texture at any stage.
bool MaterialUsesTexture(int index);
// Loads the background image again by its name (after the texture table was emptied), keeping the
// new index; -1 when it does not load.
void ReloadBackgroundTexture();

// The modeless Background Properties dialog.
INT_PTR CALLBACK BackgroundDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillBackgroundDialog(HWND dialog);
void OnBackgroundSlider(HWND dialog, HWND slider);

// The modeless Fog Properties dialog.
INT_PTR CALLBACK FogPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillFogDialog(HWND dialog);
void OnFogSlider(HWND dialog, HWND slider);

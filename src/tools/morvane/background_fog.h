// The Background Properties and Fog Properties dialogs: how the view is cleared and fogged.
#pragma once

#include "platform/win32/windows.h"

#define IDD_BACKGROUND 125
#define IDD_FOG_PROPERTIES 132

// Dialogs 125 "Background Properties" and 132 "Fog Properties".
extern const ZdDialogTemplate backgroundDialogTemplate;
extern const ZdDialogTemplate fogDialogTemplate;

// The modeless Background Properties dialog.
INT_PTR CALLBACK BackgroundDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillBackgroundDialog(HWND dialog);
void OnBackgroundSlider(HWND dialog, HWND slider);

// The modeless Fog Properties dialog.
INT_PTR CALLBACK FogPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillFogDialog(HWND dialog);
void OnFogSlider(HWND dialog, HWND slider);

// The Background Properties and Fog Properties dialogs of the object and character editors: how
// the view is cleared and fogged.
#pragma once

#include "platform/win32/windows.h"

#define IDD_BACKGROUND 125
#define IDD_FOG_PROPERTIES 132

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

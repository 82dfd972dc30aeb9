// Edit Multitexturing: extra texture-coordinate sets for the stages of multi-stage materials,
// made from a segment's own coordinates times a factor.
#pragma once

#include "platform/win32/windows.h"

#define IDD_MULTITEXTURING 126

// Dialog 126 "Edit Multitexturing".
extern const ZdDialogTemplate multitexturingDialogTemplate;

// Gives the current object's segments (those that use multitextureMaterial first, when
// multitextureSingle is 1) multitextureStages - 1 extra coordinate sets, each the base
// coordinates times multitextureScale. Nothing without an object in currentObjectSlot.
void ApplyMultitexturing();

// The modeless Edit Multitexturing dialog.
INT_PTR CALLBACK MultitexturingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillMultitexturingDialog(HWND dialog);

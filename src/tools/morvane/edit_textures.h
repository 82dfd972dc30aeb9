// Edit Textures: a texture's stage, format and multitexturing flag, its image, new textures
// and copies of texture files beside the model.
#pragma once

#include "platform/win32/windows.h"

#define IDD_EDIT_TEXTURES 123

// Dialog 123 "Edit Textures".
extern const ZdDialogTemplate editTexturesDialogTemplate;

// The modeless Edit Textures dialog.
INT_PTR CALLBACK EditTexturesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Fills the dialog from texture `texture` (a texture format beyond the list becomes format 0).
void FillEditTexturesDialog(int texture, HWND dialog);
// Fills the dialog again for its current texture when it is open (after textures were loaded).
void RefillEditTexturesDialog();

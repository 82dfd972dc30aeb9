// Replace Segment with Sprite: a segment of the current object becomes a camera-facing sprite.
#pragma once

#include "platform/win32/windows.h"

#define IDD_REPLACE_WITH_SPRITE 133

// Dialog 133 "Replace Segment with Sprite".
extern const ZdDialogTemplate spriteDialogTemplate;

// The modeless dialog's procedure.
INT_PTR CALLBACK MakeSPR(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillSpriteDialog(HWND dialog);

// The about box every program shows from Help > About, and the terrain editor's splash box.
#pragma once

#include "platform/win32/windows.h"

// Dialog procedure of the about box (dialog 122): its web-page button opens the program's web
// page and leaves the box open (it is disabled when the program has none); only OK closes it
// (result 1).
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Dialog procedure of the splash box (dialog 177): a picture, nothing to handle.
INT_PTR CALLBACK SplashDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the about box of the running program, owned by `owner`.
void ShowAboutBox(HWND owner);

// The main window procedure of ZDClass and the view rectangle below the control bar.
#pragma once

#include "platform/win32/windows.h"

// Window procedure of the main window: builds the control bar, resizes the device with the
// window, hands commands, tooltips and the mouse to the program, and ends the process when the
// window is closed.
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Reads the client rectangle into the engine's client rectangle and view rectangle (the
// destination of presentation), whose top moves below the rebar.
void UpdateViewRectangle(HWND window);

// The control bar at the top of the main window: a rebar holding the program's tool bar, whose
// buttons show tooltips.
#pragma once

#include "platform/win32/windows.h"

// Creates the rebar (id 13001) on the main window and the tool bar in it: 0 when the rebar
// cannot be created, else 1 (also when only the tool bar failed, which a message box reports).
int CreateRebar(HWND parent);
// Creates the program's tool bar (id 13000, images from bitmap 119) in a new band at the end of
// the rebar; null after a message box when it cannot be created.
HWND CreateToolbar(HWND rebar);
// WM_NOTIFY of the main window: answers a tooltip's request for text with the program's text
// for that command (none for commands it does not list). Always 1.
LRESULT ToolbarTooltip(HWND window, WPARAM command, LPARAM header);

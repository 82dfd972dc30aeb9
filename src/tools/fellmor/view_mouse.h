// The mouse in the terrain editor's view: the left button flies the camera over the ground and
// selects objects, the right button orbits and opens the pop-up menus, Ctrl drags the selected
// objects, and with Edit Heightfield open Ctrl picks cells, paints and raises the ground. Each
// handler takes the message's position in client coordinates and its key flags.
#pragma once

#include "platform/win32/windows.h"

void OnViewMouseMove(HWND window, int x, int y, WPARAM keys);
void OnViewLButtonDown(HWND window, int x, int y, WPARAM keys);
void OnViewLButtonUp(HWND window, int x, int y, WPARAM keys);
void OnViewRButtonDown(HWND window, int x, int y, WPARAM keys);
void OnViewRButtonUp(HWND window, int x, int y, WPARAM keys);

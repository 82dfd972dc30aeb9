// The frame-loop pieces of the object and character editors' main windows: the message pump,
// the device following the window's size below the control bar, and the view cleared and fogged
// as Background Properties and Fog Properties set it.
#pragma once

#include "platform/win32/windows.h"

// Dispatches every waiting message (a program's modeless dialogs get theirs first, see
// SCENE_VIEW_STATE::dialogMessage); returns when the queue is empty.
void ObjectEditorPumpMessages();
// The device and the view follow a new client size; a failed device reset leaves the device lost
// for the next presentation to recover.
void ObjectEditorResizeDevice(int width, int height);
// WM_SIZE and WM_DISPLAYCHANGE of the main window (size: the new client size in lParam form): the
// rebar follows the width, and in a window the view and the device follow the client area.
void ResizeSceneView(HWND window, LPARAM size);
// The height the control bar takes from the top of the client area: every rebar row with its
// border, and a margin.
int ObjectEditorControlBarHeight();
// The client rectangle into the engine's client and view rectangles, the view below the bar.
void UpdateObjectEditorViewRectangle(HWND window);
// Clears the screen with the background: the chosen image stretched over width x height (drawn
// behind everything, without touching depth), or the background colour.
void DrawViewBackground(int width, int height);
// Fog with the Fog Properties settings, or none.
void ApplyViewFog();

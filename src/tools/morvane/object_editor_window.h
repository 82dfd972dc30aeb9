// The object editor's main window: its window procedure, the control bar (tool bar, "Speed:" and
// "Motion:" boxes, frame trackbar; the motion box is the scene view's), the menu and tool-bar
// commands and the mouse in the view.
#pragma once

#include "platform/win32/windows.h"
#include "tools/scene_view/motion_box.h"
#include "tools/scene_view/view_window.h"

// Control ids of the control bar. "Speed:" and "Motion:" share theirs: the editor keeps both
// boxes by handle.
#define IDC_SPEED_COMBO IDC_MOTION_COMBO
#define IDC_FRAME_TRACKBAR 13003

// The tool bar's entries: drag modes move and rotate, a separator, play, pause, stop, previous
// and next frame; image n of bitmap 119 belongs to entry n.
extern const TBBUTTON objectEditorToolbarButtons[8];

LRESULT CALLBACK ObjectEditorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The rebar with its four bands; 1, or 0 when the rebar cannot be made (a band that cannot be
// made is reported and left out).
int ObjectEditorCreateRebar(HWND parent);
HWND CreateSpeedCombo(HWND rebar, HWND parent);
HWND CreateFrameTrackbar(HWND rebar);
LRESULT CALLBACK SpeedComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK FrameTrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The frame trackbar's range from 0 to the last frame, at the current frame.
void ShowFrameRange();
// Closes the modeless dialogs New Scene closes (every editing dialog and the hierarchy window;
// the Scene Manager and Progressive Mesh Options stay).
void CloseEditingDialogs();

// The menu and tool-bar commands.
void ObjectEditorCommand(HWND window, int id, HWND control, int notification);
// Hands a queued message to the open modeless dialog it belongs to, which moves the focus on
// Tab and answers Enter and Escape as a modal dialog does; false when it belongs to none.
bool ObjectEditorDialogMessage(MSG* message);
// The mouse in the view: x and y in client pixels, keys the MK_* flags.
void ObjectEditorMouseMove(HWND window, int x, int y, WPARAM keys);

// The control bar pieces the object and character editors share: bands of their rebar, the
// drop-down boxes in them, and the "Motion:" box that lists and picks the current character's
// motions.
#pragma once

#include "platform/win32/windows.h"

// Control id of the editors' drop-down boxes ("Speed:" and "Motion:" share it: the editors keep
// their boxes by handle).
#define IDC_MOTION_COMBO 13002

// The style of a band that keeps its size: no gripper, no vertical form, a fixed picture.
#define CONTROL_BAR_BAND_STYLE                                                                     \
    (RBBS_FIXEDSIZE | RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP | RBBS_NOGRIPPER)

// Appends a band around a child window (or none), on the band background bitmap; a width of 0
// leaves the band's width to the rebar.
void InsertControlBarBand(HWND rebar, HWND child, const char* text, UINT style, COLORREF foreground,
                          UINT minWidth, UINT minHeight, UINT id, UINT width = 0);
// An extended combo box with a drop-down list on the rebar, subclassed by `procedure`; the
// procedure it had is kept in *previous. Null when it cannot be made.
HWND CreateBandCombo(HWND rebar, int width, WNDPROC procedure, WNDPROC* previous);
// The "Motion:" box in a band of its own; null when it cannot be made.
HWND CreateMotionCombo(HWND rebar, HWND parent);
// Picking a motion starts it on the current instance's character.
LRESULT CALLBACK MotionComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The "Motion:" box: emptied, or filled with the motions of layer 0 of the current instance's
// character, in table order.
void ClearMotionList();
void FillMotionList();

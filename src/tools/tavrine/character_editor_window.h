// The character editor's main window: its window procedure, the control bar (tool bar, "Frame:"
// band and "Motion:" box), the menu and tool-bar commands, the mouse in the preview and the
// right-click menus of the motion list tree.
#pragma once

#include "platform/win32/windows.h"

// Menus of the motion list tree's right click, by the depth of the item clicked.
#define IDR_LAYER_MENU 154
#define IDR_ADD_EVENT_MENU 143
#define IDR_EVENT_MENU 145

LRESULT CALLBACK CharacterEditorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The menu and tool-bar commands.
void CharacterEditorCommand(HWND window, int id, HWND control, int notification);
// The mouse in the preview: x and y in client pixels, keys the MK_* flags.
void CharacterEditorMouseMove(HWND window, int x, int y, WPARAM keys);
// The rebar with the tool bar, the "Frame:" band and the "Motion:" box; 1, or 0 when the rebar
// cannot be made (a band that cannot be made is reported and left out).
int CreateCharacterEditorControlBar(HWND parent);
// The "Frame:" band, appended last, showing frame 0.
void AddFrameBand();
// The "Frame:" band shows "Frame: %04i" with n.
void ShowFrameNumber(int n);
// Hands a queued message to the open modeless dialog it belongs to; false when none took it.
bool CharacterEditorDialogMessage(MSG* message);
// Destroys the modeless dialogs a reset of the preview scene closes: Background Properties, Fog
// Properties and Edit Layer (Edit Motions stays).
void CloseSceneDialogs();

// WM_NOTIFY: a right click in the motion list tree selects the item's layer, motion or event and
// opens the menu of its depth. Other notifications go to the default procedure.
LRESULT OnMotionTreeRightClick(HWND window, WPARAM wParam, NMHDR* header);
// 0 for a layer item, 1 for a motion item, 2 for an event item.
int TreeItemDepth(HWND tree, HTREEITEM item);
// Makes the layer, motion or event whose stored tree item is `item` current, by depth; false when
// no element of the project holds the item.
bool SelectTreeItemTarget(HWND tree, HTREEITEM item, int depth);

// The user's input as a backend delivers it: clicks, typing, selections, drags, keys, mouse
// messages, menu choices. Each call follows the platform's message order for that action, so
// the headless backend's scripted user and the Qt backend's real user cause the same messages.
// A call returns FALSE, and nothing happens, when a user could not act on the window: it is
// gone, hidden or disabled (a modal dialog disables its owner).
#pragma once

#include <string>

#include "platform/win32/win_types.h"

// Push button, check box or radio button: auto buttons change state, then BN_CLICKED.
BOOL ZdUserClick(HWND control);
// Replaces the text of an edit (or of a combo box's edit field) as if typed over a selection of
// everything: the length limit applies, then EN_UPDATE and EN_CHANGE.
BOOL ZdUserTypeText(HWND control, LPCSTR text);
// Picks an entry of a combo box, list box or extended combo box.
BOOL ZdUserSelectItem(HWND control, int index);
// Drags a trackbar's thumb to a position (clamped to the range): mouse messages to the
// trackbar, then WM_HSCROLL or WM_VSCROLL to its parent.
BOOL ZdUserDragTrackbar(HWND trackbar, int position);
// Presses the up (TRUE) or down arrow of an up-down control once.
BOOL ZdUserPressUpDown(HWND upDown, BOOL up);
// Presses a tool-bar button by its command id.
BOOL ZdUserPressToolbarButton(HWND toolbar, int command);
// The tooltip text shown while pointing at a tool-bar button, "" when none shows.
std::string ZdToolbarTooltip(HWND toolbar, int command);
// Clicks a tree-view item with the left or right button.
BOOL ZdUserClickTreeItem(HWND tree, HTREEITEM item, BOOL rightButton);
// Clicks the plus or minus button of a tree-view item: the branch opens or closes with
// TVN_ITEMEXPANDING and TVN_ITEMEXPANDED.
BOOL ZdUserExpandTreeItem(HWND tree, HTREEITEM item);
// Clicks the tab of a property-sheet page.
BOOL ZdUserActivatePage(HWND sheet, int index);
// Presses and releases a key; the messages are posted to `window` (the focus when null).
BOOL ZdUserKey(HWND window, UINT key);
// Holds a key (Shift, Ctrl) down or lets it go.
void ZdUserSetKeyDown(UINT key, BOOL down);
// Posts a mouse message at client coordinates; moves the cursor there.
BOOL ZdUserMouse(HWND window, UINT message, int x, int y, WPARAM keys);
// Chooses a command of a window's menu bar (an enabled item); WM_COMMAND is posted.
BOOL ZdUserChooseMenuItem(HWND window, UINT id);
// Clicks a window's close box.
BOOL ZdUserClose(HWND window);
// Resizes a top-level window by its frame, with the sizing messages.
BOOL ZdUserResize(HWND window, int width, int height);
// Clicks a top-level window to activate it.
BOOL ZdUserActivate(HWND window);
// Why the last user call returned FALSE.
const std::string& ZdUserError();

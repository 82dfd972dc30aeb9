// The backend of the window layer: what shows windows to a person (Qt) or to a test (headless).
// The core keeps every window, control state and message rule; a backend only mirrors windows,
// delivers the user's input through the functions of user_input.h, answers the choosers and
// menus, and waits for input when a loop has nothing to do. Message boxes and presented frames
// have their own handlers (process.h, present.h); a backend installs all three.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/win32/window.h"

// What changed on a window since the backend last saw it.
enum ZdWindowChange : UINT {
    ZD_CHANGE_TEXT = 0x0001,
    ZD_CHANGE_STYLE = 0x0002,
    ZD_CHANGE_VISIBLE = 0x0004,
    ZD_CHANGE_ENABLED = 0x0008,
    ZD_CHANGE_GEOMETRY = 0x0010,
    ZD_CHANGE_STATE = 0x0020, // a control's contents: items, selection, check, position, ...
    ZD_CHANGE_MENU = 0x0040,
    ZD_CHANGE_PAINT = 0x0080,
    ZD_CHANGE_FOCUS = 0x0100,
    ZD_CHANGE_ACTIVE = 0x0200,
};

// An open or save chooser, with the filter pairs already split.
struct ZdFileChooserRequest {
    HWND owner;
    bool save;
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters; // description, pattern ("" = all)
    int filterIndex;                                          // 1-based, as in the request
    std::string initialName;
    std::string initialFolder;
    DWORD flags;
    std::string defaultExtension;
};

// The folder browser; `initialSelection` is what the caller's callback selected on opening.
struct ZdFolderBrowserRequest {
    HWND owner;
    std::string title;
    UINT flags;
    std::string initialSelection;
};

struct ZdPopupMenuRequest {
    HMENU menu;
    UINT flags;
    int x;
    int y;
    HWND owner;
};

struct ZdWindowBackend {
    // A window now exists (called before its first message) / is about to go.
    void (*windowCreated)(HWND window);
    void (*windowDestroyed)(HWND window);
    // Something visible changed (a mask of ZdWindowChange).
    void (*windowChanged)(HWND window, UINT changes);
    // Delivers input that is already waiting; never blocks.
    void (*pollInput)();
    // Blocks until the user does something. `modal` is the innermost modal dialog or sheet, null
    // in the program's own loop. FALSE means no input will ever come: the caller stops waiting
    // (a modal loop then ends its dialog as cancelled).
    BOOL (*waitInput)(HWND modal);
    // The choosers: TRUE with the chosen path (and the filter used, 1-based) or FALSE.
    BOOL (*chooseFile)(const ZdFileChooserRequest& request, std::string& path, int& filterIndex);
    BOOL (*browseForFolder)(const ZdFolderBrowserRequest& request, std::string& folder);
    // A pop-up menu: the chosen command id, or 0 when the menu was dismissed.
    UINT (*trackPopupMenu)(const ZdPopupMenuRequest& request);
    // The shell's "open" verb and the help viewer.
    BOOL(*shellExecute)
    (HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR folder, int show);
    HWND (*htmlHelp)(HWND owner, LPCSTR file, LPCSTR windowType, UINT command, DWORD_PTR data);
    // The dialog base units of a template's font (average character width, line height), which
    // lay out its dialog units in pixels. Null keeps the classic 6 x 13 of an 8-point font.
    void (*dialogBaseUnits)(LPCSTR font, int points, int* baseX, int* baseY);
    // The cursor the program set with SetCursor: a standard cursor's id (32514 for IDC_WAIT), 0
    // for none or one of its own. Shown over every window at once, so that a long task that
    // pumps no messages shows it too. Null leaves the cursor to the window system.
    void (*showCursor)(int standardCursor);
};

// Installs the active backend (null for none: nothing is shown and nothing is ever waited for).
void ZdSetWindowBackend(const ZdWindowBackend* backend);
const ZdWindowBackend* ZdGetWindowBackend();

// The modal dialogs and sheets running now, outermost first.
const std::vector<HWND>& ZdModalWindows();

// The sizes a top-level window allows: the defaults, then WM_GETMINMAXINFO sent to the window for
// its procedure to change them.
void ZdGetMinMaxInfo(HWND window, MINMAXINFO* info);
// Whether the user has seen a window (it and its parents were visible at some moment).
bool ZdWindowEverVisible(HWND window);
// A window's text as stored, read without sending it a message.
std::string ZdWindowText(HWND window);
// A control's answer to a query (CB_GETCOUNT, TBM_GETPOS, ...) from its class's own procedure,
// past any subclass: what the control itself knows when it draws, so the program sees no
// message. For reading state only.
LRESULT ZdAskControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
// What a list box or combo box (also the extended one) shows: its entries and its selected entry
// (-1 for none), asked of the control itself as ZdAskControl does. False for other controls.
bool ZdReadListControl(HWND control, std::vector<std::string>* entries, int* selection);
// The font a dialog was made with: the face and point size of its template (8-point
// "MS Sans Serif" when the template names none). False for a window that is not a dialog.
bool ZdDialogFont(HWND dialog, std::string& face, int& points);
// The bitmap strip that holds image `image` of a tool bar and the image's rectangle in it;
// false when the tool bar has no such image.
bool ZdToolbarImage(HWND toolbar, int image, HBITMAP& strip, RECT& part);

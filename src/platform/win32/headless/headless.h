// The headless backend of the Win32-style layer: no screen, a scripted user and a journal.
// Tests install it (the shared test main does); programs use the Qt backend.
//
// The scripted user acts where a person would. Modal dialogs and property sheets get their
// actions from scripts queued before they open (HeadlessScriptDialog, keyed by template id or
// caption); each time a modal loop waits for the user, the next step runs. Message boxes,
// choosers, folder browsers and pop-up menus take queued answers. A modal dialog, sheet,
// chooser, folder browser, pop-up menu or a box offering a choice that finds no script fails
// the test at once and is closed as cancelled; a box whose only button is OK answers IDOK.
// Modeless windows are driven directly with HeadlessDo or the user calls of user_input.h.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/user_input.h"
#include "platform/win32/win_types.h"

// Makes the headless backend the active one and clears its script and journal.
void HeadlessInstall();
// Forgets the journal, the recorded boxes and every queued script and answer.
void HeadlessReset();

// Where failures of the scripted user go: the shared test main makes them test failures.
// Without a handler the message is printed and the process aborts.
typedef void (*HeadlessFailureHandler)(const std::string& message);
void HeadlessSetFailureHandler(HeadlessFailureHandler handler);
HeadlessFailureHandler HeadlessGetFailureHandler();
// Reports every queued script or answer that nothing used, then forgets them.
void HeadlessCheckScriptsUsed();

// One action of the scripted user, on a control of a dialog (or of a sheet's current page).
struct HeadlessStep {
    enum Kind {
        SetText,
        Click,
        Check,
        Select,
        SelectText,
        Drag,
        UpDown,
        Key,
        Page,
        Ok,
        Cancel,
        Close,
        Run
    };
    Kind kind = Run;
    int id = 0;
    std::string text;
    int value = 0;
    std::function<void(HWND dialog)> run;

    // Types text into an edit (or a combo box's edit), replacing what was there.
    static HeadlessStep SetTextOf(int id, std::string text);
    // Clicks a button, check box or radio button.
    static HeadlessStep ClickOn(int id);
    // Clicks a check box only when its state differs from `checked`.
    static HeadlessStep CheckBox(int id, bool checked);
    // Picks entry `index` of a combo box or list box, or the entry with this text.
    static HeadlessStep SelectIndex(int id, int index);
    static HeadlessStep SelectEntry(int id, std::string text);
    // Drags a trackbar's thumb to a position.
    static HeadlessStep DragTo(int id, int position);
    // Presses an up-down control's up arrow `presses` times (down arrow when negative).
    static HeadlessStep PressUpDown(int id, int presses);
    // Presses a key (VK_RETURN, VK_ESCAPE, VK_TAB, ...) in the focused control.
    static HeadlessStep PressKey(UINT key);
    // Clicks the tab of a property-sheet page.
    static HeadlessStep ShowPage(int index);
    // Presses OK (Enter when there is no OK button) / Cancel (Escape when there is none) / the
    // close box.
    static HeadlessStep PressOk();
    static HeadlessStep PressCancel();
    static HeadlessStep CloseBox();
    // Runs test code while the dialog is open (to read its state, or to act in other ways).
    static HeadlessStep Call(std::function<void(HWND dialog)> code);
};

// Scripts the next modal showing of a dialog or property sheet made from this template id (or
// with this caption). Each showing takes the first script queued for it.
void HeadlessScriptDialog(int templateId, std::vector<HeadlessStep> steps);
void HeadlessScriptDialog(const char* caption, std::vector<HeadlessStep> steps);
// Does one step now on a dialog (a modeless one, or inside HeadlessStep::Call); false after
// reporting a failure when the user could not do it.
bool HeadlessDo(HWND dialog, const HeadlessStep& step);

// Answers for what opens next, in order of use.
void HeadlessAnswerNextBox(int answer);
void HeadlessAnswerNextChooser(const std::string& path);
void HeadlessCancelNextChooser();
void HeadlessAnswerNextFolder(const std::string& path);
void HeadlessCancelNextFolder();
// The command chosen from the next pop-up menu; 0 dismisses it.
void HeadlessAnswerNextPopupMenu(UINT command);

// Runs the program's side of the queue: every waiting message is translated and dispatched.
void HeadlessPump();
// Destroys every top-level window (for fixtures that start from a clean screen).
void HeadlessDestroyAllWindows();

// A control as the user sees it.
struct HeadlessControl {
    std::string className;
    int id = 0;
    std::string text;
    DWORD style = 0;
    bool visible = false;
    bool enabled = false;
    int checked = 0;                // buttons: BST_* state
    std::vector<std::string> items; // combo box, list box, extended combo box entries
    int selection = -1;             // selected entry; -1 for none
    int position = 0;               // trackbar, up-down, progress bar
    int rangeMin = 0;
    int rangeMax = 0;
};

// A control of a dialog by id: in the dialog, in a sheet's current page, or in the sheet frame.
HWND HeadlessFindControl(HWND dialog, int id);
HeadlessControl HeadlessReadControl(HWND control);
HeadlessControl HeadlessReadControl(HWND dialog, int id);
// The items of a tree view, one line each, indented by two blanks per level.
std::vector<std::string> HeadlessTreeLines(HWND tree);
// The first item (depth first) with this text, or null.
HTREEITEM HeadlessFindTreeItem(HWND tree, const char* text);
// Check and grey state of a menu command of a window's menu bar.
bool HeadlessMenuChecked(HWND window, UINT id);
bool HeadlessMenuEnabled(HWND window, UINT id);

// The journal.
struct HeadlessWindowRecord {
    HWND window;
    std::string className;
    DWORD style;
    DWORD exStyle;
    int id;
    HWND parent;
    HWND owner;
    std::string text; // the latest text
    int templateId;   // dialogs made from a template
    bool everVisible;
    bool destroyed;
};
// Every window created since the last reset, in creation order.
const std::vector<HeadlessWindowRecord>& HeadlessWindows();
// The last window of a class (and text, when given) in the journal, or null.
const HeadlessWindowRecord* HeadlessFindWindowRecord(const char* className,
                                                     const char* text = nullptr);

struct HeadlessModalRecord {
    HWND window;
    int templateId;
    std::string caption;
    bool scripted;
};
// Every modal dialog or sheet that waited for the user.
const std::vector<HeadlessModalRecord>& HeadlessModals();

struct HeadlessBox {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
    int answer;
};
// Every box shown since the last reset, in order.
const std::vector<HeadlessBox>& HeadlessBoxes();

struct HeadlessChooserRecord {
    HWND owner;
    bool save;
    std::string title;
    std::vector<std::pair<std::string, std::string>> filters;
    std::string initialName;
    std::string initialFolder;
    DWORD flags;
    bool cancelled;
    std::string answer;
};
const std::vector<HeadlessChooserRecord>& HeadlessChoosers();

struct HeadlessFolderRecord {
    HWND owner;
    std::string title;
    UINT flags;
    std::string initialSelection;
    bool cancelled;
    std::string answer;
};
const std::vector<HeadlessFolderRecord>& HeadlessFolderBrowsers();

struct HeadlessPopupRecord {
    HWND owner;
    HMENU menu;
    int x;
    int y;
    UINT flags;
    UINT answer;
};
const std::vector<HeadlessPopupRecord>& HeadlessPopupMenus();

// The shell's "open" verb ("open") and help ("help": file, window type, command).
struct HeadlessShellRecord {
    std::string kind;
    HWND owner;
    std::string verb;
    std::string file;
    std::string parameters;
    std::string folder;
    std::string windowType;
    UINT command;
};
const std::vector<HeadlessShellRecord>& HeadlessShellCalls();
// The cursors the program set since the last reset, in order: a standard cursor's id (32514 for
// the wait cursor), 0 for none or one of its own.
const std::vector<int>& HeadlessCursors();

// The last frame presented to a window, as X8R8G8B8 pixels (width x height, no padding).
struct HeadlessFrame {
    int width = 0;
    int height = 0;
    RECT dest{};
    bool wholeClient = true;
    std::vector<DWORD> pixels;
    int count = 0; // frames presented to this window so far
};
const HeadlessFrame* HeadlessLastFrame(HWND window);
void HeadlessInstallFrames();

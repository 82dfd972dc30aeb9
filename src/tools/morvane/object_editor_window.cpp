// The object editor's main window and control bar.
#include "tools/morvane/object_editor_window.h"

#include <iterator>

#include "chars/character.h"
#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "engine/scene/entity.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "shell/shell_resources.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_main.h"
#include "tools/scene_view/view_mouse.h"

namespace {

// A Speed entry: the text the box shows, and the factor speedFactor takes when the entry is
// picked.
struct SPEED_ENTRY {
    const char* text;
    float factor;
};
// List order is the box's index order: SpeedComboProc maps index n to entry n, and index 2 ("1.0")
// is selected at creation.
constexpr SPEED_ENTRY kSpeeds[] = {{"0.25", 0.25f}, {"0.5", 0.5f}, {"1.0", 1.0f},
                                   {"2.0", 2.0f},   {"4.0", 4.0f}, {"8.0", 8.0f}};

// The procedures the subclassed controls had before.

// The tool bar on the rebar, in a band of its own.
HWND CreateEditorToolbar(HWND rebar) {
    // Eight images of 32 by 32 pixels from the tool-bar bitmap, buttons of the same size, and the
    // table's entries in order.
    HWND toolbar = CreateToolbarEx(
        rebar,
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST | TBSTYLE_FLAT |
            CCS_NODIVIDER | CCS_NORESIZE,
        IDC_TOOLBAR, 8, shellState.instance, IDB_TOOLBAR_IMAGES, objectEditorToolbarButtons,
        (int)std::size(objectEditorToolbarButtons), 32, 32, 32, 32, sizeof(TBBUTTON));
    // Reported here; ObjectEditorCreateRebar then reports the null handle once more.
    if (!toolbar) {
        MessageBox(nullptr, "Toolbar not created!", nullptr, MB_OK);
        return nullptr;
    }
    // The band is as wide as the buttons, so that all of them show.
    RECT last = {};
    // Index 7 is the last button; its right edge plus 8 pixels sets the band's width, so a right
    // edge of 256 gives 264.
    SendMessage(toolbar, TB_GETITEMRECT, std::size(objectEditorToolbarButtons) - 1, (LPARAM)&last);
    InsertControlBarBand(rebar, toolbar, nullptr, CONTROL_BAR_BAND_STYLE,
                         GetSysColor(COLOR_BTNTEXT), 50, 42, IDC_TOOLBAR, (UINT)last.right + 8);
    return toolbar;
}

void ReportMissingControl(HWND control, const char* text) {
    // Nothing is shown for a control that exists.
    if (!control) MessageBox(nullptr, text, nullptr, MB_OK);
}

// Tears down everything the editor made, as the Exit command's shutdown does, before the
// process ends.
[[noreturn]] void CloseMainWindow(HWND window) {
    // Shutdown runs while the window and its controls still exist; DestroyWindow then sends
    // WM_NCDESTROY, which resets the editor's state, and ExitProcess ends the process, so the main
    // loop's shutdown never runs a second time.
    ObjectEditorShutdown();
    DestroyWindow(window);
    ExitProcess(1);
}

} // namespace

// Image n of bitmap 119 belongs to entry n.
const TBBUTTON objectEditorToolbarButtons[8] = {
    {0, IDM_DRAG_MOVE, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    {1, IDM_DRAG_ROTATE, TBSTATE_ENABLED, TBSTYLE_CHECKGROUP, {}, 0, 0},
    {2, 0, TBSTATE_ENABLED, TBSTYLE_SEP, {}, 0, 0},
    {3, IDM_PLAY, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {4, IDM_PAUSE, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {5, IDM_STOP, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {6, IDM_PREVIOUS_FRAME, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
    {7, IDM_NEXT_FRAME, TBSTATE_ENABLED, TBSTYLE_BUTTON, {}, 0, 0},
};

// Bands go in creation order: tool bar, Speed, Motion, and then the trackbar on a row of its own.
int ObjectEditorCreateRebar(HWND parent) {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_COOL_CLASSES | ICC_USEREX_CLASSES};
    // Registers the rebar and ComboBoxEx classes before either is created.
    InitCommonControlsEx(&classes);
    HWND rebar = CreateWindowEx(0, REBARCLASSNAME, nullptr,
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                    WS_BORDER | RBS_BANDBORDERS | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                                0, 0, 640, 275, parent, (HMENU)(INT_PTR)IDC_REBAR,
                                shellState.instance, nullptr);
    // Only a missing rebar fails; a missing band is reported and the rest are still built.
    if (!rebar) return 0;
    // The rebar and tool-bar handles are kept in both the shell's state and the scene view's.
    sceneView.rebar = shellState.rebar = rebar;

    sceneView.toolbar = shellState.toolbar = CreateEditorToolbar(rebar);
    ReportMissingControl(sceneView.toolbar, "Could not create the toolbar");
    editor.speedCombo = CreateSpeedCombo(rebar, parent);
    ReportMissingControl(editor.speedCombo, "Could not create the combo box");
    sceneView.motionCombo = CreateMotionCombo(rebar, parent);
    ReportMissingControl(sceneView.motionCombo, "Could not create the combo2 box");
    editor.frameTrackbar = CreateFrameTrackbar(rebar);
    ReportMissingControl(editor.frameTrackbar, "Could not create the trackbar box");
    return 1;
}

HWND CreateSpeedCombo(HWND rebar, HWND) {
    // The box is subclassed with SpeedComboProc, and its old procedure is kept in
    // editor.speedComboProc for forwarding.
    HWND combo = CreateBandCombo(rebar, 50, SpeedComboProc, &editor.speedComboProc);
    if (!combo) return nullptr;
    for (const SPEED_ENTRY& speed : kSpeeds) {
        COMBOBOXEXITEM item = {};
        item.mask = CBEIF_TEXT;
        // An index of -1 appends, so the entries keep table order.
        item.iItem = -1;
        item.pszText = (LPSTR)speed.text;
        SendMessage(combo, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
    // A selection set by message sends no CBN_SELCHANGE, so speedFactor is not changed here.
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    InsertControlBarBand(rebar, combo, "Speed:", CONTROL_BAR_BAND_STYLE, RGB(255, 255, 255), 50, 42,
                         0);
    return combo;
}

HWND CreateFrameTrackbar(HWND rebar) {
    HWND trackbar = CreateWindowEx(
        0, TRACKBAR_CLASS, "Trackbar", WS_CHILD | WS_VISIBLE | WS_TABSTOP | TBS_AUTOTICKS, 0, 0,
        640, 16, rebar, (HMENU)(INT_PTR)IDC_FRAME_TRACKBAR, shellState.instance, nullptr);
    if (!trackbar) {
        MessageBox(nullptr, "Trackbar not created!", nullptr, MB_OK);
        return nullptr;
    }
    // The range is 0..255 until ShowFrameRange sets it from the loaded file, with a tick every 5
    // positions.
    SendMessage(trackbar, TBM_SETRANGE, TRUE, MAKELONG(0, 255));
    SendMessage(trackbar, TBM_SETTICFREQ, 5, 0);
    // SetWindowLongPtr returns the previous procedure, which is stored here for FrameTrackbarProc
    // to forward to.
    editor.frameTrackbarProc =
        (WNDPROC)SetWindowLongPtr(trackbar, GWLP_WNDPROC, (LONG_PTR)FrameTrackbarProc);
    // RBBS_BREAK puts the trackbar on its own row below the other bands.
    InsertControlBarBand(rebar, trackbar, nullptr, RBBS_BREAK | CONTROL_BAR_BAND_STYLE,
                         GetSysColor(COLOR_BTNTEXT), 550, 24, IDC_FRAME_TRACKBAR);
    return trackbar;
}

LRESULT CALLBACK SpeedComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        // CB_ERR (-1), when nothing is selected, fails the range check and leaves the factor as it
        // was.
        const LRESULT entry = SendMessage(window, CB_GETCURSEL, 0, 0);
        if (entry >= 0 && entry < (LRESULT)std::size(kSpeeds))
            editor.speedFactor = kSpeeds[entry].factor;
    }
    // Every message, the one handled above too, goes on to the box's own procedure.
    return CallWindowProc(editor.speedComboProc, window, message, wParam, lParam);
}

LRESULT CALLBACK FrameTrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The thumb moves first (the trackbar's own handling), then the frame follows it.
    const LRESULT result =
        CallWindowProc(editor.frameTrackbarProc, window, message, wParam, lParam);
    // The frame copies the thumb on a press, on a release, and on a drag with the left button
    // down; any other move of the thumb leaves the frame alone.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
        (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON)))
        sceneView.frame = (float)SendMessage(window, TBM_GETPOS, 0, 0);
    return result;
}

void ShowFrameRange() {
    // MAKELONG takes 16 bits, hence the mask: lastFrame 300 gives the range 0..300. The thumb is
    // then placed at the truncated frame.
    SendMessage(editor.frameTrackbar, TBM_SETRANGE, TRUE, MAKELONG(0, editor.lastFrame & 0xFFFF));
    SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, (LPARAM)(int)sceneView.frame);
}

void CloseEditingDialogs() {
    HWND* dialogs[] = {&editor.editMaterialDialog,  &editor.editMultitexturingDialog,
                       &editor.editLightsDialog,    &editor.editTexturesDialog,
                       &sceneView.backgroundDialog, &sceneView.fogDialog,
                       &editor.spriteDialog,        &editor.hierarchyWindow};
    // Every handle is set to null, open or not, so OpenModelessDialog makes a fresh dialog and
    // ObjectEditorDialogMessage skips the closed one.
    for (HWND* dialog : dialogs) {
        if (*dialog) DestroyWindow(*dialog);
        *dialog = nullptr;
    }
}

LRESULT CALLBACK ObjectEditorWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // The editor starts from its own values, before its control bar shows any of them.
        InitObjectEditorState();
        // A break, not -1: DefWindowProc answers WM_CREATE with 0, so the window is made even
        // without its rebar.
        if (!ObjectEditorCreateRebar(window))
            MessageBox(nullptr, "Could not create rebar.", nullptr, MB_OK);
        break;
    case WM_NCDESTROY:
        // The last message of the window, after its controls and dialogs are gone: the editor
        // ends at its start values, with no handle or pointer left to what shutdown freed.
        InitObjectEditorState();
        break;
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
        // For both messages, lParam packs a width and a height in its low and high words, so one
        // resize handler serves both.
        ResizeSceneView(window, lParam);
        break;
    case WM_CLOSE:
        // Never returns, so the case below is not reached from here.
        CloseMainWindow(window);
    case WM_GETMINMAXINFO:
        ((MINMAXINFO*)lParam)->ptMinTrackSize.x = 550;
        break;
    case WM_COMMAND:
        // The id is in the low word, the notification in the high word and the control in lParam;
        // returning 0 marks the message handled.
        ObjectEditorCommand(window, LOWORD(wParam), (HWND)lParam, HIWORD(wParam));
        return 0;
    case WM_MOUSEMOVE:
        // The signed casts keep coordinates left of or above the client area negative while the
        // mouse is captured.
        ObjectEditorMouseMove(window, (short)LOWORD(lParam), (short)HIWORD(lParam), wParam);
        return 0;
    case WM_LBUTTONDOWN:
        // A click stops the spin that rotation with inertia gave.
        StopSpinOnClick();
        // The break lets DefWindowProc handle the click as well.
        break;
    case WM_DESTROY:
    case WM_ACTIVATE:
    case WM_PAINT:
    case WM_SETCURSOR:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSCOMMAND:
        // The shell's window procedure answers these as every program does.
        return MainWndProc(window, message, wParam, lParam);
    }
    // Every other message, and each one that breaks above, goes to DefWindowProc.
    return DefWindowProc(window, message, wParam, lParam);
}

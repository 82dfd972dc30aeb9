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

namespace {

constexpr DWORD kBandStyle =
    RBBS_FIXEDSIZE | RBBS_CHILDEDGE | RBBS_NOVERT | RBBS_FIXEDBMP | RBBS_NOGRIPPER;

struct SPEED_ENTRY {
    const char* text;
    float factor;
};
constexpr SPEED_ENTRY kSpeeds[] = {{"0.25", 0.25f}, {"0.5", 0.5f}, {"1.0", 1.0f},
                                   {"2.0", 2.0f},   {"4.0", 4.0f}, {"8.0", 8.0f}};

// The procedures the subclassed controls had before.
WNDPROC g_speedComboProc;
WNDPROC g_motionComboProc;
WNDPROC g_trackbarProc;

// A band of the control bar around a child window; a width of 0 leaves the band's width to the
// rebar.
void InsertBand(HWND rebar, HWND child, const char* text, UINT style, COLORREF foreground,
                UINT minWidth, UINT minHeight, UINT id, UINT width = 0) {
    REBARBANDINFO band = {};
    band.cbSize = sizeof(band);
    band.fMask = RBBIM_STYLE | RBBIM_COLORS | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_BACKGROUND |
                 RBBIM_ID | (text ? RBBIM_TEXT : 0);
    band.fStyle = style;
    band.clrFore = foreground;
    band.clrBack = GetSysColor(COLOR_BTNFACE);
    band.hbmBack = LoadBitmap(shellState.instance, MAKEINTRESOURCE(IDB_BAND_BACKGROUND));
    band.lpText = (LPSTR)text;
    band.hwndChild = child;
    band.cxMinChild = minWidth;
    band.cyMinChild = minHeight;
    band.wID = id;
    if (width) {
        band.fMask |= RBBIM_SIZE;
        band.cx = width;
    }
    if (style & RBBS_BREAK) {
        band.fMask |= RBBIM_IDEALSIZE;
        band.cxIdeal = minWidth;
    }
    SendMessage(rebar, RB_INSERTBAND, (WPARAM)-1, (LPARAM)&band);
}

// An extended combo box with a drop-down list, subclassed by `procedure`.
HWND CreateBandCombo(HWND rebar, int width, WNDPROC procedure, WNDPROC* previous) {
    HWND combo = CreateWindowEx(0, WC_COMBOBOXEX, nullptr, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST,
                                0, 0, width, 224, rebar, (HMENU)(INT_PTR)IDC_SPEED_COMBO,
                                shellState.instance, nullptr);
    if (!combo) return nullptr;
    *previous = (WNDPROC)SetWindowLongPtr(combo, GWLP_WNDPROC, (LONG_PTR)procedure);
    return combo;
}

// The tool bar on the rebar, in a band of its own.
HWND CreateEditorToolbar(HWND rebar) {
    HWND toolbar = CreateToolbarEx(
        rebar,
        WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_LIST | TBSTYLE_FLAT |
            CCS_NODIVIDER | CCS_NORESIZE,
        IDC_TOOLBAR, 8, shellState.instance, IDB_TOOLBAR_IMAGES, objectEditorToolbarButtons,
        (int)std::size(objectEditorToolbarButtons), 32, 32, 32, 32, sizeof(TBBUTTON));
    if (!toolbar) {
        MessageBox(nullptr, "Toolbar not created!", nullptr, MB_OK);
        return nullptr;
    }
    // The band is as wide as the buttons, so that all of them show.
    RECT last = {};
    SendMessage(toolbar, TB_GETITEMRECT, std::size(objectEditorToolbarButtons) - 1, (LPARAM)&last);
    InsertBand(rebar, toolbar, nullptr, kBandStyle, GetSysColor(COLOR_BTNTEXT), 50, 42, IDC_TOOLBAR,
               (UINT)last.right + 8);
    return toolbar;
}

void ReportMissingControl(HWND control, const char* text) {
    if (!control) MessageBox(nullptr, text, nullptr, MB_OK);
}

// Tears down everything the editor made, as the Exit command's shutdown does, before the
// process ends.
[[noreturn]] void CloseMainWindow(HWND window) {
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

int ObjectEditorCreateRebar(HWND parent) {
    INITCOMMONCONTROLSEX classes = {sizeof(classes), ICC_COOL_CLASSES | ICC_USEREX_CLASSES};
    InitCommonControlsEx(&classes);
    HWND rebar = CreateWindowEx(0, REBARCLASSNAME, nullptr,
                                WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                    WS_BORDER | RBS_BANDBORDERS | CCS_NODIVIDER | CCS_NOPARENTALIGN,
                                0, 0, 640, 275, parent, (HMENU)(INT_PTR)IDC_REBAR,
                                shellState.instance, nullptr);
    if (!rebar) return 0;
    editor.rebar = shellState.rebar = rebar;

    editor.toolbar = shellState.toolbar = CreateEditorToolbar(rebar);
    ReportMissingControl(editor.toolbar, "Could not create the toolbar");
    editor.speedCombo = CreateSpeedCombo(rebar, parent);
    ReportMissingControl(editor.speedCombo, "Could not create the combo box");
    editor.motionCombo = CreateMotionCombo(rebar, parent);
    ReportMissingControl(editor.motionCombo, "Could not create the combo2 box");
    editor.frameTrackbar = CreateFrameTrackbar(rebar);
    ReportMissingControl(editor.frameTrackbar, "Could not create the trackbar box");
    return 1;
}

HWND CreateSpeedCombo(HWND rebar, HWND) {
    HWND combo = CreateBandCombo(rebar, 50, SpeedComboProc, &g_speedComboProc);
    if (!combo) return nullptr;
    for (const SPEED_ENTRY& speed : kSpeeds) {
        COMBOBOXEXITEM item = {};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = (LPSTR)speed.text;
        SendMessage(combo, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
    SendMessage(combo, CB_SETCURSEL, 2, 0);
    InsertBand(rebar, combo, "Speed:", kBandStyle, RGB(255, 255, 255), 50, 42, 0);
    return combo;
}

HWND CreateMotionCombo(HWND rebar, HWND) {
    HWND combo = CreateBandCombo(rebar, 90, MotionComboProc, &g_motionComboProc);
    if (!combo) return nullptr;
    InsertBand(rebar, combo, "Motion:", kBandStyle, RGB(255, 255, 255), 90, 42, 0);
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
    SendMessage(trackbar, TBM_SETRANGE, TRUE, MAKELONG(0, 255));
    SendMessage(trackbar, TBM_SETTICFREQ, 5, 0);
    g_trackbarProc = (WNDPROC)SetWindowLongPtr(trackbar, GWLP_WNDPROC, (LONG_PTR)FrameTrackbarProc);
    InsertBand(rebar, trackbar, nullptr, RBBS_BREAK | kBandStyle, GetSysColor(COLOR_BTNTEXT), 550,
               24, IDC_FRAME_TRACKBAR);
    return trackbar;
}

LRESULT CALLBACK SpeedComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT entry = SendMessage(window, CB_GETCURSEL, 0, 0);
        if (entry >= 0 && entry < (LRESULT)std::size(kSpeeds))
            editor.speedFactor = kSpeeds[entry].factor;
    }
    return CallWindowProc(g_speedComboProc, window, message, wParam, lParam);
}

LRESULT CALLBACK MotionComboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) {
        INSTANCE_SLOT& instance = editor.instances[editor.currentInstance];
        instance.motion = (int)SendMessage(window, CB_GETCURSEL, 0, 0);
        if (instance.character) CHR_SetMotion(instance.character, instance.motion);
    }
    return CallWindowProc(g_motionComboProc, window, message, wParam, lParam);
}

LRESULT CALLBACK FrameTrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The thumb moves first (the trackbar's own handling), then the frame follows it.
    const LRESULT result = CallWindowProc(g_trackbarProc, window, message, wParam, lParam);
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
        (message == WM_MOUSEMOVE && (wParam & MK_LBUTTON)))
        editor.frame = (float)SendMessage(window, TBM_GETPOS, 0, 0);
    return result;
}

void ClearMotionList() {
    SendMessage(editor.motionCombo, CB_RESETCONTENT, 0, 0);
}

void ShowFrameRange() {
    SendMessage(editor.frameTrackbar, TBM_SETRANGE, TRUE, MAKELONG(0, editor.lastFrame & 0xFFFF));
    SendMessage(editor.frameTrackbar, TBM_SETPOS, TRUE, (LPARAM)(int)editor.frame);
}

void FillMotionList() {
    ClearMotionList();
    const CHR_CHARACTER* character = editor.instances[editor.currentInstance].character;
    if (!character || !character->type || character->type->numLayers < 1) return;
    const CHR_MOTION_TABLE* table = character->type->layers[0].motions;
    if (!table) return;
    for (int m = 0; m < table->count; ++m) {
        COMBOBOXEXITEM item = {};
        item.mask = CBEIF_TEXT;
        item.iItem = -1;
        item.pszText = (LPSTR)table->motions[m].name;
        SendMessage(editor.motionCombo, CBEM_INSERTITEM, 0, (LPARAM)&item);
    }
}

int ObjectEditorControlBarHeight() {
    // RB_GETROWHEIGHT names a row by one of its bands: each row is counted at its first band.
    const int bands = (int)SendMessage(editor.rebar, RB_GETBANDCOUNT, 0, 0);
    int height = 4;
    bool first = true;
    for (int band = 0; band < bands; ++band) {
        REBARBANDINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = RBBIM_STYLE;
        if (!SendMessage(editor.rebar, RB_GETBANDINFO, (WPARAM)band, (LPARAM)&info)) continue;
        if (info.fStyle & RBBS_HIDDEN) continue;
        if (first || (info.fStyle & RBBS_BREAK))
            height += (int)SendMessage(editor.rebar, RB_GETROWHEIGHT, (WPARAM)band, 0) + 1;
        first = false;
    }
    return height;
}

void UpdateObjectEditorViewRectangle(HWND window) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(window, &client);
    zdEngine.presentSourceRect = client;
    zdEngine.presentDestRect = client;
    zdEngine.presentDestRect.top = ObjectEditorControlBarHeight();
}

void CloseEditingDialogs() {
    HWND* dialogs[] = {&editor.editMaterialDialog, &editor.editMultitexturingDialog,
                       &editor.editLightsDialog,   &editor.editTexturesDialog,
                       &editor.backgroundDialog,   &editor.fogDialog,
                       &editor.spriteDialog,       &editor.hierarchyWindow};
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
        if (!ObjectEditorCreateRebar(window))
            MessageBox(nullptr, "Could not create rebar.", nullptr, MB_OK);
        break;
    case WM_SIZE:
    case WM_DISPLAYCHANGE:
        if (zdSettings.windowed) {
            UpdateObjectEditorViewRectangle(window);
            ObjectEditorResizeDevice(zdEngine.presentSourceRect.right,
                                     zdEngine.presentSourceRect.bottom);
        }
        MoveWindow(editor.rebar, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
        break;
    case WM_CLOSE:
        CloseMainWindow(window);
    case WM_GETMINMAXINFO:
        ((MINMAXINFO*)lParam)->ptMinTrackSize.x = 550;
        break;
    case WM_COMMAND:
        ObjectEditorCommand(window, LOWORD(wParam), (HWND)lParam, HIWORD(wParam));
        return 0;
    case WM_MOUSEMOVE:
        ObjectEditorMouseMove(window, (short)LOWORD(lParam), (short)HIWORD(lParam), wParam);
        return 0;
    case WM_LBUTTONDOWN:
        // A click stops the spin that rotation with inertia gave.
        if (editor.rotationInertia && editor.dragMode == 1) {
            float* spin = editor.instances[editor.currentInstance].spin;
            spin[0] = spin[1] = spin[2] = 0.0f;
        }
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
    return DefWindowProc(window, message, wParam, lParam);
}

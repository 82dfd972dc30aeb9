// The Level Of Detail Settings dialog. A slider change is stored at once, so the view changes
// while the slider is dragged; nothing keeps the four distances in order.
#include "tools/fellmor/lod_settings.h"

#include <cmath>
#include <cstdio>

#include "level/drawing/instance_drawing.h"
#include "platform/win32/common_controls.h"
#include "shell/program_entry.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

// Pairs each row's slider with the label showing its distance; a row's index is also its index
// into lodDistances.
struct LodRow {
    int slider, label;
};
// Rows run LOD 1 to LOD 4, and OnLodSlider finds a row by its slider's id, so the four slider ids
// must differ.
constexpr LodRow kRows[4] = {{IDC_LOD1_SLIDER, IDC_LOD1_LABEL},
                             {IDC_LOD2_SLIDER, IDC_LOD2_LABEL},
                             {IDC_LOD3_SLIDER, IDC_LOD3_LABEL},
                             {IDC_LOD4_SLIDER, IDC_LOD4_LABEL}};

// On the range 0 .. 16383, this puts a tick every 255 positions.
constexpr int kTickFrequency = 255;

// The label shows the stored distance cut to a whole number, not the slider position: 12.7 shows
// as 12.
void ShowDistance(HWND dialog, int row) {
    char text[32];
    snprintf(text, sizeof text, "%i", (int)lodDistances[row]);
    SetDlgItemText(dialog, kRows[row].label, text);
}

// A distance as a slider position: a quarter of it, held inside the slider's range (a distance
// that is not a number stands at 0).
int SliderPositionOf(float distance) {
    // Catches zero, negative distances and NaN alike, since every comparison with NaN is false.
    if (!(distance > 0)) return 0;
    const float quarter = distance / 4;
    // For example, 100 gives position 25, and 70000 gives 17500, which is held at 16383; moving
    // that slider then stores 65532.
    return quarter >= LOD_SLIDER_HIGH ? LOD_SLIDER_HIGH : (int)quarter;
}

// Each slider gets its range, ticks and a position taken from the current distance, but the label
// keeps the stored value, so a distance of 10 shows 10 until its slider moves, and then becomes 8.
void InitLodSettingsDlg(HWND dialog) {
    for (int row = 0; row < 4; ++row) {
        const int id = kRows[row].slider;
        SendDlgItemMessage(dialog, id, TBM_SETRANGE, TRUE, MAKELONG(0, LOD_SLIDER_HIGH));
        SendDlgItemMessage(dialog, id, TBM_SETTICFREQ, kTickFrequency, 0);
        SendDlgItemMessage(dialog, id, TBM_SETPOS, TRUE, SliderPositionOf(lodDistances[row]));
        ShowDistance(dialog, row);
    }
}

// The slider's position times four becomes the distance at once, e.g. position 250 stores 1000; a
// handle whose id matches no row changes nothing.
void OnLodSlider(HWND dialog, HWND slider) {
    const int id = GetDlgCtrlID(slider);
    for (int row = 0; row < 4; ++row) {
        if (kRows[row].slider != id) continue;
        const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
        lodDistances[row] = (float)position * 4;
        ShowDistance(dialog, row);
        return;
    }
}

// The dialog is modeless, so it is destroyed rather than ended, and the handle is cleared so the
// editor sees it closed.
void CloseLodSettingsDlg(HWND dialog) {
    DestroyWindow(dialog);
    terrainEditor.lodSettingsDialog = nullptr;
}

constexpr DWORD kSlider = TBS_AUTOTICKS | WS_TABSTOP;

constexpr ZdDialogItem kLodSettingsItems[] = {
    DlgLText("LOD 1:", IDC_STATIC, 7, 10, 30, 8),
    DlgControl("", IDC_LOD1_SLIDER, TRACKBAR_CLASS, kSlider, 38, 7, 150, 14),
    DlgLText("0", IDC_LOD1_LABEL, 192, 10, 34, 8),
    DlgLText("LOD 2:", IDC_STATIC, 7, 30, 30, 8),
    DlgControl("", IDC_LOD2_SLIDER, TRACKBAR_CLASS, kSlider, 38, 27, 150, 14),
    DlgLText("0", IDC_LOD2_LABEL, 192, 30, 34, 8),
    DlgLText("LOD 3:", IDC_STATIC, 7, 50, 30, 8),
    DlgControl("", IDC_LOD3_SLIDER, TRACKBAR_CLASS, kSlider, 38, 47, 150, 14),
    DlgLText("0", IDC_LOD3_LABEL, 192, 50, 34, 8),
    DlgLText("LOD 4:", IDC_STATIC, 7, 70, 30, 8),
    DlgControl("", IDC_LOD4_SLIDER, TRACKBAR_CLASS, kSlider, 38, 67, 150, 14),
    DlgLText("0", IDC_LOD4_LABEL, 192, 70, 34, 8),
    DlgDefPushButton("OK", IDOK, 176, 90, 50, 14),
};

} // namespace

extern const ZdDialogTemplate lodSettingsDialogTemplate = {IDD_LOD_SETTINGS,
                                                           DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                                               WS_VISIBLE,
                                                           0,
                                                           0,
                                                           0,
                                                           233,
                                                           111,
                                                           "Level Of Detail Settings",
                                                           "MS Sans Serif",
                                                           8,
                                                           kLodSettingsItems};

// Only an OK click closes the dialog; any other command, and any unhandled message, returns FALSE
// to take the default handling.
INT_PTR CALLBACK LodSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitLodSettingsDlg(dialog);
        return TRUE;
    case WM_HSCROLL:
        OnLodSlider(dialog, (HWND)lParam);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
            CloseLodSettingsDlg(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

// CreateDialog returns at once with a modeless window, or null if it cannot be made.
HWND CreateLodSettingsDialog(HWND owner) {
    return CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_LOD_SETTINGS), owner,
                        LodSettingsDlgProc);
}

// The Terrain Properties dialog. Fog changes are stored while the sliders move; the three
// dimensions are stored on OK, and the level is saved and loaded again when one of them changed.
#include "tools/fellmor/terrain_properties.h"

#include <cstddef>
#include <cstdio>

#include "level/objects/level_settings.h"
#include "level/terrain/terrain.h"
#include "platform/win32/common_controls.h"
#include "platform/win32/controls.h"
#include "shell/program_entry.h"
#include "tools/fellmor/level_reload.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

// The three dimensions, each a whole number in the range of its setting's limit.
#define DIMENSION(id, member)                                                                      \
    LevelSettingField(id, offsetof(TERRAIN_DIMENSIONS, member), offsetof(LEVEL_SETTINGS, member),  \
                      nullptr, 12, DIALOG_READ_LIMIT)
// Each field reads a whole number of at most 12 typed characters into TERRAIN_DIMENSIONS and takes
// its label and range from the LEVEL_SETTINGS member of the same name, so a name added here must
// exist in both records.
constexpr DIALOG_FIELD kDimensionFields[] = {
    DIMENSION(IDC_TILE_SCALE, tileScale),
    DIMENSION(IDC_HEIGHT_SCALE, heightScale),
    DIMENSION(IDC_VISIBILITY_RADIUS, visibilityRadius),
};
// Checked at compile time, so a bad table stops the build rather than failing in the dialog.
static_assert(DialogFieldsValid(kDimensionFields));

TERRAIN_DIMENSIONS LevelDimensions() {
    const LEVEL_SETTINGS& s = levelSettings;
    return {s.tileScale, s.heightScale, s.visibilityRadius};
}

// Each slider position is 4 units of distance, so positions 0 to 16383 cover distances 0 to 65532.
constexpr int kFogHigh = 16383; // fog near and far: position = value / 4

void SetNumber(HWND dialog, int id, long value) {
    char text[32];
    snprintf(text, sizeof text, "%li", value);
    SetDlgItemText(dialog, id, text);
}

void SetSlider(HWND dialog, int id, int high, int tick, int position) {
    SendDlgItemMessage(dialog, id, TBM_SETRANGE, TRUE, MAKELONG(0, high));
    SendDlgItemMessage(dialog, id, TBM_SETTICFREQ, (WPARAM)tick, 0);
    SendDlgItemMessage(dialog, id, TBM_SETPOS, TRUE, position);
}

int QuarterPosition(float value) {
    // Zero, negative and NaN values all fail value > 0 and give position 0.
    if (!(value > 0)) return 0;
    // Truncated and capped: 1001 gives position 250, and 70000 would give 17500, so it is held to
    // 16383.
    return value / 4 >= kFogHigh ? kFogHigh : (int)(value / 4);
}

void InitTerrainPropertiesDlg(HWND dialog) {
    const LEVEL_SETTINGS& s = levelSettings;
    // Kept in the record so that OK can tell whether a dimension changed; the fields show this
    // copy.
    terrainEditor.terrainOpenedWith = LevelDimensions();
    ShowDialogFields(dialog, kDimensionFields, &terrainEditor.terrainOpenedWith);
    const uint8_t colour[3] = {s.fogRed, s.fogGreen, s.fogBlue};
    const int sliders[3] = {IDC_TERRAIN_FOG_RED, IDC_TERRAIN_FOG_GREEN, IDC_TERRAIN_FOG_BLUE};
    const int labels[3] = {IDC_TERRAIN_FOG_RED_LABEL, IDC_TERRAIN_FOG_GREEN_LABEL,
                           IDC_TERRAIN_FOG_BLUE_LABEL};
    for (int i = 0; i < 3; ++i) {
        // The colour sliders run from 0 to 255 with a tick every 5 positions.
        SetSlider(dialog, sliders[i], 255, 5, colour[i]);
        SetNumber(dialog, labels[i], colour[i]);
    }
    // Only bit 0 of fogEnable is shown and changed; the click handler keeps the other bits.
    CheckDlgButton(dialog, IDC_TERRAIN_FOG_ENABLE, (s.fogEnable & 1) ? BST_CHECKED : BST_UNCHECKED);
    SetSlider(dialog, IDC_TERRAIN_FOG_NEAR, kFogHigh, 255, QuarterPosition(s.fogNear));
    // The label shows the stored distance truncated, not the position times 4: 1001 shows as 1001
    // while the slider sits at 250.
    SetNumber(dialog, IDC_TERRAIN_FOG_NEAR_LABEL, (long)s.fogNear);
    SetSlider(dialog, IDC_TERRAIN_FOG_FAR, kFogHigh, 255, QuarterPosition(s.fogFar));
    SetNumber(dialog, IDC_TERRAIN_FOG_FAR_LABEL, (long)s.fogFar);
}

// Each move is written into levelSettings at once; the dialog has no Cancel, so nothing puts the
// old colour or distances back.
void OnTerrainSlider(HWND dialog, HWND slider) {
    LEVEL_SETTINGS& s = levelSettings;
    const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
    // Horizontal scrolls from controls not listed here change nothing.
    switch (GetDlgCtrlID(slider)) {
    case IDC_TERRAIN_FOG_RED:
        s.fogRed = (uint8_t)position;
        SetNumber(dialog, IDC_TERRAIN_FOG_RED_LABEL, position);
        break;
    case IDC_TERRAIN_FOG_GREEN:
        s.fogGreen = (uint8_t)position;
        SetNumber(dialog, IDC_TERRAIN_FOG_GREEN_LABEL, position);
        break;
    case IDC_TERRAIN_FOG_BLUE:
        s.fogBlue = (uint8_t)position;
        SetNumber(dialog, IDC_TERRAIN_FOG_BLUE_LABEL, position);
        break;
    case IDC_TERRAIN_FOG_NEAR:
        // Position 250 stores 1000; a distance between multiples of 4 is lost only once this
        // slider moves.
        s.fogNear = (float)position * 4;
        SetNumber(dialog, IDC_TERRAIN_FOG_NEAR_LABEL, position * 4);
        break;
    case IDC_TERRAIN_FOG_FAR:
        s.fogFar = (float)position * 4;
        SetNumber(dialog, IDC_TERRAIN_FOG_FAR_LABEL, position * 4);
        break;
    }
}

void OkTerrainPropertiesDlg(HWND dialog) {
    TERRAIN_DIMENSIONS typed = LevelDimensions();
    // When ReadDialogFields rejects a value, the dialog stays open and no setting is changed.
    if (!ReadDialogFields(dialog, kDimensionFields, &typed, "Terrain Properties")) return;
    LEVEL_SETTINGS& s = levelSettings;
    s.tileScale = typed.tileScale;
    s.heightScale = typed.heightScale;
    s.visibilityRadius = typed.visibilityRadius;
    // The dialog is destroyed and its handle cleared before any reload, so the reload runs with no
    // dialog left and the next Terrain Properties command makes a new one.
    DestroyWindow(dialog);
    terrainEditor.terrainPropertiesDialog = nullptr;
    const TERRAIN_DIMENSIONS& opened = terrainEditor.terrainOpenedWith;
    // Compared with the values the dialog opened with, not the current ones: OK with the same
    // three numbers does not reload.
    if (typed.tileScale != opened.tileScale || typed.heightScale != opened.heightScale ||
        typed.visibilityRadius != opened.visibilityRadius)
        ReloadEditedLevel();
}

// Sliders with automatic ticks that the Tab key reaches.
constexpr DWORD kSlider = TBS_AUTOTICKS | WS_TABSTOP;

// Positions and sizes are in dialog units; each fog label reads 0 until WM_INITDIALOG writes the
// value.
constexpr ZdDialogItem kTerrainPropertiesItems[] = {
    DlgLText("Tile Scale:", IDC_STATIC, 7, 9, 60, 8),
    DlgEditText(IDC_TILE_SCALE, 72, 7, 50, 12, ES_AUTOHSCROLL),
    DlgLText("Height Scale:", IDC_STATIC, 7, 25, 60, 8),
    DlgEditText(IDC_HEIGHT_SCALE, 72, 23, 50, 12, ES_AUTOHSCROLL),
    DlgLText("Visibility Radius:", IDC_STATIC, 7, 41, 60, 8),
    DlgEditText(IDC_VISIBILITY_RADIUS, 72, 39, 50, 12, ES_AUTOHSCROLL),
    DlgLText("Maximum depth value:", IDC_STATIC, 130, 9, 110, 8),
    DlgLText("Polygons are clipped at z=65536.", IDC_STATIC, 130, 19, 120, 8),
    DlgLText("Values past this may be desirable", IDC_STATIC, 130, 29, 120, 8),
    DlgLText("to remove popup.", IDC_STATIC, 130, 39, 120, 8),
    DlgGroupBox("Fog Color:", IDC_STATIC, 7, 58, 246, 62),
    DlgLText("Red:", IDC_STATIC, 14, 72, 28, 8),
    DlgControl("", IDC_TERRAIN_FOG_RED, TRACKBAR_CLASS, kSlider, 44, 69, 170, 14),
    DlgLText("0", IDC_TERRAIN_FOG_RED_LABEL, 218, 72, 30, 8),
    DlgLText("Green:", IDC_STATIC, 14, 88, 28, 8),
    DlgControl("", IDC_TERRAIN_FOG_GREEN, TRACKBAR_CLASS, kSlider, 44, 85, 170, 14),
    DlgLText("0", IDC_TERRAIN_FOG_GREEN_LABEL, 218, 88, 30, 8),
    DlgLText("Blue:", IDC_STATIC, 14, 104, 28, 8),
    DlgControl("", IDC_TERRAIN_FOG_BLUE, TRACKBAR_CLASS, kSlider, 44, 101, 170, 14),
    DlgLText("0", IDC_TERRAIN_FOG_BLUE_LABEL, 218, 104, 30, 8),
    DlgAutoCheckBox("Enable Pixel/Vertex Fog:", IDC_TERRAIN_FOG_ENABLE, 7, 126, 110, 10),
    DlgLText("Near;", IDC_STATIC, 14, 144, 28, 8),
    DlgControl("", IDC_TERRAIN_FOG_NEAR, TRACKBAR_CLASS, kSlider, 44, 141, 170, 14),
    DlgLText("0", IDC_TERRAIN_FOG_NEAR_LABEL, 218, 144, 34, 8),
    DlgLText("Far:", IDC_STATIC, 14, 160, 28, 8),
    DlgControl("", IDC_TERRAIN_FOG_FAR, TRACKBAR_CLASS, kSlider, 44, 157, 170, 14),
    DlgLText("0", IDC_TERRAIN_FOG_FAR_LABEL, 218, 160, 34, 8),
    DlgDefPushButton("OK", IDOK, 203, 178, 50, 14),
};

} // namespace

// OK is the only way out: no close box.
extern const ZdDialogTemplate terrainPropertiesDialogTemplate = {IDD_TERRAIN_PROPERTIES,
                                                                 DS_MODALFRAME | WS_POPUP |
                                                                     WS_CAPTION | WS_VISIBLE,
                                                                 0,
                                                                 0,
                                                                 0,
                                                                 260,
                                                                 199,
                                                                 "Terrain Properties:",
                                                                 "MS Sans Serif",
                                                                 8,
                                                                 kTerrainPropertiesItems};

INT_PTR CALLBACK TerrainPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        InitTerrainPropertiesDlg(dialog);
        // Returning TRUE lets the system give the focus to the first control.
        return TRUE;
    case WM_HSCROLL:
        OnTerrainSlider(dialog, (HWND)lParam);
        return TRUE;
    case WM_COMMAND:
        // Only button clicks are handled; typing in the edits changes nothing until OK reads them.
        if (HIWORD(wParam) != BN_CLICKED) break;
        switch (LOWORD(wParam)) {
        case IDC_TERRAIN_FOG_ENABLE:
            // The check box sets or clears bit 0 at once, as the sliders store their values at
            // once.
            if (IsDlgButtonChecked(dialog, IDC_TERRAIN_FOG_ENABLE) == BST_CHECKED)
                levelSettings.fogEnable |= 1;
            else
                levelSettings.fogEnable &= ~1;
            return TRUE;
        case IDOK:
            OkTerrainPropertiesDlg(dialog);
            return TRUE;
        }
        break;
    }
    // FALSE passes unhandled messages to the default dialog handling.
    return FALSE;
}

HWND CreateTerrainPropertiesDialog(HWND owner) {
    // The window is made from the IDD_TERRAIN_PROPERTIES resource; on failure null comes back and
    // the editor's handle stays null.
    return CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_TERRAIN_PROPERTIES), owner,
                        TerrainPropertiesDlgProc);
}

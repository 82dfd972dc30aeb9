// Lens Flare Properties and Level Properties. The flare's edits are kept aside while the dialog
// is open: on OK the flare built from the old names is freed first, then the edits are stored and
// the flare is built anew from them when it is enabled.
#include "tools/fellmor/level_dialogs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "level/environment/lens_flare.h"
#include "level/objects/level_settings.h"
#include "platform/win32/controls.h"
#include "shell/program_entry.h"
#include "tools/fellmor/dialog_fields.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

constexpr int kSunFields[3] = {IDC_SUN_LOCATION_X, IDC_SUN_LOCATION_Y, IDC_SUN_LOCATION_Z};

int CurrentFlare() {
    if (terrainEditor.lensFlareNumber < 0 || terrainEditor.lensFlareNumber >= LEVEL_MAX_FLARES)
        terrainEditor.lensFlareNumber = 0;
    return terrainEditor.lensFlareNumber;
}

void ShowFlare(HWND dialog) {
    const int k = CurrentFlare();
    SetDlgItemText(dialog, IDC_FLARE_TEXTURE, terrainEditor.flareEdits.textureNames[k]);
    SetDecimal(dialog, IDC_FLARE_SCALE, "%8.3f", terrainEditor.flareEdits.scales[k]);
    SetDecimal(dialog, IDC_FLARE_DISTANCE, "%8.3f", terrainEditor.flareEdits.distances[k]);
}

// The shown flare's fields and the sun location into the edits.
void StoreFlare(HWND dialog) {
    const int k = CurrentFlare();
    ReadField(dialog, IDC_FLARE_TEXTURE, 31, terrainEditor.flareEdits.textureNames[k],
              sizeof terrainEditor.flareEdits.textureNames[k]);
    ReadDecimal(dialog, IDC_FLARE_SCALE, 30, &terrainEditor.flareEdits.scales[k]);
    ReadDecimal(dialog, IDC_FLARE_DISTANCE, 30, &terrainEditor.flareEdits.distances[k]);
    for (int i = 0; i < 3; ++i)
        ReadDecimal(dialog, kSunFields[i], 30, &terrainEditor.flareEdits.sunLocation[i]);
}

void InitLensFlareDlg(HWND dialog) {
    const LENS_FLARE& flare = levelSettings.lensFlare;
    memcpy(terrainEditor.flareEdits.textureNames, flare.textureNames,
           sizeof terrainEditor.flareEdits.textureNames);
    for (auto& name : terrainEditor.flareEdits.textureNames) name[sizeof name - 1] = 0;
    memcpy(terrainEditor.flareEdits.scales, flare.scales, sizeof terrainEditor.flareEdits.scales);
    memcpy(terrainEditor.flareEdits.distances, flare.distances,
           sizeof terrainEditor.flareEdits.distances);
    memcpy(terrainEditor.flareEdits.sunLocation, flare.sunLocation,
           sizeof terrainEditor.flareEdits.sunLocation);
    for (int k = 0; k < LEVEL_MAX_FLARES; ++k) {
        char line[8];
        snprintf(line, sizeof line, "%i", k);
        SendDlgItemMessage(dialog, IDC_FLARE_NUMBER, CB_ADDSTRING, 0, (LPARAM)line);
    }
    SendDlgItemMessage(dialog, IDC_FLARE_NUMBER, CB_SETCURSEL, (WPARAM)CurrentFlare(), 0);
    LimitText(dialog, IDC_FLARE_TEXTURE, 31);
    for (int id : {IDC_FLARE_SCALE, IDC_FLARE_DISTANCE, IDC_SUN_LOCATION_X, IDC_SUN_LOCATION_Y,
                   IDC_SUN_LOCATION_Z})
        LimitText(dialog, id, 12);
    ShowFlare(dialog);
    for (int i = 0; i < 3; ++i)
        SetDecimal(dialog, kSunFields[i], "%8.3f", terrainEditor.flareEdits.sunLocation[i]);
    CheckDlgButton(dialog, IDC_FLARE_ENABLE, (flare.enable & 1) ? BST_CHECKED : BST_UNCHECKED);
}

void CloseLensFlareDlg(HWND dialog) {
    StoreFlare(dialog);
    LENS_FLARE& flare = levelSettings.lensFlare;
    // The built flare belongs to the old names: it goes before they change.
    FreeLensFlare(&flare);
    memcpy(flare.textureNames, terrainEditor.flareEdits.textureNames, sizeof flare.textureNames);
    memcpy(flare.scales, terrainEditor.flareEdits.scales, sizeof flare.scales);
    memcpy(flare.distances, terrainEditor.flareEdits.distances, sizeof flare.distances);
    memcpy(flare.sunLocation, terrainEditor.flareEdits.sunLocation, sizeof flare.sunLocation);
    if (flare.enable & 1) CreateLensFlare(&flare, "SunFlare");
    EndDialog(dialog, IDOK);
}

void InitLevelPropertiesDlg(HWND dialog) {
    const LEVEL_SETTINGS& s = levelSettings;
    const int music = s.musicType >= LEVEL_MUSIC_NONE && s.musicType < LEVEL_MUSIC_SEGMENT
                          ? s.musicType
                          : LEVEL_MUSIC_SEGMENT;
    CheckRadioButton(dialog, IDC_NO_MUSIC, IDC_SEGMENT_MUSIC, IDC_NO_MUSIC + music);
    char track[16];
    snprintf(track, sizeof track, "%i", (int)s.cdTrack);
    SetDlgItemText(dialog, IDC_CD_TRACK, track);
    LimitText(dialog, IDC_CD_TRACK, 4);
    SetDlgItemText(dialog, IDC_MUSIC_FILE, s.musicFile);
    LimitText(dialog, IDC_MUSIC_FILE, 31);
    CheckDlgButton(dialog, IDC_USE_DETAIL_TEXTURING,
                   (s.detailTexturing & 1) ? BST_CHECKED : BST_UNCHECKED);
    SetDecimal(dialog, IDC_DETAIL_SCALE, "%f", s.detailScale);
    SetDlgItemText(dialog, IDC_LEVEL_SCREENSHOT, s.screenshot);
    LimitText(dialog, IDC_LEVEL_SCREENSHOT, 31);
    SetDlgItemText(dialog, IDC_LONG_LEVEL_NAME, s.longName);
    LimitText(dialog, IDC_LONG_LEVEL_NAME, 127);
    SetDlgItemText(dialog, IDC_LEVEL_AUTHOR, s.author);
    LimitText(dialog, IDC_LEVEL_AUTHOR, 127);
    SetDlgItemText(dialog, IDC_LEVEL_DESCRIPTION, s.description);
    LimitText(dialog, IDC_LEVEL_DESCRIPTION, 1023);
}

void StoreLevelProperties(HWND dialog) {
    LEVEL_SETTINGS& s = levelSettings;
    ReadField(dialog, IDC_MUSIC_FILE, 127, s.musicFile, sizeof s.musicFile);
    ReadField(dialog, IDC_LEVEL_SCREENSHOT, 127, s.screenshot, sizeof s.screenshot);
    ReadField(dialog, IDC_LONG_LEVEL_NAME, 127, s.longName, sizeof s.longName);
    ReadField(dialog, IDC_LEVEL_AUTHOR, 127, s.author, sizeof s.author);
    ReadField(dialog, IDC_LEVEL_DESCRIPTION, 1023, s.description, sizeof s.description);
    s.cdTrack = (int32_t)strtol(FieldText(dialog, IDC_CD_TRACK, 18).c_str(), nullptr, 10);
    ReadDecimal(dialog, IDC_DETAIL_SCALE, 18, &s.detailScale);
    s.musicType = LEVEL_MUSIC_SEGMENT;
    for (int type = LEVEL_MUSIC_NONE; type <= LEVEL_MUSIC_SEGMENT; ++type)
        if (IsDlgButtonChecked(dialog, IDC_NO_MUSIC + type) == BST_CHECKED) s.musicType = type;
    s.detailTexturing = IsDlgButtonChecked(dialog, IDC_USE_DETAIL_TEXTURING) == BST_CHECKED;
}

// Only OK closes them: no close box, and Escape does nothing.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

constexpr ZdDialogItem kLensFlareItems[] = {
    DlgLText("Flare Number:", IDC_STATIC, 7, 9, 50, 8),
    DlgComboBox(IDC_FLARE_NUMBER, 60, 7, 40, 100, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    DlgLText("Texture Name:", IDC_STATIC, 7, 27, 50, 8),
    DlgEditText(IDC_FLARE_TEXTURE, 60, 25, 110, 12, ES_AUTOHSCROLL),
    DlgLText("Scale:", IDC_STATIC, 7, 45, 50, 8),
    DlgEditText(IDC_FLARE_SCALE, 60, 43, 50, 12, ES_AUTOHSCROLL),
    DlgLText("Distance:", IDC_STATIC, 7, 63, 50, 8),
    DlgEditText(IDC_FLARE_DISTANCE, 60, 61, 50, 12, ES_AUTOHSCROLL),
    DlgGroupBox("Location", IDC_STATIC, 7, 80, 163, 34),
    DlgLText("X:", IDC_STATIC, 13, 95, 8, 8),
    DlgEditText(IDC_SUN_LOCATION_X, 22, 93, 40, 12, ES_AUTOHSCROLL),
    DlgLText("Y:", IDC_STATIC, 66, 95, 8, 8),
    DlgEditText(IDC_SUN_LOCATION_Y, 75, 93, 40, 12, ES_AUTOHSCROLL),
    DlgLText("Z:", IDC_STATIC, 119, 95, 8, 8),
    DlgEditText(IDC_SUN_LOCATION_Z, 128, 93, 40, 12, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Enable", IDC_FLARE_ENABLE, 7, 122, 50, 10),
    DlgDefPushButton("OK", IDOK, 120, 120, 50, 14),
};

constexpr ZdDialogItem kLevelPropertiesItems[] = {
    DlgGroupBox("Music", IDC_STATIC, 7, 5, 226, 74),
    DlgAutoRadioButton("No Music", IDC_NO_MUSIC, 14, 17, 70, 10, WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("CD Music", IDC_CD_MUSIC, 14, 30, 70, 10),
    DlgAutoRadioButton("MP3 Music", IDC_FILE_MUSIC, 14, 43, 70, 10),
    DlgAutoRadioButton("DirectMusic", IDC_SEGMENT_MUSIC, 14, 56, 70, 10),
    DlgLText("CD Track #:", IDC_STATIC, 96, 18, 44, 8),
    DlgEditText(IDC_CD_TRACK, 144, 16, 30, 12, ES_AUTOHSCROLL | WS_GROUP),
    DlgLText("Filename:", IDC_STATIC, 96, 36, 44, 8),
    DlgEditText(IDC_MUSIC_FILE, 144, 34, 82, 12, ES_AUTOHSCROLL),
    DlgAutoCheckBox("Use Detail Texturing", IDC_USE_DETAIL_TEXTURING, 7, 86, 90, 10),
    DlgLText("Detail Scale:", IDC_STATIC, 104, 87, 46, 8),
    DlgEditText(IDC_DETAIL_SCALE, 152, 85, 50, 12, ES_AUTOHSCROLL),
    DlgLText("Level Screenshot:", IDC_STATIC, 7, 105, 62, 8),
    DlgEditText(IDC_LEVEL_SCREENSHOT, 72, 103, 130, 12, ES_AUTOHSCROLL),
    DlgGroupBox("Misc:", IDC_STATIC, 7, 122, 226, 118),
    DlgLText("Level Name:", IDC_STATIC, 14, 136, 44, 8),
    DlgEditText(IDC_LONG_LEVEL_NAME, 62, 134, 164, 12, ES_AUTOHSCROLL),
    DlgLText("Author:", IDC_STATIC, 14, 153, 44, 8),
    DlgEditText(IDC_LEVEL_AUTHOR, 62, 151, 164, 12, ES_AUTOHSCROLL),
    DlgLText("Description:", IDC_STATIC, 14, 170, 44, 8),
    DlgEditText(IDC_LEVEL_DESCRIPTION, 62, 168, 164, 50,
                ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL),
    DlgAutoCheckBox("Disable Shadows", IDC_DISABLE_SHADOWS, 14, 224, 80, 10, WS_DISABLED),
    DlgAutoCheckBox("Disable World Wrapping", IDC_DISABLE_WORLD_WRAPPING, 100, 224, 100, 10,
                    WS_DISABLED),
    DlgDefPushButton("OK", IDOK, 183, 246, 50, 14),
};

} // namespace

extern const ZdDialogTemplate lensFlareDialogTemplate = {
    IDD_LENS_FLARE, kDialogStyle, 0, 0, 0, 177, 141, "Lens Flare Properties", "MS Sans Serif", 8,
    kLensFlareItems};
extern const ZdDialogTemplate levelPropertiesDialogTemplate = {
    IDD_LEVEL_PROPERTIES, kDialogStyle, 0, 0, 0, 240, 267, "Level Properties", "MS Sans Serif", 8,
    kLevelPropertiesItems};

INT_PTR CALLBACK LensFlareDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitLensFlareDlg(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_FLARE_NUMBER:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                StoreFlare(dialog);
                const int chosen =
                    (int)SendDlgItemMessage(dialog, IDC_FLARE_NUMBER, CB_GETCURSEL, 0, 0);
                if (chosen >= 0 && chosen < LEVEL_MAX_FLARES)
                    terrainEditor.lensFlareNumber = chosen;
                ShowFlare(dialog);
            }
            return TRUE;
        case IDC_FLARE_ENABLE:
            if (HIWORD(wParam) == BN_CLICKED) {
                uint8_t& enable = levelSettings.lensFlare.enable;
                if (IsDlgButtonChecked(dialog, IDC_FLARE_ENABLE) == BST_CHECKED)
                    enable |= 1;
                else
                    enable &= (uint8_t)~1;
            }
            return TRUE;
        case IDOK:
            if (HIWORD(wParam) == BN_CLICKED) CloseLensFlareDlg(dialog);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK LevelPropertiesDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitLevelPropertiesDlg(dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK && HIWORD(wParam) == BN_CLICKED) {
            StoreLevelProperties(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void ShowLevelPropertiesDialog(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_LEVEL_PROPERTIES), owner,
              LevelPropertiesDlgProc);
}

void ShowLensFlareDialog(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_LENS_FLARE), owner, LensFlareDlgProc);
}

// Lens Flare Properties and Level Properties. The flare's edits are kept aside while the dialog
// is open: on OK the flare built from the old names is freed first, then the edits are stored and
// the flare is built anew from them when it is enabled.
#include "tools/fellmor/level_dialogs.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "level/environment/lens_flare.h"
#include "level/objects/level_settings.h"
#include "platform/win32/controls.h"
#include "shell/program_entry.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

// The shown flare's fields, over its own elements of the edits' arrays (those of flare 0 here),
// and the sun location, each bounded by its setting's limit.
#define FLARE_REAL(id, at, setting, ...)                                                           \
    LevelSettingField(id, at, offsetof(LEVEL_SETTINGS, lensFlare.setting), "%8.3f", 12, 30,        \
                      ##__VA_ARGS__)
// Each offset points at element 0 of its FLARE_EDITS array; FlareField adds a stride to reach
// another flare. The texture name takes at most 31 characters, both typed and read.
constexpr DIALOG_FIELD kFlareFields[] = {
    {.control = IDC_FLARE_TEXTURE,
     .kind = FIELD_TEXT,
     .offset = offsetof(FLARE_EDITS, textureNames),
     .size = sizeof FLARE_EDITS::textureNames[0],
     .limit = 31,
     .readLimit = 31},
    FLARE_REAL(IDC_FLARE_SCALE, offsetof(FLARE_EDITS, scales), scales, "Scale"),
    FLARE_REAL(IDC_FLARE_DISTANCE, offsetof(FLARE_EDITS, distances), distances, "Distance"),
};
// How far apart the elements of each flare field's array lie.
constexpr size_t kFlareStrides[] = {sizeof FLARE_EDITS::textureNames[0], sizeof(float),
                                    sizeof(float)};
// There is a single sun location, so these fields take no stride. Each component lies one float
// past the previous one in sunLocation.
constexpr DIALOG_FIELD kSunFields[] = {
    FLARE_REAL(IDC_SUN_LOCATION_X, offsetof(FLARE_EDITS, sunLocation), sunLocation[0]),
    FLARE_REAL(IDC_SUN_LOCATION_Y, offsetof(FLARE_EDITS, sunLocation) + sizeof(float),
               sunLocation[1]),
    FLARE_REAL(IDC_SUN_LOCATION_Z, offsetof(FLARE_EDITS, sunLocation) + 2 * sizeof(float),
               sunLocation[2]),
};
// Checked at compile time, so a malformed table fails the build rather than the dialog.
static_assert(DialogFieldsValid(kFlareFields) && DialogFieldsValid(kSunFields));

// A text of the level's settings: a longer name read from the level file stays whole.
#define LEVEL_TEXT(id, member, typed, read)                                                        \
    {                                                                                              \
        .control = id, .kind = FIELD_TEXT, .offset = offsetof(LEVEL_SETTINGS, member),             \
        .size = sizeof LEVEL_SETTINGS::member, .limit = typed, .readLimit = read                   \
    }
// The CD track and detail scale go through LevelSettingField with DIALOG_READ_LIMIT. The texts
// keep the typed and read limits given in each line.
constexpr DIALOG_FIELD kLevelFields[] = {
    LEVEL_TEXT(IDC_MUSIC_FILE, musicFile, 31, 127),
    LEVEL_TEXT(IDC_LEVEL_SCREENSHOT, screenshot, 31, 127),
    LEVEL_TEXT(IDC_LONG_LEVEL_NAME, longName, 127, 127),
    LEVEL_TEXT(IDC_LEVEL_AUTHOR, author, 127, 127),
    LEVEL_TEXT(IDC_LEVEL_DESCRIPTION, description, 1023, 1023),
    LevelSettingField(IDC_CD_TRACK, offsetof(LEVEL_SETTINGS, cdTrack),
                      offsetof(LEVEL_SETTINGS, cdTrack), nullptr, 4, DIALOG_READ_LIMIT),
    LevelSettingField(IDC_DETAIL_SCALE, offsetof(LEVEL_SETTINGS, detailScale),
                      offsetof(LEVEL_SETTINGS, detailScale), "%f", 0, DIALOG_READ_LIMIT),
};
static_assert(DialogFieldsValid(kLevelFields));

int CurrentFlare() {
    // An out-of-range number is written back as 0, so every later call and the combo box selection
    // agree. Both -1 and LEVEL_MAX_FLARES become 0.
    if (terrainEditor.lensFlareNumber < 0 || terrainEditor.lensFlareNumber >= LEVEL_MAX_FLARES)
        terrainEditor.lensFlareNumber = 0;
    return terrainEditor.lensFlareNumber;
}

// Field n of the flare table over flare k's element.
DIALOG_FIELD FlareField(int n, int k) {
    DIALOG_FIELD field = kFlareFields[n];
    // For flare 2, the scale field moves 2 x sizeof(float) past the start of scales, and the
    // texture field moves past two whole names.
    field.offset += (size_t)k * kFlareStrides[n];
    return field;
}

void ShowFlare(HWND dialog) {
    const int k = CurrentFlare();
    for (int n = 0; n < (int)std::size(kFlareFields); ++n)
        ShowDialogField(dialog, FlareField(n, k), &terrainEditor.flareEdits);
}

// The shown flare's fields and the sun location into the edits; false, with the edits as they
// were, after telling the user of a number the flare cannot hold.
bool StoreFlare(HWND dialog) {
    const int k = CurrentFlare();
    // The fields are read into a copy, so a rejected number leaves terrainEditor.flareEdits as it
    // was. The shown flare's three fields and the three sun fields are read as one list, so either
    // all of them are stored or none.
    FLARE_EDITS edits = terrainEditor.flareEdits;
    DIALOG_FIELD fields[std::size(kFlareFields) + std::size(kSunFields)];
    for (int n = 0; n < (int)std::size(kFlareFields); ++n) fields[n] = FlareField(n, k);
    for (size_t n = 0; n < std::size(kSunFields); ++n)
        fields[std::size(kFlareFields) + n] = kSunFields[n];
    if (!ReadDialogFields(dialog, fields, &edits, "Lens Flare Properties")) return false;
    terrainEditor.flareEdits = edits;
    return true;
}

void InitLensFlareDlg(HWND dialog) {
    const LENS_FLARE& flare = levelSettings.lensFlare;
    memcpy(terrainEditor.flareEdits.textureNames, flare.textureNames,
           sizeof terrainEditor.flareEdits.textureNames);
    // Every name is cut at its last byte, since a name copied from the settings may fill its array
    // with no terminator.
    for (auto& name : terrainEditor.flareEdits.textureNames) name[sizeof name - 1] = 0;
    memcpy(terrainEditor.flareEdits.scales, flare.scales, sizeof terrainEditor.flareEdits.scales);
    memcpy(terrainEditor.flareEdits.distances, flare.distances,
           sizeof terrainEditor.flareEdits.distances);
    memcpy(terrainEditor.flareEdits.sunLocation, flare.sunLocation,
           sizeof terrainEditor.flareEdits.sunLocation);
    // The entries are added as 0 to LEVEL_MAX_FLARES - 1, so a combo index equals the flare number
    // it shows.
    for (int k = 0; k < LEVEL_MAX_FLARES; ++k) {
        char line[8];
        snprintf(line, sizeof line, "%i", k);
        SendDlgItemMessage(dialog, IDC_FLARE_NUMBER, CB_ADDSTRING, 0, (LPARAM)line);
    }
    SendDlgItemMessage(dialog, IDC_FLARE_NUMBER, CB_SETCURSEL, (WPARAM)CurrentFlare(), 0);
    ShowFlare(dialog);
    ShowDialogFields(dialog, kSunFields, &terrainEditor.flareEdits);
    // Only bit 0 of enable is shown; any other bits are left as they are by the checkbox handler.
    CheckDlgButton(dialog, IDC_FLARE_ENABLE, (flare.enable & 1) ? BST_CHECKED : BST_UNCHECKED);
}

void CloseLensFlareDlg(HWND dialog) {
    // A rejected field keeps the dialog open, with both the edits and the level's flare unchanged.
    if (!StoreFlare(dialog)) return;
    LENS_FLARE& flare = levelSettings.lensFlare;
    // The built flare belongs to the old names: it goes before they change.
    FreeLensFlare(&flare);
    memcpy(flare.textureNames, terrainEditor.flareEdits.textureNames, sizeof flare.textureNames);
    memcpy(flare.scales, terrainEditor.flareEdits.scales, sizeof flare.scales);
    memcpy(flare.distances, terrainEditor.flareEdits.distances, sizeof flare.distances);
    memcpy(flare.sunLocation, terrainEditor.flareEdits.sunLocation, sizeof flare.sunLocation);
    // The flare is rebuilt only when bit 0 of enable is set. The checkbox handler changes that bit
    // at once, so the dialog's last choice decides.
    if (flare.enable & 1) CreateLensFlare(&flare, "SunFlare");
    EndDialog(dialog, IDOK);
}

void InitLevelPropertiesDlg(HWND dialog) {
    const LEVEL_SETTINGS& s = levelSettings;
    // A music type outside the range NONE up to just below SEGMENT shows as SEGMENT. The button is
    // found by adding the type to IDC_NO_MUSIC.
    const int music = s.musicType >= LEVEL_MUSIC_NONE && s.musicType < LEVEL_MUSIC_SEGMENT
                          ? s.musicType
                          : LEVEL_MUSIC_SEGMENT;
    CheckRadioButton(dialog, IDC_NO_MUSIC, IDC_SEGMENT_MUSIC, IDC_NO_MUSIC + music);
    ShowDialogFields(dialog, kLevelFields, &s);
    CheckDlgButton(dialog, IDC_USE_DETAIL_TEXTURING,
                   (s.detailTexturing & 1) ? BST_CHECKED : BST_UNCHECKED);
}

// Stores the dialog into the settings; false, with nothing stored, after telling the user of a
// number the settings cannot hold.
bool StoreLevelProperties(HWND dialog) {
    // The copy starts from the current settings, so members the dialog does not show keep their
    // values. It replaces the settings only after every field has been read.
    auto edited = std::make_unique<LEVEL_SETTINGS>(levelSettings);
    if (!ReadDialogFields(dialog, kLevelFields, edited.get(), "Level Properties")) return false;
    LEVEL_SETTINGS& s = levelSettings;
    s = *edited;
    // Defaults to SEGMENT. The loop then takes the checked button, and the last checked one wins
    // if several are.
    s.musicType = LEVEL_MUSIC_SEGMENT;
    for (int type = LEVEL_MUSIC_NONE; type <= LEVEL_MUSIC_SEGMENT; ++type)
        if (IsDlgButtonChecked(dialog, IDC_NO_MUSIC + type) == BST_CHECKED) s.musicType = type;
    // Stored as 1 or 0, whatever other bits the field held before.
    s.detailTexturing = IsDlgButtonChecked(dialog, IDC_USE_DETAIL_TEXTURING) == BST_CHECKED;
    return true;
}

// Only OK closes them: no close box, and Escape does nothing.
constexpr DWORD kDialogStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

// The combo box's height of 100 includes its dropped-down list, so the list can show several flare
// numbers.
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

// Disable Shadows and Disable World Wrapping are created disabled; no code here reads or sets
// them.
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

// Each template pairs its dialog id, the shared style, its size, title and font with the items
// above.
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
            // Only a change of selection counts. The flare being left is stored under its old
            // number before the new number is read.
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                // A number the flare cannot hold keeps its flare shown, as typed, to be mended.
                if (!StoreFlare(dialog)) {
                    SendDlgItemMessage(dialog, IDC_FLARE_NUMBER, CB_SETCURSEL,
                                       (WPARAM)CurrentFlare(), 0);
                    return TRUE;
                }
                const int chosen =
                    (int)SendDlgItemMessage(dialog, IDC_FLARE_NUMBER, CB_GETCURSEL, 0, 0);
                // CB_GETCURSEL gives a negative value when nothing is selected; the check then
                // keeps the current flare.
                if (chosen >= 0 && chosen < LEVEL_MAX_FLARES)
                    terrainEditor.lensFlareNumber = chosen;
                ShowFlare(dialog);
            }
            return TRUE;
        case IDC_FLARE_ENABLE:
            if (HIWORD(wParam) == BN_CLICKED) {
                // The enable bit goes straight into the level's settings rather than into the
                // edits, so it takes effect without waiting for OK.
                uint8_t& enable = levelSettings.lensFlare.enable;
                if (IsDlgButtonChecked(dialog, IDC_FLARE_ENABLE) == BST_CHECKED)
                    enable |= 1;
                else
                    enable &= (uint8_t)~1;
            }
            return TRUE;
        case IDOK:
            // CloseLensFlareDlg ends the dialog only when every field could be stored.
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
            // A field the settings cannot hold keeps the dialog open, and nothing is stored.
            if (StoreLevelProperties(dialog)) EndDialog(dialog, IDOK);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

void ShowLevelPropertiesDialog(HWND owner) {
    // Modal: this returns only once OK has stored the settings.
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_LEVEL_PROPERTIES), owner,
              LevelPropertiesDlgProc);
}

void ShowLensFlareDialog(HWND owner) {
    // Modal, like the Level Properties dialog: this returns only after OK has stored the flare.
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_LENS_FLARE), owner, LensFlareDlgProc);
}

// The Environment Properties sheet. Each page is described by tables of its fields: texts,
// decimals, sliders and a check box, each tied to its member of the level settings. Sliders and
// Use Modulation store at once; the rest is stored by OK, after which each opened page builds
// the environment again; a number the settings cannot hold keeps the page open. Cancel puts back
// what the sliders and the check box stored.
#include "tools/fellmor/environment_sheet.h"

#include <cstddef>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "level/environment/environment.h"
#include "level/environment/lens_flare.h"
#include "level/objects/level_settings.h"
#include "platform/win32/common_controls.h"
#include "platform/win32/controls.h"
#include "shell/program_entry.h"
#include "tools/fellmor/level_project.h"
#include "tools/fellmor/property_pages.h"
#include "tools/fellmor/terrain_dialogs.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

constexpr int kFileLimit = 31;   // what the user can type into a file name field
constexpr int kNumberLimit = 12; // what the user can type into a number field
constexpr int kNumberRead = 18;  // what is read back of it

// A file name: a longer name read from the level file stays whole unless the user types a new
// one.
#define ENVIRONMENT_TEXT(id, member)                                                               \
    {                                                                                              \
        .control = id, .kind = FIELD_TEXT, .offset = offsetof(LEVEL_SETTINGS, member),             \
        .size = sizeof LEVEL_SETTINGS::member, .limit = kFileLimit,                                \
        .readLimit = sizeof LEVEL_SETTINGS::member - 1                                             \
    }
// A decimal, named and bounded by its setting's limit.
#define ENVIRONMENT_DECIMAL(id, member, shown)                                                     \
    LevelSettingField(id, offsetof(LEVEL_SETTINGS, member), offsetof(LEVEL_SETTINGS, member),      \
                      shown, kNumberLimit, kNumberRead)

// A slider over a colour byte or over a float from 0 to 255, with the label showing it.
struct SliderField {
    int id, label;
    uint8_t LEVEL_SETTINGS::*byte;
    float LEVEL_SETTINGS::*value;
};

// A check box over bit 0 of a setting; `atOnce` stores it when clicked, else on OK.
struct CheckField {
    int id;
    uint8_t LEVEL_SETTINGS::*byte;
    int32_t LEVEL_SETTINGS::*word;
    bool atOnce;
};

struct PageFields {
    std::span<const DIALOG_FIELD> texts;
    std::span<const DIALOG_FIELD> decimals;
    std::span<const SliderField> sliders;
    CheckField check;
};

using S = LEVEL_SETTINGS;

constexpr DIALOG_FIELD kSkyTexts[] = {ENVIRONMENT_TEXT(IDC_SKY_CUBE_FILE, skyCubeFile),
                                      ENVIRONMENT_TEXT(IDC_SKY_PLANE_FILE, skyPlaneFile)};
constexpr DIALOG_FIELD kSkyDecimals[] = {
    ENVIRONMENT_DECIMAL(IDC_SKY_CUBE_SCALE, skyCubeScale, "%6.2f"),
    ENVIRONMENT_DECIMAL(IDC_SKY_PLANE_SCALE, skyPlaneScale, "%6.2f"),
    ENVIRONMENT_DECIMAL(IDC_SKY_PLANE_HEIGHT, skyPlaneHeight, "%6.2f"),
    ENVIRONMENT_DECIMAL(IDC_CLOUD_SCROLL_U, cloudScrollU, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_CLOUD_SCROLL_V, cloudScrollV, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_SKY_TEXTURE_SCALE, skyPlaneTextureScale, "%6.2f"),
};
constexpr SliderField kSkySliders[] = {
    {IDC_SKY_CUBE_RED, IDC_SKY_CUBE_RED_LABEL, &S::skyCubeRed, nullptr},
    {IDC_SKY_CUBE_GREEN, IDC_SKY_CUBE_GREEN_LABEL, &S::skyCubeGreen, nullptr},
    {IDC_SKY_CUBE_BLUE, IDC_SKY_CUBE_BLUE_LABEL, &S::skyCubeBlue, nullptr},
    {IDC_SKY_PLANE_ALPHA, IDC_SKY_PLANE_ALPHA_LABEL, nullptr, &S::skyPlaneAlpha},
    {IDC_SKY_PLANE_RED, IDC_SKY_PLANE_RED_LABEL, &S::skyPlaneRed, nullptr},
    {IDC_SKY_PLANE_GREEN, IDC_SKY_PLANE_GREEN_LABEL, &S::skyPlaneGreen, nullptr},
    {IDC_SKY_PLANE_BLUE, IDC_SKY_PLANE_BLUE_LABEL, &S::skyPlaneBlue, nullptr},
};
static_assert(DialogFieldsValid(kSkyTexts) && DialogFieldsValid(kSkyDecimals));
constexpr PageFields kSkyPage = {
    kSkyTexts, kSkyDecimals, kSkySliders, {IDC_USE_MODULATION, &S::skyModulate, nullptr, true}};

constexpr DIALOG_FIELD kWaterTexts[] = {ENVIRONMENT_TEXT(IDC_NORMAL_WATER_FILE, waterFile),
                                        ENVIRONMENT_TEXT(IDC_BUMP_WATER_FILE, bumpWaterFile)};
constexpr DIALOG_FIELD kWaterDecimals[] = {
    ENVIRONMENT_DECIMAL(IDC_WATER_SCALE, waterTextureScale, "%6.2f"),
    ENVIRONMENT_DECIMAL(IDC_WATER_HEIGHT, waterHeight, "%6.2f"),
    ENVIRONMENT_DECIMAL(IDC_WATER_SCROLL_U, waterScrollU, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_WATER_SCROLL_V, waterScrollV, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_WAVE_AMPLITUDE_X, waveAmplitudeX, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_WAVE_PERIOD_X, wavePeriodX, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_WAVE_SPEED_X, waveSpeedX, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_WAVE_AMPLITUDE_Z, waveAmplitudeZ, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_WAVE_PERIOD_Z, wavePeriodZ, "%4.6f"),
    ENVIRONMENT_DECIMAL(IDC_WAVE_SPEED_Z, waveSpeedZ, "%4.6f"),
};
constexpr SliderField kWaterSliders[] = {
    {IDC_WATER_ALPHA, IDC_WATER_ALPHA_LABEL, nullptr, &S::waterAlpha},
    {IDC_WASH_RED, IDC_WASH_RED_LABEL, &S::washRed, nullptr},
    {IDC_WASH_GREEN, IDC_WASH_GREEN_LABEL, &S::washGreen, nullptr},
    {IDC_WASH_BLUE, IDC_WASH_BLUE_LABEL, &S::washBlue, nullptr},
};
static_assert(DialogFieldsValid(kWaterTexts) && DialogFieldsValid(kWaterDecimals));
constexpr PageFields kWaterPage = {kWaterTexts,
                                   kWaterDecimals,
                                   kWaterSliders,
                                   {IDC_USE_BUMP_WATER, nullptr, &S::bumpWater, false}};

PAGE_START_VALUES& OpenedWith(const PageFields& fields) {
    return &fields == &kSkyPage ? terrainEditor.skyOpenedWith : terrainEditor.waterOpenedWith;
}

// A slider's setting as a position from 0 to 255.
int SliderPosition(const SliderField& f) {
    const LEVEL_SETTINGS& s = levelSettings;
    if (f.byte) return s.*f.byte;
    const float value = s.*f.value;
    if (!(value > 0)) return 0;
    return value >= 255 ? 255 : (int)value;
}

void ShowSliderLabel(HWND page, const SliderField& f, int position) {
    char text[16];
    snprintf(text, sizeof text, "%i", position);
    SetDlgItemText(page, f.label, text);
}

void InitPage(HWND page, const PageFields& fields) {
    LEVEL_SETTINGS& s = levelSettings;
    PAGE_START_VALUES& opened = OpenedWith(fields);
    for (const DIALOG_FIELD& f : fields.texts) ShowDialogField(page, f, &s);
    for (const DIALOG_FIELD& f : fields.decimals) ShowDialogField(page, f, &s);
    for (size_t i = 0; i < fields.sliders.size(); ++i) {
        const SliderField& f = fields.sliders[i];
        if (f.byte) opened.bytes[i] = s.*f.byte;
        if (f.value) opened.values[i] = s.*f.value;
        const int position = SliderPosition(f);
        SendDlgItemMessage(page, f.id, TBM_SETRANGE, TRUE, MAKELONG(0, 255));
        SendDlgItemMessage(page, f.id, TBM_SETTICFREQ, 5, 0);
        SendDlgItemMessage(page, f.id, TBM_SETPOS, TRUE, position);
        ShowSliderLabel(page, f, position);
    }
    const CheckField& c = fields.check;
    const int32_t bits = c.byte ? s.*c.byte : s.*c.word;
    if (c.byte) opened.checkByte = s.*c.byte;
    CheckDlgButton(page, c.id, (bits & 1) ? BST_CHECKED : BST_UNCHECKED);
}

void OnSlider(HWND page, const PageFields& fields, HWND slider) {
    const int id = GetDlgCtrlID(slider);
    for (const SliderField& f : fields.sliders) {
        if (f.id != id) continue;
        const int position = (int)SendMessage(slider, TBM_GETPOS, 0, 0);
        if (f.byte) levelSettings.*f.byte = (uint8_t)position;
        if (f.value) levelSettings.*f.value = (float)position;
        ShowSliderLabel(page, f, position);
        return;
    }
}

// Stores the check box: bit 0 of its setting.
void StoreCheck(HWND page, const CheckField& c) {
    const bool checked = IsDlgButtonChecked(page, c.id) == BST_CHECKED;
    if (c.byte) levelSettings.*c.byte = (uint8_t)((levelSettings.*c.byte & ~1) | (checked ? 1 : 0));
    if (c.word) levelSettings.*c.word = checked ? 1 : 0;
}

// Builds the water, the sky and the wash of the open level from its settings again.
void RebuildEnvironment() {
    if (!terrainEditor.levelOpen) return;
    SetCurrentDirectory(levelSettings.levelFolder);
    FreeEnvironment();
    // Building the environment builds the lens flare too: the one built before goes first.
    FreeLensFlare(&levelSettings.lensFlare);
    CreateEnvironment();
}

// Reads the page's texts and numbers into a copy of the settings; at a number the settings
// cannot hold the user is told which and null comes back.
std::unique_ptr<LEVEL_SETTINGS> ReadPage(HWND page, const PageFields& fields) {
    auto edited = std::make_unique<LEVEL_SETTINGS>(levelSettings);
    if (!ReadDialogFields(page, fields.texts, edited.get(), ENVIRONMENT_SHEET_CAPTION) ||
        !ReadDialogFields(page, fields.decimals, edited.get(), ENVIRONMENT_SHEET_CAPTION))
        return nullptr;
    return edited;
}

// OK: the page's texts, numbers and check box go into the settings and the environment is built
// again. False, with nothing stored, when a number is refused.
bool ApplyPage(HWND page, const PageFields& fields) {
    std::unique_ptr<LEVEL_SETTINGS> edited = ReadPage(page, fields);
    if (!edited) return false;
    levelSettings = *edited;
    StoreCheck(page, fields.check);
    RebuildEnvironment();
    // Each page the user opened builds the environment again; after the last of them the user
    // hears which mesh files did not load.
    if (terrainEditor.levelOpen && (&fields == &kWaterPage || !terrainEditor.waterPageMade))
        ReportEnvironmentFilesNotLoaded(false);
    return true;
}

// Cancel: what the sliders and the check box stored goes back to what it was.
void ResetPage(const PageFields& fields) {
    const PAGE_START_VALUES& opened = OpenedWith(fields);
    for (size_t i = 0; i < fields.sliders.size(); ++i) {
        const SliderField& f = fields.sliders[i];
        if (f.byte) levelSettings.*f.byte = opened.bytes[i];
        if (f.value) levelSettings.*f.value = opened.values[i];
    }
    if (fields.check.atOnce && fields.check.byte)
        levelSettings.*fields.check.byte = opened.checkByte;
}

INT_PTR PageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const PageFields& fields) {
    switch (message) {
    case WM_INITDIALOG:
        if (&fields == &kWaterPage) terrainEditor.waterPageMade = true;
        InitPage(page, fields);
        return TRUE;
    case WM_HSCROLL:
        OnSlider(page, fields, (HWND)lParam);
        return TRUE;
    case WM_COMMAND:
        PropSheet_Changed(GetParent(page), page);
        if (LOWORD(wParam) == fields.check.id && HIWORD(wParam) == BN_CLICKED &&
            fields.check.atOnce)
            StoreCheck(page, fields.check);
        return TRUE;
    case WM_NOTIFY:
        switch (((const NMHDR*)lParam)->code) {
        case PSN_KILLACTIVE:
            // The page is left only with numbers the settings can hold.
            SetWindowLongPtr(page, DWLP_MSGRESULT, ReadPage(page, fields) ? FALSE : TRUE);
            return TRUE;
        case PSN_APPLY:
            SetWindowLongPtr(page, DWLP_MSGRESULT,
                             ApplyPage(page, fields) ? PSNRET_NOERROR : PSNRET_INVALID);
            return TRUE;
        case PSN_RESET:
            ResetPage(fields);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

constexpr DWORD kPageStyle = DS_3DLOOK | WS_CHILD | WS_CAPTION;
constexpr DWORD kSlider = TBS_AUTOTICKS | WS_TABSTOP;
constexpr DWORD kEdit = ES_AUTOHSCROLL;

constexpr ZdDialogItem kSkyItems[] = {
    DlgLText("Sky Cube File:", IDC_STATIC, 7, 9, 60, 8),
    DlgEditText(IDC_SKY_CUBE_FILE, 72, 7, 130, 12, kEdit),
    DlgLText("Sky Cube Scale:", IDC_STATIC, 7, 25, 60, 8),
    DlgEditText(IDC_SKY_CUBE_SCALE, 72, 23, 50, 12, kEdit),
    DlgGroupBox("Sky Cube Color:", IDC_STATIC, 7, 40, 246, 56),
    DlgLText("Red:", IDC_STATIC, 14, 53, 28, 8),
    DlgControl("", IDC_SKY_CUBE_RED, TRACKBAR_CLASS, kSlider, 44, 50, 170, 14),
    DlgLText("0", IDC_SKY_CUBE_RED_LABEL, 220, 53, 28, 8),
    DlgLText("Green:", IDC_STATIC, 14, 67, 28, 8),
    DlgControl("", IDC_SKY_CUBE_GREEN, TRACKBAR_CLASS, kSlider, 44, 64, 170, 14),
    DlgLText("0", IDC_SKY_CUBE_GREEN_LABEL, 220, 67, 28, 8),
    DlgLText("Blue:", IDC_STATIC, 14, 81, 28, 8),
    DlgControl("", IDC_SKY_CUBE_BLUE, TRACKBAR_CLASS, kSlider, 44, 78, 170, 14),
    DlgLText("0", IDC_SKY_CUBE_BLUE_LABEL, 220, 81, 28, 8),
    DlgLText("Sky Plane File:", IDC_STATIC, 7, 106, 60, 8),
    DlgEditText(IDC_SKY_PLANE_FILE, 72, 104, 130, 12, kEdit),
    DlgLText("Sky Plane Scale:", IDC_STATIC, 7, 122, 60, 8),
    DlgEditText(IDC_SKY_PLANE_SCALE, 72, 120, 50, 12, kEdit),
    DlgLText("Sky Plane Height:", IDC_STATIC, 134, 122, 62, 8),
    DlgEditText(IDC_SKY_PLANE_HEIGHT, 198, 120, 50, 12, kEdit),
    DlgLText("U Scroll Speed:", IDC_STATIC, 7, 138, 60, 8),
    DlgEditText(IDC_CLOUD_SCROLL_U, 72, 136, 50, 12, kEdit),
    DlgLText("V Scroll Speed:", IDC_STATIC, 134, 138, 62, 8),
    DlgEditText(IDC_CLOUD_SCROLL_V, 198, 136, 50, 12, kEdit),
    DlgLText("Texture Scale:", IDC_STATIC, 7, 154, 60, 8),
    DlgEditText(IDC_SKY_TEXTURE_SCALE, 72, 152, 50, 12, kEdit),
    DlgAutoCheckBox("Use Modulation ", IDC_USE_MODULATION, 134, 153, 100, 10),
    DlgLText("Alpha:", IDC_STATIC, 14, 172, 28, 8),
    DlgControl("", IDC_SKY_PLANE_ALPHA, TRACKBAR_CLASS, kSlider, 44, 169, 170, 14),
    DlgLText("0", IDC_SKY_PLANE_ALPHA_LABEL, 220, 172, 28, 8),
    DlgGroupBox("Sky Plane Color:", IDC_STATIC, 7, 188, 246, 56),
    DlgLText("Red:", IDC_STATIC, 14, 201, 28, 8),
    DlgControl("", IDC_SKY_PLANE_RED, TRACKBAR_CLASS, kSlider, 44, 198, 170, 14),
    DlgLText("0", IDC_SKY_PLANE_RED_LABEL, 220, 201, 28, 8),
    DlgLText("Green:", IDC_STATIC, 14, 215, 28, 8),
    DlgControl("", IDC_SKY_PLANE_GREEN, TRACKBAR_CLASS, kSlider, 44, 212, 170, 14),
    DlgLText("0", IDC_SKY_PLANE_GREEN_LABEL, 220, 215, 28, 8),
    DlgLText("Blue:", IDC_STATIC, 14, 229, 28, 8),
    DlgControl("", IDC_SKY_PLANE_BLUE, TRACKBAR_CLASS, kSlider, 44, 226, 170, 14),
    DlgLText("0", IDC_SKY_PLANE_BLUE_LABEL, 220, 229, 28, 8),
};

constexpr ZdDialogItem kWaterItems[] = {
    DlgLText("Scale:", IDC_STATIC, 7, 9, 60, 8),
    DlgEditText(IDC_WATER_SCALE, 72, 7, 50, 12, kEdit),
    DlgLText("Height:", IDC_STATIC, 134, 9, 62, 8),
    DlgEditText(IDC_WATER_HEIGHT, 198, 7, 50, 12, kEdit),
    DlgLText("U Scroll Speed:", IDC_STATIC, 7, 25, 60, 8),
    DlgEditText(IDC_WATER_SCROLL_U, 72, 23, 50, 12, kEdit),
    DlgLText("V Scroll Speed:", IDC_STATIC, 134, 25, 62, 8),
    DlgEditText(IDC_WATER_SCROLL_V, 198, 23, 50, 12, kEdit),
    DlgLText("Alpha:", IDC_STATIC, 14, 43, 28, 8),
    DlgControl("", IDC_WATER_ALPHA, TRACKBAR_CLASS, kSlider, 44, 40, 170, 14),
    DlgLText("0", IDC_WATER_ALPHA_LABEL, 220, 43, 28, 8),
    DlgGroupBox("Wash Color:", IDC_STATIC, 7, 58, 246, 56),
    DlgLText("Red:", IDC_STATIC, 14, 71, 28, 8),
    DlgControl("", IDC_WASH_RED, TRACKBAR_CLASS, kSlider, 44, 68, 170, 14),
    DlgLText("0", IDC_WASH_RED_LABEL, 220, 71, 28, 8),
    DlgLText("Green:", IDC_STATIC, 14, 85, 28, 8),
    DlgControl("", IDC_WASH_GREEN, TRACKBAR_CLASS, kSlider, 44, 82, 170, 14),
    DlgLText("0", IDC_WASH_GREEN_LABEL, 220, 85, 28, 8),
    DlgLText("Blue:", IDC_STATIC, 14, 99, 28, 8),
    DlgControl("", IDC_WASH_BLUE, TRACKBAR_CLASS, kSlider, 44, 96, 170, 14),
    DlgLText("0", IDC_WASH_BLUE_LABEL, 220, 99, 28, 8),
    DlgLText("Normal Water File:", IDC_STATIC, 7, 124, 64, 8),
    DlgEditText(IDC_NORMAL_WATER_FILE, 72, 122, 130, 12, kEdit),
    DlgAutoCheckBox("Use Bump Mapped Water if possible", IDC_USE_BUMP_WATER, 7, 139, 150, 10),
    DlgLText("Bump Water File:", IDC_STATIC, 7, 155, 64, 8),
    DlgEditText(IDC_BUMP_WATER_FILE, 72, 153, 130, 12, kEdit),
    DlgGroupBox("Float Wave:", IDC_STATIC, 7, 170, 246, 70),
    DlgLText("X", IDC_STATIC, 92, 181, 20, 8),
    DlgLText("Z", IDC_STATIC, 160, 181, 20, 8),
    DlgLText("Amplitude", IDC_STATIC, 14, 194, 50, 8),
    DlgEditText(IDC_WAVE_AMPLITUDE_X, 72, 192, 60, 12, kEdit),
    DlgEditText(IDC_WAVE_AMPLITUDE_Z, 140, 192, 60, 12, kEdit),
    DlgLText("Period", IDC_STATIC, 14, 209, 50, 8),
    DlgEditText(IDC_WAVE_PERIOD_X, 72, 207, 60, 12, kEdit),
    DlgEditText(IDC_WAVE_PERIOD_Z, 140, 207, 60, 12, kEdit),
    DlgLText("Speed", IDC_STATIC, 14, 224, 50, 8),
    DlgEditText(IDC_WAVE_SPEED_X, 72, 222, 60, 12, kEdit),
    DlgEditText(IDC_WAVE_SPEED_Z, 140, 222, 60, 12, kEdit),
};

} // namespace

extern const ZdDialogTemplate skyPageTemplate = {
    IDD_SKY_PAGE, kPageStyle, 0, 0, 0, 260, 248, "Sky", "MS Sans Serif", 8, kSkyItems};
extern const ZdDialogTemplate waterPageTemplate = {
    IDD_WATER_PAGE, kPageStyle, 0, 0, 0, 260, 248, "Water", "MS Sans Serif", 8, kWaterItems};

INT_PTR CALLBACK SkyPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(page, message, wParam, lParam, kSkyPage);
}

INT_PTR CALLBACK WaterPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return PageProc(page, message, wParam, lParam, kWaterPage);
}

HWND EnvironmentPropertiesSheet(HWND parent) {
    terrainEditor.waterPageMade = false;
    // The sheet copies its pages' descriptions as it is made.
    PROPSHEETPAGE pages[2];
    AddPropertyPage(&pages[0], IDD_SKY_PAGE, "Sky", SkyPageProc);
    AddPropertyPage(&pages[1], IDD_WATER_PAGE, "Water", WaterPageProc);
    PROPSHEETHEADER header = {};
    header.dwSize = sizeof header;
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_MODELESS;
    header.hwndParent = parent;
    header.hInstance = shellState.instance;
    header.pszCaption = ENVIRONMENT_SHEET_CAPTION;
    header.nPages = 2;
    header.ppsp = pages;
    const INT_PTR sheet = PropertySheet(&header);
    return sheet == -1 ? nullptr : (HWND)sheet;
}

HWND CreateEnvironmentSheet(HWND owner) {
    return EnvironmentPropertiesSheet(owner);
}

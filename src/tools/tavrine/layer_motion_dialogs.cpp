// Edit Layer, Edit Motions and Character Settings.
#include "tools/tavrine/layer_motion_dialogs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/program_entry.h"
#include "tools/scene_view/dialog_fields.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/motion_tree.h"

namespace {

// Longest texts the dialogs read back and show.
constexpr int kLayerTextRead = 18;
constexpr int kMotionNameShown = 32;
constexpr int kMotionNameRead = 31;
constexpr int kFrameShown = 5;
constexpr int kSettingShown = 15;
constexpr int kSettingRead = 18;

constexpr DWORD kModelessStyle = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE;

constexpr ZdDialogItem kEditLayerItems[] = {
    DlgLText("Layer Number: 0", IDC_LAYER_NUMBER, 7, 7, 120, 8),
    DlgLText("Layer name: ", IDC_LAYER_NAME, 7, 19, 180, 8),
    DlgAutoCheckBox("Visible", IDC_LAYER_VISIBLE, 140, 7, 50, 10),
    DlgLText("Mesh File:", IDC_STATIC, 7, 36, 64, 8),
    DlgEditText(IDC_LAYER_MESH_FILE, 75, 34, 112, 12, ES_AUTOHSCROLL),
    DlgLText("Motion File:", IDC_STATIC, 7, 52, 64, 8),
    DlgEditText(IDC_LAYER_MOTION_FILE, 75, 50, 112, 12, ES_AUTOHSCROLL),
    DlgLText("Animation File:", IDC_STATIC, 7, 68, 64, 8),
    DlgEditText(IDC_LAYER_ANIMATION_FILE, 75, 66, 112, 12, ES_AUTOHSCROLL),
    DlgLText("Particle File:", IDC_STATIC, 7, 84, 64, 8),
    DlgEditText(IDC_LAYER_PARTICLE_FILE, 75, 82, 112, 12, ES_AUTOHSCROLL),
    DlgLText("Weights File:", IDC_STATIC, 7, 100, 64, 8),
    DlgEditText(IDC_LAYER_WEIGHTS_FILE, 75, 98, 112, 12, ES_AUTOHSCROLL),
    DlgLText("Bone File:", IDC_STATIC, 7, 116, 64, 8),
    DlgEditText(IDC_LAYER_BONE_FILE, 75, 114, 112, 12, ES_AUTOHSCROLL),
    DlgLText("Attach to bone:", IDC_STATIC, 7, 132, 64, 8),
    DlgEditText(IDC_LAYER_ATTACH_BONE, 75, 130, 112, 12, ES_AUTOHSCROLL),
    DlgDefPushButton("OK", IDOK, 137, 150, 50, 14),
};

constexpr ZdDialogItem kEditMotionsItems[] = {
    DlgLText("Motion:", IDC_STATIC, 7, 9, 50, 8),
    DlgComboBox(IDC_MOTION_LIST, 60, 7, 130, 120, CBS_DROPDOWNLIST | WS_VSCROLL),
    DlgLText("Motion Name:", IDC_STATIC, 7, 28, 50, 8),
    DlgEditText(IDC_MOTION_NAME, 60, 26, 130, 12, ES_AUTOHSCROLL),
    DlgLText("Start Frame:", IDC_STATIC, 7, 46, 50, 8),
    DlgEditText(IDC_MOTION_START, 60, 44, 40, 12),
    DlgLText("End Frame:", IDC_STATIC, 7, 64, 50, 8),
    DlgEditText(IDC_MOTION_END, 60, 62, 40, 12),
    DlgPushButton("Add Motion", IDC_ADD_MOTION, 7, 84, 60, 14),
    DlgPushButton("Delete Motion", IDC_DELETE_MOTION, 72, 84, 60, 14),
    DlgDefPushButton("OK", IDOK, 140, 84, 50, 14),
};

constexpr ZdDialogItem kCharacterSettingsItems[] = {
    DlgLText("Max Health", IDC_STATIC, 7, 9, 50, 8),
    DlgEditText(IDC_MAX_HEALTH, 60, 7, 50, 12),
    DlgGroupBox("Scale", IDC_STATIC, 7, 26, 186, 30),
    DlgLText("x", IDC_STATIC, 14, 39, 8, 8),
    DlgEditText(IDC_SCALE_X, 24, 37, 44, 12),
    DlgLText("y", IDC_STATIC, 74, 39, 8, 8),
    DlgEditText(IDC_SCALE_Y, 84, 37, 44, 12),
    DlgLText("z", IDC_STATIC, 134, 39, 8, 8),
    DlgEditText(IDC_SCALE_Z, 144, 37, 44, 12),
    DlgGroupBox("Rotation", IDC_STATIC, 7, 60, 186, 30),
    DlgLText("x", IDC_STATIC, 14, 73, 8, 8),
    DlgEditText(IDC_ROTATION_X, 24, 71, 44, 12),
    DlgLText("y", IDC_STATIC, 74, 73, 8, 8),
    DlgEditText(IDC_ROTATION_Y, 84, 71, 44, 12),
    DlgLText("z", IDC_STATIC, 134, 73, 8, 8),
    DlgEditText(IDC_ROTATION_Z, 144, 71, 44, 12),
    DlgDefPushButton("OK", IDOK, 88, 98, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 143, 98, 50, 14),
};

// The text an edit shows for a name field: the field up to its terminator, cut to `shown`.
void ShownName(const char* field, size_t fieldSize, int shown, char* text, size_t size) {
    const size_t length = strnlen(field, fieldSize);
    snprintf(text, size, "%.*s", (int)(length < (size_t)shown ? length : (size_t)shown), field);
}

void ShowName(HWND dialog, int id, const char* field, size_t fieldSize, int shown) {
    char text[256];
    ShownName(field, fieldSize, shown, text, sizeof text);
    SetDlgItemText(dialog, id, text);
}

// The edit's text up to `read` characters, and whether it differs from what was shown. A value
// the user did not touch is left as it is, with everything the edit could not show.
bool EditedText(HWND dialog, int id, const char* shown, int read, char* text, size_t size) {
    char whole[512] = {};
    GetDlgItemText(dialog, id, whole, sizeof whole);
    snprintf(text, size, "%.*s", read, whole);
    return strcmp(whole, shown) != 0;
}

void StoreName(HWND dialog, int id, char* field, size_t fieldSize, int shown, int read) {
    char before[256], text[256];
    ShownName(field, fieldSize, shown, before, sizeof before);
    if (!EditedText(dialog, id, before, read, text, sizeof text)) return;
    memset(field, 0, fieldSize);
    memcpy(field, text, strnlen(text, fieldSize - 1));
}

void ShownInt(int32_t value, int shown, char* text, size_t size) {
    char whole[32];
    snprintf(whole, sizeof whole, "%i", value);
    snprintf(text, size, "%.*s", shown, whole);
}

// A whole number typed into an edit, read as C atoi reads one and held in [low, high].
void StoreInt(HWND dialog, int id, int32_t* value, int shown, int read, long long low = INT32_MIN,
              long long high = INT32_MAX) {
    char before[32], text[64];
    ShownInt(*value, shown, before, sizeof before);
    if (EditedText(dialog, id, before, read, text, sizeof text))
        *value = (int32_t)std::clamp(strtoll(text, nullptr, 10), low, high);
}

void ShownReal(float value, char* text, size_t size) {
    char whole[64];
    snprintf(whole, sizeof whole, "%4.2f", value);
    snprintf(text, size, "%.*s", kSettingShown, whole);
}

// A real typed into an edit, as C atof reads one; false with the reason when the setting called
// `label` cannot hold it, the value then left as it was.
bool StoreReal(HWND dialog, int id, float* value, const char* label, std::string* refusal) {
    char before[64], text[64];
    ShownReal(*value, before, sizeof before);
    if (!EditedText(dialog, id, before, kSettingRead, text, sizeof text)) return true;
    const double typed = strtod(text, nullptr);
    *refusal = RealFieldRefusal(label, typed, DIALOG_REAL_LIMIT);
    if (!refusal->empty()) return false;
    *value = (float)typed;
    return true;
}

// The current layer held inside the project's layers; -1 when it has none.
int ClampedCurrentLayer() {
    const int layers = ProjectLayerCount();
    if (layers <= 0) return -1;
    if (characterEditor.project.currentLayer < 0) characterEditor.project.currentLayer = 0;
    if (characterEditor.project.currentLayer >= layers)
        characterEditor.project.currentLayer = layers - 1;
    return characterEditor.project.currentLayer;
}

int MotionCount(const PROJECT_LAYER& layer) {
    if (layer.motionCount < 0) return 0;
    return layer.motionCount < PROJECT_MAX_MOTIONS ? layer.motionCount : PROJECT_MAX_MOTIONS;
}

// The layer Edit Motions shows, or null when it is no longer one of the project's.
PROJECT_LAYER* EditMotionsLayer() {
    if (characterEditor.editMotions.layer < 0 ||
        characterEditor.editMotions.layer >= ProjectLayerCount())
        return nullptr;
    return &characterEditor.project.layers[characterEditor.editMotions.layer];
}

bool RefuseWithoutLayers(HWND window, const char* caption) {
    if (ClampedCurrentLayer() >= 0) return false;
    MessageBox(window, "The project has no layers yet: create or open a character first.", caption,
               MB_OK | MB_ICONINFORMATION);
    return true;
}

void CloseDialog(HWND dialog, HWND* handle) {
    DestroyWindow(dialog);
    if (*handle == dialog) *handle = nullptr;
}

constexpr size_t kLayerFieldSize = sizeof(PROJECT_LAYER::meshFile);

// The field each file edit of Edit Layer shows.
char* LayerField(PROJECT_LAYER& layer, int id) {
    switch (id) {
    case IDC_LAYER_MESH_FILE: return layer.meshFile;
    case IDC_LAYER_MOTION_FILE: return layer.motionFile;
    case IDC_LAYER_ANIMATION_FILE: return layer.animationFile;
    case IDC_LAYER_PARTICLE_FILE: return layer.particleFile;
    case IDC_LAYER_WEIGHTS_FILE: return layer.weightsFile;
    case IDC_LAYER_BONE_FILE: return layer.bonesFile;
    default: return layer.attachBone;
    }
}

// Edit Layer's file edits in the dialog's order.
constexpr int kLayerEdits[] = {IDC_LAYER_MESH_FILE,     IDC_LAYER_MOTION_FILE,
                               IDC_LAYER_ANIMATION_FILE, IDC_LAYER_PARTICLE_FILE,
                               IDC_LAYER_WEIGHTS_FILE,   IDC_LAYER_BONE_FILE,
                               IDC_LAYER_ATTACH_BONE};

void StoreEditLayerDlg(HWND dialog) {
    const int index = ClampedCurrentLayer();
    if (index < 0) return;
    PROJECT_LAYER& layer = characterEditor.project.layers[index];
    const bool visible = IsDlgButtonChecked(dialog, IDC_LAYER_VISIBLE) == BST_CHECKED;
    if (visible != (layer.active != 0)) layer.active = visible ? 1 : 0;
    for (int id : kLayerEdits)
        StoreName(dialog, id, LayerField(layer, id), kLayerFieldSize, kLayerFieldSize - 1,
                  kLayerTextRead);
}

// The settings edits: the health, then scale and rotation x, y, z.
constexpr int kRealEdits[6] = {IDC_SCALE_X,    IDC_SCALE_Y,    IDC_SCALE_Z,
                               IDC_ROTATION_X, IDC_ROTATION_Y, IDC_ROTATION_Z};

float* RealSetting(int k) {
    return k < 3 ? &characterEditor.project.scale[k] : &characterEditor.project.rotation[k - 3];
}

constexpr const char* kRealLabels[6] = {"Scale x",    "Scale y",    "Scale z",
                                        "Rotation x", "Rotation y", "Rotation z"};

void FillCharacterSettingsDlg(HWND dialog) {
    char text[64];
    ShownInt(characterEditor.project.maxHealth, 64, text, sizeof text);
    SendDlgItemMessage(dialog, IDC_MAX_HEALTH, EM_LIMITTEXT, kSettingShown, 0);
    SetDlgItemText(dialog, IDC_MAX_HEALTH, text);
    for (int k = 0; k < 6; ++k) {
        ShownReal(*RealSetting(k), text, sizeof text);
        SendDlgItemMessage(dialog, kRealEdits[k], EM_LIMITTEXT, kSettingShown, 0);
        SetDlgItemText(dialog, kRealEdits[k], text);
    }
}

// Stores the settings; a value that would make a character that cannot be seen (a real that is
// no number or beyond what its line holds, a scale of 0 or below) is refused, with nothing
// stored: false after telling the user which.
bool StoreCharacterSettingsDlg(HWND dialog) {
    float reals[6];
    for (int k = 0; k < 6; ++k) {
        reals[k] = *RealSetting(k);
        std::string refusal;
        if (StoreReal(dialog, kRealEdits[k], &reals[k], kRealLabels[k], &refusal) &&
            (k >= 3 || reals[k] > 0.0f))
            continue;
        if (refusal.empty())
            refusal = std::string(kRealLabels[k]) +
                      " must be above 0: at 0 the character has no size, and below it is drawn "
                      "inside out.";
        MessageBox(dialog, refusal.c_str(), "Character Settings", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, kRealEdits[k]));
        return false;
    }
    // The engine keeps the health as a real: held where it reads back as the same number.
    StoreInt(dialog, IDC_MAX_HEALTH, &characterEditor.project.maxHealth, 64, kSettingRead,
             -PROJECT_EXACT_REAL_LIMIT, PROJECT_EXACT_REAL_LIMIT);
    for (int k = 0; k < 6; ++k) *RealSetting(k) = reals[k];
    return true;
}

// "Add Motion": the edits go into the selected motion first; a full layer takes no more.
void AddMotion(HWND dialog) {
    PROJECT_LAYER* layer = EditMotionsLayer();
    if (!layer) return;
    if (MotionCount(*layer) >= PROJECT_MAX_MOTIONS) {
        MessageBox(dialog, "A layer holds at most 128 motions.", "Edit Motions",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (MotionCount(*layer) > 0 && !StoreEditMotionsDlg(dialog)) return;
    const int index = MotionCount(*layer);
    PROJECT_MOTION& motion = layer->motions[index];
    motion = PROJECT_MOTION{};
    snprintf(motion.name, sizeof motion.name, "NewMotion");
    layer->motionCount = index + 1;
    FillEditMotionsDlg(index, dialog);
}

// A new entry picked in the list: the edits go into the motion they show, then the dialog shows
// the new one.
void ChangeShownMotion(HWND dialog) {
    const int picked = (int)SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_GETCURSEL, 0, 0);
    PROJECT_LAYER* layer = EditMotionsLayer();
    if (!layer || picked < 0 || picked >= MotionCount(*layer)) return;
    SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_SETCURSEL,
                       (WPARAM)characterEditor.editMotions.shownMotion, 0);
    // Frames that cannot be stored keep the dialog on the motion they were typed for.
    if (MotionCount(*layer) > 0 && !StoreEditMotionsDlg(dialog)) return;
    FillEditMotionsDlg(picked, dialog);
}

} // namespace

extern const ZdDialogTemplate editLayerDialogTemplate = {
    IDD_EDIT_LAYER, kModelessStyle, 0, 0, 0, 194, 171, "Edit Layer", "MS Sans Serif", 8,
    kEditLayerItems};
extern const ZdDialogTemplate editMotionsDialogTemplate = {
    IDD_EDIT_MOTIONS, kModelessStyle, 0, 0, 0, 197, 105, "Edit Motions", "MS Sans Serif", 8,
    kEditMotionsItems};
extern const ZdDialogTemplate characterSettingsDialogTemplate = {
    IDD_CHARACTER_SETTINGS,
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    200,
    119,
    "Character Settings",
    "MS Sans Serif",
    8,
    kCharacterSettingsItems};

void OpenEditLayerDialog(HWND window) {
    HWND& dialog = characterEditor.editLayerDialog;
    if (dialog && IsWindow(dialog)) return;
    if (RefuseWithoutLayers(window, "Edit Layer")) return;
    dialog = CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_EDIT_LAYER), window,
                          EditLayerDlgProc);
}

void OpenEditMotionsDialog(HWND window) {
    HWND& dialog = characterEditor.editMotionsDialog;
    if (dialog && IsWindow(dialog)) return;
    if (RefuseWithoutLayers(window, "Edit Motions")) return;
    dialog = CreateDialog(shellState.instance, MAKEINTRESOURCE(IDD_EDIT_MOTIONS), window,
                          EditMotionsDlgProc);
}

void OpenCharacterSettingsDialog(HWND window) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_CHARACTER_SETTINGS), window,
              CharacterSettingsDlgProc);
}

void RefreshProjectViews() {
    HWND* dialogs[] = {&characterEditor.editLayerDialog, &characterEditor.editMotionsDialog};
    for (HWND* dialog : dialogs) {
        if (!*dialog || !IsWindow(*dialog)) {
            *dialog = nullptr;
            continue;
        }
        if (ClampedCurrentLayer() < 0) {
            CloseDialog(*dialog, dialog);
            continue;
        }
        if (dialog == &characterEditor.editLayerDialog) {
            FillEditLayerDlg(*dialog);
        } else {
            characterEditor.editMotions.layer = characterEditor.project.currentLayer;
            FillEditMotionsDlg(characterEditor.editMotions.shownMotion, *dialog);
        }
    }
    RefreshMotionTree();
}

void FillEditLayerDlg(HWND dialog) {
    const int index = ClampedCurrentLayer();
    if (index < 0) return;
    const PROJECT_LAYER& layer = characterEditor.project.layers[index];
    char text[96];
    snprintf(text, sizeof text, "Layer Number: %i", index);
    SetDlgItemText(dialog, IDC_LAYER_NUMBER, text);
    snprintf(text, sizeof text, "Layer name: %.*s", (int)strnlen(layer.layerName, 32),
             layer.layerName);
    SetDlgItemText(dialog, IDC_LAYER_NAME, text);
    CheckDlgButton(dialog, IDC_LAYER_VISIBLE, layer.active ? BST_CHECKED : BST_UNCHECKED);
    for (int id : kLayerEdits) {
        SendDlgItemMessage(dialog, id, EM_LIMITTEXT, kLayerTextRead, 0);
        ShowName(dialog, id, LayerField(characterEditor.project.layers[index], id), kLayerFieldSize,
                 kLayerFieldSize - 1);
    }
}

INT_PTR CALLBACK EditLayerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillEditLayerDlg(dialog);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (LOWORD(wParam) == IDOK) StoreEditLayerDlg(dialog);
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            CloseDialog(dialog, &characterEditor.editLayerDialog);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        CloseDialog(dialog, &characterEditor.editLayerDialog);
        return TRUE;
    }
    return FALSE;
}

void FillEditMotionsDlg(int motion, HWND dialog) {
    SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(dialog, IDC_MOTION_NAME, EM_LIMITTEXT, kMotionNameRead, 0);
    SendDlgItemMessage(dialog, IDC_MOTION_START, EM_LIMITTEXT, kFrameShown, 0);
    SendDlgItemMessage(dialog, IDC_MOTION_END, EM_LIMITTEXT, kFrameShown, 0);
    const PROJECT_LAYER* layer = EditMotionsLayer();
    const int count = layer ? MotionCount(*layer) : 0;
    char text[96];
    for (int m = 0; m < count; ++m) {
        const PROJECT_MOTION& entry = layer->motions[m];
        snprintf(text, sizeof text, "%i - %.*s", m, (int)strnlen(entry.name, sizeof entry.name),
                 entry.name);
        SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_ADDSTRING, 0, (LPARAM)text);
    }
    if (motion >= count) motion = count - 1;
    if (motion < 0) motion = 0;
    characterEditor.editMotions.shownMotion = motion;
    if (count == 0) {
        for (int id : {IDC_MOTION_NAME, IDC_MOTION_START, IDC_MOTION_END})
            SetDlgItemText(dialog, id, "");
        return;
    }
    const PROJECT_MOTION& shown = layer->motions[motion];
    ShowName(dialog, IDC_MOTION_NAME, shown.name, sizeof shown.name, kMotionNameShown);
    ShownInt(shown.startFrame, kFrameShown, text, sizeof text);
    SetDlgItemText(dialog, IDC_MOTION_START, text);
    ShownInt(shown.endFrame, kFrameShown, text, sizeof text);
    SetDlgItemText(dialog, IDC_MOTION_END, text);
    SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_SETCURSEL, (WPARAM)motion, 0);
}

bool StoreEditMotionsDlg(HWND dialog) {
    const int selected = (int)SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_GETCURSEL, 0, 0);
    PROJECT_LAYER* layer = EditMotionsLayer();
    // No entry selected, or one the layer no longer has: nothing to store into.
    if (!layer || selected < 0 || selected >= MotionCount(*layer)) return true;
    PROJECT_MOTION& motion = layer->motions[selected];
    int32_t start = motion.startFrame, end = motion.endFrame;
    StoreInt(dialog, IDC_MOTION_START, &start, kFrameShown, kFrameShown);
    StoreInt(dialog, IDC_MOTION_END, &end, kFrameShown, kFrameShown);
    // Frames the user typed must make a range the motion can play; values left as shown are kept.
    const bool typed = start != motion.startFrame || end != motion.endFrame;
    if (typed && (start < 0 || end < start)) {
        MessageBox(dialog,
                   "The frames of a motion run from its start frame to its end frame: the start "
                   "frame is 0 or more and not after the end frame.",
                   "Edit Motions", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    StoreName(dialog, IDC_MOTION_NAME, motion.name, sizeof motion.name, kMotionNameShown,
              kMotionNameRead);
    motion.startFrame = start;
    motion.endFrame = end;
    return true;
}

INT_PTR CALLBACK EditMotionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        characterEditor.editMotions.layer = ClampedCurrentLayer();
        FillEditMotionsDlg(0, dialog);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_MOTION_LIST) {
            if (HIWORD(wParam) == CBN_SELCHANGE) ChangeShownMotion(dialog);
            return TRUE;
        }
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        switch (LOWORD(wParam)) {
        case IDC_ADD_MOTION:
            AddMotion(dialog);
            return TRUE;
        case IDC_DELETE_MOTION:
            // Motions come from the folder's motion files and are kept by index in the built
            // files: the editor does not remove one.
            return TRUE;
        case IDOK:
            if (!StoreEditMotionsDlg(dialog)) return TRUE;
            CloseDialog(dialog, &characterEditor.editMotionsDialog);
            return TRUE;
        case IDCANCEL:
            CloseDialog(dialog, &characterEditor.editMotionsDialog);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        CloseDialog(dialog, &characterEditor.editMotionsDialog);
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK CharacterSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillCharacterSettingsDlg(dialog);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (LOWORD(wParam) == IDOK && !StoreCharacterSettingsDlg(dialog)) return TRUE;
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

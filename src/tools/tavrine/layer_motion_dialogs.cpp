// Edit Layer, Edit Motions and Character Settings.
#include "tools/tavrine/layer_motion_dialogs.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/files/byte_fields.h"
#include "platform/win32/files.h"
#include "shell/program_entry.h"
#include "tools/scene_view/dialog_fields.h"
#include "tools/scene_view/dialog_sliders.h"
#include "tools/tavrine/build_targets.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/motion_tree.h"
#include "tools/tavrine/project_limits.h"

namespace {

// Longest texts the dialogs take and read back.
constexpr int kLayerTextRead = 18;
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

// Edit Layer's file edits in the dialog's order, over the current layer.
#define LAYER_TEXT(id, member)                                                                     \
    {                                                                                              \
        .control = id, .kind = FIELD_TEXT, .offset = offsetof(PROJECT_LAYER, member),              \
        .size = sizeof(PROJECT_LAYER::member), .limit = kLayerTextRead,                            \
        .readLimit = kLayerTextRead                                                                \
    }
constexpr DIALOG_FIELD kLayerFields[] = {
    LAYER_TEXT(IDC_LAYER_MESH_FILE, meshFile),
    LAYER_TEXT(IDC_LAYER_MOTION_FILE, motionFile),
    LAYER_TEXT(IDC_LAYER_ANIMATION_FILE, animationFile),
    LAYER_TEXT(IDC_LAYER_PARTICLE_FILE, particleFile),
    LAYER_TEXT(IDC_LAYER_WEIGHTS_FILE, weightsFile),
    LAYER_TEXT(IDC_LAYER_BONE_FILE, bonesFile),
    LAYER_TEXT(IDC_LAYER_ATTACH_BONE, attachBone),
};
static_assert(DialogFieldsValid(kLayerFields));

// What Edit Motions edits of the shown motion, read into this copy first.
struct MOTION_EDITS {
    char name[sizeof(PROJECT_MOTION::name)];
    int32_t startFrame, endFrame;
};

// The shown motion's name and frames; the frames typed must also make a range the motion plays.
#define MOTION_FRAME(id, member)                                                                   \
    ProjectLimitField(id, offsetof(MOTION_EDITS, member),                                          \
                      ProjectLimit(LIMIT_IN_MOTION, offsetof(PROJECT_MOTION, member)), nullptr,    \
                      kFrameShown, kFrameShown)
constexpr DIALOG_FIELD kMotionFields[] = {
    {.control = IDC_MOTION_NAME,
     .kind = FIELD_TEXT,
     .offset = offsetof(MOTION_EDITS, name),
     .size = sizeof(MOTION_EDITS::name),
     .limit = kMotionNameRead,
     .readLimit = kMotionNameRead},
    MOTION_FRAME(IDC_MOTION_START, startFrame),
    MOTION_FRAME(IDC_MOTION_END, endFrame),
};
static_assert(DialogFieldsValid(kMotionFields));

MOTION_EDITS MotionEdits(const PROJECT_MOTION& motion) {
    MOTION_EDITS edits = {};
    memcpy(edits.name, motion.name, sizeof edits.name);
    edits.startFrame = motion.startFrame;
    edits.endFrame = motion.endFrame;
    return edits;
}

// What Character Settings edits of the project, read into this copy first.
struct SETTINGS_EDITS {
    int32_t maxHealth;
    float scale[3], rotation[3];
};

// Character Settings, each edit bounded by its number's limit.
#define SETTING_FIELD(id, member, format)                                                          \
    ProjectLimitField(id, offsetof(SETTINGS_EDITS, member),                                        \
                      ProjectLimit(LIMIT_IN_PROJECT, offsetof(CHARACTER_PROJECT, member)), format, \
                      kSettingShown, kSettingRead)
constexpr DIALOG_FIELD kSettingFields[] = {
    SETTING_FIELD(IDC_MAX_HEALTH, maxHealth, nullptr),
    SETTING_FIELD(IDC_SCALE_X, scale[0], "%4.2f"),
    SETTING_FIELD(IDC_SCALE_Y, scale[1], "%4.2f"),
    SETTING_FIELD(IDC_SCALE_Z, scale[2], "%4.2f"),
    SETTING_FIELD(IDC_ROTATION_X, rotation[0], "%4.2f"),
    SETTING_FIELD(IDC_ROTATION_Y, rotation[1], "%4.2f"),
    SETTING_FIELD(IDC_ROTATION_Z, rotation[2], "%4.2f"),
};
static_assert(DialogFieldsValid(kSettingFields));

// How messages name each edit of Edit Layer.
const char* LayerEditLabel(int id) {
    switch (id) {
    case IDC_LAYER_MESH_FILE:
        return "Mesh File";
    case IDC_LAYER_MOTION_FILE:
        return "Motion File";
    case IDC_LAYER_ANIMATION_FILE:
        return "Animation File";
    case IDC_LAYER_PARTICLE_FILE:
        return "Particle File";
    case IDC_LAYER_WEIGHTS_FILE:
        return "Weights File";
    case IDC_LAYER_BONE_FILE:
        return "Bone File";
    default:
        return "Attach to bone";
    }
}

// Refuses (telling the user, the focus on the edit) a changed name that would not come back
// whole from the files it is written to: false then. `label` names the edit.
bool EditedNameComesBack(HWND dialog, const DIALOG_FIELD& field, const void* record,
                         const char* label, size_t limit, const char* caption) {
    const std::string text = DialogItemText(dialog, field.control);
    if (text == DialogFieldText(field, record)) return true;
    const std::string why = NameRefusal(label, text, limit);
    if (why.empty()) return true;
    MessageBox(dialog, why.c_str(), caption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, field.control));
    return false;
}

// Stores the edits into the current layer; false (the user told why) when a file's name would
// not come back whole from the package, which holds files under names of at most 12 characters:
// nothing is stored then. The attach bone is a name of the bones object, read whole from its
// line.
bool StoreEditLayerDlg(HWND dialog) {
    const int index = ClampedCurrentLayer();
    if (index < 0) return true;
    PROJECT_LAYER& layer = characterEditor.project.layers[index];
    for (const DIALOG_FIELD& field : kLayerFields)
        if (field.control != IDC_LAYER_ATTACH_BONE &&
            !EditedNameComesBack(dialog, field, &layer, LayerEditLabel(field.control),
                                 PROJECT_FILE_NAME_MAX, "Edit Layer"))
            return false;
    // A file Build writes takes only a name of its kind that no other file of the character
    // has, and no source names a file Build writes.
    std::vector<FILE_FIELD_EDIT> edits;
    for (const DIALOG_FIELD& field : kLayerFields) {
        const std::string text = DialogItemText(dialog, field.control);
        if (field.control != IDC_LAYER_ATTACH_BONE && text != DialogFieldText(field, &layer))
            edits.push_back({field.control, text});
    }
    int refused = 0;
    const std::string why = EditedFilesRefusal(index, -1, edits, &refused);
    if (!why.empty()) {
        MessageBox(dialog, why.c_str(), "Edit Layer", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, refused));
        return false;
    }
    const bool visible = IsDlgButtonChecked(dialog, IDC_LAYER_VISIBLE) == BST_CHECKED;
    if (visible != (layer.active != 0)) layer.active = visible ? 1 : 0;
    return ReadDialogFields(dialog, kLayerFields, &layer, "Edit Layer");
}

SETTINGS_EDITS ProjectSettings() {
    const CHARACTER_PROJECT& p = characterEditor.project;
    return {p.maxHealth,
            {p.scale[0], p.scale[1], p.scale[2]},
            {p.rotation[0], p.rotation[1], p.rotation[2]}};
}

void FillCharacterSettingsDlg(HWND dialog) {
    const SETTINGS_EDITS settings = ProjectSettings();
    ShowDialogFields(dialog, kSettingFields, &settings);
}

// Stores the settings, or nothing when a field is refused: false after telling the user which.
bool StoreCharacterSettingsDlg(HWND dialog) {
    SETTINGS_EDITS settings = ProjectSettings();
    if (!ReadDialogFields(dialog, kSettingFields, &settings, "Character Settings")) return false;
    CHARACTER_PROJECT& p = characterEditor.project;
    p.maxHealth = settings.maxHealth;
    memcpy(p.scale, settings.scale, sizeof p.scale);
    memcpy(p.rotation, settings.rotation, sizeof p.rotation);
    return true;
}

// The last frame a motion of a morphing (MD2) layer can play: its morph file, which the MD2
// set-up wrote into the project folder, numbers its frames 0, 10, 20, ... and shows each for ten
// frames. False for another kind of layer, or when the file cannot be read (Build then says why).
bool MorphLastFrame(const PROJECT_LAYER& layer, int32_t* last) {
    if (characterEditor.project.type != PROJECT_TYPE_MD2 || layer.animationType != CHR_ANIM_MRP ||
        !layer.animationFile[0])
        return false;
    const std::string path =
        std::string(characterEditor.project.folder) + "/" +
        std::string(layer.animationFile, strnlen(layer.animationFile, sizeof layer.animationFile));
    FILE* file = ZdFileOpen(path.c_str(), "rb");
    if (!file) return false;
    uint8_t header[7];
    const bool read = fread(header, 1, sizeof header, file) == sizeof header;
    fclose(file);
    if (!read || memcmp(header, "MRP", 3) != 0) return false;
    const int32_t frames = (int32_t)ZD_GetU32LE(header + 3);
    if (frames < 1 || frames > INT32_MAX / 10) return false;
    *last = frames * 10 - 1;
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
extern const ZdDialogTemplate characterSettingsDialogTemplate = {IDD_CHARACTER_SETTINGS,
                                                                 DS_MODALFRAME | WS_POPUP |
                                                                     WS_CAPTION | WS_SYSMENU,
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
    ShowDialogFields(dialog, kLayerFields, &layer);
}

INT_PTR CALLBACK EditLayerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        FillEditLayerDlg(dialog);
        return TRUE;
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) return FALSE;
        if (LOWORD(wParam) == IDOK && !StoreEditLayerDlg(dialog)) return TRUE;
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
    for (const DIALOG_FIELD& field : kMotionFields)
        SendDlgItemMessage(dialog, field.control, EM_LIMITTEXT, (WPARAM)field.limit, 0);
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
    const MOTION_EDITS shown = MotionEdits(layer->motions[motion]);
    ShowDialogFields(dialog, kMotionFields, &shown);
    SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_SETCURSEL, (WPARAM)motion, 0);
}

bool StoreEditMotionsDlg(HWND dialog) {
    const int selected = (int)SendDlgItemMessage(dialog, IDC_MOTION_LIST, CB_GETCURSEL, 0, 0);
    PROJECT_LAYER* layer = EditMotionsLayer();
    // No entry selected, or one the layer no longer has: nothing to store into.
    if (!layer || selected < 0 || selected >= MotionCount(*layer)) return true;
    PROJECT_MOTION& motion = layer->motions[selected];
    MOTION_EDITS edited = MotionEdits(motion);
    // The build finds the motion's source file by its name, and the character the motion: a name
    // typed away leaves the motion with neither.
    if (motion.name[0] && DialogItemText(dialog, IDC_MOTION_NAME).empty()) {
        MessageBox(dialog,
                   "Motion Name cannot be empty: the motion's source file is named after it, and "
                   "the character finds the motion by its name.",
                   "Edit Motions", MB_OK | MB_ICONEXCLAMATION);
        SetFocus(GetDlgItem(dialog, IDC_MOTION_NAME));
        return false;
    }
    // The motion data keeps 24 characters of a name, and the build finds the motion's source
    // file by it.
    if (!EditedNameComesBack(dialog, kMotionFields[0], &edited, "Motion Name",
                             PROJECT_MOTION_NAME_MAX, "Edit Motions") ||
        !ReadDialogFields(dialog, kMotionFields, &edited, "Edit Motions"))
        return false;
    // Frames the user typed must make a range the motion can play; values left as shown are kept.
    const bool typed = edited.startFrame != motion.startFrame || edited.endFrame != motion.endFrame;
    if (typed && (edited.startFrame < 0 || edited.endFrame < edited.startFrame)) {
        MessageBox(dialog,
                   "The frames of a motion run from its start frame to its end frame: the start "
                   "frame is 0 or more and not after the end frame.",
                   "Edit Motions", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // A morphing character plays the frames of its model: frames typed lie among them.
    int32_t lastFrame = 0;
    if (typed && MorphLastFrame(*layer, &lastFrame)) {
        for (const DIALOG_FIELD& frame : {kMotionFields[1], kMotionFields[2]}) {
            DIALOG_FIELD model = frame;
            model.low = 0;
            model.high = lastFrame;
            int32_t value;
            memcpy(&value, (const char*)&edited + frame.offset, sizeof value);
            if (DialogNumberInRange(model, value)) continue;
            MessageBox(dialog, DialogFieldRefusal(model).c_str(), "Edit Motions",
                       MB_OK | MB_ICONEXCLAMATION);
            SetFocus(GetDlgItem(dialog, frame.control));
            return false;
        }
    }
    memcpy(motion.name, edited.name, sizeof motion.name);
    motion.startFrame = edited.startFrame;
    motion.endFrame = edited.endFrame;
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

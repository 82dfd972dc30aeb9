// The New Character Project wizard and the set-ups of new projects.
#include "tools/tavrine/new_character_wizard.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>

#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "shell/program_entry.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/md2_import.h"
#include "tools/tavrine/preview_slots.h"

namespace {

constexpr ZdDialogItem kNewCharacterItems[] = {
    DlgLText("Character Name:", IDC_STATIC, 7, 9, 60, 8),
    DlgEditText(IDC_CHARACTER_NAME, 70, 7, 120, 12, ES_AUTOHSCROLL),
    DlgGroupBox("Character Type", IDC_STATIC, 7, 26, 183, 82),
    DlgAutoRadioButton("Skinned mesh using Character Studio", IDC_TYPE_SKINNED, 14, 38, 170, 10,
                       WS_GROUP | WS_TABSTOP),
    DlgAutoRadioButton("Segmented mesh using 3DS motions", IDC_TYPE_SEGMENTED, 14, 51, 170, 10),
    DlgAutoRadioButton("Morphing MD2", IDC_TYPE_MD2, 14, 64, 170, 10),
    DlgAutoRadioButton("Morphing ZDM", IDC_TYPE_ZDM, 14, 77, 170, 10),
    DlgAutoRadioButton("Particle Effect", IDC_TYPE_PARTICLE, 14, 90, 170, 10),
    DlgPushButton("Pick Data Folder", IDC_PICK_DATA_FOLDER, 7, 115, 70, 14),
    DlgLText("", IDC_DATA_FOLDER, 82, 118, 108, 8),
    DlgDefPushButton("OK", IDOK, 86, 138, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 140, 138, 50, 14),
};

// The radio buttons in type order: type n is button n.
constexpr int kTypeButtons[] = {IDC_TYPE_SKINNED, IDC_TYPE_SEGMENTED, IDC_TYPE_MD2, IDC_TYPE_ZDM,
                                IDC_TYPE_PARTICLE};

void Tell(HWND owner, const char* text, const char* caption) {
    MessageBox(owner, text, caption, MB_OK);
}

// What every set-up starts with.
void CommonStart() {
    characterEditor.project.layerCount = 1;
    characterEditor.project.maxHealth = 100;
    for (int axis = 0; axis < 3; ++axis) {
        characterEditor.project.scale[axis] = 1.0f;
        characterEditor.project.rotation[axis] = 0.0f;
    }
    characterEditor.project.currentLayer = characterEditor.project.currentMotion =
        characterEditor.project.currentEvent = 0;
    characterEditor.project.boxesComputed = 0;
}

// "%s" + extension of the character name into a file-name field.
template <size_t N> void NameFile(char (&field)[N], const char* extension) {
    snprintf(field, N, "%.*s%s", PROJECT_NAME_MAX, characterEditor.project.name, extension);
}

bool EnterProjectFolder() {
    if (SetCurrentDirectory(characterEditor.project.folder)) return true;
    Tell(shellState.mainWindow, "The data folder cannot be opened.", "Creation Error");
    return false;
}

// The project file, the layer's motion script with no events, layer 0's files and the script.
void WriteNewProjectFiles(int animationType, const char* animationExtension, bool skinned) {
    char file[48];
    NameFile(file, ".cpj");
    WriteProjectFile(file);
    ClearLayerEvents();
    NameFile(file, ".mot");
    WriteMotionScript(file, characterEditor.project.currentLayer);
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.active = 1;
    layer.animationType = animationType;
    snprintf(layer.layerName, sizeof layer.layerName, "%s", characterEditor.project.name);
    NameFile(layer.meshFile, ".zdo");
    snprintf(layer.bonesFile, sizeof layer.bonesFile, "%s", skinned ? "bones.zdo" : "");
    snprintf(layer.weightsFile, sizeof layer.weightsFile, "%s", skinned ? "weights.dat" : "");
    NameFile(layer.motionFile, ".mot");
    NameFile(layer.animationFile, animationExtension);
    NameFile(layer.particleFile, ".zdt");
    layer.emitterCount = layer.particleCount = layer.particleMaterialCount = 0;
    NameFile(file, ".scr");
    WriteCharacterScript(file);
}

// One motion and no other in layer 0.
void SingleMotion(const char* name, int startFrame, int endFrame) {
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
    layer.motionCount = 1;
    PROJECT_MOTION& motion = layer.motions[0];
    snprintf(motion.name, sizeof motion.name, "%s", name);
    motion.eventCount = 0;
    motion.startFrame = startFrame;
    motion.endFrame = endFrame;
}

// Copies a template of the start folder into the project folder under the character's name.
void CopyTemplate(const char* templateName, const char* extension) {
    char target[MAX_PATH + 48];
    snprintf(target, sizeof target, "%s/%s%s", characterEditor.project.folder,
             characterEditor.project.name, extension);
    ZD_SwitchToStartPath();
    if (!CopyFile(templateName, target, FALSE)) {
        char text[MAX_PATH + 96];
        snprintf(text, sizeof text, "Could not copy %s into the data folder.", templateName);
        Tell(shellState.mainWindow, text, "File Creation Error");
    }
}

} // namespace

const ZdDialogTemplate newCharacterDialogTemplate = {
    IDD_NEW_CHARACTER,   DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,                   0,
    0,                   197,
    159,                 "New Character Project",
    "MS Sans Serif",     8,
    kNewCharacterItems};

bool SetUpSkinnedProject() {
    CommonStart();
    if (!EnterProjectFolder()) return false;
    ScanBoneMotions();
    LoadProjectSounds();
    WriteNewProjectFiles(CHR_ANIM_ANB, ".anb", true);
    return true;
}

bool SetUpSegmentedProject() {
    CommonStart();
    if (!EnterProjectFolder()) return false;
    Scan3dsMotions();
    LoadProjectSounds();
    WriteNewProjectFiles(CHR_ANIM_ANM, ".anm", false);
    return true;
}

bool SetUpMd2Project() {
    CommonStart();
    if (!EnterProjectFolder()) return false;
    char file[48];
    NameFile(file, ".md2");
    const char* error = "";
    // The model and its object are made before any file is written: a damaged model or skin
    // stops the set-up with the folder as it was.
    std::unique_ptr<MD2_MODEL, void (*)(MD2_MODEL*)> model(
        OpenMd2Model(file, characterEditor.project.name, &error), FreeMd2Model);
    if (!model) {
        // The model is found by the character's name: say which file was read.
        char text[256];
        snprintf(text, sizeof text, "%s\nThe model is read from %s in the data folder.", error,
                 file);
        Tell(shellState.mainWindow, text, "MD2 Import Error");
        return false;
    }
    ZD_OBJECT* object = BuildMd2Object(model.get(), &error);
    if (!object) {
        Tell(shellState.mainWindow, error, "MD2 Import Error");
        return false;
    }
    ComputeMd2FrameNormals(model->frameCount, object, model.get());
    LoadProjectSounds();
    memset(characterEditor.project.layers[0].motions, 0,
           sizeof characterEditor.project.layers[0].motions);
    SingleMotion("All", 0, model->frameCount * 10 - 1);
    WriteNewProjectFiles(CHR_ANIM_MRP, ".mrp", false);
    const bool written =
        WriteMd2MorphFiles(characterEditor.project.name, object, model.get(), &error);
    ZD_FreeObject(object);
    if (!written) {
        Tell(shellState.mainWindow, error, "MD2 Import Error");
        return false;
    }
    return true;
}

bool SetUpParticleProject() {
    CommonStart();
    CopyTemplate("particle.anm", ".anm");
    CopyTemplate("particle.zdo", ".zdo");
    if (!EnterProjectFolder()) return false;
    LoadProjectSounds();
    memset(characterEditor.project.layers[0].motions, 0,
           sizeof characterEditor.project.layers[0].motions);
    SingleMotion("Effect", 0, 59);
    WriteNewProjectFiles(CHR_ANIM_ANM, ".anm", false);
    return true;
}

char* PickDataFolder(HWND owner, char* out) {
    char display[MAX_PATH] = "";
    BROWSEINFO info = {};
    info.hwndOwner = GetParent(owner);
    info.pszDisplayName = display;
    info.lpszTitle = "Select folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (!chosen) return nullptr;
    const BOOL got = SHGetPathFromIDList(chosen, out);
    CoTaskMemFree(chosen);
    return got ? out : nullptr;
}

void ShowNewCharacterWizard(HWND owner) {
    DialogBox(shellState.instance, MAKEINTRESOURCE(IDD_NEW_CHARACTER), owner, NewCharacterDlgProc);
}

INT_PTR CALLBACK NewCharacterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        SetDlgItemText(dialog, IDC_CHARACTER_NAME, "");
        SendDlgItemMessage(dialog, IDC_CHARACTER_NAME, EM_LIMITTEXT, PROJECT_NAME_MAX, 0);
        CheckRadioButton(dialog, IDC_TYPE_SKINNED, IDC_TYPE_PARTICLE, IDC_TYPE_SKINNED);
        EnableWindow(GetDlgItem(dialog, IDC_TYPE_ZDM), FALSE);
        characterEditor.pickedFolder[0] = 0;
        SetDlgItemText(dialog, IDC_DATA_FOLDER, characterEditor.pickedFolder);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PICK_DATA_FOLDER: {
            char folder[MAX_PATH] = "";
            if (PickDataFolder(dialog, folder)) {
                snprintf(characterEditor.pickedFolder, sizeof characterEditor.pickedFolder, "%s",
                         folder);
                SetDlgItemText(dialog, IDC_DATA_FOLDER, characterEditor.pickedFolder);
            }
            return TRUE;
        }
        case IDOK: {
            char name[64] = "";
            GetDlgItemText(dialog, IDC_CHARACTER_NAME, name, sizeof name);
            if (!name[0]) {
                Tell(dialog, "You must enter a name for the character", "Creation Error");
                return TRUE;
            }
            if (!ValidCharacterName(name)) {
                Tell(dialog,
                     "The name of a character is 1 to 8 letters, digits, '_' or '-': the "
                     "character's files are named after it.",
                     "Creation Error");
                return TRUE;
            }
            if (!characterEditor.pickedFolder[0]) {
                Tell(dialog, "You must enter a data folder for the character", "Creation Error");
                return TRUE;
            }
            int type = PROJECT_TYPE_SKINNED;
            for (int t = 0; t < (int)std::size(kTypeButtons); ++t)
                if (IsDlgButtonChecked(dialog, kTypeButtons[t]) == BST_CHECKED) type = t;
            // The record is large: the copy kept for a failed set-up lives on the heap.
            const auto kept = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
            snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "%.31s",
                     name);
            snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder,
                     "%.255s", characterEditor.pickedFolder);
            characterEditor.project.type = characterEditor.project.projectFileType = type;
            bool made = true;
            switch (type) {
            case PROJECT_TYPE_SKINNED:
                made = SetUpSkinnedProject();
                break;
            case PROJECT_TYPE_SEGMENTED:
                made = SetUpSegmentedProject();
                break;
            case PROJECT_TYPE_MD2:
                made = SetUpMd2Project();
                break;
            case PROJECT_TYPE_PARTICLE:
                made = SetUpParticleProject();
                break;
            }
            if (!made) {
                characterEditor.project = *kept;
                return TRUE;
            }
            // The view showed the project before: the new one starts with an empty preview
            // (until it is built) and the sounds of its own folder, those that did not load
            // named by the set-up already.
            ResetPreviewScene();
            LoadProjectSounds(false);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

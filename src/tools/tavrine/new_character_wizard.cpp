// The New Character Project wizard and the set-ups of new projects.
#include "tools/tavrine/new_character_wizard.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "platform/win32/dialogs.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "shell/program_entry.h"
#include "tools/scene_view/dialog_fields.h"
#include "tools/scene_view/scene_view.h"
#include "tools/tavrine/character_editor_state.h"
#include "tools/tavrine/character_files.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/md2_import.h"
#include "tools/tavrine/preview_slots.h"

namespace {

// The name as typed, long enough to tell a name that is too long.
struct NEW_CHARACTER_EDITS {
    char name[64];
};
constexpr DIALOG_FIELD kNameField = {.control = IDC_CHARACTER_NAME,
                                     .kind = FIELD_TEXT,
                                     .offset = offsetof(NEW_CHARACTER_EDITS, name),
                                     .size = sizeof NEW_CHARACTER_EDITS::name,
                                     .limit = PROJECT_NAME_MAX,
                                     .readLimit = sizeof NEW_CHARACTER_EDITS::name - 1};
static_assert(DialogFieldValid(kNameField));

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

// Whether the set-up may write every file of the character it writes, those of `extensions`;
// checked before it writes any, so that a refused file leaves the folder as it was. Told to the
// user when not.
bool SetUpFilesWritable(std::initializer_list<const char*> extensions) {
    std::vector<std::string> files;
    for (const char* extension : extensions)
        files.push_back(std::string(characterEditor.project.name) + extension);
    return ProjectFilesWritable(files, "Nothing was changed.");
}

bool EnterProjectFolder() {
    if (SetCurrentDirectory(characterEditor.project.folder)) return true;
    const std::string text = std::string("The data folder cannot be opened: ") + strerror(errno) +
                             ".\n" + characterEditor.project.folder;
    Tell(shellState.mainWindow, text.c_str(), "Creation Error");
    return false;
}

// The project file, the layer's motion script with no events, layer 0's files and the script;
// false at the first file that could not be written (the writer told the user why).
bool WriteNewProjectFiles(int animationType, const char* animationExtension, bool skinned) {
    char file[48];
    NameFile(file, ".cpj");
    if (!WriteProjectFile(file)) return false;
    ClearLayerEvents();
    NameFile(file, ".mot");
    if (!WriteMotionScript(file, characterEditor.project.currentLayer)) return false;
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
    return WriteCharacterScript(file);
}

// The source files of motions matching the pattern in the current folder whose names cannot name
// a motion, with the reason: they would not come back whole from the motion files. Told to the
// user; false when there are any.
bool MotionFilesNameMotions(const char* pattern) {
    std::string refused;
    for (const std::string& file : ListMatchingNames(pattern)) {
        const std::string motion = file.substr(0, file.size() > 4 ? file.size() - 4 : 0);
        const std::string why =
            NameRefusal("The name of a motion", motion, PROJECT_MOTION_NAME_MAX);
        if (!why.empty()) refused += "\n" + file + ": " + why;
    }
    if (refused.empty()) return true;
    const std::string text = "These motion files cannot name a motion of the character, whose "
                             "motions are named after their files:" +
                             refused + "\nRename them; nothing was written.";
    Tell(shellState.mainWindow, text.c_str(), "Creation Error");
    return false;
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

// Copies a template of the start folder into the project folder under the character's name;
// false (told with the reason) when it could not. The project folder is current again after.
bool CopyTemplate(const char* templateName, const char* extension) {
    const std::string target = std::string(characterEditor.project.folder) + "/" +
                               characterEditor.project.name + extension;
    ZD_SwitchToStartPath();
    const bool copied = CopyFile(templateName, target.c_str(), FALSE);
    const int error = errno;
    SetCurrentDirectory(characterEditor.project.folder);
    // A copy written but not kept (a full disk) is the set's failure, which the wizard tells.
    if (copied || (ZdReplacementSetOpen() && !ZdReplacementSetFailure().empty())) return copied;
    // A link is named by the file it leads to, the one the copy was to replace.
    const std::string text =
        std::string("Could not copy ") + templateName + " as " +
        TargetFailure((characterEditor.project.name + std::string(extension)).c_str(), error);
    Tell(shellState.mainWindow, text.c_str(), "File Creation Error");
    return false;
}

// The files of the character `name` of this type that the set-up writes, and those Build
// Character writes, by extension.
std::vector<std::string> FilesOfNewCharacter(int type) {
    std::vector<std::string> extensions = {".cpj", ".scr", ".mot", ".fm", ".zdt", ".chr"};
    switch (type) {
    case PROJECT_TYPE_SKINNED:
        extensions.push_back(".anb");
        break;
    case PROJECT_TYPE_SEGMENTED:
        extensions.push_back(".anm");
        break;
    case PROJECT_TYPE_MD2:
        extensions.insert(extensions.end(), {".mrp", ".zdo"});
        break;
    case PROJECT_TYPE_PARTICLE:
        extensions.insert(extensions.end(), {".anm", ".zdo"});
        break;
    }
    return extensions;
}

// Whether the user lets the new character write over files of the folder that it would replace;
// true when there are none.
bool MayReplaceFiles(HWND dialog, const char* folder, const char* name, int type) {
    std::string found;
    for (const std::string& extension : FilesOfNewCharacter(type)) {
        const std::string file = std::string(name) + extension;
        if (PathExists((std::string(folder) + "/" + file).c_str()))
            found += (found.empty() ? "" : ", ") + file;
    }
    if (found.empty()) return true;
    const std::string text = std::string("The folder ") + folder +
                             " already holds files of a character named " + name + ": " + found +
                             ".\nThe new character writes its own files in their place, now or "
                             "when it is built. Replace them?";
    return MessageBox(dialog, text.c_str(), "New Character Project", MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

} // namespace

const ZdDialogTemplate newCharacterDialogTemplate = {IDD_NEW_CHARACTER,
                                                     DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                                         WS_SYSMENU,
                                                     0,
                                                     0,
                                                     0,
                                                     197,
                                                     159,
                                                     "New Character Project",
                                                     "MS Sans Serif",
                                                     8,
                                                     kNewCharacterItems};

bool SetUpSkinnedProject() {
    CommonStart();
    if (!EnterProjectFolder() || !MotionFilesNameMotions("*.ZDB") ||
        !SetUpFilesWritable({".cpj", ".mot", ".scr"}))
        return false;
    ScanBoneMotions();
    LoadProjectSounds();
    return WriteNewProjectFiles(CHR_ANIM_ANB, ".anb", true);
}

bool SetUpSegmentedProject() {
    CommonStart();
    if (!EnterProjectFolder() || !MotionFilesNameMotions("*.3DS") ||
        !SetUpFilesWritable({".cpj", ".mot", ".scr"}))
        return false;
    Scan3dsMotions();
    LoadProjectSounds();
    return WriteNewProjectFiles(CHR_ANIM_ANM, ".anm", false);
}

bool SetUpMd2Project() {
    CommonStart();
    if (!EnterProjectFolder() || !SetUpFilesWritable({".cpj", ".mot", ".scr", ".mrp", ".zdo"}))
        return false;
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
    const bool written =
        WriteNewProjectFiles(CHR_ANIM_MRP, ".mrp", false) &&
        WriteMd2MorphFiles(characterEditor.project.name, object, model.get(), &error);
    ZD_FreeObject(object);
    // A file that could not be written is the set's failure, which the wizard tells.
    if (!written && error[0] && (!ZdReplacementSetOpen() || ZdReplacementSetFailure().empty()))
        Tell(shellState.mainWindow, error, "MD2 Import Error");
    return written;
}

bool SetUpParticleProject() {
    CommonStart();
    if (!EnterProjectFolder() || !SetUpFilesWritable({".anm", ".zdo", ".cpj", ".mot", ".scr"}) ||
        !CopyTemplate("particle.anm", ".anm") || !CopyTemplate("particle.zdo", ".zdo"))
        return false;
    LoadProjectSounds();
    memset(characterEditor.project.layers[0].motions, 0,
           sizeof characterEditor.project.layers[0].motions);
    SingleMotion("Effect", 0, 59);
    return WriteNewProjectFiles(CHR_ANIM_ANM, ".anm", false);
}

namespace {
// Opens the browser at the folder picked so far, when there is one.
int CALLBACK SelectPickedFolder(HWND browser, UINT message, LPARAM, LPARAM) {
    if (message == BFFM_INITIALIZED && characterEditor.pickedFolder[0])
        SendMessage(browser, BFFM_SETSELECTION, TRUE, (LPARAM)characterEditor.pickedFolder);
    return 0;
}
} // namespace

char* PickDataFolder(HWND owner, char* out) {
    char display[MAX_PATH] = "";
    BROWSEINFO info = {};
    info.hwndOwner = GetParent(owner);
    info.pszDisplayName = display;
    info.lpszTitle = "Select folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    // Shown again (a second Pick, or Return held down as the browser closed and pressing the
    // button once more), the browser starts at the folder picked: answered at once, it gives
    // that folder again rather than the one it would otherwise open in.
    info.lpfn = SelectPickedFolder;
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
    case WM_INITDIALOG: {
        const NEW_CHARACTER_EDITS empty = {};
        ShowDialogField(dialog, kNameField, &empty);
        CheckRadioButton(dialog, IDC_TYPE_SKINNED, IDC_TYPE_PARTICLE, IDC_TYPE_SKINNED);
        EnableWindow(GetDlgItem(dialog, IDC_TYPE_ZDM), FALSE);
        characterEditor.pickedFolder[0] = 0;
        SetDlgItemText(dialog, IDC_DATA_FOLDER, characterEditor.pickedFolder);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_PICK_DATA_FOLDER: {
            char folder[MAX_PATH] = "";
            if (PickDataFolder(dialog, folder) &&
                strlen(folder) >= sizeof characterEditor.project.folder) {
                // The chooser gives at most MAX_PATH - 1 characters: a longer path arrives cut.
                char text[MAX_PATH + 200];
                snprintf(text, sizeof text,
                         "This folder cannot hold a character: %s. A character project keeps "
                         "folder paths of at most %zu characters.\n%s",
                         strerror(ENAMETOOLONG), sizeof characterEditor.project.folder - 1, folder);
                Tell(dialog, text, "Creation Error");
            } else if (folder[0]) {
                snprintf(characterEditor.pickedFolder, sizeof characterEditor.pickedFolder, "%s",
                         folder);
                SetDlgItemText(dialog, IDC_DATA_FOLDER, characterEditor.pickedFolder);
            }
            return TRUE;
        }
        case IDOK: {
            NEW_CHARACTER_EDITS typed = {};
            ReadDialogFields(dialog, {&kNameField, 1}, &typed, "Creation Error"); // any text
            const char* name = typed.name;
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
            if (!MayReplaceFiles(dialog, characterEditor.pickedFolder, name, type)) return TRUE;
            // The record is large: the copy kept for a failed set-up lives on the heap.
            const auto kept = std::make_unique<CHARACTER_PROJECT>(characterEditor.project);
            char previousFolder[MAX_PATH] = "";
            GetCurrentDirectory(sizeof previousFolder, previousFolder);
            // The set-up starts from the tables of a fresh start: a texture or material the
            // project shown before left (a skin of the same name, the first texture of the
            // table) would otherwise find its way into what the set-up writes.
            const bool shown = sceneView.instances[0].character != nullptr;
            ResetPreviewScene();
            // Every field of the new project starts from its default, whatever the project
            // before it held.
            ClearCharacterProject();
            snprintf(characterEditor.project.name, sizeof characterEditor.project.name, "%.31s",
                     name);
            snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder,
                     "%.255s", characterEditor.pickedFolder);
            characterEditor.project.type = characterEditor.project.projectFileType = type;
            bool made = true;
            {
                // The character's files take their places together once all are written, or
                // none does: the files of the folder stay as they were.
                ZdReplacementSetScope set;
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
                made = set.Finish(made) && made;
            }
            if (!made) {
                // A file that failed is told here, once; the set-ups told every other failure.
                const std::string failure = WriteFailureText("Nothing was changed.");
                if (!failure.empty())
                    Tell(shellState.mainWindow, failure.c_str(), "File Creation Error");
                characterEditor.project = *kept;
                ShowOpenProjectAgain(previousFolder, "", shown);
                return TRUE;
            }
            if (const std::string kept = ZdKeptOldFilesText(); !kept.empty())
                Tell(shellState.mainWindow, kept.c_str(), "New Character");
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

// Object files, instances and saving.
#include "tools/morvane/object_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "chars/character.h"
#include "chars/character_types.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/textures/texture_table.h"
#include "engine/zdo_reader.h"
#include "import/import_state.h"
#include "import/importer_3ds.h"
#include "import/lwo_importer.h"
#include "import/lws_importer.h"
#include "import/object_fixups.h"
#include "import/zdo_writer.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "shell/file_chooser.h"
#include "shell/program_entry.h"
#include "tools/morvane/edit_textures.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/material_dialog.h"
#include "tools/morvane/object_editor_main.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/save_failure.h"
#include "tools/morvane/scene_manager.h"
#include "tools/morvane/shader_model.h"
#include "tools/scene_view/background_fog.h"
#include "tools/scene_view/dialog_fields.h"

namespace {

constexpr ZdDialogItem kImportSettingsItems[] = {
    DlgLText("Scale Factor:", IDC_STATIC, 7, 9, 50, 8),
    DlgEditText(IDC_IMPORT_SCALE, 60, 7, 60, 12, ES_AUTOHSCROLL),
    DlgLText("Format:", IDC_STATIC, 7, 27, 50, 8),
    DlgComboBox(IDC_IMPORT_FORMAT, 60, 25, 60, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    DlgAutoCheckBox("Import Textures", IDC_IMPORT_TEXTURES, 7, 44, 113, 10),
    DlgDefPushButton("OK", IDOK, 15, 62, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 70, 62, 50, 14),
};

constexpr ZdDialogItem kSaveOptionsItems[] = {
    DlgAutoCheckBox("Save with ZD Software Pipeline Data only", IDC_SAVE_SOFTWARE_ONLY, 7, 7, 170,
                    10),
    DlgAutoCheckBox("Save with D3D Vertex Buffer Data only", IDC_SAVE_HARDWARE_ONLY, 7, 22, 170,
                    10),
    DlgDefPushButton("OK", IDOK, 72, 40, 50, 14),
    DlgPushButton("Cancel", IDCANCEL, 127, 40, 50, 14),
};

// What Import Settings reads back: the Scale Factor.
struct IMPORT_SETTINGS_EDITS {
    float scale;
};

// A scale outside this range leaves a model too small to see or too large to draw (its
// coordinates pass what the view and the object file hold).
#define IMPORT_SCALE_LOW 0.001
#define IMPORT_SCALE_HIGH 1000.0
constexpr DIALOG_FIELD kImportSettingsFields[] = {
    {.control = IDC_IMPORT_SCALE,
     .kind = FIELD_REAL,
     .offset = offsetof(IMPORT_SETTINGS_EDITS, scale),
     .label = "The Scale Factor",
     .format = "%4.2f",
     .low = IMPORT_SCALE_LOW,
     .high = IMPORT_SCALE_HIGH,
     .limit = 15,
     .readLimit = 19},
};
static_assert(DialogFieldsValid(kImportSettingsFields));

// The texture formats of Import Settings, in list order.
constexpr const char* kImportFormats[] = {"JPG", "PCX", "TGA", "DDS", "BMP"};

constexpr char kMeshFilter[] = "ZDO Files (*.zdo)\0*.zdo\0"
                               "CHR Files (*.chr)\0*.chr\0"
                               " 3DS Files (*.3ds)\0*.3ds\0"
                               "LWO Files (*.lwo)\0*.lwo\0"
                               "LWS Files (*.lws)\0*.lws\0";
constexpr char kZdoFilter[] = "ZDO Files (*.zdo)\0*.zdo\0";
constexpr char kLightFilter[] = "LGT Files (*.lgt)\0*.lgt\0";

// The importers of the model formats, by extension in any case.
enum ModelKind { kNoModel, kZdo, k3ds, kLwo, kLws, kCharacter };

ModelKind KindOfExtension(const char* extension) {
    struct Entry {
        const char* extension;
        ModelKind kind;
    };
    static constexpr Entry kKinds[] = {
        {".ZDO", kZdo}, {".3DS", k3ds}, {".LWO", kLwo}, {".LWS", kLws}, {".CHR", kCharacter}};
    for (const Entry& entry : kKinds)
        if (strcasecmp(extension, entry.extension) == 0) return entry.kind;
    return kNoModel;
}

// A message box over the main window.
void Report(const char* text, const char* caption) {
    MessageBox(shellState.mainWindow, text, caption, MB_OK | MB_ICONEXCLAMATION);
}

// A file that could not be read or written: the editor's message, the file as the user named it
// (the caption, such as the slot's path, is cut short in a narrow box) and the reason.
void ReportFailedLoad(const char* message, const char* reason, const char* file,
                      const char* caption) {
    char text[1024];
    if (reason && reason[0])
        snprintf(text, sizeof(text), "%s\n%s\n%s", message, file, reason);
    else
        snprintf(text, sizeof(text), "%s\n%s", message, file);
    Report(text, caption);
}

// A model that opened without a triangle draws nothing: the user is told why the view stays
// empty, with what usually causes it for the kind of file.
void ReportNoTriangles(ModelKind kind, const char* file, const char* caption) {
    const char* why = "The file holds no faces.";
    if (kind == kLwo || kind == kLws)
        why = "Only LightWave face polygons become triangles: subdivision patches, curves, "
              "bones and other polygon kinds are not imported.";
    else if (kind == k3ds)
        why = "The file holds no triangle mesh with faces (lights, cameras or empty meshes "
              "only).";
    ReportFailedLoad("The model opened, but it has no triangles to draw:", why, file, caption);
}

// Makes the folder of a path current (the drive is not changed). A folder removed since the
// document was opened gives way to its nearest parent that is there (or the user's home), so that
// a chooser started from it never shows the root.
void SwitchToFolderOf(const char* path) {
    char drive[_MAX_DRIVE], folder[_MAX_DIR];
    _splitpath(path, drive, folder, nullptr, nullptr);
    if (folder[0]) EnterNearestFolder(folder);
}

// Whether a folder of that name is there.
bool IsFolder(const char* folder) {
    const DWORD attributes = GetFileAttributes(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The imported object's last key frame, or 0 when it is not animated.
int LastFrameOf(const ZD_OBJECT* object) {
    return object->lastKeyFrame > 0 ? object->lastKeyFrame : 0;
}

// The steps every imported model (not a ZDO file) goes through once loaded.
void FinishImportedObject(ZD_OBJECT* object, bool faceFlags) {
    ZD_MakePaletteMaterials();
    if (faceFlags) ZD_SetFaceFlags(object, 2, ZD_FACE_FLAGS_SET);
    ZD_CalcFaceNormals(object);
    ZD_CalcVertexNormals(object);
    UpdateSegmentNormalFlags(object);
}

// The material of the model's first face; without one (a character), the first material the
// load added, else the first of the table.
int32_t FirstMaterialOf(const ZD_OBJECT* object, int32_t materialsBefore) {
    for (int s = 0; object && s < object->segmentCount; ++s)
        if (object->segments[s].faceCount > 0) return object->segments[s].faces[0].material;
    return materialsBefore < zdMaterials.materialCount ? materialsBefore : 0;
}

// The material flags that make a segment turn its normals at draw time.
bool NeedsNormals(int firstMaterial, int secondMaterial) {
    const ZD_MATERIAL* materials = zdMaterials.materials;
    const int count = zdMaterials.materialCount;
    if (firstMaterial < count && materials[firstMaterial].envMap[0]) return true;
    if (secondMaterial < count &&
        (materials[secondMaterial].envMap[0] || materials[secondMaterial].specularPower != 0.0f))
        return true;
    return false;
}

// Runs a modal dialog of the editor's resources over the main window.
INT_PTR RunModal(int id, DLGPROC procedure) {
    return DialogBox(shellState.instance, MAKEINTRESOURCE(id), shellState.mainWindow, procedure);
}

// The ZDO file of the current object: the Save Options dialog, then the writer; a failure is
// reported. A cancelled dialog writes nothing.
void SaveCurrentObject(const char* name) {
    if (RunModal(IDD_SAVE_OPTIONS, SaveOptionsDlgProc) != IDOK) return;
    ZD_OBJECT* object = sceneView.objectFiles[sceneView.currentObjectSlot].object;
    // The writer touches no file before it has checked that the object makes a file the reader
    // takes: then it says what the file could not hold, else the system says why.
    errno = 0;
    // One set, so that whatever the save writes takes its place together or not at all.
    ZdReplacementSetScope set;
    if (SaveZDO(name, object, editor.saveOption) && set.Finish()) {
        if (const std::string kept = ZdKeptOldFilesText(); !kept.empty())
            MessageBox(shellState.mainWindow, kept.c_str(), "Save", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    const int error = errno;
    std::string reason;
    std::string file;
    if (ZD_ZDOSaveError()[0]) {
        // The object, not the disk: the file as the user named it.
        reason = ZD_ZDOSaveError();
        char path[MAX_PATH + 16];
        file = AbsolutePath(name, path, sizeof(path)) ? path : name;
    } else {
        // The file that could not be written, links followed: a full or read-only disk is the
        // one that file lies on.
        const SAVE_FAILURE failure = DescribeSaveFailure(name, error);
        reason = SaveFailureReason(failure, "The object cannot be saved.");
        file = failure.shown;
        // The reason stands on a line of its own, as a sentence.
        if (!reason.empty()) reason[0] = (char)toupper((unsigned char)reason[0]);
    }
    reason += "\n" + ZdUnchangedText("Nothing was changed.");
    ReportFailedLoad("Could not save the ZDO file", reason.c_str(), file.c_str(), name);
}

} // namespace

OBJECT_FILE_SLOT* CurrentObjectFile() {
    const int32_t slot = sceneView.currentObjectSlot;
    if (slot < 0 || slot >= MAX_OBJECT_FILES) return nullptr;
    OBJECT_FILE_SLOT& file = sceneView.objectFiles[slot];
    return file.kind == OBJECT_FILE_OBJECT ? &file : nullptr;
}

ZD_OBJECT* CurrentModel() {
    OBJECT_FILE_SLOT* file = CurrentObjectFile();
    return file ? file->object : nullptr;
}

extern const ZdDialogTemplate importSettingsDialogTemplate = {IDD_IMPORT_SETTINGS,
                                                              DS_MODALFRAME | WS_POPUP | WS_CAPTION,
                                                              0,
                                                              0,
                                                              0,
                                                              127,
                                                              83,
                                                              "Import Settings",
                                                              "MS Sans Serif",
                                                              8,
                                                              kImportSettingsItems};
extern const ZdDialogTemplate saveOptionsDialogTemplate = {IDD_SAVE_OPTIONS,
                                                           DS_MODALFRAME | WS_POPUP | WS_CAPTION |
                                                               WS_SYSMENU,
                                                           0,
                                                           0,
                                                           0,
                                                           184,
                                                           61,
                                                           "Save Options",
                                                           "MS Sans Serif",
                                                           8,
                                                           kSaveOptionsItems};

bool AbsolutePath(const char* path, char* out, size_t size) {
    const bool absolute = path[0] == '/' || path[0] == '\\' ||
                          (path[0] && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
    if (absolute) return (size_t)snprintf(out, size, "%s", path) < size;
    char folder[MAX_PATH] = "";
    if (!GetCurrentDirectory(sizeof(folder), folder)) return false;
    return (size_t)snprintf(out, size, "%s/%s", folder, path) < size;
}

namespace {

// A line that stands for the names that no longer fit the list.
constexpr char kMoreTextures[] = "...\n";

// Notes a texture of the model being opened that did not load (missing, a folder, an image the
// readers refuse) in the editor's list, one name a line, once each.
void NoteUnloadedTexture(const char* fileName) {
    char* list = editor.unloadedTextures;
    const size_t used = strlen(list);
    // Compared whole: "sing.tga" is not "missing.tga".
    const std::string line = std::string(fileName ? fileName : "") + "\n";
    if (("\n" + std::string(list)).find("\n" + line) != std::string::npos) return;
    const size_t room = sizeof(editor.unloadedTextures) - sizeof(kMoreTextures);
    if (used + line.size() <= room) {
        memcpy(list + used, line.c_str(), line.size() + 1);
    } else if (strstr(list, kMoreTextures) == nullptr) {
        memcpy(list + used, kMoreTextures, sizeof(kMoreTextures));
    }
}

int LoadTextureNotingFailures(const char* fileName) {
    const int index = editor.openTextureLoader(fileName);
    if (index < 0 || index >= zdTextures.textureCapacity) NoteUnloadedTexture(fileName);
    return index;
}

int LoadObjectFile(const char* path);

} // namespace

int OpenObjectFile(const char* path) {
    // Every texture load of the importers and readers goes through the driver table.
    editor.unloadedTextures[0] = 0;
    editor.openTextureLoader = zdDriver.ZDGFX_LoadTexture;
    if (editor.openTextureLoader) zdDriver.ZDGFX_LoadTexture = LoadTextureNotingFailures;
    const int slot = LoadObjectFile(path);
    if (editor.openTextureLoader) zdDriver.ZDGFX_LoadTexture = editor.openTextureLoader;
    editor.openTextureLoader = nullptr;
    if (slot >= 0 && editor.unloadedTextures[0]) {
        const std::string text =
            "These textures of the model could not be loaded; a save keeps their names:\n" +
            std::string(editor.unloadedTextures);
        Report(text.c_str(), sceneView.objectFiles[slot].path);
    }
    editor.unloadedTextures[0] = 0;
    return slot;
}

namespace {

int LoadObjectFile(const char* path) {
    snprintf(sceneView.currentFilePath, sizeof(sceneView.currentFilePath), "%s", path);
    char modelPath[MAX_PATH];
    char slotPath[sizeof(OBJECT_FILE_SLOT::path)];
    if (strlen(path) >= sizeof(slotPath) || !AbsolutePath(path, modelPath, sizeof(modelPath)) ||
        strlen(modelPath) >= sizeof(slotPath)) {
        Report("The file's path is too long to open", path);
        return -1;
    }
    // The slot keeps the path with the case the file has on disk: it titles messages and names
    // the ZDO file a save proposes, which on a case-sensitive file system would otherwise be a
    // second file beside the user's. On a drive that ignores case the name typed finds the file
    // as it is typed: the folder's entry gives the case the file has.
    const std::string onDisk = PathExists(modelPath) ? StoredPath(modelPath) : modelPath;
    if (onDisk.size() >= sizeof(slotPath)) {
        Report("The file's path is too long to open", path);
        return -1;
    }
    memcpy(slotPath, onDisk.c_str(), onDisk.size() + 1);
    char extension[_MAX_EXT];
    _splitpath(slotPath, nullptr, nullptr, nullptr, extension);
    // Textures that a model names lie beside it.
    SwitchToFolderOf(slotPath);
    GetCurrentDirectory(sizeof(sceneView.openFolder), sceneView.openFolder);

    const ModelKind kind = KindOfExtension(extension);
    if (kind == kNoModel) return -1;
    // A texture dialog may have left the load options at another stage or format.
    ZD_SetTextureStage(0);
    ZD_SetTextureFormat(0);
    ZD_SetTextureMultiFlag(0);
    // A cancelled Import Settings opens nothing, and leaves the settings the next LightWave
    // object uses as they were.
    const float scaleBefore = editor.importScale;
    const int32_t optionBefore = editor.importOption;
    if (kind == k3ds || kind == kLws) {
        // Only the scale and the texture format of the dialog count for a scene.
        editor.importOption = kind == k3ds ? ZD_IMPORT_NO_TEXTURE_MAPS : 0;
        const INT_PTR answer = RunModal(IDD_IMPORT_SETTINGS, ImportSettingsDlgProc);
        if (kind == kLws) editor.importOption = 0;
        if (answer != IDOK) {
            editor.importScale = scaleBefore;
            editor.importOption = optionBefore;
            return -1;
        }
    } else if (kind != kLwo) {
        editor.importOption = 0;
    }
    const int slot = FindFreeObjectSlot();
    if (slot < 0) return -1;
    sceneView.currentObjectSlot = slot;
    OBJECT_FILE_SLOT& file = sceneView.objectFiles[slot];

    if (kind == kCharacter) {
        char name[_MAX_FNAME];
        SlotFileName(slotPath, name);
        const int type = CHR_LoadCharacterType(name);
        if (type < 0) {
            ReportFailedLoad("Could not open the character package", chrLoadError.message,
                             modelPath, slotPath);
            return -1;
        }
        file.kind = OBJECT_FILE_CHARACTER;
        memcpy(file.path, slotPath, sizeof(file.path));
        file.characterType = type;
    } else {
        ZD_OBJECT* object = nullptr;
        const char* failure = nullptr;
        // A model names its textures one by one beside it, often in another case than they have
        // there or not there at all: the folder is read once for them all.
        ZdFolderListing* modelFolder = ZdHoldFolderListing(".");
        switch (kind) {
        case kZdo:
            object = LoadZDO(modelPath, 0);
            failure = "Cannot open file";
            break;
        case k3ds:
            object = ZD_Load3DS(modelPath, editor.importScale, editor.importOption);
            failure = "Could not open the 3DS file";
            break;
        case kLwo:
            object = ZD_LoadLWO(modelPath, editor.importScale, editor.importOption);
            failure = "Could not open the LWO file";
            break;
        default:
            object = ZD_LoadLWS(modelPath, editor.importScale, 0);
            failure = "Could not open the LWS file";
            break;
        }
        ZdReleaseFolderListing(modelFolder);
        if (!object) {
            ReportFailedLoad(failure, kind == kZdo ? ZD_ZDOLoadError() : ZD_ImportError(),
                             modelPath, slotPath);
            return -1;
        }
        file.kind = OBJECT_FILE_OBJECT;
        memcpy(file.path, slotPath, sizeof(file.path));
        file.object = object;
        if (kind != kZdo) FinishImportedObject(object, kind == k3ds);
        if (ZD_CountObjectFaces(object) == 0) ReportNoTriangles(kind, modelPath, slotPath);
        editor.lastFrame = LastFrameOf(object);
        ClearMotionList();
    }

    editor.sceneCamera = ZD_GetCameraList();
    ZD_CAMERA* camera = editor.sceneCamera;
    if (camera && camera->keyCount > 0 && camera->keys &&
        camera->keys[camera->keyCount - 1].frame > editor.lastFrame)
        editor.lastFrame = camera->keys[camera->keyCount - 1].frame;
    return slot;
}

} // namespace

void RemoveCurrentObject() {
    OBJECT_FILE_SLOT& file = sceneView.objectFiles[sceneView.currentObjectSlot];
    if (file.object) ZD_FreeObject(file.object);
    file.object = nullptr;
    if (file.kind == OBJECT_FILE_CHARACTER) CHR_FreeCharacterType(file.characterType);
    file.kind = OBJECT_FILE_EMPTY;
}

void UpdateSegmentNormalFlags(ZD_OBJECT* object) {
    if (!object) return;
    for (int s = 0; s < object->segmentCount; ++s) {
        ZD_SEGMENT& segment = object->segments[s];
        segment.flags &= ~(uint32_t)ZD_SEGMENT_TURN_NORMALS;
        for (int f = 0; f < segment.faceCount; ++f)
            if (NeedsNormals(segment.faces[f].material, segment.faces[f].material2)) {
                segment.flags |= ZD_SEGMENT_TURN_NORMALS;
                break;
            }
    }
}

void UpdateAllSegmentNormalFlags() {
    for (OBJECT_FILE_SLOT& file : sceneView.objectFiles)
        if (file.kind == OBJECT_FILE_OBJECT) UpdateSegmentNormalFlags(file.object);
}

void LoadMeshFile() {
    char name[256] = "";
    if (!ChooseFile(shellState.mainWindow, name, "Load Mesh File", kMeshFilter) || !name[0]) return;
    const int slot = FindFreeInstanceSlot();
    if (slot < 0) return;
    sceneView.currentInstance = slot;
    const int32_t materialsBefore = zdMaterials.materialCount;
    if (OpenObjectFile(name) < 0) return;

    CreateInstanceFromObject();
    INSTANCE_SLOT& instance = sceneView.instances[slot];
    instance.motion = 0;
    memset(instance.angle, 0, sizeof(instance.angle));
    memset(instance.spin, 0, sizeof(instance.spin));
    // An instance that could not be made does not hold its slot.
    if (!instance.used) {
        Report("Could not place the opened file in the scene", sceneView.currentFilePath);
        return;
    }
    if (sceneView.objectFiles[sceneView.currentObjectSlot].kind == OBJECT_FILE_CHARACTER) {
        FillMotionList();
        CHR_SetMotion(instance.character, instance.motion);
        CHR_AnimateCharacter(instance.character, 1);
        SendMessage(sceneView.motionCombo, CB_SETCURSEL, (WPARAM)instance.motion, 0);
    }

    sceneView.frame = 0.0f;
    ShowFrameRange();
    sceneView.paused = 1;

    // Edit Materials opens on the opened model's material, not on one loaded before it (the
    // light icon's, at the start).
    editor.currentMaterial = FirstMaterialOf(CurrentModel(), materialsBefore);
    editor.currentStage = 0;
    RefillEditMaterialDialog();
    if (sceneView.backgroundTexture >= 0) ReloadBackgroundTexture();

    RefillSceneManager();
    RefillEditTexturesDialog();
    RefillProgressiveMeshDialog();
    // An open Edit Lights shows the cleared lights and the icon's scale for the new model.
    editor.currentLight = 0;
    editor.moveLights = MOUSE_MOVES_CAMERA;
    editor.recalculateLighting = 0;
    CreateLightIcon();

    ResetViewCamera();
}

void NewScene() {
    zdImport.materialBase = 0;
    FreeAllSlots();
    ObjectEditorShutdownSoundAndCharacters();
    CloseEditingDialogs();
    ObjectEditorInitSoundAndCharacters();

    // The icon's materials and the texture and material indices the editor keeps point into the
    // tables freed here.
    FreeLightIcon();
    editor.recalculateLighting = 0;
    zdDriver.ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    ZD_InitMaterials(1);
    zdDriver.ZDGFX_InitTextures(1);
    // The cameras the opens listed and the shaders their materials named are the scene's too:
    // a save writes the last camera of the engine's list, and the shader of a material's name
    // that was made first.
    while (ZD_CAMERA* camera = ZD_GetCameraList()) ZD_DeleteCamera(camera);
    editor.sceneCamera = nullptr;
    // The engine's view is the user camera's again, not the one of a camera just freed.
    if (sceneView.userCamera) ZD_SetCamera(sceneView.userCamera);
    FreeAllShaders();
    // As at start-up, the light icon's materials come first in the new tables: a save of every
    // material lists them in the order a fresh start gives. The lights keep their settings.
    ReloadLightIcon();
    sceneView.backgroundTexture = -1;
    editor.currentMaterial = 0;
    editor.currentStage = 0;
    editor.currentTexture = 0;
    sceneView.backgroundMode = BACKGROUND_COLOUR;
    // Nothing is left to animate: the trackbar no longer offers the removed object's frames.
    editor.lastFrame = 0;
    sceneView.frame = 0.0f;
    ShowFrameRange();
    ClearMotionList();
    RefillProgressiveMeshDialog();
    FitUserCameraNear();
}

namespace {

// The name of the current object's file with the ZDO extension, without its folder; false when
// no object is current.
bool ZdoNameOfCurrentObject(char* output, size_t size) {
    OBJECT_FILE_SLOT* file = CurrentObjectFile();
    if (!file) return false;
    char name[_MAX_FNAME];
    _splitpath(file->path, nullptr, nullptr, name, nullptr);
    snprintf(output, size, "%s.zdo", name);
    return true;
}

} // namespace

void SaveObject() {
    char name[_MAX_FNAME + 8];
    if (!ZdoNameOfCurrentObject(name, sizeof(name))) return;
    // The whole path beside the model, never a bare name in whatever folder is current: with
    // the model's folder gone that would be another folder, the program's own at worst.
    const OBJECT_FILE_SLOT* file = CurrentObjectFile();
    char folder[_MAX_DIR];
    _splitpath(file->path, nullptr, folder, nullptr, nullptr);
    char output[sizeof(file->path) + _MAX_FNAME + 8];
    snprintf(output, sizeof(output), "%s%s", folder, name);
    if (!folder[0] || !IsFolder(folder)) {
        ReportFailedLoad("Could not save the ZDO file",
                         "The model's folder is not there any more: it was moved, renamed or "
                         "removed after the model was opened. Nothing was saved; use Save As to "
                         "choose another place.",
                         output, name);
        return;
    }
    SaveCurrentObject(output);
}

void SaveObjectAs() {
    char name[_MAX_FNAME + 8];
    if (!ZdoNameOfCurrentObject(name, sizeof(name))) return;
    // The chooser opens in the model's folder and offers its name.
    SwitchToFolderOf(CurrentObjectFile()->path);
    if (!ChooseSaveFile(shellState.mainWindow, name, "Save As ZDO file", kZdoFilter)) return;
    SaveCurrentObject(name);
}

void SaveLightFile() {
    SwitchToFolderOf(sceneView.currentFilePath);
    char name[256];
    snprintf(name, sizeof(name), "%s", editor.lightFileName);
    if (!ChooseSaveFile(shellState.mainWindow, name, "Save Light File", kLightFilter)) return;
    WriteLightFile(name);
}

void LoadLightFile() {
    char name[256] = "";
    if (!ChooseFile(shellState.mainWindow, name, "Load Light File", kLightFilter) || !name[0])
        return;
    memcpy(editor.lightFileName, name, sizeof(editor.lightFileName));
    ReadLightFile(name);
}

INT_PTR CALLBACK ImportSettingsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        HWND formats = GetDlgItem(dialog, IDC_IMPORT_FORMAT);
        for (const char* format : kImportFormats)
            SendMessage(formats, CB_ADDSTRING, 0, (LPARAM)format);
        SendMessage(formats, CB_SETCURSEL, 0, 0);
        editor.importScale = 1.0f;
        const IMPORT_SETTINGS_EDITS shown = {editor.importScale};
        ShowDialogFields(dialog, kImportSettingsFields, &shown);
        CheckDlgButton(dialog, IDC_IMPORT_TEXTURES, BST_UNCHECKED);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_IMPORT_TEXTURES:
            editor.importOption =
                IsDlgButtonChecked(dialog, IDC_IMPORT_TEXTURES) ? 0 : ZD_IMPORT_NO_TEXTURE_MAPS;
            return TRUE;
        case IDOK: {
            // A scale that is no number, or one that leaves nothing to draw, keeps the dialog
            // open with the field and its range named.
            IMPORT_SETTINGS_EDITS typed = {editor.importScale};
            if (!ReadDialogFields(dialog, kImportSettingsFields, &typed, "Import Settings"))
                return TRUE;
            editor.importScale = typed.scale;
            const LRESULT format =
                SendDlgItemMessage(dialog, IDC_IMPORT_FORMAT, CB_GETCURSEL, 0, 0);
            if (format >= 0 && format < (LRESULT)std::size(kImportFormats))
                memcpy(zdImport.textureExtension, kImportFormats[format], 4);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: // Cancel, Escape or the close box
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

INT_PTR CALLBACK SaveOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: {
        const ZD_OBJECT* object = sceneView.objectFiles[sceneView.currentObjectSlot].object;
        const bool hardware = object && object->tnl;
        const bool software = object && object->segmentCount > 0 && object->segments[0].vertices;
        EnableWindow(GetDlgItem(dialog, IDC_SAVE_HARDWARE_ONLY), hardware);
        EnableWindow(GetDlgItem(dialog, IDC_SAVE_SOFTWARE_ONLY), software);
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            const bool software = IsDlgButtonChecked(dialog, IDC_SAVE_SOFTWARE_ONLY);
            const bool hardware = IsDlgButtonChecked(dialog, IDC_SAVE_HARDWARE_ONLY);
            editor.saveOption = software && !hardware   ? ZD_SAVE_SOFTWARE
                                : hardware && !software ? ZD_SAVE_HARDWARE
                                                        : ZD_SAVE_BOTH;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        // Cancel, Escape or the close box: nothing is saved.
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

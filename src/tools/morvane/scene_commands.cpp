// Save Scene, Load Scene and the instances of a loaded scene.
#include "tools/morvane/scene_commands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "chars/character.h"
#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "platform/win32/files.h"
#include "platform/win32/replacement_file.h"
#include "shell/file_chooser.h"
#include "shell/ground_axes.h"
#include "shell/program_entry.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/lights.h"
#include "tools/morvane/object_editor_window.h"
#include "tools/morvane/object_files.h"
#include "tools/morvane/progressive_mesh_dialog.h"
#include "tools/morvane/save_failure.h"
#include "tools/morvane/scene_file.h"
#include "tools/morvane/scene_manager.h"

namespace {

// The pattern also gives a name typed without extension its ".scn", so that Load Scene, which
// lists "*.scn", finds every saved scene.
constexpr char kSceneFilter[] = "SCN Files (*.scn)\0*.scn\0";

void ReportScene(const char* name, const char* reason) {
    char text[600];
    snprintf(text, sizeof(text), "%s\n%s", name, reason);
    MessageBox(shellState.mainWindow, text, "Scene File", MB_OK | MB_ICONEXCLAMATION);
}

// Paths name the same file when they differ only in case or in the kind of slash: a scene file
// stores its paths with the separators of the machine that wrote it.
bool SamePath(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const bool slashA = *a == '/' || *a == '\\', slashB = *b == '/' || *b == '\\';
        if (slashA != slashB) return false;
        if (!slashA && toupper((unsigned char)*a) != toupper((unsigned char)*b)) return false;
        if (!*a) return true;
    }
}

// The position of an instance as it stands now: its entity's, or its character's.
void InstancePosition(INSTANCE_SLOT& instance, float out[3]) {
    if (instance.entity) {
        memcpy(out, instance.entity->position, 3 * sizeof(float));
    } else if (instance.character) {
        CHR_GetCharacterPosition(instance.character, out);
    } else {
        memcpy(out, instance.position, 3 * sizeof(float));
    }
}

// Frees the entity and the character an instance slot holds.
void ReleaseInstance(INSTANCE_SLOT& instance) {
    ZD_FreeEntity(instance.entity);
    CHR_DestroyCharacter(instance.character);
    instance.entity = nullptr;
    instance.character = nullptr;
}

// The motions of a character's type (layer 0's table); 0 for an entity.
int32_t MotionCount(const CHR_CHARACTER* character) {
    if (!character || !character->type || character->type->numLayers < 1) return 0;
    const CHR_MOTION_TABLE* table = character->type->layers[0].motions;
    return table ? table->count : 0;
}

// Opens the file of a scene entry (a path relative to the scene's folder or absolute). Returns
// the object-file slot, or -1. A file that failed once is not tried again for later entries, so
// that a scene of many copies of a lost file reports it once.
int OpenSceneObject(char* path, const char* sceneFolder, std::vector<std::string>* failed) {
    for (const std::string& f : *failed)
        if (SamePath(f.c_str(), path)) return -1;
    // Opening a model makes its own folder current; each entry starts from the scene's.
    if (sceneFolder[0]) SetCurrentDirectory(sceneFolder);
    const int slot = OpenObjectFile(path);
    if (slot < 0) failed->push_back(path);
    return slot;
}

} // namespace

int FindObjectSlotByPath(char* path) {
    if (!path || !path[0]) return -1;
    for (int i = 0; i < MAX_OBJECT_FILES; ++i) {
        const OBJECT_FILE_SLOT& file = sceneView.objectFiles[i];
        if (file.kind != OBJECT_FILE_EMPTY && SamePath(file.path, path)) return i;
    }
    return -1;
}

void SaveSceneFile() {
    // The folder of the last model opened, or the nearest that is left of it.
    if (sceneView.openFolder[0]) EnterNearestFolder(sceneView.openFolder);
    char name[256] = "";
    if (!ChooseSaveFile(shellState.mainWindow, name, "Save Scene File", kSceneFilter) || !name[0])
        return;
    char sceneFile[256];
    if (!AbsolutePath(name, sceneFile, sizeof(sceneFile))) {
        ReportScene(name, "The scene file's path is too long.");
        return;
    }

    const int n = FindLastInstanceSlot() + 1;
    std::vector<SCENE_ENTRY> entries((size_t)n, SCENE_ENTRY{});
    for (int i = 0; i < n; ++i) {
        INSTANCE_SLOT& instance = sceneView.instances[i];
        SCENE_ENTRY& entry = entries[(size_t)i];
        if (!instance.used) continue;
        entry.used = 1;
        MakeRelativePath(sceneFile, instance.path, entry.path);
        InstancePosition(instance, entry.position);
        memcpy(entry.spin, instance.spin, sizeof(entry.spin));
        memcpy(entry.angle, instance.angle, sizeof(entry.angle));
        entry.motion = instance.motion;
    }
    SCENE_CAMERA camera = {};
    if (const ZD_CAMERA* user = sceneView.userCamera) {
        memcpy(camera.position, user->position, sizeof(camera.position));
        memcpy(camera.angle, user->angles, sizeof(camera.angle));
    }
    errno = 0;
    // One set, so that whatever the save writes takes its place together or not at all.
    ZdReplacementSetScope set;
    const bool written = WriteSceneFile(sceneFile, entries, camera);
    const int writeError = errno;
    if (!set.Finish(written)) {
        // A full disk, a read-only disk and a read-only file call for different remedies: the
        // reason is said, with the file it befell (through a link, the file the link leads to).
        const int why = !written && writeError ? writeError : errno ? errno : EIO;
        SAVE_FAILURE failure = DescribeSaveFailure(sceneFile, why);
        if (!failure.error) failure.error = why;
        const std::string reason =
            "The scene file could not be written: " + SaveFailureReason(failure, "") + ". " +
            ZdUnchangedText("Nothing was changed.");
        ReportScene(failure.shown.c_str(), reason.c_str());
        return;
    }
    memcpy(editor.currentSceneFile, sceneFile, sizeof(editor.currentSceneFile));
    if (const std::string kept = ZdKeptOldFilesText(); !kept.empty())
        ReportScene(sceneFile, kept.c_str());
}

void LoadSceneFile() {
    char name[sizeof(startPath) + 8];
    snprintf(name, sizeof(name), "%s/*.scn", startPath);
    if (!ChooseFile(shellState.mainWindow, name, "Load Scene File", kSceneFilter) || !name[0])
        return;
    char sceneFile[256];
    std::vector<SCENE_ENTRY> entries;
    SCENE_CAMERA camera = {};
    const char* reason = AbsolutePath(name, sceneFile, sizeof(sceneFile))
                             ? ReadSceneFile(sceneFile, &entries, &camera)
                             : "The scene file's path is too long.";
    if (reason) {
        ReportScene(name, reason);
        return;
    }
    memcpy(editor.currentSceneFile, sceneFile, sizeof(editor.currentSceneFile));

    // The entries take the place of what slots 0 to n - 1 held.
    for (size_t i = 0; i < entries.size(); ++i) {
        const SCENE_ENTRY& entry = entries[i];
        INSTANCE_SLOT& instance = sceneView.instances[i];
        ReleaseInstance(instance);
        instance.used = entry.used;
        memcpy(instance.path, entry.path, sizeof(instance.path));
        memcpy(instance.position, entry.position, sizeof(instance.position));
        memcpy(instance.spin, entry.spin, sizeof(instance.spin));
        memcpy(instance.angle, entry.angle, sizeof(instance.angle));
        instance.motion = entry.motion;
    }
    if (ZD_CAMERA* user = sceneView.userCamera) {
        memcpy(user->position, camera.position, sizeof(camera.position));
        memcpy(user->angles, camera.angle, sizeof(camera.angle));
        ZD_UpdateCameraDirection(user);
    }
    CameraGroundAxes();

    RebuildSceneInstances();
    FitUserCameraNear();
    CreateLightIcon();
    ClearMotionList();
    FillMotionList();
    sceneView.frame = 0.0f;
    ShowFrameRange();
    RefillProgressiveMeshDialog();
    RefillSceneManager();
}

void RebuildSceneInstances() {
    char drive[_MAX_DRIVE], folder[_MAX_DIR], sceneFolder[_MAX_DRIVE + _MAX_DIR];
    _splitpath(editor.currentSceneFile, drive, folder, nullptr, nullptr);
    snprintf(sceneFolder, sizeof(sceneFolder), "%s%s", drive, folder);

    // First pass: every entry's file loaded. The entry's path becomes the absolute one, which the
    // object-file slot keeps too.
    std::vector<int> made;
    std::vector<std::string> failed;
    for (int i = 0; i < MAX_INSTANCES; ++i) {
        INSTANCE_SLOT& instance = sceneView.instances[i];
        if (!instance.used || instance.entity || instance.character) continue;
        sceneView.currentInstance = i;
        if (sceneFolder[0]) SetCurrentDirectory(sceneFolder);
        char path[sizeof(instance.path)];
        if (!AbsolutePath(instance.path, path, sizeof(path))) {
            instance.used = 0;
            continue;
        }
        memcpy(instance.path, path, sizeof(path));
        if (FindObjectSlotByPath(instance.path) < 0 &&
            OpenSceneObject(instance.path, sceneFolder, &failed) < 0) {
            instance.used = 0;
            continue;
        }
        made.push_back(i);
    }

    // Second pass: the instances made and placed.
    for (int i : made) {
        INSTANCE_SLOT& instance = sceneView.instances[i];
        sceneView.currentInstance = i;
        const int slot = FindObjectSlotByPath(instance.path);
        instance.used = 0;
        if (slot < 0) continue;
        sceneView.currentObjectSlot = slot;
        ReleaseInstance(instance);
        CreateInstanceFromObject();
        const float* a = instance.angle;
        const float* p = instance.position;
        if (instance.entity) {
            ZD_SetEntityRotation(instance.entity, a[0], a[1], a[2]);
            ZD_MoveEntity(instance.entity, p[0], p[1], p[2]);
        } else if (instance.character) {
            CHR_SetCharacterRotation(instance.character, a[0], a[1], a[2]);
            CHR_MoveCharacter(instance.character, p[0], p[1], p[2]);
        }
        instance.motion = ClampSceneMotion(instance.motion, MotionCount(instance.character));
        if (instance.character) CHR_SetMotion(instance.character, instance.motion);
    }
    sceneView.currentInstance = FindLastInstanceSlot();
}

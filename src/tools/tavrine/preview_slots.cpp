// The preview slots and the restart of the character system.
#include "tools/tavrine/preview_slots.h"

#include <cstdio>
#include <cstring>

#include "chars/character.h"
#include "chars/character_system.h"
#include "chars/character_types.h"
#include "engine/core/driver_table.h"
#include "engine/files/library_handlers.h"
#include "engine/materials/material.h"
#include "engine/scene/entity.h"
#include "platform/win32/files.h"
#include "platform/win32/windows.h"
#include "render/fog.h"
#include "shell/program_entry.h"
#include "tools/scene_view/background_fog.h"
#include "tools/scene_view/motion_box.h"
#include "tools/scene_view/scene_view.h"
#include "tools/scene_view/slot_tables.h"
#include "tools/scene_view/view_camera.h"
#include "tools/tavrine/character_editor_main.h"
#include "tools/tavrine/character_editor_window.h"
#include "tools/tavrine/character_project.h"

namespace {

constexpr CHARACTER_SYSTEM_SIZES kCharacterEditorSizes = {
    .sound3D = 1,
    .samples = 128,
    .soundInstances = 32,
    .distanceFactor = 0.03906f,
    .dopplerFactor = 1.0f,
    .characterTypes = 128,
    .particles = 5000,
    .emitters = 500,
};

} // namespace

void StartCharacterSystem() {
    if (characterEditor.characterSystemRunning) return;
    StartSoundAndCharacters(kCharacterEditorSizes);
    characterEditor.characterSystemRunning = true;
}

void StopCharacterSystem() {
    if (!characterEditor.characterSystemRunning) return;
    StopSoundAndCharacters();
    characterEditor.characterSystemRunning = false;
}

std::string CharacterLoadReason() {
    char text[256];
    const CHR_LOAD_ERROR& e = chrLoadError;
    if (e.line > 0)
        snprintf(text, sizeof text, "%s (%s, line %i)",
                 e.message[0] ? e.message : "no such package", e.file, (int)e.line);
    else
        snprintf(text, sizeof text, "%s (%s)", e.message[0] ? e.message : "no such package",
                 e.file);
    return text;
}

// What is wrong with the package when the type in it did not load for want of one of its files:
// it is no package at all, or it lacks the file the load asked for (it was cut short or damaged).
// Empty when the package holds that file, and the file itself is at fault.
std::string PackageProblem(const char* package) {
    const char* wanted = chrLoadError.file;
    ZD_OpenLibrary(package);
    const int entries = ZD_LibraryEntryCount();
    const bool holds = wanted[0] && ZD_LibraryEntrySize(wanted) > 0;
    ZD_CloseLibrary();
    char text[400];
    if (entries <= 0) {
        snprintf(text, sizeof text,
                 "%s is not a character package, or is damaged from its start: it holds no file "
                 "the editor can read",
                 package);
        return text;
    }
    if (holds || !wanted[0] || strcmp(chrLoadError.message, "Cannot open file") != 0) return "";
    snprintf(text, sizeof text,
             "the package %s does not hold %s whole: it is cut short or damaged (it holds %i "
             "readable file%s)",
             package, wanted, entries, entries == 1 ? "" : "s");
    return text;
}

int LoadPreviewFile(const char* path, std::string* why) {
    if (strlen(path) >= sizeof(sceneView.currentFilePath)) return -1;
    snprintf(sceneView.currentFilePath, sizeof sceneView.currentFilePath, "%s", path);
    char drive[_MAX_DRIVE], folder[_MAX_DIR], name[_MAX_FNAME], extension[_MAX_EXT];
    _splitpath(path, drive, folder, name, extension);
    if (folder[0]) SetCurrentDirectory(folder);
    GetCurrentDirectory(sizeof sceneView.openFolder, sceneView.openFolder);
    if (_stricmp(extension, ".CHR") != 0) return -1;
    const int slot = FindFreeObjectSlot();
    if (slot < 0) return -1;
    sceneView.currentObjectSlot = slot;
    // The preview draws in the hardware pipeline: meshes get its data as they load.
    ZD_SetTransformMode(1);
    char text[1280];
    // Without its package the loader would name the first file it looks for in it.
    char package[_MAX_FNAME + _MAX_EXT];
    snprintf(package, sizeof package, "%s%s", name, extension);
    if (GetFileAttributes(package) == INVALID_FILE_ATTRIBUTES) {
        snprintf(text, sizeof text, "its package %s is not in the folder %s", package,
                 sceneView.openFolder);
        if (why) {
            *why = text;
            return -1;
        }
        const std::string shown = std::string("The character ") + name +
                                  " could not be loaded: " + text + ". Build Character writes it.";
        MessageBox(shellState.mainWindow, shown.c_str(), "Character Load Error", MB_OK);
        return -1;
    }
    const int type = CHR_LoadCharacterType(name);
    if (type < 0) {
        // The system keeps running, so the preview and later loads still find it.
        const std::string problem = PackageProblem(package);
        if (why) {
            *why = problem.empty() ? CharacterLoadReason() : problem;
            return -1;
        }
        // The package is there: what it lacks or holds damaged comes from it.
        snprintf(text, sizeof text,
                 "The character %s could not be loaded: %s.\nThe package %s is damaged or "
                 "incomplete: check the files of the folder and build the character again.",
                 name, (problem.empty() ? CharacterLoadReason() : problem).c_str(), package);
        MessageBox(shellState.mainWindow, text, "Character Load Error", MB_OK);
        return -1;
    }
    OBJECT_FILE_SLOT& file = sceneView.objectFiles[slot];
    file.kind = OBJECT_FILE_CHARACTER;
    snprintf(file.path, sizeof file.path, "%s", path);
    file.characterType = type;
    return slot;
}

int LoadPreviewFile(const char* path) {
    return LoadPreviewFile(path, nullptr);
}

void CreateSlotInstance() {
    CreateInstanceFromObject();
}

bool LoadPreviewCharacter() {
    return LoadPreviewCharacter(characterEditor.project.name, nullptr);
}

bool LoadPreviewCharacter(const char* name, std::string* why) {
    char path[64];
    snprintf(path, sizeof path, "%s.chr", name);
    if (LoadPreviewFile(path, why) < 0) return false;
    CreateSlotInstance();
    INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    const OBJECT_FILE_SLOT& file = sceneView.objectFiles[sceneView.currentObjectSlot];
    memcpy(instance.path, file.path, sizeof instance.path);
    instance.motion = 0;
    memset(instance.spin, 0, sizeof instance.spin);
    memset(instance.angle, 0, sizeof instance.angle);
    if (!instance.character) {
        if (why) *why = "its character could not be made (not enough memory)";
        return false;
    }
    instance.used = 1;
    FillMotionList();
    for (int l = 0; l < instance.character->type->numLayers; ++l)
        instance.character->type->layers[l].motionKeyCache = -1;
    CHR_SetMotion(instance.character, instance.motion);
    CHR_AnimateCharacter(instance.character, 1);
    SendMessage(sceneView.motionCombo, CB_SETCURSEL, (WPARAM)instance.motion, 0);
    sceneView.paused = 1;
    sceneView.frame = 0.0f;
    ShowFrameNumber(0);
    ResetViewCamera();
    return true;
}

void ResetCharacterScene() {
    FreeAllSlots();
    // The "Motion:" box lists the motions of a character that is gone.
    ClearMotionList();
    StopCharacterSystem();
    CloseSceneDialogs();
    StartCharacterSystem();
    zdDriver.ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    ZD_InitMaterials(1024);
    zdDriver.ZDGFX_InitTextures(1024);
    sceneView.backgroundTexture = -1;
}

void ResetPreviewScene() {
    ResetCharacterScene();
    if (sceneView.backgroundTextureName[0]) ReloadBackgroundTexture();
    // Nothing is shown: the band no longer names a frame of the character that went.
    sceneView.frame = 0.0f;
    ShowFrameNumber(0);
}

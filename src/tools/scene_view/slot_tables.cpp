// The slot tables.
#include "tools/scene_view/slot_tables.h"

#include <cstring>

#include "chars/character.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "platform/win32/files.h"

// Slots fill from the front, so a freed slot is reused before any later one.
int FindFreeObjectSlot() {
    for (int i = 0; i < MAX_OBJECT_FILES; ++i)
        if (sceneView.objectFiles[i].kind == OBJECT_FILE_EMPTY) return i;
    return -1;
}

int FindLastObjectSlot() {
    // The loop stops before slot 0, so 0 comes back both when slot 0 is the last used and when no
    // slot is used.
    for (int i = MAX_OBJECT_FILES - 1; i > 0; --i)
        if (sceneView.objectFiles[i].kind != OBJECT_FILE_EMPTY) return i;
    return 0;
}

int FindFreeInstanceSlot() {
    for (int i = 0; i < MAX_INSTANCES; ++i)
        if (!sceneView.instances[i].used) return i;
    return -1;
}

int FindLastInstanceSlot() {
    for (int i = MAX_INSTANCES - 1; i > 0; --i)
        if (sceneView.instances[i].used) return i;
    return 0;
}

// For C:\MODELS\HERO.CHR the name is HERO; drive, folder and extension are not asked for.
void SlotFileName(const char* path, char* name) {
    _splitpath(path, nullptr, nullptr, name, nullptr);
}

void CreateInstanceFromObject() {
    INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    const OBJECT_FILE_SLOT& file = sceneView.objectFiles[sceneView.currentObjectSlot];
    // Both pointers are cleared first, so the test below sees only what this call made.
    instance.entity = nullptr;
    instance.character = nullptr;
    if (file.kind == OBJECT_FILE_OBJECT) {
        instance.entity = ZD_CreateEntity(file.object, "TEST ENTITY");
    } else if (file.kind == OBJECT_FILE_CHARACTER) {
        char name[_MAX_FNAME];
        SlotFileName(file.path, name);
        // A character is made from the package's file name, not its path.
        instance.character = CHR_CreateCharacter(name);
        if (instance.character) {
            CHR_SetMotion(instance.character, 0);
            CHR_AnimateCharacter(instance.character, 1);
        }
    }
    if (instance.entity || instance.character) {
        // Both paths hold 256 bytes, so the whole buffer is copied, terminator included.
        memcpy(instance.path, file.path, sizeof(instance.path));
        instance.used = 1;
    }
}

void DeleteCurrentInstance() {
    INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    ZD_FreeEntity(instance.entity);
    CHR_DestroyCharacter(instance.character);
    instance.entity = nullptr;
    instance.character = nullptr;
    // The path stays; only the flag frees the slot for FindFreeInstanceSlot.
    instance.used = 0;
}

void FreeAllSlots() {
    // Every slot is visited, used or not, and its pointers are freed and cleared.
    for (INSTANCE_SLOT& instance : sceneView.instances) {
        ZD_FreeEntity(instance.entity);
        CHR_DestroyCharacter(instance.character);
        instance.entity = nullptr;
        instance.character = nullptr;
        instance.used = 0;
    }
    for (OBJECT_FILE_SLOT& file : sceneView.objectFiles) {
        if (file.kind == OBJECT_FILE_EMPTY) continue;
        ZD_FreeObject(file.object);
        file.object = nullptr;
        // Only kind is reset; path and characterType keep their old contents until the slot is
        // filled again.
        file.kind = OBJECT_FILE_EMPTY;
    }
    sceneView.currentFilePath[0] = 0;
}

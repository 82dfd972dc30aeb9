// Object instances: the level's list, display names and numbers, creation from a type, the
// entities of stored and copied instances, and freeing.
#include "level/object_instances.h"

#include <cstdio>
#include <cstring>

#include "chars/character.h"
#include "audio/sound_3d.h"
#include "engine/core/memory.h"
#include "engine/scene/entity.h"
#include "level/instance_bsp.h"
#include "level/level_links.h"
#include "level/object_types.h"

namespace {

// The name of a file without its folder and extension, into a buffer of 32 bytes.
void FileBaseName(const char* fileName, char* base) {
    // The text after the last slash or backslash is copied, cut to 31 characters, and the last dot
    // in that copy ends it. For example, "chars\\Knight.chr" gives "Knight". A name longer than 31
    // characters is cut before the dot is looked for.
    const char* start = fileName;
    for (const char* p = fileName; *p; ++p)
        if (*p == '\\' || *p == '/') start = p + 1;
    snprintf(base, 32, "%s", start);
    char* dot = strrchr(base, '.');
    if (dot) *dot = 0;
}

// A new character of the type's package for the instance, started on motion 0 and posed at
// the record's place and turn; none when the character type is not loaded.
void CreateInstanceCharacter(OBJECT_INSTANCE* instance, OBJECT_TYPE* type) {
    char base[32];
    // The character type is looked up by the base name of the type's first LOD file, the same name
    // LoadObjectPackage loads character types under.
    FileBaseName(type->fileNames[TYPE_FILE_LOD1], base);
    CHR_CHARACTER* character = CHR_CreateCharacter(base);
    if (!character) return;
    instance->character = character;
    CHR_SetMotion(character, 0);
    // Motion 0 is set and animated once before the turn and place are applied, so the character
    // starts in a pose of that motion.
    CHR_AnimateCharacter(character, 1);
    CHR_SetCharacterRotation(character, instance->rotation[0], instance->rotation[1],
                             instance->rotation[2]);
    CHR_SetCharacterPosition(character, instance->position[0], instance->position[1],
                             instance->position[2]);
}

// The mesh the instance's entity shows: LOD mesh 1, else the icon sprite (which then casts no
// shadow and is not collided with).
ZD_OBJECT* InstanceMesh(OBJECT_INSTANCE* instance, const OBJECT_TYPE* type) {
    if (type->lodMeshes[0]) return type->lodMeshes[0];
    if (!type->iconSprite) return nullptr;
    // An instance shown by its icon is forced to cast no shadow and not be collided with, whatever
    // the record said.
    instance->flags &= ~(OBJECT_SHADOW_DYNAMIC | OBJECT_SHADOW_STATIC);
    instance->flags |= OBJECT_SHADOW_NONE | OBJECT_NO_COLLISION;
    return type->iconSprite;
}

// Formats a display name: the type name followed by the number.
void DisplayName(const char* typeName, int32_t number, char* buffer, size_t size) {
    // "%.15s" takes at most 15 characters of the type name, so a name with its number fits 32
    // bytes. For example, "Streetlamp" with number 3 gives "Streetlamp3". Two types that share
    // their first 15 characters produce the same display names.
    snprintf(buffer, size, "%.15s%d", typeName, number);
}

} // namespace

// The tail link is walked on each call, so new instances go to the end of the list and the list
// keeps creation order.
OBJECT_INSTANCE* AppendInstance(OBJECT_INSTANCE** head) {
    OBJECT_INSTANCE* instance = (OBJECT_INSTANCE*)ZD_MALLOC(sizeof(OBJECT_INSTANCE));
    if (!instance) return nullptr;
    OBJECT_INSTANCE** tail = head;
    while (*tail) tail = &(*tail)->next;
    *tail = instance;
    return instance;
}

// The buffer must hold 32 bytes.
void InstanceDisplayName(const OBJECT_INSTANCE* instance, char* buffer) {
    DisplayName(instance->typeName, instance->number, buffer, 32);
}

// Names are compared in display form (type name plus number), and the first match in list order is
// returned; a null name finds nothing.
OBJECT_INSTANCE* FindInstanceByName(const char* name, OBJECT_INSTANCE* head) {
    if (!name) return nullptr;
    char display[32];
    for (OBJECT_INSTANCE* instance = head; instance; instance = instance->next) {
        InstanceDisplayName(instance, display);
        if (strcmp(display, name) == 0) return instance;
    }
    return nullptr;
}

// Counts up from start (or from 1 when start is 0 or less), wrapping from INT32_MAX to 1, until no
// instance in the list has that display name. For example, with Tree1 and Tree2 present and start
// 1, it tries 1, 2 and 3 and returns 3. The number found is stored as the type's next number, so
// the next call checks it again first.
int32_t NextInstanceNumber(const char* typeName, int32_t start, OBJECT_INSTANCE* head) {
    char candidate[32];
    int32_t number = start > 0 ? start : 1;
    for (;;) {
        DisplayName(typeName, number, candidate, sizeof(candidate));
        if (!FindInstanceByName(candidate, head)) break;
        number = number == INT32_MAX ? 1 : number + 1;
    }
    OBJECT_TYPE* type = FindTypeByName(typeName, objectTypeList);
    if (type) type->nextInstanceNumber = number;
    return number;
}

// A type gets exactly one of a character, a BSP entity or a mesh entity, in that order of
// precedence. When no entity can be made, meshEntity is left as it was.
void CreateRecordEntities(OBJECT_INSTANCE* instance, OBJECT_TYPE* type) {
    const float* p = instance->position;
    if (type->flags & OBJECT_CHARACTER) {
        CreateInstanceCharacter(instance, type);
    } else if (type->flags & OBJECT_BSP) {
        CreateInstanceBspEntity(instance, type);
    } else if (ZD_OBJECT* mesh = InstanceMesh(instance, type)) {
        ZD_ENTITY* entity = ZD_CreateEntity(mesh, type->name);
        if (!entity) return;
        instance->meshEntity = entity;
        ZD_SetEntityPosition(entity, p[0], p[1], p[2]);
        ZD_RotateEntity(entity, instance->rotation[0], instance->rotation[1],
                        instance->rotation[2]);
        ZD_SetEntityScale(entity, instance->scale[0], instance->scale[1], instance->scale[2]);
    }
}

OBJECT_INSTANCE* CreateInstance(OBJECT_TYPE* type, float x, float y, float z) {
    if (!type) return nullptr;
    OBJECT_INSTANCE* instance = AppendInstance(&instanceList);
    if (!instance) return nullptr;
    // The copy is cut to the field's size and always ends in a terminator.
    memcpy(instance->typeName, type->name, sizeof(instance->typeName));
    instance->typeName[sizeof(instance->typeName) - 1] = 0;
    instance->flags = type->flags;
    instance->visibilityClass = type->visibilityClass;
    instance->animationSpeed = type->animationSpeed;
    for (int k = 0; k < 3; ++k) {
        instance->rotation[k] = type->rotation[k];
        instance->scale[k] = type->scale[k];
        instance->spin[k] = type->spin[k];
    }
    instance->lodMode = type->lodMode;
    instance->lodBias = type->lodBias;
    instance->physicsMode = type->physicsMode;
    instance->hoverHeight = type->hoverHeight;
    instance->collisionBottom = type->collisionBottom;
    instance->collisionTop = type->collisionTop;
    instance->collisionRadius = type->collisionRadius;
    if (type->parameterBlockSize > 0)
        instance->parameterBlock = (uint8_t*)ZD_MALLOC(type->parameterBlockSize);
    instance->type = type;
    // The number is chosen after the instance is appended, so it is looked up against the whole
    // list.
    instance->number = NextInstanceNumber(type->name, type->nextInstanceNumber, instanceList);

    // The terrain moves y only for instances with a physics mode and only while the terrain link
    // is filled; otherwise the given height stays.
    if (instance->physicsMode != PHYSICS_NONE && levelLinks.terrainHeight)
        levelLinks.terrainHeight(x, z, &y);
    // A new instance always starts unturned, wherever its type's default rotation points.
    instance->position[0] = x;
    instance->position[1] = y;
    instance->position[2] = z;
    for (int k = 0; k < 3; ++k) instance->rotation[k] = 0;
    // Entities are made after the position is set, so they appear at it, and the init callback
    // runs last, so it sees the finished instance.
    CreateRecordEntities(instance, type);

    if ((type->callbacks.mask & CALLBACK_INIT) && type->callbacks.OnInstanceInit)
        type->callbacks.OnInstanceInit(instance);
    return instance;
}

// The instance is not unlinked here, so the caller must remove it from its list first, as
// RemoveInstanceAt does. Sounds are detached before the entity they follow is freed.
void FreeInstance(OBJECT_INSTANCE* instance) {
    if (!instance) return;
    // Sounds that follow the instance stay where they are.
    SND_DetachEntity(instance->meshEntity);
    CHR_DestroyCharacter(instance->character);
    FreeInstanceBspEntity(instance);
    ZD_FreeEntity(instance->meshEntity);
    ZD_FREE(instance->parameterBlock);
    ZD_FREE(instance->gameData);
    ZD_FREE(instance->storedParameters);
    ZD_FREE(instance);
}

// Walks n links. An index past the end, or a negative one, removes nothing. The editor's current
// instance is cleared, so it cannot keep pointing at the freed instance.
void RemoveInstanceAt(int n, OBJECT_INSTANCE** head) {
    if (n < 0) return;
    OBJECT_INSTANCE** link = head;
    for (int i = 0; i < n && *link; ++i) link = &(*link)->next;
    OBJECT_INSTANCE* instance = *link;
    if (!instance) return;
    *link = instance->next;
    if (CurrentInstance == instance) CurrentInstance = nullptr;
    FreeInstance(instance);
}

// The instance's index is found first and then removed by index; an instance not in the level's
// list is left alone.
void RemoveInstance(OBJECT_INSTANCE* instance) {
    int n = 0;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next, ++n)
        if (i == instance) {
            RemoveInstanceAt(n, &instanceList);
            return;
        }
}

// An index past the end gives null.
OBJECT_INSTANCE* GetInstanceByIndex(int n, OBJECT_INSTANCE* head) {
    if (n < 0) return nullptr;
    OBJECT_INSTANCE* instance = head;
    for (int i = 0; i < n && instance; ++i) instance = instance->next;
    return instance;
}

OBJECT_INSTANCE* GetLastInstance(OBJECT_INSTANCE* head) {
    OBJECT_INSTANCE* instance = head;
    while (instance && instance->next) instance = instance->next;
    return instance;
}

OBJECT_INSTANCE* GetFirstSelectedInstance() {
    for (OBJECT_INSTANCE* instance = instanceList; instance; instance = instance->next)
        if (instance->flags & OBJECT_SELECTED) return instance;
    return nullptr;
}

int CountSelectedInstances(OBJECT_INSTANCE* head) {
    int count = 0;
    for (OBJECT_INSTANCE* instance = head; instance; instance = instance->next)
        if (instance->flags & OBJECT_SELECTED) ++count;
    return count;
}

// Used after a type's files change. Each of its instances drops its character, BSP entity and mesh
// entity, and then gets new ones from the type. The pointers are nulled because
// CreateRecordEntities sets them only on success.
void RebuildTypeInstances(OBJECT_TYPE* type) {
    if (!type) return;
    for (OBJECT_INSTANCE* instance = instanceList; instance; instance = instance->next) {
        if (instance->type != type) continue;
        SND_DetachEntity(instance->meshEntity);
        CHR_DestroyCharacter(instance->character);
        instance->character = nullptr;
        FreeInstanceBspEntity(instance);
        ZD_FreeEntity(instance->meshEntity);
        instance->meshEntity = nullptr;
        // The new mesh may have fewer key frames than the old one.
        instance->frame = 0;
        instance->frameFraction = 0;
        CreateRecordEntities(instance, type);
    }
}

void SetObjectDisplayMode(int mode) {
    objectDisplayMode = mode;
}

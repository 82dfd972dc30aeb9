// Object instances: the level's list, display names and numbers, the entities of stored and
// copied instances with their BSP entities, and freeing.
#include "level/objects/object_instances.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chars/character.h"
#include "audio/sound_3d.h"
#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/scene/entity.h"
#include "level/objects/object_types.h"
#include "level/objects/objects_state.h"

OBJECT_INSTANCE*& instanceList = levelObjectsState.instanceList;
OBJECT_INSTANCE*& CurrentInstance = levelObjectsState.CurrentInstance;
int32_t& objectDisplayMode = levelObjectsState.objectDisplayMode;

namespace {

INSTANCE_WALK& walk = levelObjectsState.walk;
INSTANCE_NAME_INDEX& names = levelObjectsState.names;
uint64_t& removals = levelObjectsState.instanceRemovals;

// The name of a file without its folder and extension, into a buffer of 32 bytes.
void FileBaseName(const char* fileName, char* base) {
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
    FileBaseName(type->fileNames[TYPE_FILE_LOD1], base);
    CHR_CHARACTER* character = CHR_CreateCharacter(base);
    if (!character) return;
    instance->character = character;
    CHR_SetMotion(character, 0);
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
    instance->flags &= ~(OBJECT_SHADOW_DYNAMIC | OBJECT_SHADOW_STATIC);
    instance->flags |= OBJECT_SHADOW_NONE | OBJECT_NO_COLLISION;
    return type->iconSprite;
}

// Formats a display name: the type name followed by the number.
void DisplayName(const char* typeName, int32_t number, char* buffer, size_t size) {
    snprintf(buffer, size, "%.15s%d", typeName, number);
}

// The hash of a text (FNV-1a).
uint32_t TextHash(const char* text) {
    uint32_t hash = 2166136261u;
    for (; *text; ++text) hash = (hash ^ (uint8_t)*text) * 16777619u;
    return hash;
}

// The slot that holds text, or the free slot where it would go.
size_t FindSlot(const INSTANCE_TEXT_INDEX& index, const char* text, uint32_t hash) {
    const size_t mask = index.slots.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const int32_t entry = index.slots[at] - 1;
        if (entry < 0) return at;
        if (index.hashes[(size_t)entry] == hash &&
            strcmp(index.texts[(size_t)entry].data(), text) == 0)
            return at;
    }
}

// Fills the index from the list: every instance's text as textOf writes it (an empty text is left
// out).
template <typename TextOf>
void BuildTextIndex(INSTANCE_TEXT_INDEX& index, OBJECT_INSTANCE* head, int32_t count,
                    const TextOf& textOf) {
    size_t size = 16;
    while (size < 2 * (size_t)count) size *= 2;
    index.slots.assign(size, 0);
    index.texts.clear();
    index.hashes.clear();
    index.instances.clear();
    index.next.clear();
    index.last.clear();
    for (OBJECT_INSTANCE* instance = head; instance; instance = instance->next) {
        std::array<char, 32> text;
        textOf(instance, text.data());
        if (!text[0]) continue;
        const uint32_t hash = TextHash(text.data());
        const size_t slot = FindSlot(index, text.data(), hash);
        const int32_t first = index.slots[slot] - 1;
        const int32_t entry = (int32_t)index.instances.size();
        index.texts.push_back(text);
        index.hashes.push_back(hash);
        index.instances.push_back(instance);
        index.next.push_back(-1);
        index.last.push_back(entry);
        if (first < 0) {
            index.slots[slot] = entry + 1;
        } else {
            index.next[(size_t)index.last[(size_t)first]] = entry;
            index.last[(size_t)first] = entry;
        }
    }
}

// The first entry of text, or -1.
int32_t FirstEntry(const INSTANCE_TEXT_INDEX& index, const char* text) {
    ZD_CountWorkSteps(1);
    if (!text || !text[0] || index.slots.empty()) return -1;
    return index.slots[FindSlot(index, text, TextHash(text))] - 1;
}

// The number of instances of the level, counted once a walk.
int32_t CountWalkInstances() {
    if (walk.count < 0) {
        walk.count = 0;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) ++walk.count;
    }
    return walk.count;
}

// The text of each index: the display name, and the event tag ended within its field.
void NameText(const OBJECT_INSTANCE* instance, char* text) {
    DisplayName(instance->typeName, instance->number, text, 32);
}
void TagText(const OBJECT_INSTANCE* instance, char* text) {
    const size_t length = strnlen(instance->eventTag, sizeof(instance->eventTag) - 1);
    memcpy(text, instance->eventTag, length);
    text[length] = 0;
}

// Adds the instances from `from` to the end of the level's list to the name index.
void IndexNamesFrom(OBJECT_INSTANCE* from) {
    char name[32];
    for (OBJECT_INSTANCE* instance = from; instance; instance = instance->next) {
        NameText(instance, name);
        names.byName.try_emplace(name, instance);
        names.last = instance;
    }
}

// Brings the name index up to the level's list as it stands: afresh when it was emptied or
// indexes another list, else with the instances appended since its last use.
void CatchUpNames() {
    if (!names.valid || names.head != instanceList) {
        names.byName.clear();
        names.valid = true;
        names.head = instanceList;
        names.last = nullptr;
    }
    IndexNamesFrom(names.last ? names.last->next : instanceList);
}

// The first instance of the level's list whose display name is name, or null. An instance
// renamed in place since it was indexed is caught by checking the one found against its record,
// and the index is then built afresh.
OBJECT_INSTANCE* LevelInstanceNamed(const char* name) {
    ZD_CountWorkSteps(1);
    char display[32];
    for (int attempt = 0; attempt < 2; ++attempt) {
        CatchUpNames();
        const auto found = names.byName.find(std::string_view(name));
        if (found == names.byName.end()) return nullptr;
        NameText(found->second, display);
        if (strcmp(display, name) == 0) return found->second;
        names.valid = false;
    }
    return nullptr;
}

// The first number from start up (never 0) whose display name with the type name no instance of
// the list uses.
int32_t FirstFreeNumber(const char* typeName, int32_t start, OBJECT_INSTANCE* head) {
    char candidate[32];
    int32_t number = start > 0 ? start : 1;
    for (;;) {
        DisplayName(typeName, number, candidate, sizeof(candidate));
        if (!FindInstanceByName(candidate, head)) return number;
        number = number == INT32_MAX ? 1 : number + 1;
    }
}

// Empties the name index after a removal from the level's list; its memory goes with the list's
// last instance.
void ForgetInstanceNames() {
    names.valid = false;
    if (!instanceList) {
        decltype(names.byName)().swap(names.byName);
        names.head = names.last = nullptr;
    }
}

// Unlinks the instance a link leads to and frees it; of the level's list, its names are indexed
// afresh at the next lookup.
void UnlinkAndFree(OBJECT_INSTANCE** link, bool levelList) {
    OBJECT_INSTANCE* instance = *link;
    *link = instance->next;
    if (CurrentInstance == instance) CurrentInstance = nullptr;
    if (levelList) ForgetInstanceNames();
    ++removals;
    FreeInstance(instance);
}

} // namespace

void BeginInstanceWalk() {
    ++walk.depth;
}

void EndInstanceWalk() {
    if (walk.depth > 0 && --walk.depth > 0) return;
    walk.count = -1;
    walk.tagsBuilt = false;
}

OBJECT_INSTANCE* FirstTaggedInstance(const char* tag, int32_t* cursor) {
    *cursor = -1;
    if (walk.depth == 0) return nullptr;
    if (!walk.tagsBuilt) {
        BuildTextIndex(walk.tags, instanceList, CountWalkInstances(), TagText);
        walk.tagsBuilt = true;
    }
    // No tag of the index is 32 characters or longer.
    if (!tag ||
        strnlen(tag, sizeof(OBJECT_INSTANCE::eventTag)) >= sizeof(OBJECT_INSTANCE::eventTag))
        return nullptr;
    *cursor = FirstEntry(walk.tags, tag);
    return *cursor >= 0 ? walk.tags.instances[(size_t)*cursor] : nullptr;
}

OBJECT_INSTANCE* NextTaggedInstance(int32_t* cursor) {
    if (walk.depth == 0 || !walk.tagsBuilt || *cursor < 0 ||
        *cursor >= (int32_t)walk.tags.next.size()) {
        *cursor = -1;
        return nullptr;
    }
    ZD_CountWorkSteps(1);
    *cursor = walk.tags.next[(size_t)*cursor];
    return *cursor >= 0 ? walk.tags.instances[(size_t)*cursor] : nullptr;
}

OBJECT_INSTANCE* AppendInstance(OBJECT_INSTANCE** head) {
    OBJECT_INSTANCE* instance = (OBJECT_INSTANCE*)ZD_MALLOC(sizeof(OBJECT_INSTANCE));
    if (!instance) return nullptr;
    OBJECT_INSTANCE** tail = head;
    while (*tail) tail = &(*tail)->next;
    *tail = instance;
    return instance;
}

void InstanceDisplayName(const OBJECT_INSTANCE* instance, char* buffer) {
    DisplayName(instance->typeName, instance->number, buffer, 32);
}

OBJECT_INSTANCE* FindInstanceByName(const char* name, OBJECT_INSTANCE* head) {
    if (!name) return nullptr;
    if (head && head == instanceList) {
        // No display name is 32 characters or longer.
        if (strnlen(name, 32) >= 32) return nullptr;
        return LevelInstanceNamed(name);
    }
    char display[32];
    for (OBJECT_INSTANCE* instance = head; instance; instance = instance->next) {
        ZD_CountWorkSteps(1);
        InstanceDisplayName(instance, display);
        if (strcmp(display, name) == 0) return instance;
    }
    return nullptr;
}

int32_t NextInstanceNumber(const char* typeName, int32_t start, OBJECT_INSTANCE* head) {
    const int32_t number = FirstFreeNumber(typeName, start, head);
    OBJECT_TYPE* type = FindTypeByName(typeName, objectTypeList);
    if (type) type->nextInstanceNumber = number;
    return number;
}

void SetNextInstanceNumbers() {
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next) {
        char name[sizeof type->name];
        memcpy(name, type->name, sizeof name);
        name[sizeof name - 1] = 0;
        type->nextInstanceNumber = FirstFreeNumber(name, 0, instanceList) - 1;
    }
}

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

void RemoveInstanceAt(int n, OBJECT_INSTANCE** head) {
    if (n < 0) return;
    OBJECT_INSTANCE** link = head;
    for (int i = 0; i < n && *link; ++i) {
        ZD_CountWorkSteps(1);
        link = &(*link)->next;
    }
    if (*link) UnlinkAndFree(link, head == &instanceList);
}

void RemoveInstance(OBJECT_INSTANCE* instance) {
    if (OBJECT_INSTANCE** link = FindInstanceLink(instance)) RemoveLinkedInstance(link);
}

OBJECT_INSTANCE** FindInstanceLink(const OBJECT_INSTANCE* instance) {
    if (!instance) return nullptr;
    for (OBJECT_INSTANCE** link = &instanceList; *link; link = &(*link)->next) {
        ZD_CountWorkSteps(1);
        if (*link == instance) return link;
    }
    return nullptr;
}

void RemoveLinkedInstance(OBJECT_INSTANCE** link) {
    if (link && *link) UnlinkAndFree(link, true);
}

void RemoveFlaggedInstances(uint16_t flags) {
    for (OBJECT_INSTANCE** link = &instanceList; *link;) {
        ZD_CountWorkSteps(1);
        if ((*link)->flags & flags)
            UnlinkAndFree(link, true);
        else
            link = &(*link)->next;
    }
}

uint64_t InstanceRemovals() {
    return removals;
}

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

void CreateInstanceBspEntity(OBJECT_INSTANCE* instance, OBJECT_TYPE* type) {
    instance->bspEntity = nullptr;
    if (!type || !type->bspModel) return;
    BSP_ENTITY* e = CreateBspEntity(type->bspModel);
    if (!e) return;
    memcpy(e->position, instance->position, sizeof e->position);
    RotateBspEntity(e, instance->rotation[0], instance->rotation[1], instance->rotation[2]);
    SetBspEntityScale(e, instance->scale[0]);
    instance->bspEntity = e;
}

void FreeInstanceBspEntity(OBJECT_INSTANCE* instance) {
    FreeBspEntity(instance->bspEntity);
    instance->bspEntity = nullptr;
}

void MoveInstanceBspEntity(OBJECT_INSTANCE* instance, float dx, float dy, float dz) {
    BSP_ENTITY* e = instance->bspEntity;
    if (!e) return;
    e->position[0] += dx;
    e->position[1] += dy;
    e->position[2] += dz;
}

void TurnInstanceBspEntity(OBJECT_INSTANCE* instance, const float position[3],
                           const float angles[3]) {
    BSP_ENTITY* e = instance->bspEntity;
    if (!e) return;
    memcpy(e->position, position, sizeof e->position);
    RotateBspEntity(e, angles[0], angles[1], angles[2]);
}

bool InstanceBspPlacement(const OBJECT_INSTANCE* instance, float position[3], float angles[3]) {
    const BSP_ENTITY* e = instance->bspEntity;
    if (!e) return false;
    memcpy(position, e->position, sizeof e->position);
    memcpy(angles, e->rotation, sizeof e->rotation);
    return true;
}

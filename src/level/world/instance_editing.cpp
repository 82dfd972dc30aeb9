// Editing the instances: creation, selection, move, rotate, duplicate and delete.
#include "level/world/instance_editing.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "chars/character.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/core/work_steps.h"
#include "engine/math/matrix.h"
#include "engine/scene/entity.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/world/instance_physics.h"

namespace {

bool Selected(const OBJECT_INSTANCE* instance) {
    return (instance->flags & OBJECT_SELECTED) != 0;
}

// Instances of a loaded type or with a character take part in selection by type.
bool Selectable(const OBJECT_INSTANCE* instance) {
    return instance->type || instance->character;
}

// The instance's type name, ended within its field.
std::string TypeNameOf(const OBJECT_INSTANCE* instance) {
    return std::string(instance->typeName, strnlen(instance->typeName, sizeof instance->typeName));
}

// The position and angles of the instance's entity (a character's first layer); false when it
// has none.
bool EntityPlacement(const OBJECT_INSTANCE* instance, float position[3], float angles[3]) {
    if (instance->character) {
        ZD_ENTITY* first =
            instance->character->layerEntities ? instance->character->layerEntities[0] : nullptr;
        if (!first) return false;
        memcpy(position, first->position, sizeof(float) * 3);
        memcpy(angles, first->angles, sizeof(float) * 3);
        return true;
    }
    if (instance->bspEntity) return InstanceBspPlacement(instance, position, angles);
    if (instance->meshEntity) {
        memcpy(position, instance->meshEntity->position, sizeof(float) * 3);
        memcpy(angles, instance->meshEntity->angles, sizeof(float) * 3);
        return true;
    }
    return false;
}

// Applies the instance's physics again and takes over the position (and, when turned, the
// angles) of its entity.
void SettleInstance(OBJECT_INSTANCE* instance, bool takeAngles) {
    ApplyInstancePhysics(instance);
    float position[3], angles[3];
    if (!EntityPlacement(instance, position, angles)) return;
    memcpy(instance->position, position, sizeof(position));
    if (takeAngles) memcpy(instance->rotation, angles, sizeof(angles));
}

// A copy of a block of the tracked allocator, or null.
void* CopyBlock(const void* block, int32_t size) {
    if (!block || size <= 0) return nullptr;
    void* copy = ZD_MALLOC(size);
    if (copy) memcpy(copy, block, (size_t)size);
    return copy;
}

// Appends a copy of the instance with its own blocks and entities, 30 units further along x, at
// the link `tail` (the end of the level's list); the link after the copy, or null.
OBJECT_INSTANCE** DuplicateInstance(const OBJECT_INSTANCE* original, OBJECT_INSTANCE** tail) {
    OBJECT_TYPE* type = original->type;
    // Numbered before it is appended: a lookup of names takes in what was appended with the name
    // it has then.
    const int32_t number =
        NextInstanceNumber(original->typeName, type->nextInstanceNumber, instanceList);
    OBJECT_INSTANCE* copy = AppendInstance(tail);
    if (!copy) return nullptr;
    OBJECT_INSTANCE* link = copy->next;
    *copy = *original;
    copy->next = link;
    copy->meshEntity = nullptr;
    copy->character = nullptr;
    copy->bspEntity = nullptr;
    copy->storedParameters = nullptr;
    copy->storedParametersSize = 0;
    copy->parameterBlock = (uint8_t*)CopyBlock(original->parameterBlock, type->parameterBlockSize);
    copy->gameData = CopyBlock(original->gameData, original->gameDataSize);
    if (!copy->gameData) copy->gameDataSize = 0;
    copy->number = number;
    copy->position[0] += 30;
    CreateRecordEntities(copy, type);
    return &copy->next;
}

} // namespace

OBJECT_INSTANCE* CreateInstance(OBJECT_TYPE* type, float x, float y, float z) {
    if (!type) return nullptr;
    char typeName[sizeof type->name];
    memcpy(typeName, type->name, sizeof typeName);
    typeName[sizeof typeName - 1] = 0;
    // Numbered before it is appended: a lookup of names takes in what was appended with the name
    // it has then.
    const int32_t number = NextInstanceNumber(typeName, type->nextInstanceNumber, instanceList);
    OBJECT_INSTANCE* instance = AppendInstance(&instanceList);
    if (!instance) return nullptr;
    memcpy(instance->typeName, typeName, sizeof(instance->typeName));
    instance->number = number;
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

    if (instance->physicsMode != PHYSICS_NONE) LevelTerrainHeight(x, z, &y);
    // A new instance always starts unturned, wherever its type's default rotation points.
    instance->position[0] = x;
    instance->position[1] = y;
    instance->position[2] = z;
    for (int k = 0; k < 3; ++k) instance->rotation[k] = 0;
    CreateRecordEntities(instance, type);

    if ((type->callbacks.mask & CALLBACK_INIT) && type->callbacks.OnInstanceInit)
        type->callbacks.OnInstanceInit(instance);
    return instance;
}

void ClearSelection() {
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) i->flags &= ~OBJECT_SELECTED;
}

void SelectAllInstances() {
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
        if (Selectable(i)) i->flags |= OBJECT_SELECTED;
}

void SelectSimilarInstances() {
    // The names are gathered before any is selected: an instance the walk selects has one of them
    // already, so one walk selects what selecting by each selected instance in turn would.
    std::unordered_set<std::string> names;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        ZD_CountWorkSteps(1);
        if (Selected(i) && Selectable(i)) names.insert(TypeNameOf(i));
    }
    if (names.empty()) return;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        ZD_CountWorkSteps(1);
        if (Selectable(i) && names.count(TypeNameOf(i))) i->flags |= OBJECT_SELECTED;
    }
}

void SelectInstancesOfType(const char* typeName) {
    if (!typeName) return;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        ZD_CountWorkSteps(1);
        if (Selectable(i) && strcmp(i->typeName, typeName) == 0) i->flags |= OBJECT_SELECTED;
    }
}

void MoveSelectedInstances(float dx, float dy, float dz) {
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        if (!Selected(i)) continue;
        if (i->character)
            CHR_MoveCharacter(i->character, dx, dy, dz);
        else if (i->bspEntity)
            MoveInstanceBspEntity(i, dx, dy, dz);
        else if (i->meshEntity)
            ZD_MoveEntity(i->meshEntity, dx, dy, dz);
        else
            continue;
        SettleInstance(i, false);
    }
}

void RotateSelectedInstances(float ax, float ay, float az) {
    float low[3] = {1e8f, 1e8f, 1e8f}, high[3] = {-1e8f, -1e8f, -1e8f};
    bool any = false;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        float position[3], angles[3];
        if (!Selected(i) || !EntityPlacement(i, position, angles)) continue;
        any = true;
        for (int k = 0; k < 3; ++k) {
            if (position[k] < low[k]) low[k] = position[k];
            if (position[k] > high[k]) high[k] = position[k];
        }
    }
    if (!any) return;
    float centre[3];
    for (int k = 0; k < 3; ++k) centre[k] = (low[k] + high[k]) * 0.5f;
    ZD_MATRIX turn;
    ZD_MatrixRotation(&turn, ax, ay, az);
    float delta[3] = {ax, ay, az};
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        float position[3], angles[3];
        if (!Selected(i) || !EntityPlacement(i, position, angles)) continue;
        for (int k = 0; k < 3; ++k) zdEngine.workPoint[k] = position[k] - centre[k];
        ZD_TransformWorkPoint(&turn);
        float placed[3];
        for (int k = 0; k < 3; ++k) placed[k] = centre[k] + zdEngine.workPoint[k];
        if (i->character) {
            CHR_SetCharacterPosition(i->character, placed[0], placed[1], placed[2]);
            CHR_RotateCharacter(i->character, ax, ay, az);
        } else if (i->bspEntity) {
            TurnInstanceBspEntity(i, placed, delta);
        } else {
            ZD_SetEntityPosition(i->meshEntity, placed[0], placed[1], placed[2]);
            ZD_RotateEntity(i->meshEntity, ax, ay, az);
        }
        SettleInstance(i, true);
    }
}

void DuplicateSelectedInstances() {
    OBJECT_INSTANCE* last = GetLastInstance(instanceList);
    if (!last) return;
    // Only the instances that were there when the operation started are copied; the copies go
    // one after the other at the end.
    OBJECT_INSTANCE** tail = &last->next;
    for (OBJECT_INSTANCE* i = instanceList;; i = i->next) {
        if (Selected(i) && i->type && tail) tail = DuplicateInstance(i, tail);
        if (i == last) break;
    }
    for (OBJECT_INSTANCE* i = instanceList;; i = i->next) {
        if (Selected(i) && i->type) i->flags &= ~OBJECT_SELECTED;
        if (i == last) break;
    }
}

void DeleteSelectedInstances() {
    RemoveFlaggedInstances(OBJECT_SELECTED);
}

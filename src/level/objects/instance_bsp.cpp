// The BSP entities of BSP instances.
#include "level/objects/instance_bsp.h"

#include <cstring>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"

void CreateInstanceBspEntity(OBJECT_INSTANCE* instance, OBJECT_TYPE* type) {
    // Clearing the pointer first means a type without a BSP model, or a failed CreateBspEntity,
    // leaves the instance with no entity rather than a stale one.
    instance->bspEntity = nullptr;
    if (!type || !type->bspModel) return;
    BSP_ENTITY* e = CreateBspEntity(type->bspModel);
    if (!e) return;
    memcpy(e->position, instance->position, sizeof e->position);
    RotateBspEntity(e, instance->rotation[0], instance->rotation[1], instance->rotation[2]);
    // Only scale[0] is passed, so the model scales uniformly and the record's scale[1] and
    // scale[2] are not used here.
    SetBspEntityScale(e, instance->scale[0]);
    instance->bspEntity = e;
}

void FreeInstanceBspEntity(OBJECT_INSTANCE* instance) {
    FreeBspEntity(instance->bspEntity);
    // Nulling the pointer makes later Move, Turn and Placement calls return early.
    instance->bspEntity = nullptr;
}

void MoveInstanceBspEntity(OBJECT_INSTANCE* instance, float dx, float dy, float dz) {
    BSP_ENTITY* e = instance->bspEntity;
    if (!e) return;
    // Only the entity moves; the instance's position record is left unchanged.
    e->position[0] += dx;
    e->position[1] += dy;
    e->position[2] += dz;
}

void TurnInstanceBspEntity(OBJECT_INSTANCE* instance, const float position[3],
                           const float angles[3]) {
    BSP_ENTITY* e = instance->bspEntity;
    if (!e) return;
    // The position is replaced outright, not offset; the angles go to RotateBspEntity as given.
    memcpy(e->position, position, sizeof e->position);
    RotateBspEntity(e, angles[0], angles[1], angles[2]);
}

bool InstanceBspPlacement(const OBJECT_INSTANCE* instance, float position[3], float angles[3]) {
    const BSP_ENTITY* e = instance->bspEntity;
    if (!e) return false;
    // These are the entity's live values, which can differ from the record after Move or Turn
    // calls.
    memcpy(position, e->position, sizeof e->position);
    memcpy(angles, e->rotation, sizeof e->rotation);
    return true;
}

// The BSP entities of BSP instances: none exist before the BSP engine does.
#include "level/instance_bsp.h"

#include "level/object_instances.h"

void CreateInstanceBspEntity(OBJECT_INSTANCE* instance, OBJECT_TYPE* type) {
    (void)type;
    // The type is ignored. Every instance is left with a null entity, so callers must cope with a
    // BSP instance that has none.
    instance->bspEntity = nullptr;
}

void FreeInstanceBspEntity(OBJECT_INSTANCE* instance) {
    instance->bspEntity = nullptr;
}

// Moving and turning change nothing, since no instance ever holds an entity to update.
void MoveInstanceBspEntity(OBJECT_INSTANCE* instance, float dx, float dy, float dz) {
    (void)instance;
    (void)dx;
    (void)dy;
    (void)dz;
}

void TurnInstanceBspEntity(OBJECT_INSTANCE* instance, const float position[3],
                           const float angles[3]) {
    (void)instance;
    (void)position;
    (void)angles;
}

bool InstanceBspPlacement(const OBJECT_INSTANCE* instance, float position[3], float angles[3]) {
    (void)instance;
    (void)position;
    (void)angles;
    // No placement is ever found. The outputs stay untouched, so callers keep their own position
    // and angles.
    return false;
}

// The BSP entities of BSP instances: placed models of the BSP engine. An instance whose type has
// no model (its package was refused) keeps its record and has no entity to make, place, turn or
// free.
#pragma once

struct OBJECT_INSTANCE;
struct OBJECT_TYPE;

// Makes the instance's BSP entity of its type's model, placed, turned and scaled (uniformly by
// scale x) from the record.
void CreateInstanceBspEntity(OBJECT_INSTANCE* instance, OBJECT_TYPE* type);
void FreeInstanceBspEntity(OBJECT_INSTANCE* instance);
// Moves the BSP entity by the delta; sets its position and adds angles to its turn.
void MoveInstanceBspEntity(OBJECT_INSTANCE* instance, float dx, float dy, float dz);
void TurnInstanceBspEntity(OBJECT_INSTANCE* instance, const float position[3],
                           const float angles[3]);
// The BSP entity's position and angles; false when the instance has none.
bool InstanceBspPlacement(const OBJECT_INSTANCE* instance, float position[3], float angles[3]);

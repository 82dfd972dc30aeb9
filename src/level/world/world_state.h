// The mutable state of the level runtime's world layer in one record: the entity class registry
// and the bounds of the trigger that runs.
#pragma once

#include <cstdint>

#include "level/world/entity_classes.h"

struct LEVEL_WORLD_STATE {
    ENTITY_CLASS_REGISTRY entityClasses;
    int triggerDepth;
    int64_t triggerVisitsLeft;
    bool triggerBudgetSpent;
};

extern LEVEL_WORLD_STATE levelWorldState;

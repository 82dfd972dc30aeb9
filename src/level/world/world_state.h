// The mutable state of the level runtime's world layer in one record: the entity class registry
// and the bounds of the trigger that runs.
#pragma once

#include <cstdint>

#include "level/world/entity_classes.h"

// The deepest a trigger started from inside triggers may nest.
#define TRIGGER_STACK_DEPTH 16

struct LEVEL_WORLD_STATE {
    ENTITY_CLASS_REGISTRY entityClasses;
    int triggerDepth;
    const char* triggerEvents[TRIGGER_STACK_DEPTH]; // the events being delivered, outermost first
    int64_t triggerVisitsLeft;
    bool triggerBudgetSpent;
};

extern LEVEL_WORLD_STATE levelWorldState;

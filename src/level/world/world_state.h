// The mutable state of the level runtime's world layer in one record: the entity class registry
// and the work of the trigger that runs.
#pragma once

#include <cstdint>
#include <vector>

#include "level/world/entity_classes.h"

// One event on its way through a trigger: delivered to the instances tagged with it in list order.
struct TRIGGER_DELIVERY {
    char eventName[32];
    OBJECT_INSTANCE* source;
    int32_t cursor; // of the tagged instance delivered to last (FirstTaggedInstance)
    int32_t first;  // the entry of its first tagged instance once started, else -1
};

struct LEVEL_WORLD_STATE {
    ENTITY_CLASS_REGISTRY entityClasses;
    // The events of the trigger that runs, innermost last: those being delivered and those their
    // callbacks fired, which wait above the delivery that fired them.
    std::vector<TRIGGER_DELIVERY> triggerWork;
    // By the entry of an event's first tagged instance: 1 while the event is being delivered.
    std::vector<uint8_t> triggerDelivering;
    bool triggerRunning;
    int64_t triggerVisitsLeft;
};

extern LEVEL_WORLD_STATE levelWorldState;

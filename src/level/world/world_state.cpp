// The world layer's state and the names its modules use for its fields.
#include "level/world/world_state.h"

LEVEL_WORLD_STATE levelWorldState;
ENTITY_CLASS_REGISTRY& entityClasses = levelWorldState.entityClasses;

// The objects layer's state, and the names of its settings and configuration.
#include "level/objects/objects_state.h"

LEVEL_OBJECTS_STATE levelObjectsState;
LEVEL_SETTINGS& levelSettings = levelObjectsState.levelSettings;
TERRAIN_ENGINE_CONFIG& terrainEngineConfig = levelObjectsState.terrainEngineConfig;

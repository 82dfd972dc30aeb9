// The objects layer's state and the names its modules use for its fields.
#include "level/objects/objects_state.h"

LEVEL_OBJECTS_STATE levelObjectsState;
LEVEL_SETTINGS& levelSettings = levelObjectsState.levelSettings;
TERRAIN_ENGINE_CONFIG& terrainEngineConfig = levelObjectsState.terrainEngineConfig;
OBJECT_TYPE*& objectTypeList = levelObjectsState.objectTypeList;
OBJECT_TYPE*& CurrentObjectType = levelObjectsState.CurrentObjectType;
int32_t& CurrentObjectTypeIndex = levelObjectsState.CurrentObjectTypeIndex;
OBJECT_INSTANCE*& instanceList = levelObjectsState.instanceList;
OBJECT_INSTANCE*& CurrentInstance = levelObjectsState.CurrentInstance;
int32_t& objectDisplayMode = levelObjectsState.objectDisplayMode;

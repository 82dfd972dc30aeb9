// The environment layer's state and the names its modules use for its fields.
#include "level/environment/environment_state.h"

LEVEL_ENVIRONMENT_STATE levelEnvironmentState;
ENVIRONMENT_STATE& environmentState = levelEnvironmentState.environmentState;
int32_t& levelOutdoors = levelEnvironmentState.levelOutdoors;
std::string& environmentFilesNotLoaded = levelEnvironmentState.environmentFilesNotLoaded;
SHADOW_STATE& shadowState = levelEnvironmentState.shadowState;
TERRAIN_PAGE_STATE& terrainPages = levelEnvironmentState.terrainPages;

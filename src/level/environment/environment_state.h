// The mutable state of the level runtime's environment layer in one record: the environment's
// objects and targets, the terrain pages and the shadow baking.
#pragma once

#include <string>

#include "level/environment/environment.h"
#include "level/environment/shadows.h"
#include "level/environment/terrain_pages.h"

struct LEVEL_ENVIRONMENT_STATE {
    ENVIRONMENT_STATE environmentState;
    int32_t levelOutdoors = 1;
    std::string environmentFilesNotLoaded;
    SHADOW_STATE shadowState = {SHADOW_MASK_565, 0, 1};
    TERRAIN_PAGE_STATE terrainPages = {
        {}, {}, 0, TERRAIN_PAGE_SIZE, -1, {32000.0f, 27000.0f, 20000.0f}};
};

extern LEVEL_ENVIRONMENT_STATE levelEnvironmentState;

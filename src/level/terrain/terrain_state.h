// The mutable state of the level runtime's terrain layer in one record: the terrain module's
// state, the level's terrain, the tile map sizes and the editor's cell selection.
#pragma once

#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "level/terrain/tile_map.h"

struct LEVEL_TERRAIN_STATE {
    TERRAIN_STATE terrainState;
    TERRAIN* levelTerrain;
    TILE_MAP_SIZE tileMapSizes[TILE_MAP_SLOTS];
    CELL_SELECTION cellSelection;
};

extern LEVEL_TERRAIN_STATE levelTerrainState;

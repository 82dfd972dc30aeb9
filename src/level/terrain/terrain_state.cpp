// The terrain layer's state and the names its modules use for its fields.
#include "level/terrain/terrain_state.h"

LEVEL_TERRAIN_STATE levelTerrainState;
TERRAIN_STATE& terrainState = levelTerrainState.terrainState;
TERRAIN*& levelTerrain = levelTerrainState.levelTerrain;
TILE_MAP_SIZE (&tileMapSizes)[TILE_MAP_SLOTS] = levelTerrainState.tileMapSizes;
CELL_SELECTION& cellSelection = levelTerrainState.cellSelection;

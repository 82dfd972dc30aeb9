// The level runtime's own state and the one reset of every layer's record.
#include "level/level_state.h"

#include "level/drawing/drawing_state.h"
#include "level/environment/environment_state.h"
#include "level/files/files_state.h"
#include "level/objects/objects_state.h"
#include "level/terrain/terrain_state.h"
#include "level/world/world_state.h"

// Holds the buffer behind levelLoadMessage, together with the level viewport and the EAX detection
// flag.
LEVEL_RUNTIME_STATE levelRuntimeState;

// Each record is replaced by a value-initialised one; nothing the records point to is freed or
// unlinked.
void ResetLevelState() {
    levelObjectsState = LEVEL_OBJECTS_STATE{};
    levelFilesState = LEVEL_FILES_STATE{};
    levelTerrainState = LEVEL_TERRAIN_STATE{};
    levelWorldState = LEVEL_WORLD_STATE{};
    levelEnvironmentState = LEVEL_ENVIRONMENT_STATE{};
    levelDrawingState = LEVEL_DRAWING_STATE{};
    levelRuntimeState = LEVEL_RUNTIME_STATE{};
}

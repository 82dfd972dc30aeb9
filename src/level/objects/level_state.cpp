// The level runtime's global state: the settings, the type and instance lists and the records
// the editor works on.
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"

LEVEL_SETTINGS levelSettings;
TERRAIN_ENGINE_CONFIG terrainEngineConfig;
OBJECT_TYPE* objectTypeList;
OBJECT_TYPE* CurrentObjectType;
int32_t CurrentObjectTypeIndex;
OBJECT_INSTANCE* instanceList;
OBJECT_INSTANCE* CurrentInstance;
int32_t objectDisplayMode = DISPLAY_MESHES;

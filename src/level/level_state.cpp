// The level runtime's global state: the settings, the type and instance lists and the records
// the editor works on.
#include "level/entity_classes.h"
#include "level/level_links.h"
#include "level/level_settings.h"
#include "level/object_instances.h"
#include "level/object_types.h"

LEVEL_SETTINGS levelSettings;
OBJECT_TYPE* objectTypeList;
OBJECT_TYPE* CurrentObjectType;
int32_t CurrentObjectTypeIndex;
OBJECT_INSTANCE* instanceList;
OBJECT_INSTANCE* CurrentInstance;
int32_t objectDisplayMode = DISPLAY_MESHES;
ENTITY_CLASS_REGISTRY entityClasses;
LEVEL_LINKS levelLinks;

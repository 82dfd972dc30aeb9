// The BSP instances' drawing, of which only the icons exist while BSP entities do not.
#include "level/instance_bsp_drawing.h"

#include "engine/scene/entity.h"
#include "level/object_instances.h"
#include "level/object_types.h"
#include "level/runtime_startup.h"
#include "render/fog.h"
#include "render/object_drawing.h"

void DrawBspInstance(OBJECT_INSTANCE* instance) {
    if (objectDisplayMode != DISPLAY_ICONS || terrainEngineConfig.editorMode != 1) return;
    ZD_ENTITY* icon = instance->type ? instance->type->iconEntity : nullptr;
    if (!icon) return;
    ZD_SetTransformMode(0);
    ZD_SetEntityPosition(icon, instance->position[0], instance->position[1], instance->position[2]);
    ZD_TransformEntity(icon);
    ZD_DrawEntity(icon);
}

// BSP instance drawing.
#include "level/drawing/instance_bsp_drawing.h"

#include "bsp/bsp_engine.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_render.h"
#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/environment/environment.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "render/fog.h"

void DrawBspInstance(OBJECT_INSTANCE* instance) {
    BSP_ENTITY* e = instance->bspEntity;
    if (!e) return;
    WrapPointNearCamera(e->position);
    if (objectDisplayMode == DISPLAY_MESHES) {
        FollowInstanceTransformFlag(instance);
        // The count is reset here because RenderBspEntity adds to it; the on-screen test just
        // below then counts only the faces this entity listed.
        bspEngine.visibleCount = 0;
        RenderBspEntity(e);
        // A model has no segments to flag: it is on screen when the walk listed a face of it.
        SetInstanceOnScreen(instance, bspEngine.visibleCount > 0);
        // DrawInstances sets the outdoors flag to 1 before its pass, and any entity drawn here
        // that the camera is inside, and that does not see the sky, clears it for the rest of the
        // frame.
        if (e->inside && !e->skySeen) levelOutdoors = 0;
    } else if (objectDisplayMode == DISPLAY_ICONS &&
               terrainEngineConfig.editorMode == TERRAIN_EDITOR_MODE && instance->type &&
               instance->type->iconEntity) {
        // Icons are drawn in transform mode 0, the mode that FollowInstanceTransformFlag chooses
        // when the hardware-transform flag is clear.
        ZD_SetTransformMode(0);
        DrawInstanceIcon(instance, instance->type->iconEntity);
    }
}

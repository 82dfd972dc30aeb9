// The renderer's registration with the engine.
#include "render/renderer.h"

#include "engine/device/d3d_driver.h"
#include "engine/scene/render_links.h"
#include "render/deferred.h"
#include "render/face_list.h"
#include "render/fog.h"
#include "render/object_drawing.h"
#include "render/segment_transform.h"
#include "render/shading_types.h"
#include "render/tnl_buffers.h"
#include "render/tnl_drawing.h"
#include "render/tnl_object.h"

void ZD_RegisterRenderer() {
    ZD_DEVICE_LINKS& links = zdDeviceLinks;
    // Only assignments are made here, so their order is free and a second call simply overwrites
    // the same slots.
    links.endScene = ZD_EndScene;
    links.renderFaceList = ZD_RenderFaceList;
    links.setFogColor = ZD_SetFogColor;
    links.enableFog = ZD_EnableFog;
    links.setFogRange = ZD_SetFogRange;
    links.initRenderMethods = ZD_InitRenderMethods;
    links.resetStreamSources = ZD_ResetStreamSources;
    ZD_RENDER_LINKS& scene = zdRenderLinks;
    scene.transformSegmentTree = ZD_TransformSegmentTree;
    scene.transformBillboardSegment = ZD_TransformBillboardSegment;
    scene.drawEntity = ZD_DrawEntity;
    scene.buildObjectTnl = ZD_BuildObjectTnl;
    scene.makeTnlBuffers = ZD_MakeTnlBuffers;
    scene.createEntityTnl = ZD_CreateEntityTnl;
    scene.updateEntityLOD = ZD_UpdateEntityLOD;
    scene.freeEntityTnl = ZD_FreeEntityTnl;
    // With this pointer set, ZD_DrawEntity hands entities whose objects have hardware-path data to
    // ZD_DrawEntityTnl while the transform mode is 1.
    zdDrawEntityTnl = ZD_DrawEntityTnl;
}

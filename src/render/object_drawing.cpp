// Object drawing in the software pipeline.
#include "render/object_drawing.h"

#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/device/driver_table.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "render/fog.h"
#include "render/triangle_submission.h"

void (*zdDrawEntityTnl)(ZD_ENTITY* e);

void ZD_DrawSegment(ZD_ENTITY* e, ZD_SEGMENT* seg) {
    if (!(seg->flags & ZD_SEGMENT_VISIBLE)) return;
    ZD_ComputeLightDirections(e, seg, &e->transforms[seg->index]);
    ZD_RENDER_STATE& rs = zdRenderState;
    rs.layerSetCount = seg->extraUVCount;
    rs.layerSets = seg->extraUVCount > 0 ? seg->extraUV : nullptr;
    rs.collapseMap = seg->collapseMap;
    rs.collapseOrder = seg->collapseOrder;
    rs.lodLimit = (int32_t)((float)seg->vertexCount * rs.lodFactor);
    rs.lodVertexCount = seg->vertexCount;
    rs.lodIndexOrdered = (uint8_t)(seg->collapseOrdered & 0xFF);
    zdDriver.ZD_RenderFaceList(seg->faces, seg->vertices, seg->work, seg->faceCount);
}

void ZD_DrawEntity(ZD_ENTITY* e) {
    if (!e || !e->object || !zdEngine.device) return;
    ZD_OBJECT* obj = e->object;
    const int32_t mode = zdRenderState.transformMode;
    if (mode == 1 && obj->tnl && zdDrawEntityTnl) {
        zdDrawEntityTnl(e);
        return;
    }
    if (e->flags & ZD_ENTITY_HIDDEN) return;
    if (mode == 1) ZD_SetTransformMode(0);
    ZD_SetVertexFormat(ZD_FVF_TLVERTEX);
    for (int32_t s = 0; s < obj->segmentCount; ++s) ZD_DrawSegment(e, &obj->segments[s]);
    ZD_SetTransformMode(mode);
}

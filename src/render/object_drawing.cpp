// Object drawing in the software pipeline.
#include "render/object_drawing.h"

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "render/fog.h"
#include "render/triangle_submission.h"

// Filled by ZD_RegisterRenderer with ZD_DrawEntityTnl. While it stays null, ZD_DrawEntity draws
// every entity through the software segments, even in transform mode 1.
void (*zdDrawEntityTnl)(ZD_ENTITY* e);

void ZD_DrawSegment(ZD_ENTITY* e, ZD_SEGMENT* seg) {
    if (!(seg->flags & ZD_SEGMENT_VISIBLE)) return;
    ZD_ComputeLightDirections(e, seg, &e->transforms[seg->index]);
    ZD_RENDER_STATE& rs = zdRenderState;
    rs.layerSetCount = seg->extraUVCount;
    // With no extra coordinate sets the render state gets null rather than the segment's pointer,
    // so a count of 0 never travels with a stale array.
    rs.layerSets = seg->extraUVCount > 0 ? seg->extraUV : nullptr;
    rs.collapseMap = seg->collapseMap;
    rs.collapseOrder = seg->collapseOrder;
    // The level-of-detail limit is the vertex count scaled by lodFactor and truncated; for
    // example, 200 vertices at factor 0.5 give a limit of 100.
    rs.lodLimit = (int32_t)((float)seg->vertexCount * rs.lodFactor);
    rs.lodVertexCount = seg->vertexCount;
    // Only the low byte of collapseOrdered is kept.
    rs.lodIndexOrdered = (uint8_t)(seg->collapseOrdered & 0xFF);
    zdDriver.ZD_RenderFaceList(seg->faces, seg->vertices, seg->work, seg->faceCount);
}

namespace {

// Draws the entity's segments that have all the flags of `required` through the software
// pipeline, the hardware transform mode off meanwhile and on again afterwards when it was on.
void DrawSoftwareSegments(ZD_ENTITY* e, uint32_t required) {
    ZD_OBJECT* obj = e->object;
    // The entry mode is saved so that the call after the loop puts it back; when it was not 1,
    // that call just sets the same mode again.
    const int32_t mode = zdRenderState.transformMode;
    if (mode == 1) ZD_SetTransformMode(0);
    // Segments are drawn from already transformed screen vertices, hence the transformed-and-lit
    // vertex format.
    ZD_SetVertexFormat(ZD_FVF_TLVERTEX);
    for (int32_t s = 0; s < obj->segmentCount; ++s) {
        ZD_SEGMENT* seg = &obj->segments[s];
        // With required 0 every segment passes this test, and ZD_DrawSegment itself skips those
        // not marked visible.
        if ((seg->flags & required) == required) ZD_DrawSegment(e, seg);
    }
    ZD_SetTransformMode(mode);
}

} // namespace

void ZD_DrawEntity(ZD_ENTITY* e) {
    if (!e || !e->object || !zdEngine.device) return;
    ZD_OBJECT* obj = e->object;
    // The hardware path is chosen before the hidden flag is read, so the flag is checked only on
    // the software path.
    if (zdRenderState.transformMode == 1 && obj->tnl && zdDrawEntityTnl) {
        zdDrawEntityTnl(e);
        return;
    }
    if (e->flags & ZD_ENTITY_HIDDEN) return;
    DrawSoftwareSegments(e, 0);
}

void ZD_DrawFacingSegments(ZD_ENTITY* e) {
    if (!e || !e->object || !e->object->segments || !zdEngine.device) return;
    const ZD_OBJECT* obj = e->object;
    constexpr uint32_t kShown = ZD_SEGMENT_FACING | ZD_SEGMENT_VISIBLE;
    bool any = false;
    // The scan stops at the first segment that is both facing and visible; with none, the
    // transform mode is never touched.
    for (int32_t s = 0; s < obj->segmentCount && !any; ++s)
        any = (obj->segments[s].flags & kShown) == kShown;
    if (!any) return;
    DrawSoftwareSegments(e, kShown);
}

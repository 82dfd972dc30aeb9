/*
 * Rebuilds an object's hardware data after its faces or coordinate sets change. RemakeHardwareData
 * first frees the index sets of each used scene instance of that object, which name the old data,
 * and then lets RemakeObjectTnl free the old data and build new data.
 */
#include "tools/morvane/hardware_data.h"

#include "engine/core/render_state.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "engine/scene/render_links.h"
#include "engine/scene/tnl_data.h"
#include "tools/morvane/editor_state.h"

void RemakeObjectTnl(ZD_OBJECT* object) {
    ZD_FreeObjectTnl(object);
    if (zdRenderState.transformMode && zdRenderLinks.buildObjectTnl) {
        zdRenderLinks.buildObjectTnl(object);
    } else {
        // Without the hardware transform or a builder, the data stays freed and each segment loses
        // its hardware flag.
        for (int32_t s = 0; s < object->segmentCount; s++)
            object->segments[s].flags &= ~(uint32_t)ZD_SEGMENT_HARDWARE;
    }
}

void FreeInstanceIndexSets(const ZD_OBJECT* object) {
    if (!zdRenderLinks.freeEntityTnl) return;
    for (const INSTANCE_SLOT& instance : sceneView.instances) {
        // Unused slots are skipped even when their entity pointer is still set.
        ZD_ENTITY* entity = instance.used ? instance.entity : nullptr;
        if (entity && entity->object == object && (entity->indexSets[0] || entity->indexSets[1]))
            zdRenderLinks.freeEntityTnl(entity);
    }
}

void RemakeHardwareData(ZD_OBJECT* object) {
    if (!object) return;
    FreeInstanceIndexSets(object);
    RemakeObjectTnl(object);
}

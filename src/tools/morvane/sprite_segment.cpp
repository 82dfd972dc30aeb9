/*
 * Builds a temporary sprite object of the material, scales its corners and swaps its segment's
 * geometry, flags, extra coordinate sets and collapse data into the target segment, so that the
 * old data end up in the sprite and are freed with it. The target keeps its own parent bit, then
 * the object's box is recomputed and its hardware data remade.
 */
#include "tools/morvane/sprite_segment.h"

#include <utility>

#include "engine/scene/object.h"
#include "tools/morvane/hardware_data.h"

int ReplaceSegmentWithSprite(ZD_OBJECT* object, int32_t segment, int32_t material, float scale) {
    if (!object || segment < 0 || segment >= object->segmentCount) return 0;
    ZD_OBJECT* sprite = ZD_CreateSpriteObject(material);
    if (!sprite) return 0;
    ZD_SEGMENT* from = &sprite->segments[0];
    // The loop starts at 1, so vertex 0 keeps its position.
    for (int32_t v = 1; v < from->vertexCount; v++) {
        from->vertices[v].x *= scale;
        from->vertices[v].y *= scale;
    }
    ZD_SEGMENT* to = &object->segments[segment];
    const uint32_t parent = to->flags & ZD_SEGMENT_HAS_PARENT;
    std::swap(to->faceCount, from->faceCount);
    std::swap(to->vertexCount, from->vertexCount);
    std::swap(to->faces, from->faces);
    std::swap(to->vertices, from->vertices);
    std::swap(to->work, from->work);
    std::swap(to->flags, from->flags);
    // Only the parent bit comes from the old flags; every other bit is the sprite's.
    to->flags = (to->flags & ~(uint32_t)ZD_SEGMENT_HAS_PARENT) | parent;
    // What belonged to the old faces and vertices leaves with them.
    for (int k = 0; k < 7; k++) std::swap(to->extraUV[k], from->extraUV[k]);
    std::swap(to->extraUVCount, from->extraUVCount);
    std::swap(to->collapseMap, from->collapseMap);
    std::swap(to->collapseOrder, from->collapseOrder);
    // The collapse order swapped in is marked as not ordered.
    to->collapseOrdered = 0;
    // The object is culled, framed and saved by its boxes: they must hold the sprite's corners.
    ZD_ComputeObjectBox(object);
    ZD_FreeObject(sprite);
    RemakeObjectTnl(object);
    return 1;
}

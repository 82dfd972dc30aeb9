// Objects and segments: allocation and release, segment lookup and the per-segment setters of an
// entity, vertex addressing, bounding boxes and the vertex-array blend.
#include "engine/scene/object.h"

#include <cctype>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/render_links.h"
#include "engine/scene/segment_transform.h"
#include "engine/scene/tnl_data.h"
#include "engine/textures/texture_table.h"

// Manages loaded models and their mesh parts: allocation and release, segment lookup by name
// prefix, the per-entity segment transform setters, bounding boxes, vertex blending and
// camera-facing sprite quads. ZD_FreeObject releases the hardware-path data, then each segment's
// owned blocks through ZD_FreeSegmentData, then the segment array, the name and the record.
// ZD_ComputeObjectBox recomputes every segment box before merging them, and FinishBox derives
// corners, centre and radius from the six extents. ZD_CreateSpriteObject builds a five-vertex,
// two-face quad sized by a texture. ZD_DrawScreenSprite writes its screen records directly and
// hands the entity to zdRenderLinks.drawEntity, the draw hook held in the global defined here.
ZD_RENDER_LINKS zdRenderLinks;

namespace {

// Frees a tracked block when it is set and clears the pointer.
template <typename T> void FreeOwned(T*& pointer) {
    // Because the pointer is cleared, a second release of the same record finds null and frees
    // nothing.
    if (pointer) ZD_FREE(pointer);
    pointer = nullptr;
}

// The entity's transform of segment n, or null when n is not one of its object's segments.
ZD_SEGMENT_TRANSFORM* SegmentTransform(ZD_ENTITY* entity, int32_t n) {
    if (!entity || !entity->object || !entity->transforms) return nullptr;
    // The transforms array is indexed by segment index, one per segment of the entity's object.
    if (n < 0 || n >= entity->object->segmentCount) return nullptr;
    return &entity->transforms[n];
}

// The corners, centre and radius of a box from its six extents.
void FinishBox(ZD_BOX* box) {
    const float xs[2] = {box->minX, box->maxX}, ys[2] = {box->minY, box->maxY};
    const float zs[2] = {box->minZ, box->maxZ};
    // Corner order: around the bottom face at minZ, then the same at maxZ.
    static constexpr int kX[4] = {0, 1, 1, 0}, kY[4] = {0, 0, 1, 1};
    // k & 3 walks around a face and k >> 2 picks the face. For k = 6, k & 3 = 2 gives (maxX, maxY)
    // and k >> 2 = 1 gives maxZ.
    for (int k = 0; k < 8; ++k) {
        box->corner[k][0] = xs[kX[k & 3]];
        box->corner[k][1] = ys[kY[k & 3]];
        box->corner[k][2] = zs[k >> 2];
    }
    box->centre[0] = box->minX + (box->maxX - box->minX) * 0.5f;
    box->centre[1] = box->minY + (box->maxY - box->minY) * 0.5f;
    box->centre[2] = box->minZ + (box->maxZ - box->minZ) * 0.5f;
    // ZD_BoxRadius measures from the centre, so the centre must be written first.
    box->radius = ZD_BoxRadius(box);
}

// Case-blind test that name begins with prefix.
bool HasPrefix(const char* name, const char* prefix) {
    // An empty prefix matches any name; a name that ends before the prefix does not match.
    for (; *prefix; ++name, ++prefix) {
        if (!*name) return false;
        // The cast to unsigned char keeps negative char values out of toupper.
        if (toupper((unsigned char)*name) != toupper((unsigned char)*prefix)) return false;
    }
    return true;
}

// The stage-0 texture of a material, or null when either is not in its table.
const ZD_TEXTURE* SpriteTexture(int32_t material) {
    if (material < 0 || material >= zdMaterials.materialCount || !zdMaterials.materials)
        return nullptr;
    int32_t t = zdMaterials.materials[material].textures[0];
    if (t < 0 || t >= zdTextures.textureCapacity || !zdTextures.textureTable) return nullptr;
    const ZD_TEXTURE* texture = &zdTextures.textureTable[t];
    // A texture slot without a name counts as empty.
    return texture->name ? texture : nullptr;
}

// Sets a face of the sprite quad: its corners and their texture coordinates.
void SpriteFace(ZD_SEGMENT* seg, ZD_FACE* f, int32_t material, const int corners[3],
                const float u[5], const float v[5]) {
    f->material = f->material2 = (uint16_t)material;
    // Two-sided lighting plus the bit the quad always carried.
    f->flags = ZD_FACE_TWO_SIDED | 0x02;
    // 1023 on the 1024 = 1.0 scale: the face points along +z.
    f->normal[2] = 1023;
    for (int c = 0; c < 3; ++c) {
        // Each corner is stored both as an index and as a pointer into the segment's vertices, and
        // its coordinates are looked up in the per-vertex u and v tables.
        f->cornerIndex[c] = corners[c];
        f->corner[c] = &seg->vertices[corners[c]];
        f->u[c] = u[corners[c]];
        f->v[c] = v[corners[c]];
    }
}

} // namespace

ZD_OBJECT* ZD_AllocObject() {
    return (ZD_OBJECT*)ZD_MALLOC(sizeof(ZD_OBJECT));
}

void ZD_FreeObject(ZD_OBJECT* obj) {
    if (!obj) return;
    if (obj->tnl) ZD_FreeObjectTnl(obj);
    if (obj->segments) {
        // ZD_FreeSegmentData frees each segment's contents; the segment array itself is one block
        // freed once afterwards.
        for (int32_t i = 0; i < obj->segmentCount; ++i) ZD_FreeSegmentData(&obj->segments[i]);
        ZD_FREE(obj->segments);
    }
    if (obj->name) ZD_FREE(obj->name);
    ZD_FREE(obj);
}

ZD_SEGMENT* ZD_AllocSegment() {
    return (ZD_SEGMENT*)ZD_MALLOC(sizeof(ZD_SEGMENT));
}

void ZD_FreeSegmentData(ZD_SEGMENT* seg) {
    if (!seg) return;
    FreeOwned(seg->name);
    FreeOwned(seg->faces);
    FreeOwned(seg->vertices);
    FreeOwned(seg->work);
    seg->faceCount = seg->vertexCount = 0;
    for (float*& set : seg->extraUV) FreeOwned(set);
    seg->extraUVCount = 0;
    // A key array is owned only while its count is positive, so with a zero count the pointer is
    // not freed. All three counts are then zeroed.
    if (seg->rotationKeyCount > 0) FreeOwned(seg->rotationKeys);
    if (seg->positionKeyCount > 0) FreeOwned(seg->positionKeys);
    if (seg->scaleKeyCount > 0) FreeOwned(seg->scaleKeys);
    seg->rotationKeyCount = seg->positionKeyCount = seg->scaleKeyCount = 0;
    FreeOwned(seg->collapseMap);
    FreeOwned(seg->collapseOrder);
}

ZD_SEGMENT* ZD_FindSegment(ZD_ENTITY* entity, const char* prefix) {
    if (!entity || !prefix || !entity->object || !entity->object->segments) return nullptr;
    ZD_OBJECT* obj = entity->object;
    for (int32_t i = 0; i < obj->segmentCount; ++i) {
        const char* name = obj->segments[i].name;
        // The first match in file order wins and unnamed segments are skipped: the prefix "arm"
        // matches a segment named "ARM_LEFT".
        if (name && HasPrefix(name, prefix)) return &obj->segments[i];
    }
    return nullptr;
}

void ZD_MoveSegment(ZD_ENTITY* entity, int32_t n, float dx, float dy, float dz) {
    ZD_SEGMENT_TRANSFORM* t = SegmentTransform(entity, n);
    if (!t) return;
    t->position[0] += dx;
    t->position[1] += dy;
    t->position[2] += dz;
}

void ZD_SetSegmentPosition(ZD_ENTITY* entity, int32_t n, float x, float y, float z) {
    ZD_SEGMENT_TRANSFORM* t = SegmentTransform(entity, n);
    if (!t) return;
    t->position[0] = x;
    t->position[1] = y;
    t->position[2] = z;
}

void ZD_SetSegmentScale(ZD_ENTITY* entity, int32_t n, float sx, float sy, float sz) {
    ZD_SEGMENT_TRANSFORM* t = SegmentTransform(entity, n);
    if (!t) return;
    t->scale[0] = sx;
    t->scale[1] = sy;
    t->scale[2] = sz;
}

ZD_VERTEX* ZD_GetVertex(ZD_VERTEX* array, int32_t n) {
    return array + n;
}

int32_t ZD_VertexIndex(ZD_VERTEX* first, ZD_VERTEX* v) {
    // The difference is counted in ZD_VERTEX records, not bytes.
    return (int32_t)(v - first);
}

float ZD_BoxRadius(const ZD_BOX* box) {
    const float half[6] = {box->centre[0] - box->minX, box->centre[1] - box->minY,
                           box->centre[2] - box->minZ, box->maxX - box->centre[0],
                           box->maxY - box->centre[1], box->maxZ - box->centre[2]};
    // For x from 0 to 10 (centre 5), y half extent 2 and z half extent 1, the radius is 5.
    float radius = half[0];
    for (float h : half)
        if (h > radius) radius = h;
    return radius;
}

void ZD_ComputeSegmentBox(ZD_SEGMENT* seg) {
    if (!seg || seg->vertexCount <= 0 || !seg->vertices) return;
    ZD_BOX* box = &seg->box;
    const ZD_VERTEX* v = seg->vertices;
    box->minX = box->maxX = v[0].x;
    box->minY = box->maxY = v[0].y;
    box->minZ = box->maxZ = v[0].z;
    for (int32_t i = 1; i < seg->vertexCount; ++i) {
        if (v[i].x < box->minX) box->minX = v[i].x;
        if (v[i].x > box->maxX) box->maxX = v[i].x;
        if (v[i].y < box->minY) box->minY = v[i].y;
        if (v[i].y > box->maxY) box->maxY = v[i].y;
        if (v[i].z < box->minZ) box->minZ = v[i].z;
        if (v[i].z > box->maxZ) box->maxZ = v[i].z;
    }
    FinishBox(box);
}

void ZD_ComputeObjectBox(ZD_OBJECT* obj) {
    if (!obj) return;
    ZD_BOX* box = &obj->box;
    // The whole box is zeroed, corners, centre and radius included.
    if (obj->segmentCount <= 0 || !obj->segments) {
        memset(box, 0, sizeof(*box));
        return;
    }
    // Each segment's box is recomputed here as well, and a segment without vertices keeps its old
    // box.
    for (int32_t i = 0; i < obj->segmentCount; ++i) ZD_ComputeSegmentBox(&obj->segments[i]);
    const ZD_BOX* first = &obj->segments[0].box;
    box->minX = first->minX, box->maxX = first->maxX;
    box->minY = first->minY, box->maxY = first->maxY;
    box->minZ = first->minZ, box->maxZ = first->maxZ;
    for (int32_t i = 1; i < obj->segmentCount; ++i) {
        const ZD_BOX* s = &obj->segments[i].box;
        if (s->minX < box->minX) box->minX = s->minX;
        if (s->maxX > box->maxX) box->maxX = s->maxX;
        if (s->minY < box->minY) box->minY = s->minY;
        if (s->maxY > box->maxY) box->maxY = s->maxY;
        if (s->minZ < box->minZ) box->minZ = s->minZ;
        if (s->maxZ > box->maxZ) box->maxZ = s->maxZ;
    }
    FinishBox(box);
}

void ZD_LerpVertexArray(const ZD_VERTEX* a, const ZD_VERTEX* b, ZD_VERTEX* out, int32_t count,
                        float t) {
    // t is not clamped: t = 0 gives a, t = 1 gives b, and values outside that range extrapolate.
    float s = 1 - t;
    for (int32_t i = 0; i < count; ++i) {
        out[i].x = s * a[i].x + t * b[i].x;
        out[i].y = s * a[i].y + t * b[i].y;
        out[i].z = s * a[i].z + t * b[i].z;
        // The conversion truncates toward zero: 0.5 x 1023 gives 511.
        for (int c = 0; c < 3; ++c)
            out[i].normal[c] = (int16_t)(s * a[i].normal[c] + t * b[i].normal[c]);
    }
}

ZD_OBJECT* ZD_CreateSpriteObject(int32_t material) {
    const ZD_TEXTURE* texture = SpriteTexture(material);
    if (!texture) return nullptr;
    ZD_OBJECT* obj = ZD_AllocObject();
    if (!obj) return nullptr;
    // A last key frame of -1 marks the object as not animated.
    obj->lastKeyFrame = -1;
    obj->segments = ZD_AllocSegment();
    ZD_SEGMENT* seg = obj->segments;
    if (seg) {
        // segmentCount is set before the blocks are allocated so that ZD_FreeObject, on a later
        // failure, also frees whatever this segment did get.
        obj->segmentCount = 1;
        seg->faces = (ZD_FACE*)ZD_MALLOC(2 * sizeof(ZD_FACE));
        seg->vertices = (ZD_VERTEX*)ZD_MALLOC(5 * sizeof(ZD_VERTEX));
        seg->work = (ZD_SCREEN_VERTEX*)ZD_MALLOC(5 * sizeof(ZD_SCREEN_VERTEX));
    }
    if (!seg || !seg->faces || !seg->vertices || !seg->work) {
        ZD_FreeObject(obj);
        return nullptr;
    }
    seg->faceCount = 2;
    seg->vertexCount = 5;
    seg->flags = ZD_SEGMENT_FACING;
    float w = (float)texture->width, h = (float)texture->height;
    // The centre, then the corners counter-clockwise from bottom left.
    const float xs[5] = {0, -w, w, w, -w}, ys[5] = {0, -h, -h, h, h};
    for (int i = 0; i < 5; ++i) {
        ZD_VERTEX* v = &seg->vertices[i];
        v->x = xs[i];
        v->y = ys[i];
        v->normal[2] = 1023;
        // Each vertex points at its own screen record, which ZD_DrawScreenSprite fills in.
        v->work = &seg->work[i];
    }
    // The sprite's coordinates stop short of the texture's edge: 254, not the reader's 255.
    float m = zdSettings.texCoordMin, us = texture->uScale * 254, vs = texture->vScale * 254;
    // Bottom corners take v = vs and top corners take v = m, so the texture's v runs downward on
    // the quad. A uScale of 1 gives us = 254.
    const float u[5] = {0, m, us, us, m}, v[5] = {0, vs, vs, m, m};
    // The two triangles share the diagonal from vertex 1 (bottom left) to vertex 3 (top right).
    static constexpr int kFace0[3] = {2, 1, 3}, kFace1[3] = {3, 1, 4};
    SpriteFace(seg, &seg->faces[0], material, kFace0, u, v);
    SpriteFace(seg, &seg->faces[1], material, kFace1, u, v);
    // The radius is twice the larger dimension rather than ZD_BoxRadius: 128 for a 64 x 32
    // texture.
    seg->box.radius = 2 * (w > h ? w : h);
    return obj;
}

void ZD_DrawScreenSprite(ZD_ENTITY* entity, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                         float z) {
    if (!entity || !entity->object || !entity->object->segments) return;
    ZD_SEGMENT* seg = &entity->object->segments[0];
    // At least the five vertices that ZD_CreateSpriteObject builds are needed, since corners 1 to
    // 4 are written.
    if (seg->vertexCount < 5 || !seg->vertices) return;
    const ZD_VIEWPORT& view = zdEngine.currentViewport;
    // kx turns a pixel offset into camera units at depth z: with halfWidth 320 and z 640, a pixel
    // 10 right of centre gives camX 20.
    float kx = z / view.halfWidth, ky = z / view.halfHeight;
    // Without a current camera the outcodes use a far plane of 65535.
    float far = zdCameraState.currentCamera ? zdCameraState.currentCamera->far : 65535.0f;
    // The segment transform is not run, so the visible flag is set here directly.
    seg->flags |= ZD_SEGMENT_VISIBLE;
    // Corners 1 to 4 get (x1, y2), (x2, y2), (x2, y1) and (x1, y1). camY subtracts the screen y
    // from centreY, so a larger screen y gives a lower camera y.
    const int32_t sx[4] = {x1, x2, x2, x1}, sy[4] = {y2, y2, y1, y1};
    for (int i = 0; i < 4; ++i) {
        ZD_SCREEN_VERTEX* w = seg->vertices[i + 1].work;
        w->x = (float)sx[i];
        w->y = (float)sy[i];
        w->camX = ((float)sx[i] - view.centreX) * kx;
        w->camY = (view.centreY - (float)sy[i]) * ky;
        w->z = z;
        w->lightStamp = 0xFBFF;
        ZD_ComputeOutcode(w, &far);
    }
    // Without a draw hook nothing is drawn, but the visible flag and the screen records stay
    // written.
    if (zdRenderLinks.drawEntity) zdRenderLinks.drawEntity(entity);
}

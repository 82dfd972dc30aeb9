// Picking in the terrain editor's view.
#include "tools/fellmor/view_picking.h"

#include <cmath>

#include "bsp/bsp_trace.h"
#include "chars/character.h"
#include "chars/character_types.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/object.h"
#include "level/drawing/instance_drawing.h"
#include "level/level_loading.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "render/fog.h"
#include "tools/fellmor/terrain_editor_state.h"

namespace {

// Nothing lies farther than this along a pick.
constexpr float kFarthestHit = 500000.0f;
// An icon hit counts as this near, so a mesh face nearer than it still wins.
constexpr float kIconDepth = 50.0f;
// The box traced through BSP objects: a sphere of radius 1.
constexpr float kPickTraceBoxMin[3] = {-1, -1, -1}, kPickTraceBoxMax[3] = {1, 1, 1};
// The ground march stops refining below this step (of the whole ray).
constexpr float kSmallestStep = 0.000015259f;

// A camera-space point into world space through the inverse view.
void ToWorld(const ZD_MATRIX& inverse, const float camera[3], float world[3]) {
    for (int i = 0; i < 3; ++i) zdEngine.workPoint[i] = camera[i];
    ZD_TransformWorkPoint(&inverse);
    for (int i = 0; i < 3; ++i) world[i] = zdEngine.workPoint[i];
}

float Ground(float x, float z) {
    return GetTerrainHeight(levelTerrain, x, z, levelTerrain->heightSurface, levelTerrain->tileMap);
}

// The camera-space centre of an icon's first segment.
void IconCentre(const ZD_SEGMENT* segment, float centre[3]) {
    if (segment->flags & ZD_SEGMENT_FACING) {
        for (int i = 0; i < 3; ++i) centre[i] = segment->box.viewCentre[i];
        return;
    }
    for (int i = 0; i < 3; ++i) {
        float sum = 0;
        for (int c = 0; c < 8; ++c) sum += segment->box.viewCorner[c][i];
        centre[i] = sum / 8.0f;
    }
}

// The nearest hit of any drawn layer of a character.
bool CharacterHit(CHR_CHARACTER* character, float* depth) {
    bool hit = false;
    const int layers = character->type ? character->type->numLayers : 0;
    for (int l = 0; l < layers; ++l) {
        ZD_ENTITY* entity = character->layerEntities ? character->layerEntities[l] : nullptr;
        if (!entity || !entity->object || (character->layerActive && !character->layerActive[l]))
            continue;
        ZD_TransformEntity(entity);
        float d = kFarthestHit;
        if (RayMeshHit(entity->object, &d) >= 0 && d < *depth) {
            *depth = d;
            hit = true;
        }
    }
    return hit;
}

// Where the segment from the camera to the last ground pick stops in a BSP object, as a depth
// in camera space like the other candidates' (the stop point's world z would rank objects by
// where they stand in the world, not by their distance). In a BSP-only level the first object is
// the level itself, which is never picked.
bool BspHit(OBJECT_INSTANCE* instance, float* depth) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!terrainEditor.view.pickFound || !camera) return false;
    if (levelSettings.bspOnly && instance == instanceList) return false;
    float start[3] = {camera->position[0], camera->position[1], camera->position[2]};
    float stop[3] = {terrainEditor.view.pickPoint[0], terrainEditor.view.pickPoint[1],
                     terrainEditor.view.pickPoint[2]};
    float normal[3];
    if (TraceBspSegment(instance->bspEntity, start, stop, kPickTraceBoxMin, kPickTraceBoxMax,
                        normal) != BSP_TRACE_HIT)
        return false;
    for (int i = 0; i < 3; ++i) zdEngine.workPoint[i] = stop[i];
    ZD_TransformWorkPoint(&zdCameraState.viewMatrix);
    *depth = zdEngine.workPoint[2];
    return true;
}

} // namespace

void ClientToView(int x, int y, int* viewX, int* viewY) {
    const RECT& source = zdEngine.presentSourceRect;
    const RECT& dest = zdEngine.presentDestRect;
    const long sourceWidth = source.right - source.left, sourceHeight = source.bottom - source.top;
    const long destWidth = dest.right - dest.left, destHeight = dest.bottom - dest.top;
    *viewX = x - (int)dest.left;
    *viewY = y - (int)dest.top;
    // Presentation stretches the whole back buffer over the view rectangle.
    if (destWidth > 0 && sourceWidth > 0) *viewX = (int)((long)*viewX * sourceWidth / destWidth);
    if (destHeight > 0 && sourceHeight > 0)
        *viewY = (int)((long)*viewY * sourceHeight / destHeight);
}

void ScreenRay(int x, int y) {
    const ZD_VIEWPORT& v = zdEngine.currentViewport;
    const float hw = v.halfWidth > 0 ? v.halfWidth : 1.0f;
    const float hh = v.halfHeight > 0 ? v.halfHeight : 1.0f;
    const float eye[3] = {0, 0, 0};
    const float end[3] = {((float)x - v.centreX) / hw * SCREEN_RAY_DEPTH,
                          (v.centreY - (float)y) / hh * SCREEN_RAY_DEPTH, SCREEN_RAY_DEPTH};
    ZD_MakeRay(&terrainEditor.view.ray, eye, end);
}

void PickGround(int x, int y, float distance) {
    ScreenRay(x, y);
    ZD_MATRIX inverse;
    ZD_MatrixInverse(&inverse, &zdCameraState.viewMatrix);
    float a[3], b[3];
    ToWorld(inverse, terrainEditor.view.ray.origin, a);
    ToWorld(inverse, terrainEditor.view.ray.end, b);
    float* pick = terrainEditor.view.pickPoint;
    if (!levelTerrain) {
        const ZD_CAMERA* camera = zdCameraState.currentCamera;
        float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        for (int i = 0; i < 3; ++i)
            pick[i] =
                (camera ? camera->position[i] : a[i]) + (length > 0 ? distance * d[i] / length : 0);
        terrainEditor.view.pickFound = 1;
        return;
    }
    // March from the eye towards the far end, halving the step whenever it lands underground:
    // the march closes in on where the ray first goes below the ground.
    float t = 0.0f, step = 0.5f, p[3] = {a[0], a[1], a[2]};
    while (step > kSmallestStep && t < 1.0f) {
        for (int i = 0; i < 3; ++i) p[i] = a[i] + (t + step) * (b[i] - a[i]);
        if (Ground(p[0], p[2]) > p[1])
            step *= 0.5f;
        else
            t += step;
    }
    terrainEditor.view.pickFound = 0;
    const float ground = Ground(p[0], p[2]);
    if (ground > p[1]) {
        pick[0] = p[0];
        pick[1] = ground;
        pick[2] = p[2];
        terrainEditor.view.pickFound = 1;
    }
}

int RayMeshHit(ZD_OBJECT* object, float* depth) {
    if (!object) return -1;
    float best = kFarthestHit;
    int result = -1;
    for (int32_t s = 0; s < object->segmentCount; ++s) {
        const ZD_SEGMENT& segment = object->segments[s];
        if (!segment.faces) continue;
        for (int32_t f = 0; f < segment.faceCount; ++f) {
            const ZD_FACE& face = segment.faces[f];
            bool clipped = false;
            for (const ZD_VERTEX* corner : face.corner)
                clipped = clipped || !corner || !corner->work || corner->work->outcode != 0;
            if (clipped) continue;
            float t = 0;
            if (!ZD_RayTriangleTest(&terrainEditor.view.ray, face.corner[0], face.corner[1],
                                    face.corner[2], &t))
                continue;
            float faceDepth = face.corner[0]->work->z;
            for (const ZD_VERTEX* corner : face.corner)
                faceDepth = std::fmin(faceDepth, corner->work->z);
            if (faceDepth > 0 && faceDepth < best) {
                best = faceDepth;
                *depth = faceDepth;
                result = f;
            }
        }
    }
    return result;
}

OBJECT_INSTANCE* PickInstance() {
    // Transforming an entity fills its work records only in the software pipeline.
    const int savedMode = zdRenderState.transformMode;
    ZD_SetTransformMode(0);
    float best = kFarthestHit;
    OBJECT_INSTANCE* result = nullptr;
    for (OBJECT_INSTANCE* instance = instanceList; instance; instance = instance->next) {
        if (!(instance->flags & OBJECT_ON_SCREEN) && !instance->bspEntity) continue;
        const OBJECT_TYPE* type = instance->type;
        if (instance->character) {
            float depth = best;
            if (CharacterHit(instance->character, &depth) && depth < best) {
                best = depth;
                result = instance;
            }
        } else if (instance->bspEntity) {
            float depth = kFarthestHit;
            if (BspHit(instance, &depth) && depth < best) {
                best = depth;
                result = instance;
            }
        } else if (instance->meshEntity && type && type->lodMeshes[0]) {
            SelectInstanceLod(instance, 0.0f);
            ZD_TransformEntity(instance->meshEntity);
            float depth = kFarthestHit;
            if (RayMeshHit(type->lodMeshes[0], &depth) >= 0 && depth < best) {
                best = depth;
                result = instance;
            }
        } else if (instance->meshEntity && instance->meshEntity->object &&
                   instance->meshEntity->object->segmentCount > 0) {
            ZD_TransformEntity(instance->meshEntity);
            float centre[3];
            IconCentre(&instance->meshEntity->object->segments[0], centre);
            float t = 0;
            // An icon counts as this near, whatever the list order: a mesh face nearer still
            // wins, before or after it in the list.
            if (ZD_RaySphereTest(&terrainEditor.view.ray, centre[0], centre[1], centre[2],
                                 instance->scale[0] * 400.0f, &t) &&
                kIconDepth < best) {
                result = instance;
                best = kIconDepth;
            }
        }
    }
    ZD_SetTransformMode(savedMode);
    return result;
}

bool WorldToCell(float x, float z, int32_t* row, int32_t* column) {
    const TERRAIN* t = levelTerrain;
    if (!t || t->spacing <= 0 || t->width <= 0 || t->height <= 0 || !std::isfinite(x) ||
        !std::isfinite(z))
        return false;
    const double sizeX = (double)t->height * t->spacing, sizeZ = (double)t->width * t->spacing;
    double wx = std::fmod((double)x, sizeX), wz = std::fmod((double)z, sizeZ);
    if (wx < 0) wx += sizeX;
    if (wz < 0) wz += sizeZ;
    *row = WrapCellIndex((int64_t)(std::lround(wx) / t->spacing), t->height);
    *column = WrapCellIndex((int64_t)(std::lround(wz) / t->spacing), t->width);
    return true;
}

// The view camera.
#include "tools/scene_view/view_camera.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chars/character.h"
#include "engine/core/engine_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/scene/object.h"
#include "tools/scene_view/scene_view.h"

namespace {

// The size ResetCamera gives a character: the camera stands 500 units away, ten of these.
constexpr float kCharacterRadius = 50.0f;

// The box of the entity's vertices as drawn at its current frame, in world units; false when it
// has none yet (no vertices, or an entity never transformed).
bool DrawnBox(ZD_ENTITY* entity, float low[3], float high[3]) {
    if (!entity || !entity->object) return false;
    const ZD_OBJECT* object = entity->object;
    // The object's box holds the vertices as stored; key frames may scale and move the segments
    // far from that (a 3DS mesh kept in the inverse of its matrix, scaled back by its keys).
    // The segment transform of the entity's frame gives each segment's place as drawn.
    ZD_TransformEntity(entity);
    for (int k = 0; k < 3; k++) low[k] = INFINITY, high[k] = -INFINITY;
    for (int32_t s = 0; s < object->segmentCount; s++) {
        const ZD_SEGMENT& seg = object->segments[s];
        const float* m = seg.world.m;
        for (int32_t i = 0; i < seg.vertexCount; i++) {
            const ZD_VERTEX& v = seg.vertices[i];
            for (int k = 0; k < 3; k++) {
                const float w = v.x * m[k] + v.y * m[4 + k] + v.z * m[8 + k] + m[12 + k];
                low[k] = std::min(low[k], w);
                high[k] = std::max(high[k], w);
            }
        }
    }
    for (int k = 0; k < 3; k++)
        if (!std::isfinite(low[k]) || !std::isfinite(high[k])) return false;
    return true;
}

} // namespace

float DrawnRadius(ZD_ENTITY* entity) {
    if (!entity || !entity->object) return 0.0f;
    // Measured as the stored box is: its largest half-extent.
    float low[3], high[3], radius = 0.0f;
    if (DrawnBox(entity, low, high))
        for (int k = 0; k < 3; k++) radius = std::max(radius, (high[k] - low[k]) * 0.5f);
    // A frozen entity or one never transformed has no places yet: the stored box stands in.
    return std::isfinite(radius) && radius > 0.0f ? radius : entity->object->box.radius;
}

bool ViewedModelExtent(float centre[3], float* radius) {
    INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    if (instance.entity) {
        float low[3], high[3];
        if (DrawnBox(instance.entity, low, high))
            for (int k = 0; k < 3; k++) centre[k] = (low[k] + high[k]) * 0.5f;
        else
            for (int k = 0; k < 3; k++) centre[k] = instance.entity->position[k];
        *radius = DrawnRadius(instance.entity);
    } else if (instance.character) {
        CHR_GetCharacterPosition(instance.character, centre);
        *radius = kCharacterRadius;
    } else {
        return false;
    }
    return std::isfinite(*radius) && *radius > 0.0f;
}

void ResetCamera() {
    const INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    if (instance.entity)
        ZD_SetCameraPosition(sceneView.userCamera, 0, 0, 10.0f * DrawnRadius(instance.entity));
    else if (instance.character)
        ZD_SetCameraPosition(sceneView.userCamera, 0, 0, 500.0f);
    FitUserCameraNear();
}

void ResetViewCamera() {
    ResetCamera();
    ZD_SetCameraTarget(sceneView.userCamera, 0, 0, 0);
    memset(sceneView.userCamera->angles, 0, sizeof(sceneView.userCamera->angles));
    // Upright again: the roll an orbit past straight up or down gave belongs to its pitch.
    sceneView.orbitRoll = 0.0f;
    sceneView.userCamera->roll = 0.0f;
}

void FitUserCameraNear() {
    if (!sceneView.userCamera) return;
    // The radius itself keeps the model, from nine to eleven radii away, behind the plane; a
    // floor keeps the projection sound for a model of next to no size.
    constexpr float kSmallest = 0.001f;
    float nearest = kUserCameraNear;
    for (const INSTANCE_SLOT& instance : sceneView.instances) {
        if (!instance.used || !instance.entity || !instance.entity->object) continue;
        const float radius = DrawnRadius(instance.entity);
        if (radius > 0.0f && radius < nearest) nearest = radius < kSmallest ? kSmallest : radius;
    }
    sceneView.userCamera->near = nearest;
}

// The whole client area is drawn and presentation squeezes it into the view below the control
// bar: a camera shows objects in their proportions with the view's width over its height, not
// the client area's (the shell's resize gives it that) nor its initial aspect, which the window
// had no chance to change before the camera was made.
void FitCameraToView(ZD_CAMERA* camera) {
    const RECT& view = zdEngine.presentDestRect;
    if (camera && view.bottom > view.top && view.right > view.left)
        camera->aspect = (float)(view.right - view.left) / (float)(view.bottom - view.top);
}

void ResetCurrentObject() {
    INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    if (instance.entity) {
        ZD_SetEntityPosition(instance.entity, 0, 0, 0);
        ZD_SetEntityRotation(instance.entity, 0, 0, 0);
    } else if (instance.character) {
        CHR_SetCharacterPosition(instance.character, 0, 0, 0);
        CHR_SetCharacterRotation(instance.character, 0, 0, 0);
    }
    for (int axis = 0; axis < 3; ++axis) instance.angle[axis] = instance.spin[axis] = 0.0f;
}

void CreateViewCameraAndLights() {
    sceneView.userCamera = ZD_InitCamera(ZD_AllocCamera());
    ResetCamera();
    ZD_SetCameraTarget(sceneView.userCamera, 0, 0, 0);
    ZD_SetCameraFlags(sceneView.userCamera, 0);
    sceneView.userCamera->near = kUserCameraNear;
    FitCameraToView(sceneView.userCamera);
    ZD_SetCamera(sceneView.userCamera);

    ZD_InitLightSet(&zdLightState.activeLights, ACTIVE_LIGHT_CAPACITY);
    ZD_LIGHT_SET* light = &sceneView.headLight;
    ZD_InitLightSet(light, 1);
    ZD_SetLightPosition(light, 0, 0, 0, 4000.0f);
    ZD_EnableLight(light, 0);
    ZD_SetLightType(light, 0, ZD_LIGHT_DIRECTIONAL);
    ZD_SetLightColor(light, 0, 1.0f, 1.0f, 1.0f);
    ZD_SetLightIntensity(light, 0, 1.0f);
    light->count = 1;
}

void PlaceHeadLight() {
    zdLightState.activeLights.count = 0;
    const float* eye = sceneView.userCamera->position;
    ZD_SetLightPosition(&sceneView.headLight, 0, eye[0], eye[1], eye[2]);
    ZD_TransformLights(&sceneView.headLight);
}

void FreeViewCameraAndLights() {
    ZD_FreeLightSet(&sceneView.headLight);
    ZD_FreeLightSet(&zdLightState.activeLights);
    ZD_FreeCamera(sceneView.userCamera);
    sceneView.userCamera = nullptr;
}

// The view camera.
#include "tools/scene_view/view_camera.h"

#include <cstring>

#include "chars/character.h"
#include "engine/core/engine_state.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "tools/scene_view/scene_view.h"

void ResetCamera() {
    const INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    if (instance.entity)
        ZD_SetCameraPosition(sceneView.userCamera, 0, 0,
                             10.0f * instance.entity->object->box.radius);
    else if (instance.character)
        ZD_SetCameraPosition(sceneView.userCamera, 0, 0, 500.0f);
    FitUserCameraNear();
}

void ResetViewCamera() {
    ResetCamera();
    ZD_SetCameraTarget(sceneView.userCamera, 0, 0, 0);
    memset(sceneView.userCamera->angles, 0, sizeof(sceneView.userCamera->angles));
}

void FitUserCameraNear() {
    if (!sceneView.userCamera) return;
    // The radius itself keeps the model, from nine to eleven radii away, behind the plane; a
    // floor keeps the projection sound for a model of next to no size.
    constexpr float kSmallest = 0.001f;
    float nearest = kUserCameraNear;
    for (const INSTANCE_SLOT& instance : sceneView.instances) {
        if (!instance.used || !instance.entity || !instance.entity->object) continue;
        const float radius = instance.entity->object->box.radius;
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

// The mouse in the view.
#include "tools/scene_view/view_mouse.h"

#include <cmath>

#include "chars/character.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "shell/ground_axes.h"
#include "shell/program_entry.h"
#include "tools/scene_view/scene_view.h"

namespace {

// World units per pixel of a drag.
constexpr float kUnitsPerPixel = 5.0f;

// A drag starts at its first move with a button held; that move only records the position.
bool StartDrag(int x, int y) {
    if (sceneView.dragging) return false;
    sceneView.dragging = 1;
    sceneView.lastMouseX = x;
    sceneView.lastMouseY = y;
    return true;
}

// A pixel of a dolly moves the eye by this share of its distance from the current instance (or
// from its target when there is none): the same drag feels alike on a model of a unit and on one
// of thousands, and closing in never jumps past a small model.
constexpr float kDollySharePerPixel = 0.01f;

float DollyUnitsPerPixel(const ZD_CAMERA* camera) {
    const INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    const float* p = camera->position;
    const float* centre = camera->target;
    if (instance.used && instance.entity) centre = instance.entity->position;
    const float distance = zdMath.ZD_Distance3D(p[0], p[1], p[2], centre[0], centre[1], centre[2]);
    return std::isfinite(distance) && distance > 0.0f ? distance * kDollySharePerPixel
                                                      : kUnitsPerPixel;
}

void Dolly(int x, int y) {
    ZD_CAMERA* camera = sceneView.userCamera;
    ZD_UpdateCameraDirection(camera);
    const float d = (float)(sceneView.lastMouseY - y) * DollyUnitsPerPixel(camera);
    const float* p = camera->position;
    const float* t = camera->target;
    // The camera never passes its target.
    if (d < zdMath.ZD_Distance3D(p[0], p[1], p[2], t[0], t[1], t[2])) ZD_MoveCamera(camera, d);
    sceneView.lastMouseX = x;
    sceneView.lastMouseY = y;
}

void Orbit(int x, int y) {
    ZD_CAMERA* camera = sceneView.userCamera;
    const float yaw = (float)(x - sceneView.lastMouseX) * 0.2f;
    const float pitch = (float)(sceneView.lastMouseY - y) * 0.4f;
    sceneView.lastMouseX = x;
    sceneView.lastMouseY = y;
    float& angleY = camera->angles[1];
    angleY += yaw;
    if (yaw > 0 && angleY >= 360.0f) angleY -= 360.0f;
    if (yaw < 0 && angleY < 0.0f) angleY += 360.0f;
    camera->angles[0] = StepPitchPastVertical(camera->angles[0], pitch, &sceneView.orbitRoll);
    camera->roll = sceneView.orbitRoll;
}

void DragCamera(int x, int y, WPARAM keys) {
    if (keys & MK_LBUTTON) {
        if (StartDrag(x, y)) return;
        if (sceneView.dragMode == DRAG_MOVE)
            Dolly(x, y);
        else
            Orbit(x, y);
    } else if (keys & MK_RBUTTON) {
        if (StartDrag(x, y)) return;
        Dolly(x, y);
    } else {
        sceneView.dragging = 0;
    }
}

// Moves the point when there is one, else the instance.
void Move(INSTANCE_SLOT& instance, float* point, float dx, float dy, float dz) {
    if (point) {
        point[0] += dx;
        point[1] += dy;
        point[2] += dz;
    } else if (instance.entity) {
        ZD_MoveEntity(instance.entity, dx, dy, dz);
    } else {
        CHR_MoveCharacter(instance.character, dx, dy, dz);
    }
}

// Turns the instance about one axis: with inertia the step becomes its spin, without it the
// angle takes the step once. Angles wrap only at the top.
void TurnInstance(INSTANCE_SLOT& instance, int axis, float step) {
    if (sceneView.rotationInertia) {
        instance.spin[axis] = step;
    } else {
        instance.angle[axis] += step;
        instance.spin[axis] = 0.0f;
    }
    if (instance.angle[axis] >= 360.0f) instance.angle[axis] -= 360.0f;
    const float* a = instance.angle;
    if (instance.entity)
        ZD_SetEntityRotation(instance.entity, a[0], a[1], a[2]);
    else
        CHR_SetCharacterRotation(instance.character, a[0], a[1], a[2]);
}

void DragInstance(INSTANCE_SLOT& instance, float* point, int x, int y, WPARAM keys) {
    if (StartDrag(x, y)) return;
    CameraGroundAxes();
    // A point (a light) moves in either drag mode.
    const bool move = point || sceneView.dragMode == DRAG_MOVE;
    const float v = (float)(y - sceneView.lastMouseY) * kUnitsPerPixel;
    if (keys & MK_LBUTTON) {
        const float h = (float)(x - sceneView.lastMouseX) * kUnitsPerPixel;
        if (move) {
            // On the ground the way the pointer goes.
            float dx = 0, dz = 0;
            GroundDragMove((float)(x - sceneView.lastMouseX), (float)(y - sceneView.lastMouseY),
                           kUnitsPerPixel, &dx, &dz);
            Move(instance, point, dx, 0, dz);
        } else {
            TurnInstance(instance, 0, v * 0.2f);
            TurnInstance(instance, 1, -h * 0.2f);
        }
    } else if (move) {
        // Up the way world up is drawn, also in a picture the camera's roll turned.
        float across, down;
        GroundDragUnrolled((float)(x - sceneView.lastMouseX), (float)(y - sceneView.lastMouseY),
                           &across, &down);
        Move(instance, point, 0, -down * kUnitsPerPixel, 0);
    } else {
        TurnInstance(instance, 2, v * 0.2f);
    }
    sceneView.lastMouseX = x;
    sceneView.lastMouseY = y;
}

} // namespace

void DragSceneView(int x, int y, WPARAM keys, float* point) {
    INSTANCE_SLOT& instance = sceneView.instances[sceneView.currentInstance];
    if (!instance.entity && !instance.character) return;
    if (sceneView.flyMode) {
        DragCamera(x, y, keys);
        return;
    }
    if (!(keys & (MK_LBUTTON | MK_RBUTTON))) {
        sceneView.dragging = 0;
        return;
    }
    DragInstance(instance, point, x, y, keys);
}

void StopSpinOnClick() {
    if (sceneView.rotationInertia && sceneView.dragMode == DRAG_ROTATE) {
        float* spin = sceneView.instances[sceneView.currentInstance].spin;
        spin[0] = spin[1] = spin[2] = 0.0f;
    }
}

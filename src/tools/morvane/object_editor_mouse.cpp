// The mouse in the object editor's view: dragging moves or turns the current instance or the
// current light, or, in fly mode, dollies and orbits the user camera.
#include "chars/character.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "shell/ground_axes.h"
#include "shell/program_entry.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/object_editor_window.h"

namespace {

// World units per pixel of a drag.
constexpr float kUnitsPerPixel = 5.0f;

// A drag starts at its first move with a button held; that move only records the position.
bool StartDrag(int x, int y) {
    if (editor.dragging) return false;
    editor.dragging = 1;
    editor.lastMouseX = x;
    editor.lastMouseY = y;
    return true;
}

void Dolly(int x, int y) {
    ZD_CAMERA* camera = editor.userCamera;
    ZD_UpdateCameraDirection(camera);
    const float d = (float)(editor.lastMouseY - y) * kUnitsPerPixel;
    const float* p = camera->position;
    const float* t = camera->target;
    // The camera never passes its target.
    if (d < zdMath.ZD_Distance3D(p[0], p[1], p[2], t[0], t[1], t[2])) ZD_MoveCamera(camera, d);
    editor.lastMouseX = x;
    editor.lastMouseY = y;
}

// The pitch after a step, with the roll turned over whenever the camera passes straight up or
// down (90 or 270 degrees).
float StepPitch(float pitch, float step) {
    float next = pitch + step;
    if (step < 0) {
        if (pitch >= 90.0f && pitch <= 270.0f) {
            if (next < 90.0f) editor.orbitRoll += 180.0f;
        } else if (pitch > 270.0f) {
            if (next < 270.0f) editor.orbitRoll -= 180.0f;
        } else if (next < 0.0f) {
            next += 360.0f;
        }
    } else if (step > 0) {
        if (pitch <= 90.0f) {
            if (next > 90.0f) editor.orbitRoll += 180.0f;
        } else if (pitch <= 270.0f) {
            if (next > 270.0f) editor.orbitRoll -= 180.0f;
        } else if (next >= 360.0f) {
            next -= 360.0f;
        }
    }
    return next;
}

void Orbit(int x, int y) {
    ZD_CAMERA* camera = editor.userCamera;
    const float yaw = (float)(x - editor.lastMouseX) * 0.2f;
    const float pitch = (float)(editor.lastMouseY - y) * 0.4f;
    editor.lastMouseX = x;
    editor.lastMouseY = y;
    float& angleY = camera->angles[1];
    angleY += yaw;
    if (yaw > 0 && angleY >= 360.0f) angleY -= 360.0f;
    if (yaw < 0 && angleY < 0.0f) angleY += 360.0f;
    camera->angles[0] = StepPitch(camera->angles[0], pitch);
    camera->roll = editor.orbitRoll;
}

void DragCamera(int x, int y, WPARAM keys) {
    if (keys & MK_LBUTTON) {
        if (StartDrag(x, y)) return;
        if (editor.dragMode == 0)
            Dolly(x, y);
        else
            Orbit(x, y);
    } else if (keys & MK_RBUTTON) {
        if (StartDrag(x, y)) return;
        Dolly(x, y);
    } else {
        editor.dragging = 0;
    }
}

void MoveInstance(INSTANCE_SLOT& instance, float dx, float dy, float dz) {
    if (instance.entity)
        ZD_MoveEntity(instance.entity, dx, dy, dz);
    else
        CHR_MoveCharacter(instance.character, dx, dy, dz);
}

// Turns the instance about one axis: with inertia the step becomes its spin, without it the
// angle takes the step once. Angles wrap only at the top.
void TurnInstance(INSTANCE_SLOT& instance, int axis, float step) {
    if (editor.rotationInertia) {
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

// The current light moves with the mouse while "Move Lights" is chosen in the open Edit Lights
// dialog.
LIGHT_SLOT* DraggedLight() {
    if (!editor.moveLights || !editor.editLightsDialog) return nullptr;
    return &editor.lights[editor.currentLight];
}

void DragInstanceOrLight(INSTANCE_SLOT& instance, int x, int y, WPARAM keys) {
    if (StartDrag(x, y)) return;
    CameraGroundAxes();
    const ZD_VECTOR forward = shellState.groundForward;
    const ZD_VECTOR side = shellState.groundSide;
    LIGHT_SLOT* light = DraggedLight();
    if (keys & MK_LBUTTON) {
        const float v = (float)(y - editor.lastMouseY) * kUnitsPerPixel;
        if (light) {
            light->position[0] += forward.x * v;
            light->position[1] += forward.y * v;
            light->position[2] += forward.z * v;
        } else if (editor.dragMode == 0) {
            MoveInstance(instance, forward.x * v, forward.y * v, forward.z * v);
        } else {
            TurnInstance(instance, 0, v * 0.2f);
        }
        const float h = (float)(x - editor.lastMouseX) * kUnitsPerPixel;
        if (light) {
            light->position[0] += side.x * h;
            light->position[2] += side.z * h;
        } else if (editor.dragMode == 0) {
            MoveInstance(instance, side.x * h, 0, side.z * h);
        } else {
            TurnInstance(instance, 1, -h * 0.2f);
        }
    } else {
        const float v = (float)(y - editor.lastMouseY) * kUnitsPerPixel;
        if (light)
            light->position[1] -= v;
        else if (editor.dragMode == 0)
            MoveInstance(instance, 0, -v, 0);
        else
            TurnInstance(instance, 2, v * 0.2f);
    }
    editor.lastMouseX = x;
    editor.lastMouseY = y;
}

} // namespace

void ObjectEditorMouseMove(HWND, int x, int y, WPARAM keys) {
    INSTANCE_SLOT& instance = editor.instances[editor.currentInstance];
    if (!instance.entity && !instance.character) return;
    if (editor.flyMode) {
        DragCamera(x, y, keys);
        return;
    }
    if (!(keys & (MK_LBUTTON | MK_RBUTTON))) {
        editor.dragging = 0;
        return;
    }
    DragInstanceOrLight(instance, x, y, keys);
}

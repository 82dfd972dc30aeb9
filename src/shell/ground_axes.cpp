// Ground axes of the current camera.
#include "shell/ground_axes.h"

#include <cmath>

#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "shell/program_entry.h"

void CameraGroundAxes() {
    ZD_CAMERA* camera = zdCameraState.currentCamera;
    if (!camera) return;
    ZD_UpdateCameraDirection(camera);
    const float* d = camera->direction;
    // side = direction x up, with up = (0, 1, 0)
    ZD_VECTOR forward = {d[0], 0.0f, d[2]};
    // Swapping x and z and flipping one sign gives the ground perpendicular, so direction (0, 0,
    // 1) gives side (-1, 0, 0); both axes are normalised after the height is dropped, so a tilted
    // camera still gets unit axes.
    ZD_VECTOR side = {-d[2], 0.0f, d[0]};
    zdMath.ZD_Normalize(&forward);
    zdMath.ZD_Normalize(&side);
    shellState.groundForward = forward;
    shellState.groundSide = side;
    shellState.groundRoll = camera->roll;
}

void GroundDragUnrolled(float dx, float dy, float* ux, float* uy) {
    // The roll turns the camera's x and y (y up) by the roll angle; the screen's y runs down.
    const double roll = (double)shellState.groundRoll * (M_PI / 180.0);
    // A roll of 180 degrees gives c = -1 and s = 0, so a drag of (3, 4) becomes (-3, -4).
    const float c = (float)cos(roll), s = (float)sin(roll);
    *ux = dx * c - dy * s;
    *uy = dx * s + dy * c;
}

void GroundDragMove(float dx, float dy, float step, float* x, float* z) {
    const ZD_VECTOR& forward = shellState.groundForward;
    const ZD_VECTOR& side = shellState.groundSide;
    float ux, uy;
    GroundDragUnrolled(dx, dy, &ux, &uy);
    *x = -(ux * side.x + uy * forward.x) * step;
    *z = -(ux * side.z + uy * forward.z) * step;
}

float StepPitchPastVertical(float pitch, float step, float* roll) {
    float next = pitch + step;
    // Both ends count as turned, so a pitch resting exactly on 90 or 270 is already past the turn.
    const bool turned = pitch >= 90.0f && pitch <= 270.0f;
    if (step < 0) {
        if (turned) {
            if (next < 90.0f) *roll += 180.0f;
        } else if (pitch > 270.0f) {
            if (next <= 270.0f) *roll -= 180.0f;
        } else if (next < 0.0f) {
            next += 360.0f;
        }
    } else if (step > 0) {
        if (pitch < 90.0f) {
            // Pitch 80 with step 10 reaches 90 and turns the roll; the next step from 90 counts as
            // turned and turns it back only past 270.
            if (next >= 90.0f) *roll += 180.0f;
        } else if (turned) {
            if (next > 270.0f) *roll -= 180.0f;
        } else if (next >= 360.0f) {
            next -= 360.0f;
        }
    }
    return next;
}

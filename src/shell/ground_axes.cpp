// Ground axes of the current camera.
#include "shell/ground_axes.h"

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
    ZD_VECTOR side = {-d[2], 0.0f, d[0]};
    zdMath.ZD_Normalize(&forward);
    zdMath.ZD_Normalize(&side);
    shellState.groundForward = forward;
    shellState.groundSide = side;
}

void GroundDragMove(float dx, float dy, float step, float* x, float* z) {
    const ZD_VECTOR& forward = shellState.groundForward;
    const ZD_VECTOR& side = shellState.groundSide;
    *x = -(dx * side.x + dy * forward.x) * step;
    *z = -(dx * side.z + dy * forward.z) * step;
}

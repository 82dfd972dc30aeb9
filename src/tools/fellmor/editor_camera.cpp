// The terrain editor's camera rules.
#include "tools/fellmor/editor_camera.h"

#include <cmath>

#include "engine/scene/camera.h"
#include "level/terrain/terrain.h"
#include "shell/ground_axes.h"

namespace {

// A coordinate wrapped into [0, extent); a value that is not finite stays.
float WrapInto(float value, double extent) {
    if (extent <= 0 || !std::isfinite(value)) return value;
    double r = std::fmod((double)value, extent);
    if (r < 0) r += extent;
    // A tiny negative value can round up to the extent itself.
    return r >= extent ? 0.0f : (float)r;
}

} // namespace

void ClampCameraAboveGround(ZD_CAMERA* camera, TERRAIN* terrain) {
    if (!camera || !terrain) return;
    const float ground = GetTerrainHeight(terrain, camera->position[0], camera->position[2],
                                          terrain->heightSurface, terrain->tileMap) +
                         CAMERA_GROUND_CLEARANCE;
    if (ground > camera->position[1]) {
        // The target rises with the eye, so the view does not tilt.
        camera->target[1] += ground - camera->position[1];
        camera->position[1] = ground;
    }
}

void WrapCameraIntoTerrain(ZD_CAMERA* camera, const TERRAIN* terrain) {
    if (!camera || !terrain) return;
    // Rows run along x, columns along z.
    const double extentX = (double)((int64_t)terrain->height * terrain->spacing);
    const double extentZ = (double)((int64_t)terrain->width * terrain->spacing);
    camera->position[0] = WrapInto(camera->position[0], extentX);
    camera->position[2] = WrapInto(camera->position[2], extentZ);
}

void ChangeCameraHeading(ZD_CAMERA* camera, float h) {
    if (!camera) return;
    float& a = camera->angles[1];
    a += h;
    if (h > 0 && a >= 360.0f) a -= 360.0f;
    if (h < 0 && a < 0.0f) a += 360.0f;
}

void ChangeCameraPitch(ZD_CAMERA* camera, float p, float* viewRoll) {
    if (!camera || p == 0) return;
    camera->angles[0] = StepPitchPastVertical(camera->angles[0], p, viewRoll);
}

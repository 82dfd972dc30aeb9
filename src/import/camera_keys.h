// Scene-camera playback: a camera's key track evaluated at a frame with a Kochanek-Bartels
// spline in Hermite form (or linearly), plus the camera's name setter and the depth of 2D image
// rectangles.
#pragma once

#include <cstdint>

#include "engine/scene/camera.h"

// The Hermite basis last computed, shared by every evaluation (t = -1: none).
struct ZD_HERMITE_CACHE {
    float t;
    float h[4];
};

extern ZD_HERMITE_CACHE zdHermite;

// h1 = 2t^3 - 3t^2 + 1, h2 = 3t^2 - 2t^3, h3 = t^3 - 2t^2 + t, h4 = t^3 - t^2; caches t.
void ZD_HermiteBasis(float t, float* h1, float* h2, float* h3, float* h4);
// a + (b - a) t.
float ZD_Lerp(float a, float b, float t);
// The camera's channels at `frame` between keys a and b (last: the track's last key index):
// position, target, field of view and roll. With ZD_CAMERA_TARGET_SEGMENT the target is the
// position of the target entity's segment, or the interpolated target when there is none.
void ZD_EvalCameraKeys(const ZD_CAMERA* cam, int32_t frame, int32_t a, int32_t b, float position[3],
                       float target[3], float* fov, float* roll, int32_t last);
// Poses the camera at the frame from its key track: frames past the last key wrap with
// ZD_CAMERA_LOOP_KEYS and stop at the last key otherwise. A camera without keys is left alone.
void ZD_SetCameraFrame(ZD_CAMERA* cam, int32_t frame);
// Gives the camera a lower-cased copy of the name, cut to 31 characters; an empty name leaves it
// without one. The caller's string is not changed. A null camera is ignored.
void ZD_SetCameraName(ZD_CAMERA* cam, const char* name);
// 2D image rectangles are drawn at depth 1/z; a z of 0 or less changes nothing.
void ZD_SetImageDepth(float z);

// The software segment transform.
#include "render/segment_transform.h"

#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/vertex.h"

uint32_t zdOutcodeUnion;

void ZD_TransformVertices(const ZD_VERTEX* vertices, ZD_SCREEN_VERTEX* work, int32_t count,
                          const ZD_MATRIX* m) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    const float near = camera ? camera->near : 0.0f;
    const float far = camera ? camera->far : 65535.0f;
    const ZD_VIEWPORT& vp = zdEngine.currentViewport;
    const ZD_SETTINGS& s = zdSettings;
    zdOutcodeUnion = 0;
    for (int32_t i = 0; i < count; ++i) {
        ZD_SCREEN_VERTEX* w = &work[i];
        zdMath.ZD_TransformVertex(&vertices[i].x, m, w);
        w->lightStamp = 0xFBFF;
        if (w->z < near) {
            w->outcode = 0x20;
            continue;
        }
        ZD_ComputeOutcode(w, &far);
        w->q = w->invZ;
        if (w->outcode) {
            zdOutcodeUnion |= w->outcode;
            continue;
        }
        const float X = w->camX * w->invZ, Y = w->camY * w->invZ;
        float sx = vp.centreX + X * vp.halfWidth;
        float sy = vp.centreY - Y * vp.halfHeight;
        if (sx < (float)vp.left) sx = (float)vp.left;
        if (sx > (float)vp.right) sx = (float)vp.right;
        if (sy < (float)vp.top) sy = (float)vp.top;
        if (sy > (float)vp.bottom) sy = (float)vp.bottom;
        w->x = sx;
        w->y = sy;
        if (s.textureProjectionMode == 1) {
            w->u = X * s.projectionScaleU + s.projectionCentreU;
            w->v = s.projectionCentreV - Y * s.projectionScaleV;
        }
    }
}

namespace {

// A rounded normal component, kept inside the 16-bit range.
int16_t NormalComponent(double value) {
    value = std::nearbyint(value);
    if (!(value > -32768.0)) return -32768;
    if (value > 32767.0) return 32767;
    return (int16_t)value;
}

} // namespace

void ZD_TurnNormals(ZD_VERTEX* vertices, int32_t count, const ZD_MATRIX* rotation) {
    // Segment rotation, then the camera's rotation (the view without its projection scale).
    const float* r = rotation->m;
    const float* c = zdCameraState.cameraMatrix.m;
    double t[9];
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            t[3 * row + col] = (double)r[4 * row] * c[col] + (double)r[4 * row + 1] * c[4 + col] +
                               (double)r[4 * row + 2] * c[8 + col];
    for (int32_t i = 0; i < count; ++i) {
        ZD_VERTEX& v = vertices[i];
        const double nx = v.normal[0], ny = v.normal[1], nz = v.normal[2];
        for (int col = 0; col < 3; ++col)
            v.turnedNormal[col] = NormalComponent(nx * t[col] + ny * t[3 + col] + nz * t[6 + col]);
    }
}

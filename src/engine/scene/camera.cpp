// Cameras and the engine's view and projection matrices.
#include "engine/scene/camera.h"

#include <cctype>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/math/math_table.h"
#include "engine/math/math_x87.h"
#include "engine/math/matrix.h"

// Zero-initialised as a static before any call; every camera shares this one instance, so each
// view build overwrites the matrices of the previous one.
ZD_CAMERA_STATE zdCameraState;

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;

// Hands the view (element 15 already 1) and the projection to the device's VIEW and PROJECTION
// transforms, when there is a device; zdCameraState keeps both either way.
void SetDeviceCameraTransforms(const ZD_MATRIX* view, const ZD_MATRIX* projection) {
    if (!zdEngine.device) return;
    // The engine matrix has the device matrix's layout: row vectors, translation in 12 to 14.
    zdEngine.device->SetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(view->m));
    zdEngine.device->SetTransform(D3DTS_PROJECTION,
                                  reinterpret_cast<const D3DMATRIX*>(projection->m));
}

// Elements 12 to 14 of m: the point n through m's own 3x3 block.
void SetViewTranslation(ZD_MATRIX* m, const float n[3]) {
    // Reads only the 3x3 block, so it must run once that block is final; an identity block with n
    // = (-1, -2, -3) gives (-1, -2, -3).
    for (int c = 0; c < 3; ++c)
        m->m[12 + c] = n[0] * m->m[c] + n[1] * m->m[4 + c] + n[2] * m->m[8 + c];
}

// Releases what a camera owns, and the camera; the current camera is forgotten with it.
void ReleaseCamera(ZD_CAMERA* cam) {
    // Nothing here unlinks cam, so a listed camera must leave the list first, as ZD_DeleteCamera
    // does.
    if (zdCameraState.currentCamera == cam) zdCameraState.currentCamera = nullptr;
    if (cam->name) ZD_FREE(cam->name);
    if (cam->keys) ZD_FREE(cam->keys);
    ZD_FREE(cam);
}

} // namespace

void ZD_ResetCameraState() {
    memset(&zdCameraState, 0, sizeof(zdCameraState));
}

ZD_CAMERA* ZD_AllocCamera() {
    // Nothing here clears the record; ZD_InitCamera then leaves name, flags, roll, angles, keys
    // and next as they come.
    return (ZD_CAMERA*)ZD_MALLOC(sizeof(ZD_CAMERA));
}

ZD_CAMERA* ZD_InitCamera(ZD_CAMERA* cam) {
    const float up[3] = {0, 1, 0}, direction[3] = {0, 0, 1}, position[3] = {0, 0, 256};
    memcpy(cam->up, up, sizeof(up));
    memcpy(cam->direction, direction, sizeof(direction));
    memcpy(cam->position, position, sizeof(position));
    memset(cam->target, 0, sizeof(cam->target));
    cam->targetDistance = 500;
    cam->aspect = 1.6f;
    // The float 0x3F86098F, just under 60 degrees.
    cam->fov = 1.0471667f;
    cam->near = 10;
    cam->far = 65535;
    return cam;
}

void ZD_AddCamera(ZD_CAMERA* cam) {
    if (!cam) return;
    ZD_CAMERA** link = &zdCameraState.cameraList;
    for (; *link; link = &(*link)->next) {
        // Already listed: appending it again would close the list into a loop.
        if (*link == cam) return;
    }
    if (cam->name)
        for (char* p = cam->name; *p; ++p) *p = (char)tolower((unsigned char)*p);
    // Clearing next drops any chain the camera brought along, so exactly one camera joins.
    cam->next = nullptr;
    *link = cam;
}

void ZD_DeleteCamera(ZD_CAMERA* cam) {
    if (!cam) return;
    // A camera not found in the list is neither unlinked nor freed.
    for (ZD_CAMERA** link = &zdCameraState.cameraList; *link; link = &(*link)->next) {
        if (*link == cam) {
            *link = cam->next;
            ReleaseCamera(cam);
            return;
        }
    }
}

void ZD_FreeCamera(ZD_CAMERA* cam) {
    if (cam) ReleaseCamera(cam);
}

ZD_CAMERA* ZD_GetCameraList() {
    return zdCameraState.cameraList;
}

void ZD_SetCameraPosition(ZD_CAMERA* cam, float x, float y, float z) {
    if (!cam) return;
    cam->position[0] = x;
    cam->position[1] = y;
    cam->position[2] = z;
}

void ZD_SetCameraTarget(ZD_CAMERA* cam, float x, float y, float z) {
    if (!cam) return;
    cam->target[0] = x;
    cam->target[1] = y;
    cam->target[2] = z;
}

void ZD_SetCameraFlags(ZD_CAMERA* cam, uint8_t flags) {
    if (cam) cam->flags = flags;
}

ZD_CAMERA* ZD_MoveCamera(ZD_CAMERA* cam, float d) {
    if (!cam) return cam;
    for (int i = 0; i < 3; ++i) {
        // With direction (0, 0, 1) and d = 10 the eye's z drops by 10; a negative d moves it
        // forward.
        cam->position[i] -= d * cam->direction[i];
        if (!(cam->flags & ZD_CAMERA_TARGET_MODE)) cam->target[i] -= d * cam->direction[i];
    }
    return cam;
}

void ZD_UpdateCameraDirection(ZD_CAMERA* cam) {
    if (!cam) return;
    if (!(cam->flags & ZD_CAMERA_TARGET_MODE)) {
        ZD_MATRIX rotation, scale, m;
        ZD_MatrixRotation(&rotation, cam->angles[0], cam->angles[1], cam->angles[2]);
        float k = cam->targetDistance;
        ZD_MatrixScale(&scale, k, k, k);
        zdMath.ZD_MatrixMultiply(&scale, &rotation, &m);
        // workPoint is engine-wide scratch: (0, 0, -1) through the scaled rotation becomes an
        // offset targetDistance long, 500 after ZD_InitCamera.
        zdEngine.workPoint[0] = 0;
        zdEngine.workPoint[1] = 0;
        zdEngine.workPoint[2] = -1;
        ZD_TransformWorkPoint(&m);
        for (int i = 0; i < 3; ++i) cam->target[i] = cam->position[i] + zdEngine.workPoint[i];
    }
    ZD_VECTOR d{cam->target[0] - cam->position[0], cam->target[1] - cam->position[1],
                cam->target[2] - cam->position[2]};
    zdMath.ZD_Normalize(&d);
    cam->direction[0] = d.x;
    cam->direction[1] = d.y;
    cam->direction[2] = d.z;
}

void ZD_BuildViewMatrix(ZD_CAMERA* cam) {
    ZD_CAMERA_STATE& s = zdCameraState;
    const float n[3] = {-cam->position[0], -cam->position[1], -cam->position[2]};
    // Only viewMatrix's translation changes; cameraMatrix and projectionScale keep their last full
    // build, and the previous rotation is reused with the new position.
    if (cam->flags & ZD_CAMERA_KEEP_ROTATION) {
        SetViewTranslation(&s.viewMatrix, n);
        return;
    }
    ZD_VECTOR d{cam->target[0] - cam->position[0], cam->target[1] - cam->position[1],
                cam->target[2] - cam->position[2]};
    zdMath.ZD_Normalize(&d);
    // Looking straight along y the up vector cannot be used; (-D.y, 0, 0) takes its place.
    ZD_VECTOR u = d.x == 0 && d.z == 0 ? ZD_VECTOR{-d.y, 0, 0}
                                       : ZD_VECTOR{cam->up[0], cam->up[1], cam->up[2]};
    ZD_VECTOR r, v;
    zdMath.ZD_VectorCross(&r, &u, &d);
    ZD_Normalize(&r);
    zdMath.ZD_VectorCross(&v, &r, &d);
    ZD_Normalize(&v);

    ZD_MATRIX rotation;
    ZD_MatrixZero(&rotation);
    // r, -v and d become the block's columns, so a world vector maps to its parts along them; with
    // up (0, 1, 0) and d (0, 0, 1), r = (1, 0, 0), v = (0, -1, 0) and the block is the identity.
    const float columns[3][3] = {{r.x, r.y, r.z}, {-v.x, -v.y, -v.z}, {d.x, d.y, d.z}};
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c) rotation.m[4 * row + c] = columns[c][row];

    float cs[2];
    zdMath.ZD_SinCos((float)(cam->roll * kDegreesToRadians), cs);
    ZD_MATRIX roll;
    ZD_MatrixIdentity(&roll);
    roll.m[0] = cs[0];
    roll.m[1] = cs[1];
    roll.m[4] = -cs[1];
    roll.m[5] = cs[0];
    // ZD_MatrixMultiply(a, b, out) applies b first, as Product in the entity code shows, so the
    // roll turns the already aligned axes.
    zdMath.ZD_MatrixMultiply(&roll, &rotation, &s.cameraMatrix);

    // With fov = pi/2, tan(pi/4) = 1 gives k = 1 and, with aspect 1.6, a y scale of 1.6.
    float k = 1 / zdMath.ZD_Tan(cam->fov * 0.5f);
    ZD_MatrixIdentity(&s.projectionScale);
    s.projectionScale.m[0] = k;
    s.projectionScale.m[5] = cam->aspect * k;
    zdMath.ZD_MatrixMultiply(&s.projectionScale, &s.cameraMatrix, &s.viewMatrix);

    // Set last so each uses its final block: viewMatrix's translation carries the projection
    // scale, cameraMatrix's does not.
    SetViewTranslation(&s.viewMatrix, n);
    SetViewTranslation(&s.cameraMatrix, n);
}

void ZD_SetCamera(ZD_CAMERA* cam) {
    if (!cam) return;
    ZD_CAMERA_STATE& s = zdCameraState;
    s.currentCamera = cam;
    ZD_BuildViewMatrix(cam);
    // The device gets cameraMatrix, without the projection scale; with ZD_CAMERA_KEEP_ROTATION
    // that matrix is from the last full build, not this position.
    ZD_MATRIX view = s.cameraMatrix;
    view.m[15] = 1;
    float h = cam->fov * 0.5f;
    // A degenerate projection keeps the previous one.
    if (zdMath.ZD_Fabs(cam->far - cam->near) >= 0.01f &&
        zdMath.ZD_Fabs(zdMath.ZD_Sin(h)) >= 0.01f) {
        // Depth maps to 0 at near and 1 at far after division by w = z: near 10 and far 65535 give
        // q = 65535 / 65525, and z = 65535 gives q x 65525 / 65535 = 1.
        float c = 1 / zdMath.ZD_Tan(h);
        float q = cam->far / (cam->far - cam->near);
        ZD_MatrixZero(&s.projectionMatrix);
        s.projectionMatrix.m[0] = c;
        s.projectionMatrix.m[5] = cam->aspect * c;
        s.projectionMatrix.m[10] = q;
        s.projectionMatrix.m[11] = 1;
        s.projectionMatrix.m[14] = -q * cam->near;
    }
    // When the check failed this is the previous projection, all zero if none was built since
    // ZD_ResetCameraState.
    SetDeviceCameraTransforms(&view, &s.projectionMatrix);
    // Runs after the build, so a target placed from the angles here shapes only the next view;
    // this one used the stored target.
    ZD_UpdateCameraDirection(cam);
}

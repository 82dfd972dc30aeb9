// Cameras: the list, the view and projection matrices and the camera's direction, with each
// routine set of the math table.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/math/matrix.h"
#include "engine/scene/camera.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/math_sets.h"
#include "zdtest/soft_device.h"

namespace {

constexpr float kQuarterTurn = 1.5707963f; // fov with tan(fov / 2) = 1

struct Point {
    float x, y, z;
};

// This uses the same row-vector layout as the math tests, but in float.
Point Apply(const ZD_MATRIX& m, Point p) {
    const float* e = m.m;
    return {p.x * e[0] + p.y * e[4] + p.z * e[8] + e[12],
            p.x * e[1] + p.y * e[5] + p.z * e[9] + e[13],
            p.x * e[2] + p.y * e[6] + p.z * e[10] + e[14]};
}

// A macro rather than a function, so that a failure reports the line of the check.
#define EXPECT_POINT(got, wx, wy, wz)                                                              \
    do {                                                                                           \
        Point p_ = (got);                                                                          \
        EXPECT_NEAR(p_.x, wx, 1e-4);                                                               \
        EXPECT_NEAR(p_.y, wy, 1e-4);                                                               \
        EXPECT_NEAR(p_.z, wz, 1e-4);                                                               \
    } while (0)

// Names come from ZD_MALLOC, so the engine's block count includes them and shows when
// ZD_DeleteCamera frees them.
char* TrackedName(const char* text) {
    char* name = (char*)ZD_MALLOC(strlen(text) + 1);
    strcpy(name, text);
    return name;
}

class CameraTest : public MathSetTest {
  protected:
    void SetUp() override {
        MathSetTest::SetUp();
        // Memory is started before the camera state is reset, and TearDown undoes both in the
        // reverse order. Each test also begins with no list and no current camera.
        ZD_MemInit();
        ZD_ResetCameraState();
    }
    void TearDown() override {
        ZD_ResetCameraState();
        ZD_MemShutdown();
        MathSetTest::TearDown();
    }

    // A camera at `from` looking at `to`, fov a quarter turn, aspect 1, not listed.
    ZD_CAMERA* Looking(Point from, Point to) {
        // The camera is built and initialised but never added to the list, so the test must free
        // it itself.
        ZD_CAMERA* cam = ZD_InitCamera(ZD_AllocCamera());
        ZD_SetCameraPosition(cam, from.x, from.y, from.z);
        ZD_SetCameraTarget(cam, to.x, to.y, to.z);
        // Target mode aims the view at the target rather than taking it from the angles; compare
        // the angle-mode test below.
        ZD_SetCameraFlags(cam, ZD_CAMERA_TARGET_MODE);
        cam->fov = kQuarterTurn;
        cam->aspect = 1;
        return cam;
    }
};
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(CameraTest);

TEST_P(CameraTest, AllocatedZeroedAndInitialisedWithTheDefaults) {
    ZD_CAMERA* cam = ZD_AllocCamera();
    ASSERT_NE(cam, nullptr);
    ZD_CAMERA zero{};
    // The memory comparison proves ZD_AllocCamera hands back a block with every byte zero.
    EXPECT_EQ(memcmp(cam, &zero, sizeof(zero)), 0);
    cam->roll = 7;
    cam->flags = 3;
    EXPECT_EQ(ZD_InitCamera(cam), cam);
    EXPECT_EQ(cam->up[1], 1.0f);
    EXPECT_EQ(cam->direction[2], 1.0f);
    EXPECT_EQ(cam->position[2], 256.0f);
    EXPECT_EQ(cam->target[0] + cam->target[1] + cam->target[2], 0.0f);
    EXPECT_EQ(cam->targetDistance, 500.0f);
    EXPECT_EQ(cam->aspect, 1.6f);
    // The default fov is compared as raw bits, so it must match to the last bit.
    EXPECT_EQ(std::bit_cast<uint32_t>(cam->fov), 0x3F86098Fu);
    EXPECT_EQ(cam->near, 10.0f);
    EXPECT_EQ(cam->far, 65535.0f);
    EXPECT_EQ(cam->roll, 7.0f); // other fields are left alone
    EXPECT_EQ(cam->flags, 3);
    ZD_FreeCamera(cam);
}

TEST_P(CameraTest, ListAddAndDelete) {
    ZD_CAMERA* a = ZD_AllocCamera();
    ZD_CAMERA* b = ZD_AllocCamera();
    ZD_CAMERA* c = ZD_AllocCamera();
    a->name = TrackedName("Front CAM");
    // b already points at a, which would make a loop once a is listed, so adding b must clear its
    // next.
    b->next = a; // a stale link is cleared when b joins
    ZD_AddCamera(a);
    ZD_AddCamera(b);
    ZD_AddCamera(c);
    ZD_AddCamera(a); // already listed: nothing happens
    ZD_AddCamera(nullptr);
    // Adding a camera lowercases its name in place.
    EXPECT_STREQ(a->name, "front cam");
    ASSERT_EQ(ZD_GetCameraList(), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, nullptr);

    // Not listed, or null: left alone.
    ZD_CAMERA* loose = ZD_AllocCamera();
    // Deleting a camera that is not listed, or null, must free nothing.
    int blocks = ZD_MemBlockCount();
    ZD_DeleteCamera(loose);
    ZD_DeleteCamera(nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), blocks);

    // The middle one, then the head; each goes with its name and key track.
    b->keys = (ZD_CAMERA_KEY*)ZD_MALLOC(3 * sizeof(ZD_CAMERA_KEY));
    b->keyCount = 3;
    blocks = ZD_MemBlockCount();
    ZD_DeleteCamera(b);
    // The count drops by 2 for b, its camera block plus its keys. It drops by 2 for a as well, its
    // camera block plus its name.
    EXPECT_EQ(ZD_MemBlockCount(), blocks - 2);
    EXPECT_EQ(a->next, c);
    blocks = ZD_MemBlockCount();
    ZD_DeleteCamera(a);
    EXPECT_EQ(ZD_MemBlockCount(), blocks - 2);
    EXPECT_EQ(ZD_GetCameraList(), c);
    ZD_DeleteCamera(c);
    EXPECT_EQ(ZD_GetCameraList(), nullptr);
    // The list is empty now, so loose survives the delete and has to be freed by hand.
    ZD_DeleteCamera(loose); // empty list: left alone
    ZD_FreeCamera(loose);
    // Zero blocks left proves nothing leaked: names, keys and cameras are all gone.
    EXPECT_EQ(ZD_MemBlockCount(), 0);
}

TEST_P(CameraTest, ReleasingTheCurrentCameraForgetsIt) {
    struct Case {
        bool listed;
        void (*release)(ZD_CAMERA*);
    } cases[] = {{true, ZD_DeleteCamera}, {false, ZD_FreeCamera}};
    for (const Case& c : cases) {
        ZD_CAMERA* other = Looking({0, 0, -10}, {0, 0, 0});
        ZD_CAMERA* cam = Looking({0, 0, -10}, {0, 0, 0});
        cam->keys = (ZD_CAMERA_KEY*)ZD_MALLOC(sizeof(ZD_CAMERA_KEY));
        cam->name = TrackedName("current");
        if (c.listed) ZD_AddCamera(cam);
        ZD_SetCamera(cam);
        ASSERT_EQ(zdCameraState.currentCamera, cam);
        // Both the delete of a listed camera and the free of an unlisted one clear currentCamera
        // when it is the camera released.
        c.release(cam);
        EXPECT_EQ(zdCameraState.currentCamera, nullptr);
        // Another camera stays current when a different one goes.
        ZD_SetCamera(other);
        ZD_CAMERA* third = ZD_AllocCamera();
        c.release(third);
        EXPECT_EQ(zdCameraState.currentCamera, other);
        // third was never added, so in the delete case it is still allocated. In the free case it
        // is already gone.
        if (c.listed) ZD_FreeCamera(third); // not listed: the delete left it alone
        ZD_FreeCamera(other);
        EXPECT_EQ(ZD_MemBlockCount(), 0);
    }
}

TEST_P(CameraTest, SettersIgnoreANullCameraAndRebuildNothing) {
    ZD_SetCameraPosition(nullptr, 1, 2, 3);
    ZD_SetCameraTarget(nullptr, 1, 2, 3);
    ZD_SetCameraFlags(nullptr, 1);
    EXPECT_EQ(ZD_MoveCamera(nullptr, 5), nullptr);
    ZD_SetCamera(nullptr);
    EXPECT_EQ(zdCameraState.currentCamera, nullptr);

    ZD_CAMERA* cam = Looking({0, 0, -10}, {0, 0, 0});
    ZD_SetCamera(cam);
    // The setters change only the camera. zdCameraState stays byte for byte the same until
    // ZD_SetCamera rebuilds the view.
    ZD_CAMERA_STATE before = zdCameraState;
    ZD_SetCameraPosition(cam, 5, 6, 7);
    ZD_SetCameraTarget(cam, 8, 10, 19);
    EXPECT_EQ(memcmp(&before, &zdCameraState, sizeof(before)), 0);
    // The next view is built from them: the eye at the origin, the target straight ahead.
    ZD_SetCamera(cam);
    EXPECT_POINT(Apply(zdCameraState.cameraMatrix, {5, 6, 7}), 0, 0, 0);
    // The target is 13 ahead because (8, 10, 19) - (5, 6, 7) = (3, 4, 12), and that vector has
    // length 13.
    EXPECT_POINT(Apply(zdCameraState.cameraMatrix, {8, 10, 19}), 0, 0, 13);
    ZD_FreeCamera(cam);
}

TEST_P(CameraTest, MoveCamera) {
    struct Case {
        uint8_t flags;
        Point position, target;
    } cases[] = {
        {0, {1, 2, -2}, {0, 0, -5}},
        {ZD_CAMERA_TARGET_MODE, {1, 2, -2}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ZD_CAMERA* cam = ZD_InitCamera(ZD_AllocCamera());
        ZD_SetCameraPosition(cam, 1, 2, 3);
        ZD_SetCameraFlags(cam, c.flags);
        // The position z goes from 3 to -2, so a positive amount moves against the stored
        // direction. Without target mode the target moves the same way, from the origin to (0, 0,
        // -5). In target mode it stays put.
        EXPECT_EQ(ZD_MoveCamera(cam, 5), cam); // direction (0, 0, 1)
        EXPECT_POINT((Point{cam->position[0], cam->position[1], cam->position[2]}), c.position.x,
                     c.position.y, c.position.z);
        EXPECT_POINT((Point{cam->target[0], cam->target[1], cam->target[2]}), c.target.x,
                     c.target.y, c.target.z);
        ZD_FreeCamera(cam);
    }
}

TEST_P(CameraTest, ViewMatrices) {
    const ZD_CAMERA_STATE& s = zdCameraState;
    // The camera at (0, 0, -10) looking at the origin, tan(fov / 2) = 1, aspect 1.
    ZD_CAMERA* cam = Looking({0, 0, -10}, {0, 0, 0});
    ZD_BuildViewMatrix(cam);
    // The camera matrix takes world points to camera space, with the eye at the origin and the
    // target 10 ahead on +z. With tan(fov / 2) = 1 and aspect 1, the view matrix matches it.
    EXPECT_POINT(Apply(s.viewMatrix, {0, 0, 0}), 0, 0, 10);
    EXPECT_POINT(Apply(s.viewMatrix, {1, 2, 0}), 1, 2, 10);
    EXPECT_POINT(Apply(s.cameraMatrix, {1, 2, 0}), 1, 2, 10);
    EXPECT_EQ(s.viewMatrix.m[15], 0.0f);
    EXPECT_EQ(s.cameraMatrix.m[15], 0.0f);

    // Projection scale: tan(fov / 2) = 0.5 and aspect 1.6 give k = 2 and 3.2.
    cam->fov = 2 * std::atan(0.5f);
    cam->aspect = 1.6f;
    ZD_BuildViewMatrix(cam);
    EXPECT_NEAR(s.projectionScale.m[0], 2, 1e-5);
    EXPECT_NEAR(s.projectionScale.m[5], 3.2, 1e-5);
    EXPECT_EQ(s.projectionScale.m[10], 1.0f);
    EXPECT_EQ(s.projectionScale.m[15], 1.0f);
    // The view matrix is the camera matrix with the projection scale applied: x times 1 / tan(fov
    // / 2) = 2, and y times that times the aspect, 3.2.
    EXPECT_POINT(Apply(s.viewMatrix, {1, 1, 0}), 2, 3.2f, 10);
    EXPECT_POINT(Apply(s.cameraMatrix, {1, 1, 0}), 1, 1, 10);

    // Roll 90: what was at camera (1, 0, z) is now at (0, 1, z).
    cam->fov = kQuarterTurn;
    cam->aspect = 1;
    cam->roll = 90;
    ZD_BuildViewMatrix(cam);
    EXPECT_POINT(Apply(s.cameraMatrix, {1, 0, 0}), 0, 1, 10);
    EXPECT_POINT(Apply(s.viewMatrix, {1, 0, 0}), 0, 1, 10);

    // Looking the other way from elsewhere: x stays to the right.
    cam->roll = 0;
    ZD_SetCameraPosition(cam, 5, 0, 20);
    ZD_SetCameraTarget(cam, 5, 0, 0);
    ZD_BuildViewMatrix(cam);
    // The eye at (5, 0, 20) looks down -z, so world x 4, one unit below the eye's x, lands at
    // camera x 1.
    EXPECT_POINT(Apply(s.viewMatrix, {4, 1, 10}), 1, 1, 10);
    ZD_FreeCamera(cam);
}

TEST_P(CameraTest, TargetStraightAboveTheEye) {
    ZD_CAMERA* cam = Looking({0, 0, 0}, {0, 10, 0});
    ZD_BuildViewMatrix(cam);
    // D = (0, 1, 0) replaces the up vector by (-1, 0, 0): the view is still a rotation.
    for (float e : zdCameraState.viewMatrix.m) EXPECT_TRUE(std::isfinite(e));
    EXPECT_POINT(Apply(zdCameraState.cameraMatrix, {0, 5, 0}), 0, 0, 5);
    // World -z becomes camera +x and world -x becomes camera +y, so the three axes still form a
    // rotation.
    EXPECT_POINT(Apply(zdCameraState.cameraMatrix, {0, 0, -1}), 1, 0, 0);
    EXPECT_POINT(Apply(zdCameraState.cameraMatrix, {-1, 0, 0}), 0, 1, 0);
    ZD_FreeCamera(cam);
}

TEST_P(CameraTest, KeepRotationRebuildsOnlyTheTranslation) {
    const ZD_CAMERA_STATE& s = zdCameraState;
    ZD_CAMERA* cam = Looking({0, 0, -10}, {0, 0, 0});
    cam->roll = 90;
    ZD_BuildViewMatrix(cam);
    ZD_MATRIX cameraBefore = s.cameraMatrix;
    ZD_MATRIX viewBefore = s.viewMatrix;
    ZD_SetCameraFlags(cam, ZD_CAMERA_TARGET_MODE | ZD_CAMERA_KEEP_ROTATION);
    ZD_SetCameraPosition(cam, 0, 0, -20);
    ZD_SetCameraTarget(cam, 100, 0, 0); // ignored: the rotation stays
    cam->roll = 0;
    ZD_BuildViewMatrix(cam);
    // The point (1, 0, 0) still lands at (0, 1, ...) from the old roll, but at depth 20 from the
    // new position.
    EXPECT_POINT(Apply(s.viewMatrix, {1, 0, 0}), 0, 1, 20);
    // Only the first twelve view elements, the rotation part, are kept. The translation row is
    // rebuilt.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(s.viewMatrix.m[i], viewBefore.m[i]) << i;
    // cameraMatrix is left exactly as it was, its translation included, even though the position
    // moved.
    EXPECT_EQ(memcmp(&s.cameraMatrix, &cameraBefore, sizeof(ZD_MATRIX)), 0);
    ZD_FreeCamera(cam);
}

TEST_P(CameraTest, SetCameraProjection) {
    const ZD_CAMERA_STATE& s = zdCameraState;
    ZD_CAMERA* cam = Looking({0, 0, -10}, {0, 0, 0});
    cam->aspect = 1.6f;
    ZD_SetCamera(cam);
    EXPECT_EQ(s.currentCamera, cam);
    // Depth uses q = far / (far - near). Then m[10] = q, m[11] = 1 puts the camera z into w, and
    // m[14] = -q near.
    float q = 65535.0f / (65535.0f - 10.0f);
    ZD_MATRIX want{};
    want.m[0] = 1;
    want.m[5] = 1.6f;
    want.m[10] = q;
    want.m[11] = 1;
    want.m[14] = -q * 10;
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(s.projectionMatrix.m[i], want.m[i], 1e-4) << i;

    struct Case {
        const char* name;
        float near, far, fov;
    } degenerate[] = {
        {"near and far within 0.01", 10, 10.005f, kQuarterTurn},
        {"far before near, within 0.01", 10, 9.995f, kQuarterTurn},
        {"half angle with a sine below 0.01", 10, 1000, 0.015f},
    };
    for (const Case& c : degenerate) {
        cam->near = c.near;
        cam->far = c.far;
        cam->fov = c.fov;
        // Each degenerate setting leaves the previous matrix in place. With fov 0.015 a rebuild
        // would put about 133 in m[0], so matching want shows nothing was written.
        ZD_SetCamera(cam);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(s.projectionMatrix.m[i], want.m[i], 1e-4) << c.name << " " << i;
    }
    cam->near = 1;
    cam->far = 2;
    cam->fov = kQuarterTurn;
    ZD_SetCamera(cam);
    // With near 1 and far 2, q = 2, so m[14] = -2.
    EXPECT_NEAR(s.projectionMatrix.m[10], 2, 1e-5);
    EXPECT_NEAR(s.projectionMatrix.m[14], -2, 1e-5);
    ZD_FreeCamera(cam);
}

TEST_P(CameraTest, AngleModePlacesTheTargetAfterTheViewIsBuilt) {
    struct Case {
        float ax, ay, az;
        Point target;
    } cases[] = {
        {0, 0, 0, {1, 2, -497}}, // all angles 0: looking along -z
        {0, 90, 0, {-499, 2, 3}},
        {90, 0, 0, {1, 502, 3}},
    };
    for (const Case& c : cases) {
        ZD_CAMERA* cam = ZD_InitCamera(ZD_AllocCamera());
        ZD_SetCameraPosition(cam, 1, 2, 3);
        ZD_SetCameraTarget(cam, 1, 2, 10);
        cam->angles[0] = c.ax;
        cam->angles[1] = c.ay;
        cam->angles[2] = c.az;
        // Without target mode the angles set the direction, and the target is placed 500 along it.
        // All angles 0 look down -z, giving (1, 2, 3 - 500). ay 90 gives -x and ax 90 gives +y.
        ZD_SetCamera(cam);
        EXPECT_POINT((Point{cam->target[0], cam->target[1], cam->target[2]}), c.target.x,
                     c.target.y, c.target.z);
        float dx = c.target.x - 1, dy = c.target.y - 2, dz = c.target.z - 3;
        // The stored direction is the offset to the new target divided by 500.
        EXPECT_POINT((Point{cam->direction[0], cam->direction[1], cam->direction[2]}), dx / 500,
                     dy / 500, dz / 500);
        // This view was built from the old target, straight along +z.
        EXPECT_NEAR(zdCameraState.cameraMatrix.m[10], 1, 1e-5);
        // Only this second ZD_SetCamera builds a view from the target the first call placed, so
        // its third column is the new direction.
        ZD_SetCamera(cam);
        EXPECT_POINT((Point{zdCameraState.cameraMatrix.m[2], zdCameraState.cameraMatrix.m[6],
                            zdCameraState.cameraMatrix.m[10]}),
                     dx / 500, dy / 500, dz / 500);
        ZD_FreeCamera(cam);
    }
    // Target mode keeps the target; the direction still follows it.
    ZD_CAMERA* cam = ZD_InitCamera(ZD_AllocCamera());
    ZD_SetCameraFlags(cam, ZD_CAMERA_TARGET_MODE);
    ZD_SetCameraPosition(cam, 0, 0, 0);
    ZD_SetCameraTarget(cam, 0, 3, 4);
    cam->angles[1] = 90;
    // In target mode the angles are ignored, and the direction is the normalised offset to the
    // target: (0, 3, 4) / 5.
    ZD_UpdateCameraDirection(cam);
    EXPECT_POINT((Point{cam->target[0], cam->target[1], cam->target[2]}), 0, 3, 4);
    EXPECT_POINT((Point{cam->direction[0], cam->direction[1], cam->direction[2]}), 0, 0.6f, 0.8f);
    ZD_FreeCamera(cam);
}

TEST_P(CameraTest, ResetForgetsTheListAndTheCurrentCamera) {
    ZD_CAMERA* cam = Looking({0, 0, -10}, {0, 0, 0});
    ZD_AddCamera(cam);
    ZD_SetCamera(cam);
    // The reset forgets the list and the current camera and zeroes the matrices, but does not free
    // the camera, so the test still has to.
    ZD_ResetCameraState();
    EXPECT_EQ(ZD_GetCameraList(), nullptr);
    EXPECT_EQ(zdCameraState.currentCamera, nullptr);
    EXPECT_EQ(zdCameraState.viewMatrix.m[0], 0.0f);
    ZD_FreeCamera(cam);
}

} // namespace

namespace {

// A square of side 2 about a world point in the plane z = point's z, in one colour.
struct ColouredVertex {
    float x, y, z;
    DWORD colour;
};
void DrawMarker(IDirect3DDevice8* device, Point at, DWORD colour) {
    const ColouredVertex v[6] = {
        {at.x - 1, at.y - 1, at.z, colour}, {at.x + 1, at.y - 1, at.z, colour},
        {at.x + 1, at.y + 1, at.z, colour}, {at.x - 1, at.y - 1, at.z, colour},
        {at.x + 1, at.y + 1, at.z, colour}, {at.x - 1, at.y + 1, at.z, colour},
    };
    // The vertices are untransformed positions with a diffuse colour, so the device applies the
    // view and projection matrices that ZD_SetCamera handed it.
    device->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, v, sizeof(ColouredVertex));
}

TEST_P(CameraTest, SetCameraHandsViewAndProjectionToTheDevice) {
    // The device draws world points where the camera sees them: x to the right, y up, the
    // aspect on y, depth from the near and far planes.
    TestDevice device(64, 64, D3DFMT_A8R8G8B8, D3DFMT_D32);
    // ZD_SetCamera passes its matrices to zdEngine.device, and the device is cleared again at the
    // end so no later code reaches this test device.
    zdEngine.device = device.device;
    ZD_CAMERA* cam = Looking({0, 0, -10}, {0, 0, 0});
    cam->aspect = 2;
    cam->near = 1;
    cam->far = 100;
    ZD_SetCamera(cam);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    // The target clears to black and the depth to 1, the far value that untouched pixels keep.
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawMarker(device.device, {0, 0, 0}, 0xFF0000FF);
    // Camera x 5 at depth 10 with scale 1 is 0.5 of the half width: pixel 32 + 16 = 48.
    DrawMarker(device.device, {5, 0, 0}, 0xFFFF0000);    // x 0.5 across the view's right half
    // Camera y 2.5 times aspect 2 is 5, half of depth 10, so the marker lands 16 rows above the
    // centre, at row 16.
    DrawMarker(device.device, {0, 2.5f, 0}, 0xFF00FF00); // y 2.5 x aspect 2 = halfway up
    // Each routine set saves its own frame, named after the set in use.
    device.SaveFrame(Is3DNow() ? "3dnow" : "x87");
    struct Case {
        int x, y;
        DWORD colour;
    } pixels[] = {
        {32, 32, 0xFF0000FF}, {48, 32, 0xFFFF0000}, {32, 16, 0xFF00FF00},
        {16, 32, 0xFF000000}, {32, 48, 0xFF000000}, // mirrored places stay empty
        {32, 8, 0xFF000000},                        // aspect on x would put green here
    };
    for (const Case& c : pixels)
        EXPECT_EQ(device.Pixel(c.x, c.y) | 0xFF000000, c.colour) << c.x << "," << c.y;
    // At 10 in front of the eye: depth q (z - near) / z with q = far / (far - near).
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    std::vector<float> depths;
    ASSERT_TRUE(ZdReadDepth(depth, &depths));
    depth->Release();
    // Markers at world z 0 sit 10 in front of the eye. With near 1 and far 100, that is 100 / 99 x
    // 9 / 10, about 0.909.
    EXPECT_NEAR(depths[32 * 64 + 32], 100.0 / 99 * 9 / 10, 1e-4);
    EXPECT_EQ(depths[0], 1.0f);
    zdEngine.device = nullptr;
    ZD_FreeCamera(cam);
}

} // namespace

// The camera's axes on the ground, which the view's drag code moves along.
#include <gtest/gtest.h>

#include "engine/scene/camera.h"
#include "shell/ground_axes.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;
using GroundAxesTest = ShellFixture;

// One camera placement and the ground axes it should give. Only x and z are compared against the
// table, because y of both axes must come out exactly zero.
struct AxesCase {
    const char* name;
    float position[3];
    float target[3];
    ZD_VECTOR forward;
    ZD_VECTOR side;
};

TEST_F(GroundAxesTest, FollowTheCurrentCameraFlattened) {
    // The camera must be current before the cases run, because CameraGroundAxes reads
    // zdCameraState.currentCamera. The null-camera check at the end relies on this.
    OpenMainWindow();
    zdSettings.windowed = 1;
    ZD_InitializeEngine(10);
    ZD_CAMERA* camera = ZD_InitCamera(ZD_AllocCamera());
    ZD_AddCamera(camera);
    zdCameraState.currentCamera = camera;
    ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
    // This is 1/sqrt(2). The diagonal case looks from the origin to (10,0,10), so its flattened,
    // unit-length forward is (h,0,h).
    const float h = 0.70710678f;
    // In every row, side is forward turned a quarter turn on the ground, (-f.z, 0, f.x). For
    // example, forward (1,0,0) gives side (0,0,1). A camera looking straight down, with direction
    // (0,-100,0), has no ground part, so both axes are zero.
    const AxesCase cases[] = {
        {"looking down +z", {0, 0, -100}, {0, 0, 0}, {0, 0, 1}, {-1, 0, 0}},
        {"looking along +x and down", {0, 50, 0}, {100, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"diagonal on the ground", {0, 0, 0}, {10, 0, 10}, {h, 0, h}, {-h, 0, h}},
        {"straight down: no forward on the ground", {0, 100, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const AxesCase& c : cases) {
        ZD_SetCameraPosition(camera, c.position[0], c.position[1], c.position[2]);
        ZD_SetCameraTarget(camera, c.target[0], c.target[1], c.target[2]);
        CameraGroundAxes();
        const ZD_VECTOR& f = shellState.groundForward;
        const ZD_VECTOR& s = shellState.groundSide;
        EXPECT_NEAR(f.x, c.forward.x, 1e-4f) << c.name;
        EXPECT_EQ(f.y, 0.0f) << c.name;
        EXPECT_NEAR(f.z, c.forward.z, 1e-4f) << c.name;
        EXPECT_NEAR(s.x, c.side.x, 1e-4f) << c.name;
        EXPECT_EQ(s.y, 0.0f) << c.name;
        EXPECT_NEAR(s.z, c.side.z, 1e-4f) << c.name;
    }
    // Without a camera the axes stay.
    zdCameraState.currentCamera = nullptr;
    // The 7s mark the old values. A call with no current camera must leave them as they were.
    shellState.groundForward = {7, 7, 7};
    CameraGroundAxes();
    EXPECT_EQ(shellState.groundForward.x, 7.0f);
}

} // namespace

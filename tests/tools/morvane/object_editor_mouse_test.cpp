// The mouse in the object editor's view: moving and turning the current instance, spinning it
// with inertia, moving the current light, and the camera's dolly and orbit in fly mode.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "platform/win32/user_input.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_files.h"
#include "zdtest/editor_fixture.h"
#include "zdtest/zdo_builder.h"

namespace {

class EditorMouse : public ObjectEditorTest {
  protected:
    // An instance of a small object in slot 0, the camera at (0, 0, 500) looking at it.
    void PlaceInstance() {
        ZdoObject object;
        ZdoMaterial material;
        material.name = "grey";
        object.materials.push_back(material);
        object.segments.push_back(ZdoGridSegment("grid", 1, 1));
        const std::string path = ZdoSave(TestFolder() + "/mouse.zdo", object.Build());
        ASSERT_EQ(OpenObjectFile(path.c_str()), 0);
        sceneView.currentInstance = 0;
        CreateInstanceFromObject();
        ASSERT_NE(sceneView.instances[0].entity, nullptr);
        ZD_SetCameraPosition(sceneView.userCamera, 0, 0, 500);
        ZD_SetCameraTarget(sceneView.userCamera, 0, 0, 0);
        ZD_SetCamera(sceneView.userCamera);
    }
    // A drag from (100, 100) by (dx, dy) with the buttons held, then a move without buttons.
    void Drag(int dx, int dy, WPARAM keys) {
        Mouse(WM_MOUSEMOVE, 100, 100, keys);
        Mouse(WM_MOUSEMOVE, 100 + dx, 100 + dy, keys);
        Mouse(WM_MOUSEMOVE, 100 + dx, 100 + dy, 0);
    }
    // The user's mouse message, handled by the editor's pump.
    void Mouse(UINT message, int x, int y, WPARAM keys) {
        ASSERT_TRUE(ZdUserMouse(window, message, x, y, keys));
        ObjectEditorPumpMessages();
    }
    ZD_ENTITY* Entity() { return sceneView.instances[0].entity; }
};

TEST_F(EditorMouse, WithNoInstanceDraggingDoesNothing) {
    const float before[3] = {sceneView.userCamera->position[0], sceneView.userCamera->position[1],
                             sceneView.userCamera->position[2]};
    for (int fly = 0; fly < 2; ++fly) {
        sceneView.flyMode = fly;
        Drag(0, -30, MK_LBUTTON);
        Drag(0, -30, MK_RBUTTON);
        EXPECT_EQ(sceneView.dragging, 0);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(sceneView.userCamera->position[axis], before[axis]) << fly;
    }
}

// Moves follow the pointer whichever way the camera looks: a left drag moves the instance on the
// ground, right on the screen to the view's right and down on the screen towards the camera, and
// a right drag moves it up and down; 5 units a pixel.
TEST_F(EditorMouse, MoveModeMovesTheInstanceOnTheGroundTheWayThePointerGoes) {
    PlaceInstance();
    // The camera 500 from the instance on each side, looking at it; its right on the ground.
    struct View {
        float at[3];
        float right[3];
    } views[] = {{{0, 0, 500}, {-1, 0, 0}},
                 {{0, 0, -500}, {1, 0, 0}},
                 {{500, 0, 0}, {0, 0, 1}},
                 {{-500, 0, 0}, {0, 0, -1}}};
    for (const View& view : views) {
        ZD_SetCameraFlags(sceneView.userCamera, ZD_CAMERA_TARGET_MODE);
        ZD_SetCameraPosition(sceneView.userCamera, view.at[0], view.at[1], view.at[2]);
        ZD_SetCameraTarget(sceneView.userCamera, 0, 0, 0);
        ZD_SetCamera(sceneView.userCamera);
        // Towards the camera on the ground.
        const float back[3] = {view.at[0] / 500, 0, view.at[2] / 500};
        struct Case {
            int dx, dy;
            WPARAM keys;
            float x, y, z;
        };
        const Case cases[] = {{0, 10, MK_LBUTTON, 50 * back[0], 0, 50 * back[2]},
                              {4, 0, MK_LBUTTON, 20 * view.right[0], 0, 20 * view.right[2]},
                              {0, 6, MK_RBUTTON, 0, -30, 0},
                              {0, 6, MK_LBUTTON | MK_RBUTTON, 30 * back[0], 0, 30 * back[2]}};
        for (const Case& c : cases) {
            ZD_SetEntityPosition(Entity(), 0, 0, 0);
            Drag(c.dx, c.dy, c.keys);
            const std::string what = "camera at " + std::to_string(view.at[0]) + "," +
                                     std::to_string(view.at[2]) + ", drag " + std::to_string(c.dx) +
                                     "," + std::to_string(c.dy);
            EXPECT_NEAR(Entity()->position[0], c.x, 1e-3) << what;
            EXPECT_NEAR(Entity()->position[1], c.y, 1e-3) << what;
            EXPECT_NEAR(Entity()->position[2], c.z, 1e-3) << what;
        }
    }
}

// In rotate mode with rotation inertia a vertical drag of 10 pixels spins 10 degrees a frame
// about x; a left click stops the spin. Without inertia the angle takes the step once.
TEST_F(EditorMouse, RotationWithInertiaSpinsUntilAClick) {
    PlaceInstance();
    Command(IDM_DRAG_ROTATE);
    Command(IDM_ROTATION_INERTIA);
    Drag(0, 10, MK_LBUTTON);
    EXPECT_FLOAT_EQ(sceneView.instances[0].spin[0], 10.0f);
    EXPECT_FLOAT_EQ(sceneView.instances[0].angle[0], 0.0f);
    Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
    EXPECT_FLOAT_EQ(sceneView.instances[0].spin[0], 0.0f);

    Command(IDM_ROTATION_INERTIA);
    Drag(3, 0, MK_LBUTTON);
    EXPECT_FLOAT_EQ(sceneView.instances[0].angle[1], -3.0f) << "angles below 0 stay negative";
    Drag(0, 380, MK_RBUTTON);
    EXPECT_FLOAT_EQ(sceneView.instances[0].angle[2], 20.0f) << "380 degrees wrap to 20";
}

// With "Move Lights" chosen in the open Edit Lights dialog the drag moves the current light.
TEST_F(EditorMouse, MoveLightsDragsTheCurrentLight) {
    PlaceInstance();
    Command(IDM_EDIT_LIGHTS);
    ASSERT_NE(editor.editLightsDialog, nullptr);
    editor.moveLights = MOUSE_MOVES_LIGHT;
    editor.currentLight = 2;
    Drag(4, 10, MK_LBUTTON);
    Drag(0, 2, MK_RBUTTON);
    // Right on the screen is -x for the camera at +z looking back at the origin, down on the
    // screen towards it.
    EXPECT_NEAR(editor.lights[2].position[0], -20, 1e-3);
    EXPECT_NEAR(editor.lights[2].position[1], -10, 1e-3);
    EXPECT_NEAR(editor.lights[2].position[2], 50, 1e-3);
    EXPECT_EQ(Entity()->position[2], 0.0f) << "the instance stays";
}

// Fly mode: a left or right drag up backs the camera away from its target, down brings it
// closer, each pixel by a hundredth of the distance to the instance; a step longer than the
// distance to the target is refused. In rotate mode the left drag orbits, and the roll turns
// over when the pitch passes straight up.
TEST_F(EditorMouse, FlyModeDolliesAndOrbitsTheCamera) {
    PlaceInstance();
    Command(IDM_FLY_MODE);
    Drag(0, -20, MK_LBUTTON);
    EXPECT_NEAR(sceneView.userCamera->position[2], 600, 1e-2);
    Drag(0, 10, MK_RBUTTON);
    EXPECT_NEAR(sceneView.userCamera->position[2], 540, 1e-2);
    Drag(0, -200, MK_RBUTTON);
    EXPECT_NEAR(sceneView.userCamera->position[2], 540, 1e-2)
        << "longer than the distance: refused";

    Command(IDM_DRAG_ROTATE);
    sceneView.userCamera->angles[0] = 80.0f;
    Drag(50, -50, MK_LBUTTON);
    EXPECT_FLOAT_EQ(sceneView.userCamera->angles[1], 10.0f);
    EXPECT_FLOAT_EQ(sceneView.userCamera->angles[0], 100.0f);
    EXPECT_FLOAT_EQ(sceneView.orbitRoll, 180.0f);
    EXPECT_FLOAT_EQ(sceneView.userCamera->roll, 180.0f);
    Drag(-100, 0, MK_LBUTTON);
    EXPECT_FLOAT_EQ(sceneView.userCamera->angles[1], 350.0f) << "yaw wraps below 0";
}

// Where the current camera draws a world point: right and down in the picture, in the same units
// both ways (the camera matrix carries the roll but not the projection's aspect).
std::array<float, 2> Drawn(const float p[3]) {
    const float* m = zdCameraState.cameraMatrix.m;
    float c[3];
    for (int k = 0; k < 3; ++k) c[k] = p[0] * m[k] + p[1] * m[4 + k] + p[2] * m[8 + k] + m[12 + k];
    EXPECT_GT(c[2], 0.0f) << "in front of the camera";
    return {c[0] / c[2], -c[1] / c[2]};
}

// Moves follow the pointer however the camera's picture is turned: looking down at the instance
// after an orbit in small steps past straight down (which turns the picture half round) as in an
// upright view, a left drag moves it on the ground the way the pointer goes in the picture, a
// right drag up and down the way world up is drawn, never against the pointer. Reset Camera
// makes the picture upright again, and the next orbit starts from there.
TEST_F(EditorMouse, MovesFollowThePointerInATurnedPicture) {
    PlaceInstance();
    struct Pose {
        const char* what;
        int down, up; // orbit drags of 2 degrees down from level, then up
        float roll;   // the roll the orbit leaves, or one set by hand
        bool setRoll;
    } poses[] = {
        {"30 degrees down, upright", 15, 0, 0, false},
        {"past straight down, turned half round", 50, 0, 180, false},
        {"far past straight down", 80, 0, 180, false},
        {"past straight down and back, upright again", 50, 40, 0, false},
        {"turned a quarter", 15, 0, 90, true},
        {"turned three quarters", 15, 0, 270, true},
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.what);
        Command(IDM_RESET_CAMERA);
        Command(IDM_FLY_MODE);
        Command(IDM_DRAG_ROTATE);
        Drag(10, 0, MK_LBUTTON); // a little yaw, so that no axis lines up with the world's
        for (int step = 0; step < pose.down; ++step) Drag(0, 5, MK_LBUTTON);
        for (int step = 0; step < pose.up; ++step) Drag(0, -5, MK_LBUTTON);
        Command(IDM_FLY_MODE);
        Command(IDM_DRAG_MOVE);
        ZD_CAMERA* camera = sceneView.userCamera;
        if (pose.setRoll) camera->roll = pose.roll;
        EXPECT_FLOAT_EQ(std::fmod(camera->roll + 720.0f, 360.0f), pose.roll);
        // The picture as the next frame draws it.
        ZD_UpdateCameraDirection(camera);
        ZD_SetCamera(camera);
        const float* eye = camera->position;
        const float* d = camera->direction;
        const float ahead[3] = {eye[0] + 200 * d[0], eye[1] + 200 * d[1], eye[2] + 200 * d[2]};
        const std::pair<int, int> moves[] = {{6, 0}, {0, 6}, {-6, 0}, {0, -6}};
        for (WPARAM button : {(WPARAM)MK_LBUTTON, (WPARAM)MK_RBUTTON}) {
            for (const auto& [dx, dy] : moves) {
                ZD_SetEntityPosition(Entity(), ahead[0], ahead[1], ahead[2]);
                const auto before = Drawn(Entity()->position);
                Drag(dx, dy, button);
                const auto after = Drawn(Entity()->position);
                const float mx = after[0] - before[0], my = after[1] - before[1];
                const float length = std::sqrt(mx * mx + my * my);
                const float along = (mx * (float)dx + my * (float)dy) / (length * 6.0f);
                const std::string what = std::string(button == MK_LBUTTON ? "left" : "right") +
                                         " drag " + std::to_string(dx) + "," + std::to_string(dy);
                if (button == MK_LBUTTON || length > 1e-4f) {
                    EXPECT_GT(along, 0.99f) << what << " moved it " << mx << "," << my;
                }
            }
            // Upright or turned half round, world up is drawn up or down: a vertical right drag
            // moves the instance along the pointer.
            if (button == MK_RBUTTON && std::fmod(pose.roll, 180.0f) == 0.0f) {
                ZD_SetEntityPosition(Entity(), ahead[0], ahead[1], ahead[2]);
                const auto before = Drawn(Entity()->position);
                Drag(0, 6, button);
                EXPECT_GT(Drawn(Entity()->position)[1] - before[1], 1e-4f) << "down";
            }
        }
    }
    // Reset Camera: upright, and an orbit from there stays upright.
    Command(IDM_RESET_CAMERA);
    EXPECT_EQ(sceneView.userCamera->roll, 0.0f);
    EXPECT_EQ(sceneView.orbitRoll, 0.0f);
    Command(IDM_FLY_MODE);
    Command(IDM_DRAG_ROTATE);
    for (int step = 0; step < 15; ++step) Drag(0, 5, MK_LBUTTON);
    EXPECT_EQ(sceneView.userCamera->roll, 0.0f);
}

// The dolly's step follows the distance: on a model framed a few units away, six short drags
// towards it close in by the same share each, never jumping past it to nothing; far away, the
// same drags cover as much of the larger distance.
TEST_F(EditorMouse, TheDollyStepScalesWithTheDistance) {
    PlaceInstance();
    Command(IDM_FLY_MODE);
    for (const float start : {4.0f, 4000.0f}) {
        SCOPED_TRACE(start);
        ZD_SetCameraPosition(sceneView.userCamera, 0, 0, start);
        float z = start;
        for (int drag = 0; drag < 6; drag++) {
            Drag(0, 10, MK_LBUTTON);
            EXPECT_NEAR(sceneView.userCamera->position[2], z * 0.9f, z * 1e-4f) << drag;
            z = sceneView.userCamera->position[2];
        }
        EXPECT_GT(z, 0.5f * start) << "still in front of the model";
    }
}

} // namespace

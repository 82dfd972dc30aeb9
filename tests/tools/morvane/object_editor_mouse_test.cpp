// The mouse in the object editor's view: moving and turning the current instance, spinning it
// with inertia, moving the current light, and the camera's dolly and orbit in fly mode.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// The mouse in the view, sent as window messages to the main window: drag states of the camera
// drags, selection by clicks with and without Ctrl, which pop-up menu a right click opens and
// what its commands do there, Ctrl-drags of the selected objects, and the ground edited by Ctrl
// with the Edit Heightfield dialog open.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "level/world/instance_editing.h"
#include "shell/ground_axes.h"
#include "shell/main_window.h"
#include "terrain_editor_fixture.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/view_picking.h"

namespace {

class ViewMouseTest : public FlatLevelTest {
  protected:
    // Two cubes 3000 ahead of the camera, the second to the right of the first, seen from a
    // camera looking along +z just above the ground. The camera's field of view puts the
    // second cube 0.4 of the view's half width right of the centre.
    void OpenTwoCubes() {
        const std::vector<LevelObject> cubes = {
            {.type = "Cube", .number = 1, .position = {5000, kGround, 6000}},
            {.type = "Cube", .number = 2, .position = {5800, kGround, 6000}},
        };
        OpenFlat(128, 1024, cubes, {CubePackage("cubes.dat", "Cube", 4, 100)});
        const float at[3] = {5000, kGround + 20, 3000}, target[3] = {5000, kGround + 20, 9000};
        Aim(at, target);
        UpdateLevelFrame(1);
    }
    // A drag by (dx, dy) client pixels in `steps` moves with the buttons of `keys` held; the
    // buttons are pressed before and released after it.
    void Drag(POINT from, int dx, int dy, WPARAM keys, int steps = 2) {
        if (keys & MK_LBUTTON) Send(WM_LBUTTONDOWN, keys, from);
        if (keys & MK_RBUTTON) Send(WM_RBUTTONDOWN, keys, from);
        for (int i = 1; i <= steps; ++i)
            Send(WM_MOUSEMOVE, keys, {from.x + dx * i / steps, from.y + dy * i / steps});
        const POINT to = {from.x + dx, from.y + dy};
        if (keys & MK_RBUTTON) Send(WM_RBUTTONUP, keys & ~(WPARAM)MK_RBUTTON, to);
        if (keys & MK_LBUTTON) Send(WM_LBUTTONUP, keys & ~(WPARAM)(MK_LBUTTON | MK_RBUTTON), to);
    }
    static std::set<int> Selected() {
        std::set<int> numbers;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
            if (i->flags & OBJECT_SELECTED) numbers.insert(i->number);
        return numbers;
    }
    static OBJECT_INSTANCE* Cube(int number) {
        return FindInstanceByName(("Cube" + std::to_string(number)).c_str(), instanceList);
    }
};

// Each sequence of mouse messages leaves the view in a drag state, and moves the camera or not.
TEST_F(ViewMouseTest, DragStatesFollowTheButtons) {
    OpenFlat();
    struct Step {
        UINT message;
        WPARAM keys;
        int dx, dy;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int dragState;
        bool cameraMoved;
    };
    const Case cases[] = {
        {"left press", {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0}}, VIEW_DRAG_LEFT, false},
        {"right press", {{WM_RBUTTONDOWN, MK_RBUTTON, 0, 0}}, VIEW_DRAG_RIGHT, false},
        {"left drag flies",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0}, {WM_MOUSEMOVE, MK_LBUTTON, 0, -10}},
         VIEW_DRAG_MOVED,
         true},
        {"both buttons raise or sink",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0}, {WM_MOUSEMOVE, MK_LBUTTON | MK_RBUTTON, 0, -10}},
         VIEW_DRAG_MOVED,
         true},
        {"a move's first event only records the state",
         {{WM_MOUSEMOVE, MK_LBUTTON, 0, -10}},
         VIEW_DRAG_LEFT,
         false},
        {"right drag looks around",
         {{WM_RBUTTONDOWN, MK_RBUTTON, 0, 0}, {WM_MOUSEMOVE, MK_RBUTTON, 10, 5}},
         VIEW_DRAG_MOVED,
         false},
        {"a move with no button ends the drag",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0}, {WM_MOUSEMOVE, 0, 3, 3}},
         VIEW_DRAG_IDLE,
         false},
        {"a release ends the drag",
         {{WM_LBUTTONDOWN, MK_LBUTTON, 0, 0},
          {WM_MOUSEMOVE, MK_LBUTTON, 0, -10},
          {WM_LBUTTONUP, 0, 0, -10}},
         VIEW_DRAG_IDLE,
         true},
    };
    ZD_CAMERA* camera = terrainEditor.camera;
    const POINT centre = At(0, 0);
    for (const Case& c : cases) {
        ZD_SetCameraFlags(camera, 0);
        ZD_SetCameraPosition(camera, 5000, kGround + 500, 5000);
        camera->angles[0] = 20.0f;
        camera->angles[1] = 0.0f;
        ZD_UpdateCameraDirection(camera);
        terrainEditor.view.dragState = VIEW_DRAG_IDLE;
        const float before[3] = {camera->position[0], camera->position[1], camera->position[2]};
        const float heading = camera->angles[1];
        for (const Step& s : c.steps) Send(s.message, s.keys, {centre.x + s.dx, centre.y + s.dy});
        EXPECT_EQ(terrainEditor.view.dragState, c.dragState) << c.what;
        const bool moved = camera->position[0] != before[0] || camera->position[1] != before[1] ||
                           camera->position[2] != before[2];
        EXPECT_EQ(moved, c.cameraMoved) << c.what;
        if (std::string(c.what) == "both buttons raise or sink") {
            EXPECT_FLOAT_EQ(camera->position[0], before[0]) << "straight up or down";
            EXPECT_FLOAT_EQ(camera->position[2], before[2]);
        }
        if (std::string(c.what) == "right drag looks around") {
            EXPECT_NEAR(camera->angles[1], heading + 2.0f, 1e-4) << "10 pixels of 0.2 degrees";
        }
    }
    HeadlessAnswerNextPopupMenu(0);
    Send(WM_RBUTTONDOWN, MK_RBUTTON, centre);
    Send(WM_RBUTTONUP, 0, centre);
    EXPECT_EQ(HeadlessPopupMenus().size(), 1u) << "a right click without a drag opens a menu";
}

// A click selects the object under the cursor alone, Ctrl adds it; a click on empty ground
// clears the selection unless Ctrl is held; a camera drag leaves the selection alone.
TEST_F(ViewMouseTest, ClicksSelectAndCtrlAdds) {
    OpenTwoCubes();
    const POINT first = At(0, 0), second = At(0.4f, 0), ground = At(0, 0.8f);
    struct Case {
        const char* what;
        POINT at;
        WPARAM keys;
        std::set<int> selected;
    };
    const Case cases[] = {
        {"click on the first cube", first, 0, {1}},
        {"Ctrl-click on the second", second, MK_CONTROL, {1, 2}},
        {"click on the second", second, 0, {2}},
        {"Ctrl-click on the ground", ground, MK_CONTROL, {2}},
        {"Ctrl-click on the first again", first, MK_CONTROL, {1, 2}},
        {"click on the ground", ground, 0, {}},
        {"click on the second after all", second, 0, {2}},
    };
    for (const Case& c : cases) {
        Click(c.at, c.keys);
        EXPECT_EQ(Selected(), c.selected) << c.what;
        EXPECT_EQ(terrainEditor.view.dragState, VIEW_DRAG_IDLE) << c.what;
    }
    // A drag that flies the camera and ends on the first cube does not select it.
    Drag(second, 0, -6, MK_LBUTTON);
    EXPECT_EQ(Selected(), std::set<int>{2});
}

// A right click opens the object menu with objects selected and ground under the cursor, the add
// menu otherwise; the menus' commands act on the selection and the clicked place. A right drag
// that looked around opens none.
TEST_F(ViewMouseTest, RightClicksOpenTheMenuOfTheSelectionAndThePlace) {
    OpenTwoCubes();
    CurrentObjectType = FindTypeByName("Cube", objectTypeList);
    ASSERT_NE(CurrentObjectType, nullptr);
    const POINT ground = At(0.2f, 0.3f), sky = At(0, -0.8f);

    // No selection: the add menu, whose Add Object Here places a cube on the clicked ground.
    HeadlessAnswerNextPopupMenu(IDM_ADD_OBJECT_HERE);
    RightClick(ground);
    ASSERT_EQ(HeadlessPopupMenus().size(), 1u);
    EXPECT_EQ(HeadlessPopupMenus()[0].owner, window);
    EXPECT_EQ(HeadlessPopupMenus()[0].flags & TPM_RIGHTBUTTON, (UINT)TPM_RIGHTBUTTON);
    ASSERT_EQ(InstanceCount(), 3);
    const OBJECT_INSTANCE* added = GetLastInstance(instanceList);
    EXPECT_NEAR(added->position[1], kGround, 30.0f) << "on the ground";
    EXPECT_NEAR(added->position[0], terrainEditor.view.pickPoint[0], 1.0f);
    EXPECT_NEAR(added->position[2], terrainEditor.view.pickPoint[2], 1.0f);
    EXPECT_GT(added->position[2], 3000.0f) << "ahead of the camera";
    EXPECT_GT(added->position[0], 5000.0f) << "right of it";

    // A selection and the ground under the cursor: the object menu; Delete removes the selection.
    Click(At(0.4f, 0));
    ASSERT_EQ(Selected(), std::set<int>{2});
    HeadlessAnswerNextPopupMenu(IDM_DELETE_OBJECTS);
    RightClick(ground);
    EXPECT_EQ(InstanceCount(), 2);
    EXPECT_EQ(Cube(2), nullptr);

    // A selection but the sky under the cursor: the add menu, whose Add Object Here places
    // nothing where no ground was found.
    Click(At(0, 0));
    ASSERT_EQ(Selected(), std::set<int>{1});
    HeadlessAnswerNextPopupMenu(IDM_ADD_OBJECT_HERE);
    RightClick(sky);
    EXPECT_EQ(terrainEditor.view.pickFound, 0);
    EXPECT_EQ(InstanceCount(), 2);

    // Select All from the add menu, Select None and Duplicate from the object menu.
    ClearSelection();
    HeadlessAnswerNextPopupMenu(IDM_SELECT_ALL);
    RightClick(ground);
    EXPECT_EQ(CountSelectedInstances(instanceList), 2);
    HeadlessAnswerNextPopupMenu(IDM_DUPLICATE_OBJECTS);
    RightClick(ground);
    EXPECT_EQ(InstanceCount(), 4);
    EXPECT_EQ(CountSelectedInstances(instanceList), 2) << "the copies";
    HeadlessAnswerNextPopupMenu(IDM_SELECT_NONE);
    RightClick(ground);
    EXPECT_EQ(CountSelectedInstances(instanceList), 0);

    // Looking around with the right button and letting go opens no menu.
    const size_t menus = HeadlessPopupMenus().size();
    Drag(ground, 12, 4, MK_RBUTTON);
    EXPECT_EQ(HeadlessPopupMenus().size(), menus);
    // Nor does a right click while the Edit Heightfield dialog is open.
    Command(IDM_HEIGHTFIELD);
    RightClick(ground);
    EXPECT_EQ(HeadlessPopupMenus().size(), menus);
}

// Ctrl-drags move the selection on the ground the way the pointer goes, or up with both buttons;
// after the
// rotate button they turn it about y (left), x (right) and z (both).
TEST_F(ViewMouseTest, CtrlDragsMoveOrTurnTheSelection) {
    OpenTwoCubes();
    Click(At(0, 0));
    ASSERT_EQ(Selected(), std::set<int>{1});
    OBJECT_INSTANCE* cube = Cube(1);
    const POINT from = At(-0.5f, 0.5f);
    struct Case {
        int button; // tool-bar button: 40105 move, 40106 rotate
        WPARAM keys;
        int dx, dy;
        float moved[3];  // expected change of position
        float turned[3]; // expected change of rotation
    };
    CameraGroundAxes();
    const ZD_VECTOR side = shellState.groundSide, forward = shellState.groundForward;
    const Case cases[] = {
        // The side axis points to the camera's left, forward away from it.
        {IDM_DRAG_CAMERA,
         MK_LBUTTON | MK_CONTROL,
         10,
         0,
         {-500 * side.x, 0, -500 * side.z},
         {0, 0, 0}},
        {IDM_DRAG_CAMERA,
         MK_LBUTTON | MK_CONTROL,
         0,
         4,
         {-200 * forward.x, 0, -200 * forward.z},
         {0, 0, 0}},
        {IDM_DRAG_CAMERA, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, 0, -4, {0, 200, 0}, {0, 0, 0}},
        {IDM_DRAG_OBJECTS, MK_LBUTTON | MK_CONTROL, 10, 0, {0, 0, 0}, {0, 10, 0}},
        {IDM_DRAG_OBJECTS, MK_RBUTTON | MK_CONTROL, 0, 6, {0, 0, 0}, {6, 0, 0}},
        {IDM_DRAG_OBJECTS, MK_LBUTTON | MK_RBUTTON | MK_CONTROL, 0, 6, {0, 0, 0}, {0, 0, 6}},
    };
    for (const Case& c : cases) {
        ZdUserPressToolbarButton(shellState.toolbar, c.button);
        const float position[3] = {cube->position[0], cube->position[1], cube->position[2]};
        const float rotation[3] = {cube->rotation[0], cube->rotation[1], cube->rotation[2]};
        // The press and the first move only start the drag; the moves after it drag.
        const POINT start = {from.x - c.dx, from.y - c.dy};
        if (c.keys & MK_LBUTTON) Send(WM_LBUTTONDOWN, c.keys, start);
        if (c.keys & MK_RBUTTON) Send(WM_RBUTTONDOWN, c.keys, start);
        terrainEditor.view.dragState = VIEW_DRAG_IDLE;
        Send(WM_MOUSEMOVE, c.keys, start);
        Send(WM_MOUSEMOVE, c.keys, from);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(cube->position[k] - position[k], c.moved[k], 0.5f) << c.button << " " << k;
            EXPECT_NEAR(cube->rotation[k] - rotation[k], c.turned[k], 1e-3) << c.button << " " << k;
        }
        EXPECT_NE(terrainEditor.view.dragState, VIEW_DRAG_MOVED) << "the camera stays";
        Send(WM_MOUSEMOVE, 0, from);
    }
    EXPECT_EQ(Cube(2)->position[0], 5800.0f) << "the unselected cube stays";
}

// A Ctrl-drag moves the selected object the way the pointer goes, whichever way the camera looks:
// right on the screen to the right in the view, down on the screen towards the camera, 50 units
// a pixel on the ground.
TEST_F(ViewMouseTest, ADraggedObjectFollowsThePointerInEveryHeading) {
    OpenTwoCubes();
    Click(At(0, 0));
    ASSERT_EQ(Selected(), std::set<int>{1});
    OBJECT_INSTANCE* cube = Cube(1);
    // A point in the camera's space: x to the view's right, z away from the camera.
    auto inView = [](const float* p) {
        const float* m = zdCameraState.cameraMatrix.m;
        return std::pair<float, float>{p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12],
                                       p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14]};
    };
    for (const float heading : {0.0f, 45.0f, 90.0f, 160.0f, 180.0f, 270.0f}) {
        // 3000 from the cube and 1500 above the ground, looking down at it.
        const float r = heading * 3.14159265f / 180.0f;
        const float target[3] = {cube->position[0], cube->position[1], cube->position[2]};
        const float at[3] = {target[0] - 3000 * std::sin(r), kGround + 1500,
                             target[2] - 3000 * std::cos(r)};
        Aim(at, target);
        const struct {
            int dx, dy;
            float right, away; // expected change in the view
        } drags[] = {{4, 0, 200, 0}, {0, 4, 0, -200 * 3000 / std::hypot(3000.0f, 1500.0f)}};
        for (const auto& d : drags) {
            const auto before = inView(cube->position);
            const POINT from = At(0, 0);
            Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, from);
            Send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, from);
            Send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, {from.x + d.dx, from.y + d.dy});
            Send(WM_MOUSEMOVE, 0, {from.x + d.dx, from.y + d.dy});
            const auto after = inView(cube->position);
            EXPECT_NEAR(after.first - before.first, d.right, 1.0f)
                << "heading " << heading << ", drag " << d.dx << "," << d.dy;
            EXPECT_NEAR(after.second - before.second, d.away, 1.0f)
                << "heading " << heading << ", drag " << d.dx << "," << d.dy;
        }
    }
}

// With the Edit Heightfield dialog open, Ctrl with the mouse edits the cells under the cursor:
// Add paints the brush at the clicked cell, Rectangle selects the dragged cells and a Ctrl-right
// drag raises them; without Ctrl the camera moves as ever.
TEST_F(ViewMouseTest, CtrlWithTheHeightDialogEditsTheGroundUnderTheCursor) {
    OpenTwoCubes();
    // High above the ground looking down at it, so that the cursor's cells lie apart.
    const float at[3] = {5000, kGround + 3000, 2000}, target[3] = {5000, kGround, 8000};
    Aim(at, target);
    UpdateLevelFrame(1);
    Command(IDM_HEIGHTFIELD);
    ASSERT_NE(terrainEditor.heightEdit.dialog, nullptr);
    const POINT near = At(-0.1f, 0.4f), far = At(0.2f, -0.1f);
    auto height = [](int row, int column) {
        return GetTerrainHeightByte(levelTerrain, row, column, levelTerrain->heightSurface);
    };
    // The cell of the last ground pick.
    auto pickedCell = [] {
        int32_t row = -1, column = -1;
        EXPECT_EQ(terrainEditor.view.pickFound, 1);
        EXPECT_TRUE(WorldToCell(terrainEditor.view.pickPoint[0], terrainEditor.view.pickPoint[2],
                                &row, &column));
        return std::pair<int, int>(row, column);
    };

    terrainEditor.heightEdit.mode = HEIGHT_MODE_ADD;
    terrainEditor.heightEdit.brushSize = 5;
    Click(near, MK_CONTROL);
    ASSERT_EQ(cellSelection.valid, 1);
    const auto [row, column] = pickedCell();
    EXPECT_EQ(cellSelection.anchorRow, row);
    EXPECT_EQ(cellSelection.anchorColumn, column);
    EXPECT_EQ(height(row, column), 52) << "the centre rises by half the brush";
    EXPECT_EQ(height(row + 1, column), 51);
    EXPECT_EQ(height(row, column - 1), 51);
    EXPECT_EQ(height(row + 3, column), 50);
    EXPECT_EQ(Selected(), std::set<int>{}) << "no object is picked meanwhile";

    terrainEditor.heightEdit.mode = HEIGHT_MODE_RECTANGLE;
    terrainEditor.view.dragState = VIEW_DRAG_IDLE;
    Send(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, near);
    const auto anchor = pickedCell();
    Send(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, far);
    const auto corner = pickedCell();
    Send(WM_LBUTTONUP, MK_CONTROL, far);
    EXPECT_EQ(cellSelection.anchorRow, anchor.first);
    EXPECT_EQ(cellSelection.anchorColumn, anchor.second);
    EXPECT_EQ(cellSelection.movingRow, corner.first);
    EXPECT_EQ(cellSelection.movingColumn, corner.second);
    EXPECT_GT(corner.first, anchor.first) << "the far corner lies to the right (x)";
    EXPECT_GT(corner.second, anchor.second) << "and further ahead (z)";
    const int anchorBefore = height(anchor.first, anchor.second);
    const int cornerBefore = height(corner.first, corner.second);
    Send(WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, far);
    Send(WM_MOUSEMOVE, MK_RBUTTON | MK_CONTROL, {far.x, far.y - 7});
    Send(WM_RBUTTONUP, MK_CONTROL, {far.x, far.y - 7});
    EXPECT_EQ(height(corner.first, corner.second), cornerBefore + 7) << "up 7 pixels";
    EXPECT_EQ(height(anchor.first, anchor.second), anchorBefore + 7);
    EXPECT_EQ(height(anchor.first - 5, anchor.second), 50) << "outside the rectangle";
    EXPECT_EQ(terrainEditor.heightEdit.heightfieldChanged, 1);
    EXPECT_TRUE(HeadlessPopupMenus().empty());

    // Without Ctrl a left drag flies the camera even with the dialog open.
    const float z = terrainEditor.camera->position[2];
    ZD_SetCameraFlags(terrainEditor.camera, 0);
    Drag(near, 0, -8, MK_LBUTTON);
    EXPECT_NE(terrainEditor.camera->position[2], z);
}

} // namespace

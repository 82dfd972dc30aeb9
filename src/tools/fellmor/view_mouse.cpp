// The mouse in the terrain editor's view.
#include "tools/fellmor/view_mouse.h"

#include <cstring>

#include "engine/scene/camera.h"
#include "level/environment/shadows.h"
#include "level/level_loading.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/terrain.h"
#include "level/world/instance_editing.h"
#include "shell/ground_axes.h"
#include "shell/program_entry.h"
#include "tools/fellmor/editor_camera.h"
#include "tools/fellmor/fellmor_resources.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/view_picking.h"

namespace {

// World units the camera or an object moves per pixel of mouse movement.
constexpr float kMoveStep = 50.0f;
// Degrees of heading and pitch per pixel.
constexpr float kHeadingStep = 0.2f;
// Pitch turns twice as fast as heading: a 10-pixel vertical orbit changes pitch by 4 degrees, and
// a 10-pixel sideways one changes heading by 2.
constexpr float kPitchStep = 0.4f;
// Where the ground is looked for under a click and under a painting drag.
constexpr float kClickPickDistance = 200.0f;
// A painting drag searches 300 times further than a click, so a drag that runs onto distant ground
// can still find cells.
constexpr float kDragPickDistance = 60000.0f;

// While the height dialog is open, Ctrl with the mouse edits heights instead of objects; the
// handlers below branch on this.
bool HeightDialogOpen() {
    return terrainEditor.heightEdit.dialog != nullptr;
}

// Each move takes its deltas from this pair. PickCell and OnViewRButtonUp store view coordinates
// here, while the other callers store client coordinates.
void Remember(int x, int y) {
    terrainEditor.view.lastX = x;
    terrainEditor.view.lastY = y;
}

// Picks the ground at a client position (remembered in view coordinates) and gives the cell
// under it; false when no ground was found.
bool PickCell(int x, int y, float distance, int32_t* row, int32_t* column) {
    int vx = 0, vy = 0;
    ClientToView(x, y, &vx, &vy);
    Remember(vx, vy);
    PickGround(vx, vy, distance);
    // The cell is asked for only when the pick found ground, so on a miss row and column keep the
    // values the caller gave them.
    return terrainEditor.view.pickFound &&
           WorldToCell(terrainEditor.view.pickPoint[0], terrainEditor.view.pickPoint[2], row,
                       column);
}

// With the anchor and the moving corner on one cell, the selection is one cell; MoveCorner later
// stretches it away from the anchor.
void SelectCells(int32_t anchorRow, int32_t anchorColumn, int32_t row, int32_t column) {
    cellSelection.anchorRow = anchorRow;
    cellSelection.anchorColumn = anchorColumn;
    cellSelection.movingRow = row;
    cellSelection.movingColumn = column;
    cellSelection.valid = 1;
}

void MoveCorner(int32_t row, int32_t column) {
    cellSelection.movingRow = row;
    cellSelection.movingColumn = column;
    cellSelection.valid = 1;
}

// A Ctrl-drag of the selected objects by the mouse movement: moved on the ground the way the
// pointer goes (up and down with both buttons), or turned.
void DragSelectedObjects(int dx, int dy, bool left, bool right) {
    CameraGroundAxes();
    if (terrainEditor.dragMode == DRAG_MOVE) {
        if (left && right) {
            // With both buttons, only the vertical movement counts. Client y grows downward, so
            // dragging up 3 pixels (dy = -3) moves the objects by +150 on the second axis.
            MoveSelectedInstances(0.0f, (float)-dy * kMoveStep, 0.0f);
        } else {
            float x = 0, z = 0;
            GroundDragMove((float)dx, (float)dy, kMoveStep, &x, &z);
            MoveSelectedInstances(x, 0.0f, z);
        }
        return;
    }
    // Right alone turns by dy on the first angle. Both buttons turn by dy on the third angle.
    // Without the right button, dx turns the second angle.
    if (right)
        RotateSelectedInstances(left ? 0.0f : (float)dy, 0.0f, left ? (float)dy : 0.0f);
    else
        RotateSelectedInstances(0.0f, (float)dx, 0.0f);
}

bool Moved(const float before[3], const ZD_CAMERA* camera) {
    // Positions are compared bytewise, so a move that ends exactly where it started counts as no
    // movement.
    return memcmp(before, camera->position, sizeof(float) * 3) != 0;
}

// A left drag flies the camera: forward and back with the vertical movement (up and down with
// both buttons), turning with the horizontal one.
void FlyCamera(int x, int y, int dx, bool right) {
    ZD_CAMERA* camera = terrainEditor.camera;
    CameraGroundAxes();
    if (!camera) return;
    // Both buttons point the camera straight down and set the raise state; otherwise only the
    // vertical part of the direction is cleared.
    if (right) {
        terrainEditor.view.dragState = VIEW_DRAG_RAISE;
        camera->direction[0] = 0.0f;
        camera->direction[1] = -1.0f;
        camera->direction[2] = 0.0f;
    } else {
        camera->direction[1] = 0.0f;
    }
    float before[3];
    memcpy(before, camera->position, sizeof before);
    // lastY - y is positive when the pointer goes up: 4 pixels up gives 200 units. This must run
    // before Remember overwrites lastY.
    ZD_MoveCamera(camera, (float)(terrainEditor.view.lastY - y) * kMoveStep);
    // The state becomes moved only if the position really changed; otherwise the raise state set
    // above stays.
    if (Moved(before, camera)) terrainEditor.view.dragState = VIEW_DRAG_MOVED;
    Remember(x, y);
    if (!right) {
        ChangeCameraHeading(camera, (float)dx * kHeadingStep);
        camera->roll = terrainEditor.view.viewRoll;
    }
}

// A right drag orbits: heading with the horizontal movement, pitch with the vertical one. A turn
// counts as a camera movement, so letting go after looking around opens no menu.
void OrbitCamera(int x, int y, int dx) {
    ZD_CAMERA* camera = terrainEditor.camera;
    CameraGroundAxes();
    if (!camera) return;
    float before[3], anglesBefore[3];
    memcpy(before, camera->position, sizeof before);
    memcpy(anglesBefore, camera->angles, sizeof anglesBefore);
    ChangeCameraHeading(camera, (float)dx * kHeadingStep);
    ChangeCameraPitch(camera, (float)(terrainEditor.view.lastY - y) * kPitchStep,
                      &terrainEditor.view.viewRoll);
    // The angles are compared too, since an orbit can change only the angles and leave the
    // position where it was.
    if (Moved(before, camera) || memcmp(anglesBefore, camera->angles, sizeof anglesBefore) != 0)
        terrainEditor.view.dragState = VIEW_DRAG_MOVED;
    Remember(x, y);
    camera->roll = terrainEditor.view.viewRoll;
}

// The first event of a drag only records its state and position.
bool FirstEvent(int state, int x, int y) {
    // Once a drag is under way this returns false. Only the first move is swallowed, and it stores
    // the position, so later deltas never come from a stale press.
    if (terrainEditor.view.dragState != VIEW_DRAG_IDLE) return false;
    terrainEditor.view.dragState = state;
    Remember(x, y);
    return true;
}

} // namespace

void OnViewLButtonDown(HWND, int x, int y, WPARAM keys) {
    // Ctrl with the height dialog open edits the terrain at the clicked cell; without terrain the
    // click does nothing.
    if ((keys & MK_CONTROL) && HeightDialogOpen()) {
        if (!levelTerrain) return;
        int32_t row = 0, column = 0;
        const bool found = PickCell(x, y, kClickPickDistance, &row, &column);
        switch (terrainEditor.heightEdit.mode) {
        case HEIGHT_MODE_ADD:
        case HEIGHT_MODE_SUBTRACT:
            if (found) {
                // Add paints with +1 and Subtract with -1. The painted cell then becomes a
                // one-cell selection.
                PaintHeightBrush(terrainEditor.heightEdit.mode == HEIGHT_MODE_ADD ? 1 : -1, row,
                                 column);
                SelectCells(row, column, row, column);
            }
            break;
        case HEIGHT_MODE_RECTANGLE:
            // A press on an idle view starts the rectangle at the cell. A press while a drag is
            // already under way only moves its free corner.
            if (terrainEditor.view.dragState == VIEW_DRAG_IDLE) {
                terrainEditor.view.dragState = VIEW_DRAG_LEFT;
                if (found) SelectCells(row, column, row, column);
            } else if (found) {
                MoveCorner(row, column);
            }
            break;
        default:
            terrainEditor.view.dragState = VIEW_DRAG_LEFT;
            if (found) SelectCells(row, column, row, column);
            break;
        }
        return;
    }
    // Any other press starts a left drag. The stored client position is what later moves and the
    // release compare against.
    terrainEditor.view.dragState = VIEW_DRAG_LEFT;
    Remember(x, y);
}

void OnViewRButtonDown(HWND, int x, int y, WPARAM) {
    terrainEditor.view.dragState = VIEW_DRAG_RIGHT;
    Remember(x, y);
}

void OnViewMouseMove(HWND, int x, int y, WPARAM keys) {
    const bool left = keys & MK_LBUTTON, right = keys & MK_RBUTTON, ctrl = keys & MK_CONTROL;
    const int dx = x - terrainEditor.view.lastX, dy = y - terrainEditor.view.lastY;
    if (left && ctrl && HeightDialogOpen()) {
        Remember(x, y);
        if (!levelTerrain) return;
        int32_t row = 0, column = 0;
        const bool found = PickCell(x, y, kDragPickDistance, &row, &column);
        // Rectangle mode stretches the selection while a drag is under way. Every other mode
        // reselects the single cell under the pointer on each move.
        if (terrainEditor.heightEdit.mode == HEIGHT_MODE_RECTANGLE &&
            terrainEditor.view.dragState != VIEW_DRAG_IDLE) {
            if (found) MoveCorner(row, column);
        } else {
            terrainEditor.view.dragState = VIEW_DRAG_LEFT;
            if (found) SelectCells(row, column, row, column);
        }
        return;
    }
    if (right && ctrl && HeightDialogOpen() && cellSelection.valid) {
        // Ctrl with the right button raises the selected cells by the vertical movement: moving 5
        // pixels up passes 5, and moving down passes a negative amount.
        RaiseSelection(terrainEditor.view.lastY - y);
        Remember(x, y);
        return;
    }
    // Ctrl drags with the height dialog closed move or turn the selected objects instead of the
    // camera.
    if ((right || left) && ctrl && !HeightDialogOpen()) {
        if (FirstEvent(right ? VIEW_DRAG_RIGHT : VIEW_DRAG_LEFT, x, y)) return;
        DragSelectedObjects(dx, dy, left, right);
        Remember(x, y);
        return;
    }
    if (left) {
        if (FirstEvent(VIEW_DRAG_LEFT, x, y)) return;
        FlyCamera(x, y, dx, right);
        return;
    }
    if (right) {
        if (FirstEvent(VIEW_DRAG_RIGHT, x, y)) return;
        OrbitCamera(x, y, dx);
        return;
    }
    // With no button held, any drag left over is dropped.
    terrainEditor.view.dragState = VIEW_DRAG_IDLE;
}

void OnViewLButtonUp(HWND, int x, int y, WPARAM keys) {
    // Releasing a plain left drag picks an object under the pointer. Ctrl adds that object to the
    // selection instead of replacing it.
    if (!HeightDialogOpen() && terrainEditor.view.dragState == VIEW_DRAG_LEFT) {
        int vx = 0, vy = 0;
        ClientToView(x, y, &vx, &vy);
        // The ground under the release, then the ray the objects are tested against.
        PickGround(vx, vy, kClickPickDistance);
        ScreenRay(vx, vy);
        if (OBJECT_INSTANCE* instance = PickInstance()) {
            if (!(keys & MK_CONTROL)) ClearSelection();
            instance->flags |= OBJECT_SELECTED;
        } else if (!(keys & MK_CONTROL) && x == terrainEditor.view.lastX &&
                   y == terrainEditor.view.lastY) {
            ClearSelection();
        }
        // Shadows are baked after every such release, whether or not the selection changed.
        BakeStaticShadows();
        Remember(x, y);
    }
    terrainEditor.view.dragState = VIEW_DRAG_IDLE;
}

void OnViewRButtonUp(HWND window, int x, int y, WPARAM) {
    if (terrainEditor.view.dragState == VIEW_DRAG_RIGHT && !HeightDialogOpen()) {
        int vx = 0, vy = 0;
        ClientToView(x, y, &vx, &vy);
        Remember(vx, vy);
        PickGround(vx, vy, kClickPickDistance);
        // The object menu appears only when something is selected and ground lies under the
        // release; every other case shows the add menu.
        const int menuId = CountSelectedInstances(instanceList) > 0 && terrainEditor.view.pickFound
                               ? IDR_OBJECT_MENU
                               : IDR_ADD_MENU;
        HMENU menu = LoadMenu(shellState.instance, MAKEINTRESOURCE(menuId));
        if (menu) {
            POINT at = {x, y};
            ClientToScreen(window, &at);
            // Commands from the menu go to the main window. The menu is destroyed once
            // TrackPopupMenu returns, after the menu has closed.
            TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, at.x, at.y, 0,
                           shellState.mainWindow, nullptr);
            DestroyMenu(menu);
        }
    }
    // Every right release ends the drag, including one that showed no menu because the camera had
    // moved.
    terrainEditor.view.dragState = VIEW_DRAG_IDLE;
}

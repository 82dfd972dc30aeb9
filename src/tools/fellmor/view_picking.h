// Picking in the terrain editor's view: the ray through a view position, the point of the ground
// it meets, the nearest face of a mesh it hits, the placed object under it, and the height-field
// cell of a world position. The view's state (drag, last position, ray, pick point) lives here.
#pragma once

#include <cstdint>

#include "engine/math/ray.h"

struct ZD_OBJECT;
struct OBJECT_INSTANCE;

// Drag states of the view.
#define VIEW_DRAG_IDLE 0
#define VIEW_DRAG_LEFT 1  // left button pressed, the camera has not moved
#define VIEW_DRAG_RIGHT 2 // right button pressed, the camera has not moved
#define VIEW_DRAG_RAISE 3 // both buttons: the camera rises or sinks
#define VIEW_DRAG_MOVED 4 // the camera has moved since the press

// Depth of the screen ray's far end: three times 65535.
#define SCREEN_RAY_DEPTH 196605.0f

struct TERRAIN_VIEW_STATE {
    int32_t dragState;    // VIEW_DRAG_*
    int32_t lastX, lastY; // position of the previous mouse event of a drag
    ZD_RAY ray;           // the last screen ray, in camera space
    float pickPoint[3];   // world position found by the last ground pick
    int32_t pickFound;    // 1 when the last ground pick found a point
    float viewRoll;       // roll that keeps the picture upright after pitching over the vertical
};

// The view position (pixels of the back buffer the view shows) of a mouse position in client
// coordinates: the view rectangle below the tool bar scaled onto the back buffer.
void ClientToView(int x, int y, int* viewX, int* viewY);
// The ray from the eye through a view position, in camera space. Its far end lies at depth
// SCREEN_RAY_DEPTH and as far out as it is deep at the view's edges.
void ScreenRay(int x, int y);
// Finds the ground under a view position: on a terrain by marching along the ray, without one the
// point `distance` ahead of the camera. Sets the pick point and the pick-found flag.
void PickGround(int x, int y, float distance);
// The index within its segment of the nearest unclipped face of a transformed object that the ray
// hits, with its depth (the nearest camera z of its corners) in *depth; -1 for none.
int RayMeshHit(ZD_OBJECT* object, float* depth);
// The placed object drawn in the last frame that lies under the ray: the nearest mesh, character
// or BSP object hit (a BSP object where the segment from the camera to the last ground pick stops
// in it), or an icon (which wins unless a mesh face is nearer than depth 50); null.
OBJECT_INSTANCE* PickInstance();
// The height-field cell (row along x, column along z) of a world position; false without a
// terrain.
bool WorldToCell(float x, float z, int32_t* row, int32_t* column);

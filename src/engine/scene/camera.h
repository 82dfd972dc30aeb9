// Cameras: the engine's camera list, the current camera and the view and projection matrices
// built from it.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"

struct ZD_ENTITY;

// One key of a camera's track (the object file stores 58 bytes per key, its flags as 16 bits).
struct ZD_CAMERA_KEY {
    int32_t frame;
    int32_t flags; // the file's 16-bit value, zero-extended; bit 7 = linear
    float tension;
    float continuity;
    float bias;
    float easeTo;
    float easeFrom;
    float position[3];
    float target[3];
    float roll;
    float fov;
};

// Bits of ZD_CAMERA.flags.
#define ZD_CAMERA_TARGET_MODE 0x01   // the target is kept; otherwise it follows the angles
#define ZD_CAMERA_KEEP_ROTATION 0x02 // only the view's translation is rebuilt
#define ZD_CAMERA_TARGET_SEGMENT 0x04 // key playback takes the target from an entity's segment
#define ZD_CAMERA_LOOP_KEYS 0x08     // the key track loops

struct ZD_CAMERA {
    char* name; // owned; lower-cased when the camera joins the list
    float position[3];
    float target[3];
    float roll;           // degrees, about the viewing direction
    float targetDistance; // distance of the target from the eye in angle mode
    float up[3];
    float direction[3]; // unit vector from position to target
    float angles[3];    // degrees (angle mode)
    uint8_t flags;
    ZD_CAMERA* next;
    float aspect; // factor on the vertical scale of the projection
    float fov;    // horizontal field of view, radians
    float near;
    float far;
    // Kept from the object file. The first is cleared on reading; the second is the index of the
    // segment that gives the target with ZD_CAMERA_TARGET_SEGMENT.
    int32_t reserved[2];
    int32_t lastKeyFrame;
    int32_t keyCount;
    ZD_CAMERA_KEY* keys;      // owned
    ZD_ENTITY* targetEntity; // with ZD_CAMERA_TARGET_SEGMENT: the entity of that segment
};

// The cameras' state: the list, the current camera and the engine's view matrices.
struct ZD_CAMERA_STATE {
    ZD_CAMERA* cameraList;
    ZD_CAMERA* currentCamera; // the segment transform reads its near and far distances
    // World to the scaled camera space in which the view pyramid is abs(x) <= z, abs(y) <= z.
    // Element 15 stays 0: the engine uses only the first three columns.
    ZD_MATRIX viewMatrix;
    ZD_MATRIX cameraMatrix;     // the same view without the projection scale
    ZD_MATRIX projectionScale;  // diagonal (k, aspect x k, 1, 1), k = 1 / tan(fov / 2)
    ZD_MATRIX projectionMatrix; // the perspective projection handed to the device
};

extern ZD_CAMERA_STATE zdCameraState;

// Empties the camera state (engine start-up); the cameras themselves are not freed.
void ZD_ResetCameraState();

// A zeroed camera record, or null when the allocator has none.
ZD_CAMERA* ZD_AllocCamera();
// Default view: up (0, 1, 0), looking from (0, 0, 256) at the origin, near 10, far 65535.
ZD_CAMERA* ZD_InitCamera(ZD_CAMERA* cam);
// Lower-cases the name and appends the camera to the list (once).
void ZD_AddCamera(ZD_CAMERA* cam);
// Unlinks a listed camera and frees it with its name and keys; other cameras are left alone.
void ZD_DeleteCamera(ZD_CAMERA* cam);
// Frees a camera with its name and keys without touching the list.
void ZD_FreeCamera(ZD_CAMERA* cam);
// The head of the camera list.
ZD_CAMERA* ZD_GetCameraList();
// Store a point; nothing is rebuilt. A null camera is ignored.
void ZD_SetCameraPosition(ZD_CAMERA* cam, float x, float y, float z);
void ZD_SetCameraTarget(ZD_CAMERA* cam, float x, float y, float z);
// Stores the flag byte (ZD_CAMERA_* bits).
void ZD_SetCameraFlags(ZD_CAMERA* cam, uint8_t flags);
// Moves the eye (and, outside target mode, the target) by d against the viewing direction.
ZD_CAMERA* ZD_MoveCamera(ZD_CAMERA* cam, float d);
// In angle mode places the target from the angles; then recomputes the direction.
void ZD_UpdateCameraDirection(ZD_CAMERA* cam);
// Fills viewMatrix, cameraMatrix and projectionScale from the camera.
void ZD_BuildViewMatrix(ZD_CAMERA* cam);
// Makes the camera current: builds the view, sets the projection and hands both to the device,
// then updates the camera's direction.
void ZD_SetCamera(ZD_CAMERA* cam);

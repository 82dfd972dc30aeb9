// The terrain editor's camera rules: it stays above the ground unless underground movement is
// allowed, its position wraps around the endless terrain, and the view's drags turn it by
// heading and pitch while the picture stays upright.
#pragma once

struct ZD_CAMERA;
struct TERRAIN;

// Height the camera keeps above the ground.
#define CAMERA_GROUND_CLEARANCE 100.0f

// Lifts the camera, with its target, to the clearance above the terrain when it is lower; never
// pushes it down. Nothing without a camera or terrain.
void ClampCameraAboveGround(ZD_CAMERA* camera, TERRAIN* terrain);
// Brings the camera's x and z into the terrain's extent (rows x spacing along x, columns x
// spacing along z); the target stays where it is.
void WrapCameraIntoTerrain(ZD_CAMERA* camera, const TERRAIN* terrain);
// Turns the heading (the y angle) by h degrees, kept in [0, 360).
void ChangeCameraHeading(ZD_CAMERA* camera, float h);
// Turns the pitch (the x angle) by p degrees, kept in [0, 360); passing over the vertical flips
// the view roll by 180 degrees so that the picture stays upright.
void ChangeCameraPitch(ZD_CAMERA* camera, float p, float* viewRoll);

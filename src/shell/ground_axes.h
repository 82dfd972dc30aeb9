// The ground axes the view's drag code moves along, and what a drag does to the objects it takes.
#pragma once

#include <cstdint>

// What a drag does to the objects it takes, as the tool-bar buttons 40105 and 40106 of every
// program choose it.
enum DRAG_MODE : int32_t { DRAG_MOVE = 0, DRAG_ROTATE = 1 };

// Fills the shell's ground axes from the current camera: forward is its viewing direction
// flattened onto the ground, side is at right angles to it on the ground; both unit length. The
// camera's roll is kept beside them. Without a current camera the axes stay as they are.
void CameraGroundAxes();
// A drag of the pointer by dx, dy pixels as it would run in the picture of the camera
// CameraGroundAxes read last were that picture not turned by the camera's roll (a camera that
// orbits past straight up or down is turned half round).
void GroundDragUnrolled(float dx, float dy, float* ux, float* uy);
// The move on the ground that follows a drag of the pointer by dx, dy pixels at `step` world
// units a pixel, along the axes CameraGroundAxes filled last: in the unturned picture right on
// the screen is against the side axis, which points to the camera's left, and down on the screen
// is towards the camera; in a turned picture the drag is turned back first, so that the object
// follows the pointer.
void GroundDragMove(float dx, float dy, float step, float* x, float* z);
// The pitch, in degrees from 0 to 360, after a step of an orbit, with `roll` turned over by 180
// degrees whenever the camera passes straight up or down (90 or 270 degrees). Straight up and
// straight down count as past the turn whichever way the camera came to them: a step that stops
// exactly there and one that goes on from there turn the roll over once, not never or twice.
float StepPitchPastVertical(float pitch, float step, float* roll);

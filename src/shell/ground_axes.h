// The ground axes the view's drag code moves along.
#pragma once

// Fills the shell's ground axes from the current camera: forward is its viewing direction
// flattened onto the ground, side is at right angles to it on the ground; both unit length.
// Without a current camera the axes stay as they are.
void CameraGroundAxes();

// The mouse in the view of the object and character editors: a drag moves or turns the current
// instance (or a point the program names instead), or, in fly mode, dollies and orbits the user
// camera.
#pragma once

#include "platform/win32/windows.h"

// A mouse move in the view: x and y in client pixels, keys the MK_* flags. `point`, when not
// null, is a position that drags move in place of the current instance (the object editor's
// current light); turning still turns the instance. Nothing happens while the current instance
// slot holds nothing.
void DragSceneView(int x, int y, WPARAM keys, float* point);
// A left click in the view: with rotation inertia in rotate mode it stops the current instance's
// spin.
void StopSpinOnClick();

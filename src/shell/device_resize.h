// The Direct3D device follows the size of the main window's client area.
#pragma once

// Records the new client size as the screen size and, once a display mode is set, resets the
// device with a back buffer of that size; the current camera's aspect follows. A failed reset
// leaves the device lost and without a back buffer until presentation resets it again.
void ResizeDevice(int width, int height);

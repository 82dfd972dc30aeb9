// Drawing a BSP instance: its BSP entity by the display mode (the model with its visible faces,
// or the type's icon in the editor), and the outdoors flag cleared when the camera is inside a
// BSP object that does not see the sky.
#pragma once

struct OBJECT_INSTANCE;

// Draws an instance that has a BSP entity; the on-screen flag tells whether a face of it was in
// view.
void DrawBspInstance(OBJECT_INSTANCE* instance);

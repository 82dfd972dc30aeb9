// Drawing a BSP instance: its BSP entity by the display mode, and the outdoors flag cleared when
// the camera is inside a BSP object that does not see the sky. BSP entities come with the BSP
// engine, which fills in the entity's part here; until then no instance has one.
#pragma once

struct OBJECT_INSTANCE;

void DrawBspInstance(OBJECT_INSTANCE* instance);

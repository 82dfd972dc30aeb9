// The drawing layer's state and the names its modules use for its fields.
#include "level/drawing/drawing_state.h"

#include "level/drawing/instance_drawing.h"

LEVEL_DRAWING_STATE levelDrawingState;
int32_t& collisionWireframes = levelDrawingState.collisionWireframes;
float (&lodDistances)[4] = levelDrawingState.lodDistances;
int32_t& highlightFogState = levelDrawingState.highlightFogState;
POINTER_ICON_STATE& pointerIcon = levelDrawingState.pointerIcon;

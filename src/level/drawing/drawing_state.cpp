// The drawing layer's state and the names its modules use for its fields.
#include "level/drawing/drawing_state.h"

#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"

LEVEL_DRAWING_STATE levelDrawingState;
int32_t& collisionWireframes = levelDrawingState.collisionWireframes;
float (&lodDistances)[4] = levelDrawingState.lodDistances;
int32_t& highlightFogState = levelDrawingState.highlightFogState;
POINTER_ICON_STATE& pointerIcon = levelDrawingState.pointerIcon;
ZD_MATRIX& reflectionProjection = levelDrawingState.reflectionProjection;
ZD_LIGHT_SET*& levelSceneLights = levelDrawingState.levelSceneLights;

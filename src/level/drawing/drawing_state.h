// The mutable state of the level runtime's drawing layer in one record: the instance drawing's
// switches, the pointer icon and what the level frame keeps between frames and works in.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"
#include "level/drawing/pointer_icons.h"

struct ZD_LIGHT_SET;

// Event link lines the level frame hands the renderer at a time.
#define EVENT_LINK_RUN 1024

struct LEVEL_DRAWING_STATE {
    int32_t collisionWireframes;
    float lodDistances[4];
    int32_t highlightFogState = -5;
    POINTER_ICON_STATE pointerIcon;
    ZD_MATRIX reflectionProjection;
    ZD_LIGHT_SET* levelSceneLights;
    // The ends of the event link lines of a run, which go to the renderer together.
    float eventLinkEnds[6 * EVENT_LINK_RUN];
};

extern LEVEL_DRAWING_STATE levelDrawingState;

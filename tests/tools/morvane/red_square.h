// The editor suites' object: a red square 200 units wide in the xy plane, centred and facing the
// camera the editor starts with, of 4 x 4 quads whose material is lit per vertex by the head
// light.
#pragma once

#include "render/shading_types.h"
#include "zdtest/zdo_builder.h"

inline ZdoObject RedSquareZdo() {
    ZdoObject object;
    ZdoMaterial paint;
    paint.name = "paint";
    paint.type = T_GOURAUD;
    paint.colour[1] = paint.colour[2] = 25;
    object.materials.push_back(paint);
    ZdoSegment square = ZdoGridSegment("square", 4, 4);
    for (ZdoVertex& v : square.vertices) {
        v.x = v.x * 50 - 100;
        v.y = v.y * 50 - 100;
    }
    object.segments.push_back(square);
    return object;
}

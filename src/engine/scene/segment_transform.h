// The software segment transform: a segment's state inside one entity and the clip codes of the
// transformed vertices.
#pragma once

#include "engine/math/math_types.h"

// Clip codes of a vertex in the scaled camera space (ZD_SCREEN_VERTEX.outcode).
#define ZD_OUTCODE_FAR 0x01    // z > far
#define ZD_OUTCODE_BOTTOM 0x02 // y < -z
#define ZD_OUTCODE_TOP 0x04    // y > z
#define ZD_OUTCODE_LEFT 0x08   // x < -z
#define ZD_OUTCODE_RIGHT 0x10  // x > z
#define ZD_OUTCODE_NEAR 0x20   // z < near, set alone; such a vertex is not projected

// One per segment of an entity.
struct ZD_SEGMENT_TRANSFORM {
    float position[3]; // relative to the parent; starts at the local matrix's translation
    float scale[3];
    float facingAngle; // extra angle in degrees for camera-facing segments
    ZD_MATRIX rotation;
};

struct ZD_SCREEN_VERTEX;

// The clip code of a vertex at or beyond the near plane (z > 0) from its camX, camY and z and
// the far distance; also stores invZ = 1 / z.
void ZD_ComputeOutcode(ZD_SCREEN_VERTEX* v, const float* far);

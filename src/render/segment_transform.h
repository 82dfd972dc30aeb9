// The software segment transform: segment vertices into camera space, their clip outcodes and
// their projection onto the current viewport, and the vertex normals turned for lighting.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"
#include "engine/math/screen_vertex.h"
#include "engine/scene/segment_transform.h" // ZD_ComputeOutcode

struct ZD_VERTEX;

// Clip outcode bits of the scaled camera space, whose view pyramid is abs(x) <= z, abs(y) <= z.
#define ZD_CLIP_FAR 0x01
#define ZD_CLIP_BOTTOM 0x02 // y < -z
#define ZD_CLIP_TOP 0x04    // y > z
#define ZD_CLIP_LEFT 0x08   // x < -z
#define ZD_CLIP_RIGHT 0x10  // x > z
#define ZD_CLIP_NEAR 0x20   // nearer than the near plane; set alone, the vertex is not projected
#define ZD_CLIP_NEW 0x80    // made by the clipper and not projected yet

// The union of the outcodes of the last ZD_TransformVertices (near vertices not counted).
extern uint32_t zdOutcodeUnion;

// Transforms count vertices by m into their work records (which follow each other) and projects
// those inside the view onto the current viewport.
void ZD_TransformVertices(const ZD_VERTEX* vertices, ZD_SCREEN_VERTEX* work, int32_t count,
                          const ZD_MATRIX* m);
// Turns the normals of count vertices by a segment's rotation and then the camera's, so that
// turnedNormal is in camera space: the space of the lights' view directions, of the specular
// half vector and of environment mapping, which is what lights a turned object correctly.
void ZD_TurnNormals(ZD_VERTEX* vertices, int32_t count, const ZD_MATRIX* rotation);

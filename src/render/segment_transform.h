// The software segment transform: an entity's segments placed by their hierarchy, culled by their
// boxes, their vertices taken into camera space with their clip outcodes and projected onto the
// current viewport, their lights moved into camera space and their normals turned for lighting;
// camera-facing sprite segments placed around their projected centre.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"
#include "engine/math/screen_vertex.h"
#include "engine/scene/segment_transform.h" // ZD_ComputeOutcode

struct ZD_VERTEX;
struct ZD_ENTITY;
struct ZD_SEGMENT;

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

// Degrees taken off the camera roll when camera-facing segments are turned (a tool whose camera
// is upside down sets 180 or -180); 0 otherwise.
extern float billboardRollOffset;

// Camera coordinates of count points through m, with their outcodes (0x20 nearer than the near
// plane); nothing is projected.
void ZD_TransformPoints(const float points[][3], float out[][3], uint32_t* outcodes, int32_t count,
                        const ZD_MATRIX* m);
// The software transform of a segment, its sibling chain and all their children (each segment
// after its later siblings and around its children, walked without recursion): world matrix from
// the hierarchy, segment lights into camera space, box culling, then vertices
// transformed and projected and, on request, normals turned.
void ZD_TransformSegmentTree(ZD_ENTITY* e, ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                             const ZD_MATRIX* parentRotation, const ZD_MATRIX* view);
// The same for a camera-facing segment (centre, then four corners): the corners are placed in
// camera space around the transformed centre, turned by the camera roll and the segment's own
// facing angle and scaled by the entity.
void ZD_TransformBillboardSegment(ZD_ENTITY* e, ZD_SEGMENT* seg, const ZD_MATRIX* parentWorld,
                                  const ZD_MATRIX* parentRotation, const ZD_MATRIX* view);

// Rays (directed segments) and their tests against boxes, triangles and spheres, for picking
// and collision.
#pragma once

#include <cstdint>

#include "engine/math/vertex.h"

struct ZD_RAY {
    float origin[3];
    float end[3];
    float direction[3]; // unit vector from origin to end
    float length;       // distance from origin to end; the triangle test rejects hits beyond it
};

// Ray from p0 to p1; 0 when the points are equal (direction all zero, length not written).
int32_t ZD_MakeRay(ZD_RAY* ray, const float p0[3], const float p1[3]);
// out.end = origin + t x direction and out.length = t; a different out also gets the origin and
// direction.
void ZD_RayPointAt(const ZD_RAY* ray, ZD_RAY* out, float t);
// Plane through three points: unit normal and d = normal . point; 0 for a degenerate triangle.
int32_t ZD_PlaneFromPoints(float plane[4], const float p0[3], const float p1[3], const float p2[3]);
// The ray as a segment against a box (min x, y, z, max x, y, z). 0: miss; else 1, plus 2 when the
// segment starts inside, plus 4 when it ends inside (both: 15). *tEnter = entering distance.
int32_t ZD_RayBoxTest(const float box[6], const ZD_RAY* ray, float* tEnter);
// 1 when the ray hits the triangle of the three vertices' camera-space positions within its
// length (*t = distance); the ray must be in the same scaled camera space.
int32_t ZD_RayTriangleTest(const ZD_RAY* ray, const ZD_VERTEX* va, const ZD_VERTEX* vb,
                           const ZD_VERTEX* vc, float* t);
// 1 with the nearest hit distance ahead of the origin (the exit when it starts inside), else 0.
// The ray's length is not checked.
int32_t ZD_RaySphereTest(const ZD_RAY* ray, float cx, float cy, float cz, float r, float* t);

// Collision with placed BSP models: a small sphere moved along a segment through the solid
// brushes of the leaves its swept bounds overlap, the segment clipped against each brush's planes
// pushed out by the radius, and a slide of up to four steps along the planes it meets.
#pragma once

#include <cstdint>

struct BSP_ENTITY;
struct BSP_MODEL;

// Results of TraceBspSegment.
#define BSP_TRACE_MISS 0
#define BSP_TRACE_HIT 1
#define BSP_TRACE_START_INSIDE 4

// Traces a sphere of half the box's x extent from start to end (world). `end` receives where the
// straight segment stops; `normal` the world normal of the last plane a trace hit (kept from an
// earlier trace when this one hits nothing). `start` is turned into model space in place.
int32_t TraceBspSegment(BSP_ENTITY* entity, float start[3], float end[3], const float boxMin[3],
                        const float boxMax[3], float normal[3]);

// Finds the axis-aligned box of every brush that has its six axial sides (once per model).
void PrepareBspBrushBoxes(BSP_MODEL* model);

// The result of clipping a segment against the gathered brushes.
struct BSP_TRACE_CLIP {
    float end[3];
    float fraction; // 1.0: nothing hit
    int32_t side;   // brush side hit; -1 none
    int32_t startInside;
};
// Gathers the brushes of the leaves the swept bounds of a move overlap (model space, Quake
// axes), for a sphere of `radius` and the entity's scale.
void BeginBspTrace(BSP_MODEL* model, float scale, float radius, const float boxMin[3],
                   const float boxMax[3], const float start[3], const float delta[3]);
// Clips the segment a to b against the gathered brushes.
BSP_TRACE_CLIP ClipSegmentToBrushes(const BSP_MODEL* model, const float a[3], const float b[3]);
// The number of brushes the last BeginBspTrace gathered.
int32_t BspTraceBrushCount();

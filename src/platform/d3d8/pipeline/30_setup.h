// Primitive set-up: culling, fill mode, snapping to sub-pixel precision, edge equations with the
// top-left fill rule, and the attribute planes of every varying.
#pragma once

#include "platform/d3d8/pipeline/00_pipeline.h"
#include "platform/d3d8/pipeline/10_vertex_input.h"
#include "platform/d3d8/pipeline/11_vertex_pipeline.h"
#include "platform/d3d8/pipeline/40_raster.h"

// Sets up a triangle and queues it (or its edges or corners, by fill mode). `flat` is the vertex
// whose colours a flat-shaded triangle takes.
void ZdSetupTriangle(ZdSetupOutput& out, const ZdDrawState* state, const ZdVertex& v0,
                     const ZdVertex& v1, const ZdVertex& v2, const ZdVertex& flat);
// ZdSetupTriangle for three pre-transformed vertices in the caller's memory, read as `fetch`
// says; `flat` is the vertex whose colours a flat-shaded triangle takes. Only the fields the
// draw state reads are touched.
void ZdSetupTransformedTriangle(ZdSetupOutput& out, const ZdDrawState* state,
                                const ZdTransformedFetch& fetch, const BYTE* v0, const BYTE* v1,
                                const BYTE* v2, const BYTE* flat);
// Set-up snaps positions to 1/256 of a pixel; vertices farther out than the guard band are
// clipped before snapping, which keeps every edge equation inside 64-bit integers.
constexpr double kSnapGuard = 32768.0;
constexpr double kSnapSteps = 256.0;

// A coordinate snapped to set-up's grid (in steps; |v| <= kSnapGuard).
inline int32_t ZdSnap(float v) {
    const double t = (double)v * kSnapSteps + 0.5;
    const int32_t k = (int32_t)t;
    return k - (t < (double)k ? 1 : 0);
}
// ZdSnap for |v| <= kSnapGuard in single precision, so that it vectorises: v * kSnapSteps is
// exact there and adding one half is too, but at the guard band's very edge, where the rounding
// leaves the same floor.
inline int32_t ZdSnapInside(float v) {
    const float t = v * (float)kSnapSteps + 0.5f;
    const int32_t k = (int32_t)t;
    return k - (t < (float)k ? 1 : 0);
}
// ZdSetupTriangle for processed vertices i0, i1, i2 inside every clip plane: back faces and
// triangles that cover no pixel centre are dropped on the snapped points alone, and the planes
// are read from the vertices' fields.
void ZdSetupProcessedTriangle(ZdSetupOutput& out, const ZdDrawState* state,
                              const ZdProcessedVertices& vertices, UINT i0, UINT i1, UINT i2,
                              UINT flat);
// Sets up a line from v0 to v1 and queues it.
void ZdSetupLine(ZdSetupOutput& out, const ZdDrawState* state, const ZdVertex& v0,
                 const ZdVertex& v1, const ZdVertex& flat);
// Sets up a one-pixel point and queues it.
void ZdSetupPoint(ZdSetupOutput& out, const ZdDrawState* state, const ZdVertex& v);

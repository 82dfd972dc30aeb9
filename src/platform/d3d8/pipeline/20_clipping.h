// Primitive assembly of processed vertices with homogeneous clipping: primitives inside every
// plane go straight to set-up, primitives across a plane are clipped in clip space (the near
// plane first, then far, the guard band and the user clip planes) and the pieces set up.
#pragma once

#include "platform/d3d8/pipeline/11_vertex_pipeline.h"
#include "platform/d3d8/pipeline/40_raster.h"

// What assembly works on: the processed vertices of one draw and where the pieces go.
struct ZdAssembly {
    ZdSetupOutput* out;
    const ZdDrawState* state;
    ZdProcessedVertices vertices;
    ZdViewportTransform viewport;
};

// Queues the triangle of vertices i0, i1, i2; `flat` is the vertex whose colours flat shading
// takes.
void ZdAssembleTriangle(const ZdAssembly& a, UINT i0, UINT i1, UINT i2, UINT flat);
// Queues the line from i0 to i1.
void ZdAssembleLine(const ZdAssembly& a, UINT i0, UINT i1, UINT flat);
// Queues the point i (dropped when outside any plane).
void ZdAssemblePoint(const ZdAssembly& a, UINT i);

// The fixed-function transform and lighting as a vertex program: world, view and projection
// transforms, lights and materials, texture-coordinate generation and texture transforms,
// vertex fog and user clip planes, built once per state change from the device state.
#pragma once

#include "platform/d3d8/pipeline/10_vertex_input.h"
#include "platform/d3d8/pipeline/11_vertex_pipeline.h"

// Enabled lights a draw takes into account (the lowest indices first).
constexpr int kMaxVertexLights = 8;

// The device state the fixed-function program is built from.
struct ZdTransformInputs {
    const DWORD* renderStates;   // indexed by D3DRS_xxx
    const DWORD* stageStates[8]; // indexed by D3DTSS_xxx
    const D3DMATRIX* world;
    const D3DMATRIX* view;
    const D3DMATRIX* projection;
    const D3DMATRIX* textureMatrices; // 8, for stages 0 .. 7
    const D3DMATERIAL8* material;
    int lightCount;
    const D3DLIGHT8* lights[kMaxVertexLights];
    const float (*clipPlanes)[4]; // world space, enabled by D3DRS_CLIPPLANEENABLE
    int clipPlaneCount;           // planes the device takes
    const ZdFvfLayout* layout;    // which elements the vertices carry
    uint64_t outputs;             // ZD_VERTEX_... components the draw reads (bit per component)
};

// Builds the program into `out`; out->failed when it does not fit.
void ZdBuildFixedFunction(const ZdTransformInputs& in, ZdVertexProgram* out);

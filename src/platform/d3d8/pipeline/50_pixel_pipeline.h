// The pixel pipeline: resolves the device state once per state change into a draw state (the
// varyings and a pixel program of specialised steps), and runs that program over spans.
#pragma once

#include "platform/d3d8/pipeline/00_pipeline.h"
#include "platform/d3d8/pipeline/60_texture_sampler.h"

constexpr int kStageStateCount = 29;

// One texture stage as the pipeline sees it.
struct ZdStageInputs {
    const DWORD* states;        // indexed by D3DTSS_xxx
    const ZdSampleImage* image; // null when no texture is bound
};

// The device state a draw state is built from.
struct ZdPipelineInputs {
    const DWORD* renderStates; // indexed by D3DRS_xxx
    ZdStageInputs stages[8];
    BYTE* colourBits;
    int colourPitch;
    const ZdFormatInfo* colourFormat;
    BYTE* depthBits; // null without a depth buffer
    int depthPitch;
    const ZdFormatInfo* depthFormat;
    RECT scissor;
    int texCoordCount; // coordinate sets the vertices carry
    // The coordinate set each stage reads: its TEXCOORDINDEX for pre-transformed vertices, its
    // own number after the vertex stage (which generates and transforms per stage).
    int coordSet[8];
    // Per coordinate set: the component that projected lookups divide by, or -1.
    int projectDivisor[8];
    // A pixel shader replaces the texture cascade: its program, the device's constants and
    // memory for its step operands (ZdPixelShaderStorageBytes) that lives as long as the draw.
    const struct ZdPixelShaderProgram* pixelShader;
    const float (*pixelShaderConstants)[4];
    void* pixelShaderStorage;
};

// A draw state with the sampler states its steps point at.
struct ZdResolvedDraw {
    ZdDrawState state;
    ZdSamplerState samplers[8];
};

// True when the texture operation is one the pipeline carries out.
bool ZdIsImplementedOp(DWORD op);

// Whether textured draws without a pixel shader whose stages, target and blend allow it run on
// fixed-point colours (the default); off, on floats as pixel shaders do. Test hook: a draw
// state built before keeps the way it was built with.
void ZdSetFixedPointColour(bool on);

// Whether the commonest textured draws run as one specialised step (the default) or as the
// program of separate steps, which gives the same bits. Test hook, like the one above.
void ZdSetSpecialisedSpans(bool on);
// Test hook: how many draw states have been built as the specialised step so far.
int ZdSpecialisedSpanStates();

// Builds the draw state for the inputs into `out` (which must stay where it is while queued).
void ZdBuildDrawState(const ZdPipelineInputs& in, ZdResolvedDraw* out);

// Shades the covered pixels x0 .. x1 of row y of a primitive, all inside one tile: short runs
// wait in the span until runs of other primitives fill it, a pixel would be taken twice or the
// draw state changes; the span's earlier runs are always shaded first.
void ZdQueueSpan(ZdSpan& s, const ZdRasterPrimitive& prim, int y, int x0, int x1);
// Queues the covered pixels of a narrow primitive inside one tile at once, as ZdQueueSpan
// queues each row's run: bit j of rows[r] is pixel x + j of row y + r (rows are convex).
void ZdQueueRows(ZdSpan& s, const ZdRasterPrimitive& prim, int x, int y, const BYTE* rows,
                 int count);
// Shades the runs the span holds (before a clear and at the end of a tile).
void ZdFlushSpans(ZdSpan& s);
// Whether short runs are gathered (the default); off, every run is shaded on its own, which is
// the reference gathered passes must match.
void ZdSetRunGathering(bool on);

// The vertex stage of the software pipeline for untransformed vertices:
// streams -> fetch -> input registers -> vertex program -> output registers -> post stage
// (clip codes, perspective division, viewport) -> processed vertices for primitive assembly.
//
// Vertices move through the stage in batches. A batch lives in one register file of rows of
// kVertexBatch floats: the input registers v0 .. v15 as a vertex shader declares them, the
// output record (clip-space position, the ZD_VERTEX_... components of a processed vertex and
// the user clip distances) and scratch rows. The fixed-function transform is one vertex program
// that reads the inputs and writes the outputs; a vertex shader replaces it by writing the same
// outputs.
#pragma once

#include <cstdint>

#include "platform/d3d8/pipeline/00_pipeline.h"
#include "platform/d3d8/pipeline/16_vertex_shader.h"

// Vertices processed together.
constexpr int kVertexBatch = 64;
// Input registers v0 .. v15.
constexpr int kVertexInputs = 16;
// User clip planes the vertex stage evaluates.
constexpr int kMaxClipDistances = 8;

// Input registers of the declaration registers that the flexible formats use.
enum : int {
    ZD_INPUT_POSITION = 0,
    ZD_INPUT_BLENDWEIGHT = 1,
    ZD_INPUT_NORMAL = 3,
    ZD_INPUT_PSIZE = 4,
    ZD_INPUT_DIFFUSE = 5,
    ZD_INPUT_SPECULAR = 6,
    ZD_INPUT_TEXCOORD0 = 7,
};

// Rows of the register file.
enum : int {
    ZD_VREG_INPUT = 0,                                    // v0.x, v0.y, v0.z, v0.w, v1.x, ...
    ZD_VREG_POSITION = ZD_VREG_INPUT + 4 * kVertexInputs, // clip-space x, y, z, w
    ZD_VREG_OUTPUT = ZD_VREG_POSITION + 4,                // ZD_VERTEX_COMPONENTS rows
    ZD_VREG_CLIP = ZD_VREG_OUTPUT + ZD_VERTEX_COMPONENTS, // distances, inside when >= 0
    ZD_VREG_SCRATCH = ZD_VREG_CLIP + kMaxClipDistances,
    ZD_VREG_COUNT = 256,
};

// The register file of one batch.
struct alignas(64) ZdVertexWork {
    float reg[ZD_VREG_COUNT][kVertexBatch];
    int n; // vertices in the batch
};

// The elements of a vertex (ZdVertexElement, as a declaration gives them) that a draw fetches.
// Registers the elements do not fill hold (0, 0, 0, 1).
struct ZdVertexFetch {
    int count;
    ZdVertexElement elements[kVertexInputs];
};

struct ZdVertexStep;
typedef void (*ZdVertexOp)(ZdVertexWork& w, const ZdVertexStep& step);

// One step of a vertex program: a routine specialised for the state, its register operands and
// its constants.
struct ZdVertexStep {
    ZdVertexOp op;
    BYTE r[8];
    const float* k;
};

constexpr int kMaxVertexSteps = 64;
constexpr int kVertexConstantFloats = 1024;
constexpr int kMaxVertexConstantRows = 48;

// A vertex program with the constants it reads. Built once per state change.
struct ZdVertexProgram {
    int stepCount;
    ZdVertexStep steps[kMaxVertexSteps];
    // Rows that hold one value for every vertex, filled once per draw.
    int constantRows;
    struct Row {
        BYTE reg;
        float value;
    } rows[kMaxVertexConstantRows];
    int constantFloats;
    float constants[kVertexConstantFloats]; // matrices, lights, planes the steps point at
    uint64_t outputs;                       // ZD_VERTEX_... components the program writes
    int clipDistances;                      // user clip distances written from ZD_VREG_CLIP
    bool failed;
};

// The viewport transform and the guard band of the post stage.
struct ZdViewportTransform {
    float x, y, halfWidth, halfHeight, minZ, depthScale;
    float guardX, guardY; // |x| <= guardX * w keeps a vertex well inside the set-up's range
};

// Clip codes of a processed vertex: a bit per plane it lies outside of.
enum : DWORD {
    ZD_CLIP_NEAR = 1 << 0,
    ZD_CLIP_FAR = 1 << 1,
    ZD_CLIP_LEFT = 1 << 2,
    ZD_CLIP_RIGHT = 1 << 3,
    ZD_CLIP_BOTTOM = 1 << 4,
    ZD_CLIP_TOP = 1 << 5,
    ZD_CLIP_USER0 = 1 << 6, // then one bit per user clip distance
};

// The processed vertices of a draw, indexed like the draw's vertices. The screen positions and
// components are kept in one array per field, so that the post stage writes only the fields a
// draw uses and set-up reads only the ones it needs.
struct ZdProcessedVertices {
    float* position[4];                     // x, y, z, rhw: divided and mapped to the viewport
    float* component[ZD_VERTEX_COMPONENTS]; // ZD_VERTEX_...; a row of zeros where not written
    ZdScreenPoint* points;                  // the screen positions snapped
    float* clip[4];                         // the clip-space position before division
    float* distance[kMaxClipDistances];     // the user clip distances
    DWORD* codes;                           // clip codes
    int components[ZD_VERTEX_COMPONENTS];   // the components the post stage writes
    int componentCount;
    int clipDistances;
};

// Vertex i of the processed vertices as one record (its unwritten components 0).
void ZdGatherVertex(const ZdProcessedVertices& vertices, UINT i, ZdVertex* out);

// The fetch of a flexible vertex format's elements from stream 0 (weights are skipped).
struct ZdFvfLayout;
void ZdFetchOfFvf(const ZdFvfLayout& layout, ZdVertexFetch* fetch);

// Fills the input registers of `w.n` vertices from `first` on.
void ZdFetchBatch(const ZdVertexFetch& fetch, const ZdStreamData* streams, UINT first,
                  ZdVertexWork& w);

// Fills the program's constant rows into a register file (once per draw).
void ZdLoadVertexConstants(const ZdVertexProgram& program, ZdVertexWork& w);

// Runs the program over a batch.
void ZdRunVertexProgram(const ZdVertexProgram& program, ZdVertexWork& w);

// The post stage: clip codes, division and viewport for the batch's vertices, written to
// `out` at `first`.
void ZdPostTransform(const ZdViewportTransform& viewport, ZdVertexWork& w,
                     const ZdProcessedVertices& out, UINT first);

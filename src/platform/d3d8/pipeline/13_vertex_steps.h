// The steps of vertex programs: each is a tight loop over the vertices of a batch, specialised
// through templates for the state it serves, so no loop tests a render state per vertex.
// Register operands name rows of the register file (11_vertex_pipeline.h); a group of rows
// (x, y, z, ...) is named by its first row.
#pragma once

#include "platform/d3d8/pipeline/11_vertex_pipeline.h"

// Unused register operand.
constexpr BYTE kNoVertexRegister = 255;

// A light in camera space as the lighting steps read it.
struct ZdLightConstants {
    float position[3];
    float direction[3]; // directional: towards the light; spot: the axis, away from the light
    float diffuse[3], specular[3], ambient[3];
    float range, attenuation0, attenuation1, attenuation2;
    float cosHalfTheta, cosHalfPhi, falloff;
    float power;      // the material's specular power
    int integerPower; // the power when it is a whole number up to 256 (multiplied out), else -1
};

// r[1] (count rows) = (r[0].x, r[0].y, r[0].z, 1) x the 4 x 4 matrix k (row vectors, row-major).
ZdVertexOp ZdTransformPointOp(int count);
// r[1] (4 rows) = the four rows from r[0] x the 4 x 4 matrix k.
ZdVertexOp ZdTransform4Op();
// r[1] (3 rows) = r[0] (3 rows) x the 3 x 3 matrix k; normalized when `normalize`.
ZdVertexOp ZdTransformVectorOp(bool normalize);
// Copies r[2] rows from r[0] to r[1].
ZdVertexOp ZdCopyRowsOp();
// Lighting accumulators r[0] (9 rows: ambient, diffuse, specular): ambient = k (3 values),
// diffuse and specular 0.
ZdVertexOp ZdLightBeginOp();
// Adds one light (k: ZdLightConstants) for camera-space position r[0] and normal r[1] into the
// accumulators r[2]; a local viewer's specular term reads the view vectors r[3] (ZdViewVectorOp).
ZdVertexOp ZdLightOp(D3DLIGHTTYPE type, bool specular, bool localViewer);
// r[1] (3 rows) = the unit vector from camera-space position r[0] towards the eye, 0 at the eye.
ZdVertexOp ZdViewVectorOp();
// Final colours from the accumulators r[0] and the colour sources r[1] ambient, r[2] diffuse,
// r[3] specular, r[4] emissive (4 rows each): diffuse into r[5] (4 rows), specular into r[6]
// (3 rows) unless kNoVertexRegister.
ZdVertexOp ZdLightEndOp();
// r[2] (3 rows) = camera-space reflection of the view ray at position r[0] about normal r[1];
// `localViewer` false views along +z.
ZdVertexOp ZdReflectionOp(bool localViewer);
// Fog factor r[1] from camera-space position r[0]: k[0] start, k[1] end, k[2] density; `range`
// takes the distance from the eye instead of z.
ZdVertexOp ZdVertexFogOp(D3DFOGMODE mode, bool range);
// r[1] = (r[0].x, r[0].y, r[0].z, 1) . k (4 values).
ZdVertexOp ZdPlaneDistanceOp();
// Test hook: true makes the steps chosen from then on the base build's, not those of a wider
// instruction set.
void ZdUseBaseVertexSteps(bool on);
// True when the processor runs AVX2 (the vertex and pixel steps have a build for it).
bool ZdProcessorHasAvx2();

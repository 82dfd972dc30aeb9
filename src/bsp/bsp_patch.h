// Curved patches: a grid of quadratic control points tessellated once at load time into a mesh
// of its own, the subdivision depth chosen per patch by a flatness test.
#pragma once

#include <cstdint>

struct BSP_CURVE;
struct BSP_FACE;
struct BSP_MODEL;
struct BSP_VERTEX;

// Writes one engine vertex (44 bytes) from a file vertex's fields: y and z exchanged for position
// and normal, diffuse white, then the texture and lightmap coordinates.
void WriteBspVertex(uint8_t* out, const float position[3], const float normal[3],
                    const float texture[2], const float lightmap[2]);

// How many times (0 to 3) the quadratic curve must be halved before its midpoint lies within 20
// units of its control point.
int PatchSubdivisionLevel(const float start[3], const float control[3], const float end[3]);
// The tessellated grid's width and height for a patch face whose size the file check accepted
// (odd, 3 to 17): 1 + 2^L (size - 1), held to 17 by the largest power of two that fits. A
// direction whose curves are all closed loops is not subdivided.
void PatchGridSize(const BSP_MODEL* model, const BSP_FACE* face, int* width, int* height);
// Tessellates a patch face into a new curve with its vertex and index buffers; null when memory
// or a buffer cannot be had (the load error says so).
BSP_CURVE* TessellateBspPatch(const BSP_MODEL* model, const BSP_FACE* face);
// Releases a curve's buffers and frees it (null does nothing).
void FreeBspCurve(BSP_CURVE* curve);

// The subdivision steps, on a work grid of 10 floats per vertex (position, normal, texture s, t,
// lightmap s, t) whose control points sit every step-th column and row.
void SubdividePatchLine(float* grid, int first, int stride, int count, int spacing, int from,
                        int floats);
void SubdividePatchPositions(float* grid, int width, int height, int stepX, int stepY);
void SubdividePatchCoords(float* grid, int width, int height, int stepX, int stepY);

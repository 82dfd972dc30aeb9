// Operations that finish an imported object: face and vertex counts, face normals, vertex
// normals from the faces, face flags and the reversal of the faces' winding.
#pragma once

#include <cstdint>

#include "engine/scene/object.h"

// Modes of ZD_SetFaceFlags.
#define ZD_FACE_FLAGS_SET 0
#define ZD_FACE_FLAGS_CLEAR 1
#define ZD_FACE_FLAGS_ASSIGN 2

// Sums of the face (vertex) counts of all segments; 0 for a null object.
int32_t ZD_CountObjectFaces(const ZD_OBJECT* obj);
int32_t ZD_CountObjectVertices(const ZD_OBJECT* obj);
// The unit normal (1024 = 1.0) of the triangle p0, p1, p2: (p1 - p0) x (p2 - p1); (0, 0, 0) for a
// degenerate triangle.
void ZD_CalcFaceNormal(const ZD_VERTEX* p0, const ZD_VERTEX* p1, const ZD_VERTEX* p2,
                       int16_t out[3]);
// Every face's normal from its corners.
void ZD_CalcFaceNormals(ZD_OBJECT* obj);
// Every vertex's normal: the normalised mean of the normals of the faces that use it; (0, 0, 0)
// for a vertex no face uses.
void ZD_CalcVertexNormals(ZD_OBJECT* obj);
// On every face's flag byte: mode 0 sets the bits, 1 clears them, 2 assigns them; other modes
// change nothing.
void ZD_SetFaceFlags(ZD_OBJECT* obj, uint8_t bits, int32_t mode);
// What every importer ends with: face flag 0x02 on every face, face and vertex normals, the
// boxes and, in the hardware transform pipeline, the object's hardware-path data.
void ZD_FinishImportedObject(ZD_OBJECT* obj);
// Reverses every face's winding: corners 0 and 2 exchange their vertex, vertex index, u, v and
// colour.
void ZD_FlipObjectFaces(ZD_OBJECT* obj);

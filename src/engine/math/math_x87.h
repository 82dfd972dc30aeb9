// The portable routine set, by name. Engine code calls these through zdMath; the view-matrix
// builder, the terrain editor and the BSP collision call a few of them directly, whichever set
// the table holds.
#pragma once

#include "engine/math/math_types.h"
#include "engine/math/screen_vertex.h"

// Each computes in double precision and rounds to float when it stores, as the x87 unit does.
float ZD_Distance2D(float x1, float y1, float x2, float y2);
float ZD_Distance3D(float x1, float y1, float z1, float x2, float y2, float z2);
// v scaled to unit length in place; a squared length not above 0 gives (0, 0, 0).
void ZD_Normalize(ZD_VECTOR* v);
float ZD_Atan(float x);
float ZD_Acos(float x);
float ZD_Asin(float x);
float ZD_Sqrt(float x);
float ZD_Fabs(float x);
float ZD_Ceil(float x);
float ZD_Floor(float x);
float ZD_Sin(float angle);
float ZD_Cos(float angle);
float ZD_Tan(float angle);
// out[0] = cosine, out[1] = sine.
void ZD_SinCos(float angle, float out[2]);
// out = b x a (b applied to a point first); out must differ from a and b.
void ZD_MatrixMultiply(const ZD_MATRIX* a, const ZD_MATRIX* b, ZD_MATRIX* out);
// Writes point x m (translation added) into camX, camY and z of out.
void ZD_TransformVertex(const float point[3], const ZD_MATRIX* m, ZD_SCREEN_VERTEX* out);
void ZD_VectorAdd(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);
void ZD_VectorSub(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);
// Component-wise product.
void ZD_VectorMul(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);
void ZD_VectorScale(ZD_VECTOR* out, const ZD_VECTOR* v, float s);
float ZD_VectorLength(const ZD_VECTOR* v);
float ZD_VectorDot(const ZD_VECTOR* a, const ZD_VECTOR* b);
// out = a x b; out must differ from a and b.
void ZD_VectorCross(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);

// Building and combining matrices and quaternions. Products go through the math table
// (zdMath.ZD_MatrixMultiply, zdMath.ZD_QuatMultiply). Angles given here are degrees.
#pragma once

#include "engine/math/math_types.h"

// All 16 elements 0.
void ZD_MatrixZero(ZD_MATRIX* m);
// 1 on the diagonal, else 0.
void ZD_MatrixIdentity(ZD_MATRIX* m);
// Scale by (sx, sy, sz).
void ZD_MatrixScale(ZD_MATRIX* m, float sx, float sy, float sz);
// Translation by (x, y, z).
void ZD_MatrixTranslation(ZD_MATRIX* m, float x, float y, float z);
// Rx(ax) x Ry(ay) x Rz(az): a point turns about x first, then y, then z.
void ZD_MatrixRotation(ZD_MATRIX* m, float ax, float ay, float az);
// out = transpose of in; out must differ from in.
void ZD_MatrixTranspose(const ZD_MATRIX* in, ZD_MATRIX* out);
// Inverse of an affine matrix (last column 0, 0, 0, 1); a singular one inverts to the identity.
void ZD_MatrixInverse(ZD_MATRIX* out, const ZD_MATRIX* in);

// out = a (x) b, the Hamilton product; out must differ from a and b. Slot 15 of the math table,
// shared by both routine sets.
void ZD_QuatMultiply(ZD_QUATERNION* out, const ZD_QUATERNION* a, const ZD_QUATERNION* b);
// x, y, z = axis x sin(angle / 2), w = cos(angle / 2) (radians; the axis is used as given).
// Returns out.
ZD_QUATERNION* ZD_QuatFromAxisAngle(ZD_QUATERNION* out, const ZD_VECTOR* axis, float angle);
// Rotation matrix of q (the length of q is divided out; a zero quaternion gives the identity).
void ZD_QuatToMatrix(const ZD_QUATERNION* q, ZD_MATRIX* out);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc, with `spin` extra
// half turns; returns out.
ZD_QUATERNION* ZD_QuatSlerp(ZD_QUATERNION* out, const ZD_QUATERNION* a, const ZD_QUATERNION* b,
                            float t, int spin);

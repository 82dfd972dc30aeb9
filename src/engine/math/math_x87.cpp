// The portable math routine set. Intermediate results are kept in double precision and rounded
// to float when stored, as the floating-point unit this set was written for does.
#include "engine/math/math_x87.h"

#include <cmath>

#include "engine/math/math_table.h"
#include "engine/math/matrix.h"

float ZD_Distance2D(float x1, float y1, float x2, float y2) {
    // The differences are formed in double before squaring; for example, (0, 0) to (3, 4) gives
    // sqrt(9 + 16) = 5.
    double dx = (double)x2 - x1, dy = (double)y2 - y1;
    return (float)std::sqrt(dx * dx + dy * dy);
}

float ZD_Distance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    double dx = (double)x2 - x1, dy = (double)y2 - y1, dz = (double)z2 - z1;
    return (float)std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ZD_Normalize(ZD_VECTOR* v) {
    double s = (double)v->x * v->x + (double)v->y * v->y + (double)v->z * v->z;
    // Written as !(s > 0) so a NaN squared length also gives the zero vector. A sum of squares is
    // never negative.
    if (!(s > 0)) {
        v->x = v->y = v->z = 0;
        return;
    }
    // One square root and one division, then three multiplies. For example, (3, 0, 4) has s = 25
    // and k = 0.2, and becomes (0.6, 0, 0.8).
    double k = 1.0 / std::sqrt(s);
    v->x = (float)(v->x * k);
    v->y = (float)(v->y * k);
    v->z = (float)(v->z * k);
}

float ZD_Atan(float x) {
    // atan2(x, 1) equals atan(x), so the result lies strictly between -π/2 and π/2.
    return (float)std::atan2((double)x, 1.0);
}

float ZD_Acos(float x) {
    // std::acos gives NaN for x outside [-1, 1], and ZD_Asin behaves the same way.
    return (float)std::acos((double)x);
}

float ZD_Asin(float x) {
    return (float)std::asin((double)x);
}

float ZD_Sqrt(float x) {
    return (float)std::sqrt((double)x);
}

float ZD_Fabs(float x) {
    // Not widened to double, because an absolute value is exact in float.
    return std::fabs(x);
}

float ZD_Ceil(float x) {
    return (float)std::ceil((double)x);
}

float ZD_Floor(float x) {
    return (float)std::floor((double)x);
}

float ZD_Sin(float angle) {
    return (float)std::sin((double)angle);
}

float ZD_Cos(float angle) {
    return (float)std::cos((double)angle);
}

float ZD_Tan(float angle) {
    return (float)std::tan((double)angle);
}

void ZD_SinCos(float angle, float out[2]) {
    // The cosine goes first: the matrix and quaternion code read out[0] as the cosine and out[1]
    // as the sine.
    out[0] = (float)std::cos((double)angle);
    out[1] = (float)std::sin((double)angle);
}

void ZD_MatrixMultiply(const ZD_MATRIX* a, const ZD_MATRIX* b, ZD_MATRIX* out) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            // Element (r, c) sums b's row r against a's column c, so the result is b × a. With b a
            // translation and a a scale, a point is translated and then scaled.
            for (int k = 0; k < 4; ++k) sum += (double)b->m[4 * r + k] * a->m[4 * k + c];
            out->m[4 * r + c] = (float)sum;
        }
    }
}

void ZD_TransformVertex(const float point[3], const ZD_MATRIX* m, ZD_SCREEN_VERTEX* out) {
    double x = point[0], y = point[1], z = point[2];
    const float* e = m->m;
    // The point is a row vector with an implied w of 1, so row 3 adds the translation. Column 3 is
    // not read, so there is no perspective divide, and the other fields of out keep their values.
    out->camX = (float)(x * e[0] + y * e[4] + z * e[8] + e[12]);
    out->camY = (float)(x * e[1] + y * e[5] + z * e[9] + e[13]);
    out->z = (float)(x * e[2] + y * e[6] + z * e[10] + e[14]);
}

void ZD_VectorAdd(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = (float)((double)a->x + b->x);
    out->y = (float)((double)a->y + b->y);
    out->z = (float)((double)a->z + b->z);
}

void ZD_VectorSub(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = (float)((double)a->x - b->x);
    out->y = (float)((double)a->y - b->y);
    out->z = (float)((double)a->z - b->z);
}

void ZD_VectorMul(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = (float)((double)a->x * b->x);
    out->y = (float)((double)a->y * b->y);
    out->z = (float)((double)a->z * b->z);
}

void ZD_VectorScale(ZD_VECTOR* out, const ZD_VECTOR* v, float s) {
    out->x = (float)((double)v->x * s);
    out->y = (float)((double)v->y * s);
    out->z = (float)((double)v->z * s);
}

float ZD_VectorLength(const ZD_VECTOR* v) {
    return (float)std::sqrt((double)v->x * v->x + (double)v->y * v->y + (double)v->z * v->z);
}

float ZD_VectorDot(const ZD_VECTOR* a, const ZD_VECTOR* b) {
    return (float)((double)a->x * b->x + (double)a->y * b->y + (double)a->z * b->z);
}

void ZD_VectorCross(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = (float)((double)a->y * b->z - (double)a->z * b->y);
    out->y = (float)((double)a->z * b->x - (double)a->x * b->z);
    out->z = (float)((double)a->x * b->y - (double)a->y * b->x);
}

// The designated initialisers must follow the member order of ZD_MATH_TABLE. The ZD_QuatMultiply
// slot takes the routine defined in matrix.cpp.
const ZD_MATH_TABLE zdMathSetX87 = {
    .ZD_Distance2D = ZD_Distance2D,
    .ZD_Distance3D = ZD_Distance3D,
    .ZD_Normalize = ZD_Normalize,
    .ZD_Atan = ZD_Atan,
    .ZD_Acos = ZD_Acos,
    .ZD_Asin = ZD_Asin,
    .ZD_Sqrt = ZD_Sqrt,
    .ZD_Fabs = ZD_Fabs,
    .ZD_Ceil = ZD_Ceil,
    .ZD_Floor = ZD_Floor,
    .ZD_Sin = ZD_Sin,
    .ZD_Cos = ZD_Cos,
    .ZD_Tan = ZD_Tan,
    .ZD_SinCos = ZD_SinCos,
    .ZD_MatrixMultiply = ZD_MatrixMultiply,
    .ZD_QuatMultiply = ZD_QuatMultiply,
    .ZD_TransformVertex = ZD_TransformVertex,
    .ZD_VectorAdd = ZD_VectorAdd,
    .ZD_VectorSub = ZD_VectorSub,
    .ZD_VectorMul = ZD_VectorMul,
    .ZD_VectorScale = ZD_VectorScale,
    .ZD_VectorLength = ZD_VectorLength,
    .ZD_VectorDot = ZD_VectorDot,
    .ZD_VectorCross = ZD_VectorCross,
    .ZD_LerpScreenVertex = ZD_LerpScreenVertex,
};

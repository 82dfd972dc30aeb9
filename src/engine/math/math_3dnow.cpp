// The 3DNow! math routine set, written in portable code. It reproduces the set's own results:
// single precision throughout, square roots from a refined reciprocal-square-root estimate, a
// normalisation that leaves very short vectors alone, and floor and ceiling by truncation.
#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>

#include "engine/math/math_table.h"
#include "engine/math/matrix.h"

namespace {

// The processor's reciprocal-square-root estimate: about 15 correct bits.
float ReciprocalSqrtEstimate(float s) {
    float exact = 1.0f / std::sqrt(std::fabs(s));
    return std::bit_cast<float>(std::bit_cast<uint32_t>(exact) & 0xFFFFFF00u);
}

// The estimate refined by one Newton-Raphson step to full single precision.
float RefinedReciprocalSqrt(float s) {
    float y = ReciprocalSqrtEstimate(s);
    float a = std::fabs(s);
    return y * (1.5f - 0.5f * a * y * y);
}

// s times its refined reciprocal square root; 0 for 0.
float SqrtFromReciprocal(float s) {
    if (s == 0) return 0;
    return s * RefinedReciprocalSqrt(s);
}

// x truncated toward zero to a 32-bit integer and back; the conversion saturates.
float TruncateToInt32(float x) {
    int32_t i;
    if (std::isnan(x) || x <= -2147483648.0f) {
        i = INT32_MIN;
    } else if (x >= 2147483648.0f) {
        i = INT32_MAX;
    } else {
        i = (int32_t)x;
    }
    return (float)i;
}

float Distance2D(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    return SqrtFromReciprocal(dx * dx + dy * dy);
}

float Distance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return SqrtFromReciprocal(dx * dx + dy * dy + dz * dz);
}

void Normalize(ZD_VECTOR* v) {
    float s = v->x * v->x + v->y * v->y + v->z * v->z;
    // Shorter than 0.01: written back unchanged.
    if (s < 1e-4f) return;
    float k = RefinedReciprocalSqrt(s);
    v->x *= k;
    v->y *= k;
    v->z *= k;
}

float Atan(float x) {
    return std::atan(x);
}

float Acos(float x) {
    return std::acos(x);
}

float Asin(float x) {
    return std::asin(x);
}

float Sqrt(float x) {
    return SqrtFromReciprocal(x);
}

float Fabs(float x) {
    return std::bit_cast<float>(std::bit_cast<uint32_t>(x) & 0x7FFFFFFFu);
}

// Exact only for magnitudes below 2^31; a zero result keeps the sign of x (ceil of -0.5 is -0).
float Ceil(float x) {
    float t = TruncateToInt32(x);
    float result = x - t > 0 ? t + 1 : t;
    return result == 0 ? std::copysign(0.0f, x) : result;
}

// Exact only for magnitudes below 2^31.
float Floor(float x) {
    float t = TruncateToInt32(x);
    return x - t < 0 ? t - 1 : t;
}

float Sin(float angle) {
    return std::sin(angle);
}

float Cos(float angle) {
    return std::cos(angle);
}

float Tan(float angle) {
    return std::tan(angle);
}

void SinCos(float angle, float out[2]) {
    out[0] = std::cos(angle);
    out[1] = std::sin(angle);
}

void MatrixMultiply(const ZD_MATRIX* a, const ZD_MATRIX* b, ZD_MATRIX* out) {
    for (int r = 0; r < 4; ++r) {
        const float* row = &b->m[4 * r];
        for (int c = 0; c < 4; c += 2) {
            float s0 = 0, s1 = 0;
            for (int k = 0; k < 4; ++k) {
                s0 += row[k] * a->m[4 * k + c];
                s1 += row[k] * a->m[4 * k + c + 1];
            }
            out->m[4 * r + c] = s0;
            out->m[4 * r + c + 1] = s1;
        }
    }
}

void TransformVertex(const float point[3], const ZD_MATRIX* m, ZD_SCREEN_VERTEX* out) {
    float x = point[0], y = point[1], z = point[2];
    const float* e = m->m;
    out->camX = x * e[0] + y * e[4] + z * e[8] + e[12];
    out->camY = x * e[1] + y * e[5] + z * e[9] + e[13];
    out->z = x * e[2] + y * e[6] + z * e[10] + e[14];
}

void VectorAdd(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = a->x + b->x;
    out->y = a->y + b->y;
    out->z = a->z + b->z;
}

void VectorSub(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = a->x - b->x;
    out->y = a->y - b->y;
    out->z = a->z - b->z;
}

void VectorMul(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = a->x * b->x;
    out->y = a->y * b->y;
    out->z = a->z * b->z;
}

void VectorScale(ZD_VECTOR* out, const ZD_VECTOR* v, float s) {
    out->x = v->x * s;
    out->y = v->y * s;
    out->z = v->z * s;
}

float VectorLength(const ZD_VECTOR* v) {
    return SqrtFromReciprocal(v->x * v->x + v->y * v->y + v->z * v->z);
}

float VectorDot(const ZD_VECTOR* a, const ZD_VECTOR* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

void VectorCross(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b) {
    out->x = a->y * b->z - a->z * b->y;
    out->y = a->z * b->x - a->x * b->z;
    out->z = a->x * b->y - a->y * b->x;
}

} // namespace

const ZD_MATH_TABLE zdMathSet3DNow = {
    .ZD_Distance2D = Distance2D,
    .ZD_Distance3D = Distance3D,
    .ZD_Normalize = Normalize,
    .ZD_Atan = Atan,
    .ZD_Acos = Acos,
    .ZD_Asin = Asin,
    .ZD_Sqrt = Sqrt,
    .ZD_Fabs = Fabs,
    .ZD_Ceil = Ceil,
    .ZD_Floor = Floor,
    .ZD_Sin = Sin,
    .ZD_Cos = Cos,
    .ZD_Tan = Tan,
    .ZD_SinCos = SinCos,
    .ZD_MatrixMultiply = MatrixMultiply,
    .ZD_QuatMultiply = ZD_QuatMultiply,
    .ZD_TransformVertex = TransformVertex,
    .ZD_VectorAdd = VectorAdd,
    .ZD_VectorSub = VectorSub,
    .ZD_VectorMul = VectorMul,
    .ZD_VectorScale = VectorScale,
    .ZD_VectorLength = VectorLength,
    .ZD_VectorDot = VectorDot,
    .ZD_VectorCross = VectorCross,
    .ZD_LerpScreenVertex = ZD_LerpScreenVertex,
};

// Matrices and quaternions.
#include "engine/math/matrix.h"

#include <cstring>

#include "engine/math/math_table.h"

namespace {

constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;

// Cosine and sine of an angle given in degrees, through the math table.
void SinCosDegrees(float degrees, float out[2]) {
    // The radians are rounded to float before the table call, so 90 degrees becomes 1.5707964 and
    // its cosine comes back near -4.4e-8, not exactly 0.
    zdMath.ZD_SinCos((float)(degrees * kDegreesToRadians), out);
}

} // namespace

void ZD_MatrixZero(ZD_MATRIX* m) {
    memset(m->m, 0, sizeof(m->m));
}

void ZD_MatrixIdentity(ZD_MATRIX* m) {
    ZD_MatrixZero(m);
    m->m[0] = m->m[5] = m->m[10] = m->m[15] = 1;
}

void ZD_MatrixScale(ZD_MATRIX* m, float sx, float sy, float sz) {
    ZD_MatrixZero(m);
    m->m[0] = sx;
    m->m[5] = sy;
    m->m[10] = sz;
    m->m[15] = 1;
}

void ZD_MatrixTranslation(ZD_MATRIX* m, float x, float y, float z) {
    ZD_MatrixIdentity(m);
    m->m[12] = x;
    m->m[13] = y;
    m->m[14] = z;
}

void ZD_MatrixRotation(ZD_MATRIX* m, float ax, float ay, float az) {
    float cs1[2], cs2[2], cs3[2];
    SinCosDegrees(ax, cs1);
    SinCosDegrees(ay, cs2);
    SinCosDegrees(az, cs3);
    float c1 = cs1[0], s1 = cs1[1], c2 = cs2[0], s2 = cs2[1], c3 = cs3[0], s3 = cs3[1];
    ZD_MATRIX rx, ry, rz, t;
    ZD_MatrixIdentity(&rx);
    // Each elementary matrix is written for row vectors: with rx, a point gets y' = y·c1 - z·s1
    // and z' = y·s1 + z·c1.
    rx.m[5] = c1;
    rx.m[6] = s1;
    rx.m[9] = -s1;
    rx.m[10] = c1;
    ZD_MatrixIdentity(&ry);
    ry.m[0] = c2;
    ry.m[2] = -s2;
    ry.m[8] = s2;
    ry.m[10] = c2;
    ZD_MatrixIdentity(&rz);
    rz.m[0] = c3;
    rz.m[1] = s3;
    rz.m[4] = -s3;
    rz.m[5] = c3;
    // The table's product computes b × a, so these two calls give t = rx × ry and then m = t × rz.
    // The temporary t is needed because the product's output must differ from its inputs.
    zdMath.ZD_MatrixMultiply(&ry, &rx, &t);
    zdMath.ZD_MatrixMultiply(&rz, &t, m);
}

void ZD_MatrixTranspose(const ZD_MATRIX* in, ZD_MATRIX* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[4 * c + r] = in->m[4 * r + c];
}

void ZD_MatrixInverse(ZD_MATRIX* out, const ZD_MATRIX* in) {
    const float* m = in->m;
    float c0 = m[5] * m[10] - m[6] * m[9];
    float c4 = m[6] * m[8] - m[4] * m[10];
    float c8 = m[4] * m[9] - m[5] * m[8];
    // d is the determinant of the upper 3×3 block, expanded down its first column. c0 serves both
    // d and o[0].
    float d = m[0] * c0 + m[4] * (m[2] * m[9] - m[1] * m[10]) + m[8] * (m[1] * m[6] - m[2] * m[5]);
    // Only an exact zero counts as singular. A nearly singular block still divides and gives very
    // large elements.
    if (d == 0) {
        ZD_MatrixIdentity(out);
        return;
    }
    float* o = out->m;
    o[0] = c0 / d;
    o[1] = (m[2] * m[9] - m[1] * m[10]) / d;
    o[2] = (m[1] * m[6] - m[2] * m[5]) / d;
    o[4] = c4 / d;
    o[5] = (m[0] * m[10] - m[2] * m[8]) / d;
    o[6] = (m[2] * m[4] - m[0] * m[6]) / d;
    o[8] = c8 / d;
    o[9] = (m[1] * m[8] - m[0] * m[9]) / d;
    o[10] = (m[0] * m[5] - m[1] * m[4]) / d;
    float t0 = m[12], t1 = m[13], t2 = m[14];
    // The inverse translation is -t × R⁻¹. A translation by (5, 0, 0) inverts to (-5, 0, 0); a
    // uniform scale of 2 gives d = 8 and o[0] = 4 / 8 = 0.5.
    o[12] = -(t0 * o[0] + t1 * o[4] + t2 * o[8]);
    o[13] = -(t0 * o[1] + t1 * o[5] + t2 * o[9]);
    o[14] = -(t0 * o[2] + t1 * o[6] + t2 * o[10]);
    o[3] = o[7] = o[11] = 0;
    o[15] = 1;
}

void ZD_QuatMultiply(ZD_QUATERNION* out, const ZD_QUATERNION* a, const ZD_QUATERNION* b) {
    out->x = a->w * b->x + a->x * b->w + a->y * b->z - a->z * b->y;
    out->y = a->w * b->y - a->x * b->z + a->y * b->w + a->z * b->x;
    out->z = a->w * b->z + a->x * b->y - a->y * b->x + a->z * b->w;
    out->w = a->w * b->w - a->x * b->x - a->y * b->y - a->z * b->z;
}

// The engine's own form: the transpose of the usual row-vector rotation matrix of q, so a point
// multiplied on the left turns by the inverse rotation.
ZD_QUATERNION* ZD_QuatFromAxisAngle(ZD_QUATERNION* out, const ZD_VECTOR* axis, float angle) {
    float cs[2];
    // The angle is in radians here, unlike ZD_MatrixRotation. For example, axis (0, 0, 1) with
    // angle π gives about (0, 0, 1, 0).
    zdMath.ZD_SinCos(angle * 0.5f, cs);
    out->x = axis->x * cs[1];
    out->y = axis->y * cs[1];
    out->z = axis->z * cs[1];
    out->w = cs[0];
    return out;
}

void ZD_QuatToMatrix(const ZD_QUATERNION* q, ZD_MATRIX* out) {
    float n = q->x * q->x + q->y * q->y + q->z * q->z + q->w * q->w;
    // s = 2 / n divides the squared length out. For example, q = (0, 0, 1, 1) has n = 2 and s = 1,
    // which gives o[0] = 0, o[1] = -1, o[4] = 1 and o[5] = 0, a quarter turn about z.
    float s = n > 0 ? 2.0f / n : 0.0f;
    float xs = q->x * s, ys = q->y * s, zs = q->z * s;
    float wx = q->w * xs, wy = q->w * ys, wz = q->w * zs;
    float xx = q->x * xs, xy = q->x * ys, xz = q->x * zs;
    float yy = q->y * ys, yz = q->y * zs, zz = q->z * zs;
    float* o = out->m;
    o[0] = 1 - (yy + zz);
    o[1] = xy - wz;
    o[2] = xz + wy;
    o[3] = 0;
    o[4] = xy + wz;
    o[5] = 1 - (xx + zz);
    o[6] = yz - wx;
    o[7] = 0;
    o[8] = xz - wy;
    o[9] = yz + wx;
    o[10] = 1 - (xx + yy);
    o[11] = 0;
    o[12] = o[13] = o[14] = 0;
    o[15] = 1;
}

ZD_QUATERNION* ZD_QuatSlerp(ZD_QUATERNION* out, const ZD_QUATERNION* a, const ZD_QUATERNION* b,
                            float t, int spin) {
    float c = a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
    // q and -q are the same rotation, so a negative dot product is made positive and b's weight is
    // negated below, which walks the shorter arc.
    bool flip = c < 0;
    if (flip) c = -c;
    float k0, k1;
    // Below this threshold sinOmega is near zero, and dividing by it would blow up.
    if (1 - c < 1e-6f) {
        // Nearly the same rotation: a plain linear blend, not renormalised.
        k0 = 1 - t;
        k1 = t;
    } else {
        float omega = zdMath.ZD_Acos(c);
        // spin × π lengthens the path. With spin 0 and c = 0, omega = π/2, and t = 0.5 gives k0 =
        // k1 = sin(π/4) ≈ 0.707.
        float phase = (float)(omega + spin * kPi);
        float sinOmega = zdMath.ZD_Sin(omega);
        k0 = zdMath.ZD_Sin(omega - t * phase) / sinOmega;
        k1 = zdMath.ZD_Sin(t * phase) / sinOmega;
    }
    if (flip) k1 = -k1;
    out->x = k0 * a->x + k1 * b->x;
    out->y = k0 * a->y + k1 * b->y;
    out->z = k0 * a->z + k1 * b->z;
    out->w = k0 * a->w + k1 * b->w;
    return out;
}

// Matrices, quaternions and the work point, with each routine set of the math table.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/engine_state.h"
#include "engine/math/math_table.h"
#include "engine/math/matrix.h"
#include "zdtest/math_sets.h"

namespace {

// Three coordinates with no w, so a point always passes through the translation row in Apply.
struct Point {
    float x, y, z;
};

// p x m, translation added, computed in double as the reference.
Point Apply(const ZD_MATRIX& m, Point p) {
    // Elements are read as row-major with the point as a row vector: each output coordinate takes
    // one column, and e[12..14] add the translation. e[3], e[7], e[11] and e[15] are never read.
    // For example, a translation by (5, 6, 7) takes (1, 2, 3) to (6, 8, 10).
    const float* e = m.m;
    return {(float)((double)p.x * e[0] + (double)p.y * e[4] + (double)p.z * e[8] + e[12]),
            (float)((double)p.x * e[1] + (double)p.y * e[5] + (double)p.z * e[9] + e[13]),
            (float)((double)p.x * e[2] + (double)p.y * e[6] + (double)p.z * e[10] + e[14])};
}

void ExpectPoint(Point got, Point want, const char* what) {
    // A tolerance of 1e-5 applies to each coordinate on its own, not to the distance between the
    // points.
    EXPECT_NEAR(got.x, want.x, 1e-5) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5) << what;
}

void ExpectMatrix(const ZD_MATRIX& got, const ZD_MATRIX& want, double tolerance) {
    // A tolerance of 0 demands exact floats, which the builder checks use for matrices made only
    // of 0, 1 and the given arguments.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got.m[i], want.m[i], tolerance) << "element " << i;
}

void ExpectQuat(const ZD_QUATERNION& got, ZD_QUATERNION want, const char* what) {
    // This is looser than the point check because several expected quaternions are written to four
    // digits, such as 0.3827 and 0.9239.
    EXPECT_NEAR(got.x, want.x, 1e-4) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4) << what;
    EXPECT_NEAR(got.w, want.w, 1e-4) << what;
}

ZD_MATRIX Identity() {
    ZD_MATRIX m;
    ZD_MatrixIdentity(&m);
    return m;
}

using MatrixTest = MathSetTest;
ZD_INSTANTIATE_FOR_BOTH_MATH_SETS(MatrixTest);

TEST_P(MatrixTest, Builders) {
    ZD_MATRIX m;
    // Every element is filled with 9 first, so the zero check proves ZD_MatrixZero writes all
    // sixteen and not just the ones identity would change.
    for (float& e : m.m) e = 9;
    ZD_MatrixZero(&m);
    for (float e : m.m) EXPECT_EQ(e, 0.0f);
    ZD_MatrixIdentity(&m);
    ExpectMatrix(m, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, 0);
    ZD_MatrixScale(&m, 2, 3, 4);
    ExpectMatrix(m, {{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}}, 0);
    // The expected result has 1 on the diagonal again, so ZD_MatrixTranslation replaces the whole
    // matrix instead of adding to the previous scale.
    ZD_MatrixTranslation(&m, 5, 6, 7);
    ExpectMatrix(m, {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1}}, 0);
    ZD_MATRIX t;
    // The transpose moves the translation from elements 12..14 to elements 3, 7 and 11.
    ZD_MatrixTranspose(&m, &t);
    ExpectMatrix(t, {{1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1}}, 0);
}

TEST_P(MatrixTest, RotationsTurnAboutXThenYThenZ) {
    struct Case {
        float ax, ay, az;
        Point in, out;
    } cases[] = {
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 90, 0, {0, 0, 1}, {1, 0, 0}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        {90, 0, 90, {0, 0, 1}, {1, 0, 0}}, // the other order would give (0, -1, 0)
        {0, 90, 0, {1, 0, 0}, {0, 0, -1}},
        {180, 0, 0, {1, 2, 3}, {1, -2, -3}},
        {0, 0, 0, {1, 2, 3}, {1, 2, 3}},
        {0, 0, 45, {1, 0, 0}, {0.70710678f, 0.70710678f, 0}},
    };
    // The fourth case shows the order. Turning 90 about x takes (0, 0, 1) to (0, -1, 0), as the
    // first case implies, and then 90 about z takes that to (1, 0, 0).
    for (const Case& c : cases) {
        ZD_MATRIX m;
        ZD_MatrixRotation(&m, c.ax, c.ay, c.az);
        ExpectPoint(Apply(m, c.in), c.out, "rotation");
        // A pure rotation must leave the bottom row as (0, 0, 0, 1), with no translation.
        EXPECT_EQ(m.m[15], 1.0f);
        EXPECT_EQ(m.m[12], 0.0f);
    }
}

TEST_P(MatrixTest, Inverse) {
    ZD_MATRIX out;
    // A zero 3x3 block is singular: the identity.
    ZD_MATRIX zeroBlock{};
    zeroBlock.m[12] = 4;
    zeroBlock.m[15] = 1;
    // The translation 4 in element 12 is dropped as well: a singular 3x3 block yields the exact
    // identity, not a partial inverse.
    ZD_MatrixInverse(&out, &zeroBlock);
    ExpectMatrix(out, Identity(), 0);
    // A translation inverts to the opposite translation.
    ZD_MATRIX move;
    ZD_MatrixTranslation(&move, 1, 2, 3);
    ZD_MatrixInverse(&out, &move);
    ZD_MATRIX back;
    ZD_MatrixTranslation(&back, -1, -2, -3);
    ExpectMatrix(out, back, 0);
    // A turned, scaled and moved matrix times its inverse is the identity.
    ZD_MATRIX r, s, t, rs, m;
    ZD_MatrixRotation(&r, 30, 45, 60);
    ZD_MatrixScale(&s, 2, 3, 0.5f);
    ZD_MatrixTranslation(&t, 5, -6, 7);
    // Going by these two comments, ZD_MatrixMultiply(a, b, out) gives the matrix that applies b
    // first and then a.
    zdMath.ZD_MatrixMultiply(&r, &s, &rs); // scale first, then turn
    zdMath.ZD_MatrixMultiply(&t, &rs, &m); // then move
    ZD_MatrixInverse(&out, &m);
    ZD_MATRIX product;
    zdMath.ZD_MatrixMultiply(&out, &m, &product);
    // The rotation, uneven scale and translation are all mixed in, so 1e-5 covers the float error
    // of both the inverse and the product.
    ExpectMatrix(product, Identity(), 1e-5);
    ExpectPoint(Apply(out, Apply(m, {1, -2, 3})), {1, -2, 3}, "round trip");
}

TEST_P(MatrixTest, WorkPoint) {
    ZD_MATRIX r, t, m;
    ZD_MatrixRotation(&r, 0, 0, 90);
    ZD_MatrixTranslation(&t, 10, 20, 30);
    // Following the order of the inverse test, the point is turned first and moved second. (1, 0,
    // 5) turned 90 about z becomes (0, 1, 5), and adding (10, 20, 30) gives the expected (10, 21,
    // 35).
    zdMath.ZD_MatrixMultiply(&t, &r, &m);
    zdEngine.workPoint[0] = 1;
    zdEngine.workPoint[1] = 0;
    zdEngine.workPoint[2] = 5;
    // The work point lives in the global zdEngine and is transformed in place, so it has to be set
    // just before the call.
    ZD_TransformWorkPoint(&m);
    ExpectPoint({zdEngine.workPoint[0], zdEngine.workPoint[1], zdEngine.workPoint[2]}, {10, 21, 35},
                "work point");
}

TEST_P(MatrixTest, QuaternionProduct) {
    struct Case {
        ZD_QUATERNION a, b, out;
    } cases[] = {
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}},  // i j = k
        {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, -1, 0}}, // j i = -k
        {{0, 0, 0, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {{0, 0, 0.38268343f, 0.92387953f},
         {0, 0, 0.38268343f, 0.92387953f},
         {0, 0, 0.70710678f, 0.70710678f}}, // 45 + 45 degrees about z
    };
    for (const Case& c : cases) {
        ZD_QUATERNION out;
        // Quaternions are laid out as x, y, z, w. The case with w = 1 is the identity and must
        // return b unchanged.
        zdMath.ZD_QuatMultiply(&out, &c.a, &c.b);
        ExpectQuat(out, c.out, "product");
    }
}

// The axis is not normalised: its length scales x, y and z.
TEST_P(MatrixTest, QuaternionFromAxisAngle) {
    struct Case {
        ZD_VECTOR axis;
        float angle;
        ZD_QUATERNION out;
    } cases[] = {
        {{0, 1, 0}, 3.14159265f, {0, 1, 0, 0}},
        {{0, 0, 1}, 1.57079633f, {0, 0, 0.70710678f, 0.70710678f}},
        {{2, 0, 0}, 1.57079633f, {1.41421356f, 0, 0, 0.70710678f}},
        {{1, 0, 0}, 0, {0, 0, 0, 1}},
        {{0, 1, 0}, -3.14159265f, {0, -1, 0, 0}},
    };
    for (const Case& c : cases) {
        ZD_QUATERNION out;
        // The return value must be the out pointer. Each angle is in radians and halved: pi gives
        // sin 1 and cos 0, so w = 0. The axis (2, 0, 0) at pi / 2 gives 2 sin(pi / 4) = 1.414.
        EXPECT_EQ(ZD_QuatFromAxisAngle(&out, &c.axis, c.angle), &out);
        ExpectQuat(out, c.out, "axis-angle");
    }
}

// The engine's form is the transpose of the usual one: a quarter turn about +z takes the point
// (1, 0, 0) to (0, -1, 0).
TEST_P(MatrixTest, QuaternionToMatrixKeepsTheTransposedForm) {
    const float h = 0.70710678f;
    struct Case {
        ZD_QUATERNION q;
        Point in, out;
    } cases[] = {
        {{0, 0, h, h}, {1, 0, 0}, {0, -1, 0}},         {{0, 0, h, h}, {0, 1, 0}, {1, 0, 0}},
        {{h, 0, 0, h}, {0, 1, 0}, {0, 0, -1}},         {{0, h, 0, h}, {0, 0, 1}, {-1, 0, 0}},
        {{0, 0, 2 * h, 2 * h}, {1, 0, 0}, {0, -1, 0}}, // length divided out
        {{0, 0, 0, 2}, {1, 2, 3}, {1, 2, 3}},          {{0, 0, 0, 0}, {1, 2, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        ZD_MATRIX m;
        // The quaternion is normalised before use, so (0, 0, 2h, 2h) turns like (0, 0, h, h). The
        // all-zero quaternion yields the identity, not NaNs.
        ZD_QuatToMatrix(&c.q, &m);
        ExpectPoint(Apply(m, c.in), c.out, "quaternion matrix");
        // The homogeneous corner must be exactly 1 in every case, including the zero quaternion.
        EXPECT_EQ(m.m[15], 1.0f);
    }
    ZD_MATRIX m;
    ZD_QUATERNION two{0, 0, 0, 2};
    ZD_QuatToMatrix(&two, &m);
    // Only w = 2 must give the identity exactly, with no rounding left by the normalisation.
    ExpectMatrix(m, Identity(), 0);
    // The transpose of the rotation matrix of the same quarter turn.
    ZD_MATRIX turn, turnT;
    ZD_MatrixRotation(&turn, 0, 0, 90);
    ZD_MatrixTranspose(&turn, &turnT);
    ZD_QUATERNION quarter{0, 0, h, h};
    ZD_QuatToMatrix(&quarter, &m);
    // This ties the quaternion form to ZD_MatrixRotation: the same quarter turn about z gives the
    // transpose of the rotation matrix, to within 1e-6.
    ExpectMatrix(m, turnT, 1e-6);
}

TEST_P(MatrixTest, Slerp) {
    const float h = 0.70710678f;
    struct Case {
        const char* name;
        ZD_QUATERNION a, b;
        float t;
        int spin;
        ZD_QUATERNION out;
    } cases[] = {
        {"opposite signs, same turn: linear branch",
         {0, 0, 0, 1},
         {0, 0, 0, -1},
         0.3f,
         0,
         {0, 0, 0, 1}},
        {"opposite signs at t = 1", {0, 0, 0, 1}, {0, 0, 0, -1}, 1, 0, {0, 0, 0, 1}},
        {"half way, spin 0", {0, 0, 0, 1}, {0, 0, h, h}, 0.5f, 0, {0, 0, 0.3827f, 0.9239f}},
        {"half way, spin 1", {0, 0, 0, 1}, {0, 0, h, h}, 0.5f, 1, {0, 0, 0.9239f, -0.3827f}},
        {"shorter arc", {0, 0, 0, 1}, {0, 0, -h, -h}, 0.5f, 0, {0, 0, 0.3827f, 0.9239f}},
        {"start", {0, 0, 0, 1}, {0, 0, h, h}, 0, 0, {0, 0, 0, 1}},
        {"end", {0, 0, 0, 1}, {0, 0, h, h}, 1, 0, {0, 0, h, h}},
        {"nearly equal: not renormalised", {0, 0, 0, 1}, {0, 0, 0, 1}, 0.5f, 3, {0, 0, 0, 1}},
        {"half way to a half turn about x", {0, 0, 0, 1}, {1, 0, 0, 0}, 0.5f, 0, {h, 0, 0, h}},
    };
    for (const Case& c : cases) {
        ZD_QUATERNION out;
        // Opposite signs with w = 1 and w = -1 take the linear branch and keep a even at t = 1. A
        // negated end such as (0, 0, -h, -h) follows the shorter arc. Spin 1 adds a half turn, so
        // half way gives (0, 0, 0.9239, -0.3827).
        EXPECT_EQ(ZD_QuatSlerp(&out, &c.a, &c.b, c.t, c.spin), &out);
        ExpectQuat(out, c.out, c.name);
    }
}

} // namespace

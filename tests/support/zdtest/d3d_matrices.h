// Matrices for tests of the transform stage (row vectors, translation in row 4) and an
// untransformed vertex with a normal, a colour and one coordinate pair.
#pragma once

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "platform/d3d8/d3d8types.h"

// Position, normal, diffuse colour and one coordinate set (FVF 0x152).
struct MeshVertex {
    float x, y, z;
    float nx, ny, nz;
    DWORD diffuse;
    float u, v;
};
constexpr DWORD kMeshVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline D3DMATRIX MatrixOf(std::initializer_list<float> rowMajor) {
    D3DMATRIX m;
    memset(&m, 0, sizeof m);
    int i = 0;
    for (float v : rowMajor) m.m[i / 4][i % 4] = v, ++i;
    return m;
}

inline D3DMATRIX IdentityMatrix() {
    return MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
}

inline D3DMATRIX TranslationMatrix(float x, float y, float z) {
    return MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1});
}

inline D3DMATRIX ScalingMatrix(float x, float y, float z) {
    return MatrixOf({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1});
}

// A left-handed perspective projection with a 90 degree field of view and aspect 1: x and y
// are divided by the depth, and z from `zn` to `zf` maps to 0 .. 1.
inline D3DMATRIX PerspectiveMatrix(float zn, float zf) {
    float q = zf / (zf - zn);
    return MatrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -zn * q, 0});
}

inline D3DMATRIX MultiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    return r;
}

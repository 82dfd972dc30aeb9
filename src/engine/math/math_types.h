// The engine's geometry types: vectors, matrices and quaternions of 32-bit floats.
#pragma once

// The engine's floating-point scalar.
typedef float ZD_REAL;

struct ZD_VECTOR {
    float x;
    float y;
    float z;
};

// Row-major: element (row r, column c) is m[4r + c]. Points are row vectors multiplied on the
// left (p' = p x M), so the translation sits in m[12], m[13], m[14]. This is also the layout the
// device's transform calls take.
struct ZD_MATRIX {
    float m[16];
};

// w last.
struct ZD_QUATERNION {
    float x;
    float y;
    float z;
    float w;
};

// The math table: the engine's hot scalar, vector and matrix operations behind one table of
// routines, filled at start-up with the portable x87 set or the 3DNow! set.
#pragma once

#include <cstdint>

#include "engine/math/math_types.h"
#include "engine/math/screen_vertex.h"

// The 25 slots in their fixed order. Angles are radians.
struct ZD_MATH_TABLE {
    float (*ZD_Distance2D)(float x1, float y1, float x2, float y2);
    float (*ZD_Distance3D)(float x1, float y1, float z1, float x2, float y2, float z2);
    void (*ZD_Normalize)(ZD_VECTOR* v);
    float (*ZD_Atan)(float x);
    float (*ZD_Acos)(float x);
    float (*ZD_Asin)(float x);
    float (*ZD_Sqrt)(float x);
    float (*ZD_Fabs)(float x);
    float (*ZD_Ceil)(float x);
    float (*ZD_Floor)(float x);
    float (*ZD_Sin)(float angle);
    float (*ZD_Cos)(float angle);
    float (*ZD_Tan)(float angle);
    void (*ZD_SinCos)(float angle, float out[2]);
    void (*ZD_MatrixMultiply)(const ZD_MATRIX* a, const ZD_MATRIX* b, ZD_MATRIX* out);
    void (*ZD_QuatMultiply)(ZD_QUATERNION* out, const ZD_QUATERNION* a, const ZD_QUATERNION* b);
    void (*ZD_TransformVertex)(const float point[3], const ZD_MATRIX* m, ZD_SCREEN_VERTEX* out);
    void (*ZD_VectorAdd)(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);
    void (*ZD_VectorSub)(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);
    void (*ZD_VectorMul)(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);
    void (*ZD_VectorScale)(ZD_VECTOR* out, const ZD_VECTOR* v, float s);
    float (*ZD_VectorLength)(const ZD_VECTOR* v);
    float (*ZD_VectorDot)(const ZD_VECTOR* a, const ZD_VECTOR* b);
    void (*ZD_VectorCross)(ZD_VECTOR* out, const ZD_VECTOR* a, const ZD_VECTOR* b);
    void (*ZD_LerpScreenVertex)(const float w[2], const ZD_SCREEN_VERTEX* a,
                                const ZD_SCREEN_VERTEX* b, ZD_SCREEN_VERTEX* out);
};

// Initial value of every slot of a routine table that has no routine yet (this table's and the
// graphics-driver table's): says so and ends the process.
[[noreturn]] void ZD_UnsetProcedure();

// The table every caller goes through; every slot traps until ZD_InitializeMath fills it.
extern ZD_MATH_TABLE zdMath;

// The two routine sets, complete (both hold the shared quaternion product and vertex blend).
extern const ZD_MATH_TABLE zdMathSetX87;
extern const ZD_MATH_TABLE zdMathSet3DNow;

// Bits of the processor feature word.
#define ZD_CPU_IDENTIFY 0x0001
#define ZD_CPU_STANDARD_LEVELS 0x0002
#define ZD_CPU_EXTENDED_LEVELS 0x0004
#define ZD_CPU_TSC 0x0010
#define ZD_CPU_MMX 0x0020
#define ZD_CPU_CMOV 0x0040
#define ZD_CPU_3DNOW 0x0080
#define ZD_CPU_3DNOW_EXT 0x0100
#define ZD_CPU_SSE_MMX 0x0200
#define ZD_CPU_SSE 0x0400
#define ZD_CPU_K6_2 0x0800
#define ZD_CPU_MTRR 0x1000

// How the detection reaches the processor; tests replace it with a table of answers.
struct ZD_CPU_PROBE {
    // Runs the identification instruction at one level into eax, ebx, ecx, edx; false when the
    // instruction faults.
    bool (*identify)(uint32_t level, uint32_t regs[4]);
    // Runs one SSE instruction; false when it faults.
    bool (*trySSE)();
};

// Installs a probe (null: the processor's own).
void ZD_SetCpuProbe(const ZD_CPU_PROBE* probe);
// The processor feature word (ZD_CPU_* bits); 0 when the processor cannot identify itself.
uint32_t ZD_DetectCPU();
// Fills every slot from one set: the 3DNow! set when use3DNow is true, else the x87 set.
void ZD_InstallMathSet(bool use3DNow);
// Puts the traps back into every slot, as before start-up.
void ZD_ResetMathTable();

// 16.16 fixed-point quotient of a by b; the divisor's magnitude is raised to at least 4096.
int32_t ZD_FixedDiv(int32_t a, int32_t b);

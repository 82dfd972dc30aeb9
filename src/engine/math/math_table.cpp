// The math table, its traps, processor detection and the choice of routine set. Engine start-up
// makes the choice (ZD_InitializeMath).
#include "engine/math/math_table.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/process.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <xmmintrin.h>
#endif

// The message is flushed before ExitProcess(1) so it is written out before the process ends.
// Control never comes back, so each trap below can end without a return.
void ZD_UnsetProcedure() {
    fputs("ZD ERROR: You tried to call a virtual procedure that hasn't been            "
          "initialized.\n",
          stdout);
    fflush(stdout);
    ExitProcess(1);
}

namespace {

// One trap per slot, typed like the slot it fills, for slots used before ZD_InitializeMath.
float TrapDistance2D(float, float, float, float) {
    ZD_UnsetProcedure();
}
float TrapDistance3D(float, float, float, float, float, float) {
    ZD_UnsetProcedure();
}
void TrapNormalize(ZD_VECTOR*) {
    ZD_UnsetProcedure();
}
float TrapAtan(float) {
    ZD_UnsetProcedure();
}
float TrapAcos(float) {
    ZD_UnsetProcedure();
}
float TrapAsin(float) {
    ZD_UnsetProcedure();
}
float TrapSqrt(float) {
    ZD_UnsetProcedure();
}
float TrapFabs(float) {
    ZD_UnsetProcedure();
}
float TrapCeil(float) {
    ZD_UnsetProcedure();
}
float TrapFloor(float) {
    ZD_UnsetProcedure();
}
float TrapSin(float) {
    ZD_UnsetProcedure();
}
float TrapCos(float) {
    ZD_UnsetProcedure();
}
float TrapTan(float) {
    ZD_UnsetProcedure();
}
void TrapSinCos(float, float*) {
    ZD_UnsetProcedure();
}
void TrapMatrixMultiply(const ZD_MATRIX*, const ZD_MATRIX*, ZD_MATRIX*) {
    ZD_UnsetProcedure();
}
void TrapQuatMultiply(ZD_QUATERNION*, const ZD_QUATERNION*, const ZD_QUATERNION*) {
    ZD_UnsetProcedure();
}
void TrapTransformVertex(const float*, const ZD_MATRIX*, ZD_SCREEN_VERTEX*) {
    ZD_UnsetProcedure();
}
void TrapVectorAdd(ZD_VECTOR*, const ZD_VECTOR*, const ZD_VECTOR*) {
    ZD_UnsetProcedure();
}
void TrapVectorSub(ZD_VECTOR*, const ZD_VECTOR*, const ZD_VECTOR*) {
    ZD_UnsetProcedure();
}
void TrapVectorMul(ZD_VECTOR*, const ZD_VECTOR*, const ZD_VECTOR*) {
    ZD_UnsetProcedure();
}
void TrapVectorScale(ZD_VECTOR*, const ZD_VECTOR*, float) {
    ZD_UnsetProcedure();
}
float TrapVectorLength(const ZD_VECTOR*) {
    ZD_UnsetProcedure();
}
float TrapVectorDot(const ZD_VECTOR*, const ZD_VECTOR*) {
    ZD_UnsetProcedure();
}
void TrapVectorCross(ZD_VECTOR*, const ZD_VECTOR*, const ZD_VECTOR*) {
    ZD_UnsetProcedure();
}
void TrapLerpScreenVertex(const float*, const ZD_SCREEN_VERTEX*, const ZD_SCREEN_VERTEX*,
                          ZD_SCREEN_VERTEX*) {
    ZD_UnsetProcedure();
}

// One trap per slot, in the member order of ZD_MATH_TABLE, because designated initialisers require
// that order. A slot added to or moved in that struct must be added or moved here in the same
// place.
constexpr ZD_MATH_TABLE kTrapTable = {
    .ZD_Distance2D = TrapDistance2D,
    .ZD_Distance3D = TrapDistance3D,
    .ZD_Normalize = TrapNormalize,
    .ZD_Atan = TrapAtan,
    .ZD_Acos = TrapAcos,
    .ZD_Asin = TrapAsin,
    .ZD_Sqrt = TrapSqrt,
    .ZD_Fabs = TrapFabs,
    .ZD_Ceil = TrapCeil,
    .ZD_Floor = TrapFloor,
    .ZD_Sin = TrapSin,
    .ZD_Cos = TrapCos,
    .ZD_Tan = TrapTan,
    .ZD_SinCos = TrapSinCos,
    .ZD_MatrixMultiply = TrapMatrixMultiply,
    .ZD_QuatMultiply = TrapQuatMultiply,
    .ZD_TransformVertex = TrapTransformVertex,
    .ZD_VectorAdd = TrapVectorAdd,
    .ZD_VectorSub = TrapVectorSub,
    .ZD_VectorMul = TrapVectorMul,
    .ZD_VectorScale = TrapVectorScale,
    .ZD_VectorLength = TrapVectorLength,
    .ZD_VectorDot = TrapVectorDot,
    .ZD_VectorCross = TrapVectorCross,
    .ZD_LerpScreenVertex = TrapLerpScreenVertex,
};

// The processor's own identification instruction (absent off x86).
bool ProcessorIdentify(uint32_t level, uint32_t regs[4]) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned a, b, c, d;
    // __cpuid writes eax, ebx, ecx, edx into a, b, c, d, and they are stored in that order as the
    // probe expects. On x86 this probe reports success every time.
    __cpuid(level, a, b, c, d);
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return true;
#else
    (void)level;
    (void)regs;
    return false;
#endif
}

// One SSE instruction. Every x86-64 system runs SSE, so it cannot fault there.
bool ProcessorTrySSE() {
#if defined(__x86_64__) || defined(__i386__)
    // volatile keeps the compiler from folding the work away, so an SSE instruction really runs.
    // An xor of a value with itself gives 0.0f, so true means the instruction ran.
    volatile float in = 1.0f;
    __m128 v = _mm_set_ss(in);
    v = _mm_xor_ps(v, v);
    return _mm_cvtss_f32(v) == 0.0f;
#else
    return false;
#endif
}

constexpr ZD_CPU_PROBE kProcessorProbe = {ProcessorIdentify, ProcessorTrySSE};
const ZD_CPU_PROBE* g_probe = &kProcessorProbe;

} // namespace

// Holds a copy of the traps until ZD_InstallMathSet runs, so an early call ends the process with a
// message instead of jumping through an empty pointer.
ZD_MATH_TABLE zdMath = kTrapTable;

void ZD_SetCpuProbe(const ZD_CPU_PROBE* probe) {
    g_probe = probe ? probe : &kProcessorProbe;
}

uint32_t ZD_DetectCPU() {
    uint32_t regs[4];
    // Level 0 puts the highest standard level in eax and the vendor string in ebx, edx, ecx. A
    // probe that cannot identify the processor gives the word 0.
    if (!g_probe->identify(0, regs)) return 0;
    uint32_t word = ZD_CPU_IDENTIFY;
    char vendor[13];
    // The vendor bytes come from ebx, edx, ecx in that order. The terminator lets strcmp compare
    // them below.
    memcpy(vendor, &regs[1], 4);
    memcpy(vendor + 4, &regs[3], 4);
    memcpy(vendor + 8, &regs[2], 4);
    vendor[12] = 0;
    if (regs[0] > 0) {
        word |= ZD_CPU_STANDARD_LEVELS;
        g_probe->identify(1, regs);
        // Saved now because the 0x80000000 query below overwrites regs.
        uint32_t signature = regs[0];
        uint32_t features = regs[3];
        if (features & (1u << 4)) word |= ZD_CPU_TSC;
        if (features & (1u << 23)) word |= ZD_CPU_MMX;
        if (features & (1u << 15)) word |= ZD_CPU_CMOV;
        if (features & (1u << 12)) word |= ZD_CPU_MTRR;
        // One feature bit sets both SSE bits; a failed trySSE later clears ZD_CPU_SSE only.
        if (features & (1u << 25)) word |= ZD_CPU_SSE_MMX | ZD_CPU_SSE;
        g_probe->identify(0x80000000u, regs);
        if (regs[0] > 0x80000000u) {
            word |= ZD_CPU_EXTENDED_LEVELS;
            g_probe->identify(0x80000001u, regs);
            uint32_t extended = regs[3];
            if (extended & (1u << 31)) word |= ZD_CPU_3DNOW;
            if (strcmp(vendor, "AuthenticAMD") == 0) {
                if (extended & (1u << 30)) word |= ZD_CPU_3DNOW_EXT;
                // On AuthenticAMD processors, extended bit 22 can also supply ZD_CPU_SSE_MMX when
                // leaf 1 bit 25 did not.
                if (!(word & ZD_CPU_SSE_MMX) && (extended & (1u << 22))) word |= ZD_CPU_SSE_MMX;
                // The low 12 bits of the signature are tested against a half-open range: 0x58C
                // sets ZD_CPU_K6_2, while 0x600 does not.
                uint32_t model = signature & 0xFFF;
                if (model >= 0x588 && model < 0x600) word |= ZD_CPU_K6_2;
            }
        }
    }
    // SSE present but not enabled by the system: only the "usable" bit goes.
    if ((word & ZD_CPU_SSE) && !g_probe->trySSE()) word &= ~(uint32_t)ZD_CPU_SSE;
    return word;
}

void ZD_InstallMathSet(bool use3DNow) {
    // Copies all 25 slots of the chosen set by value. Both sets are const, so zdMath is the only
    // table that ever changes.
    zdMath = use3DNow ? zdMathSet3DNow : zdMathSetX87;
}

void ZD_ResetMathTable() {
    zdMath = kTrapTable;
}

int32_t ZD_FixedDiv(int32_t a, int32_t b) {
    // Magnitudes below 4096 are raised to ±4096, which also keeps b = 0 from dividing by zero. For
    // example, a = 65536 with b = 0 gives 65536 × 65536 / 4096 = 1048576.
    if (b >= 0 && b < 4096) {
        b = 4096;
    } else if (b < 0 && b > -4096) {
        b = -4096;
    }
    // The product is formed in 64 bits so a × 65536 cannot overflow, and the division truncates
    // toward zero. For example, a = 196608 and b = 131072 give 98304, which is 3.0 / 2.0 = 1.5 in
    // 16.16.
    int64_t quotient = ((int64_t)a * 65536) / b;
    // Quotients beyond 32 bits (|a| of 2^27 and more) saturate.
    if (quotient > INT32_MAX) return INT32_MAX;
    if (quotient < INT32_MIN) return INT32_MIN;
    return (int32_t)quotient;
}

// The vertex-shader interpreter. A shader is decoded once, when it is created, into a compact
// list of ops over register slots; a run executes the list over a block of vertices whose
// registers are laid out component by component (kVsBlock floats each), so every op is a
// short loop the compiler turns into SIMD code and nothing is parsed at draw time.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/d3d8/shader_decode.h"

// Vertices per run.
constexpr int kVsBlock = 32;

// Register slots of the machine.
enum : int {
    ZD_VS_INPUT = 0,       // v0-v15
    ZD_VS_TEMP = 16,       // r0-r11
    ZD_VS_POSITION = 28,   // oPos
    ZD_VS_FOG = 29,        // oFog (x)
    ZD_VS_POINT_SIZE = 30, // oPts (x)
    ZD_VS_DIFFUSE = 31,    // oD0
    ZD_VS_SPECULAR = 32,   // oD1
    ZD_VS_TEX = 33,        // oT0-oT7
    ZD_VS_ADDRESS = 41,    // a0 (x)
    ZD_VS_GATHER = 42,     // 5 slots for constants read through a0
    ZD_VS_ALIAS = 47,      // results of ops whose destination is also a source
    ZD_VS_CONSTANT = 48,   // the constants the shader reads, broadcast
    ZD_VS_SLOTS = ZD_VS_CONSTANT + 96,
};

constexpr int kVsConstants = 96;

struct ZdVsMachine;
struct ZdVsOp;
typedef void (*ZdVsRoutine)(ZdVsMachine& m, const ZdVsOp& op);

// One op of a program: a routine and its operands.
struct ZdVsOp {
    ZdVsRoutine run;
    BYTE dst;  // slot
    BYTE mask; // components written
    BYTE src[3];
    BYTE swizzle[3][4];
    float sign[3];
    WORD constant; // the base constant of a read through a0
};

// A decoded vertex shader.
struct ZdVsProgram {
    std::vector<ZdVsOp> ops;
    std::vector<std::pair<BYTE, WORD>> constantSlots; // slot, constant register
    WORD inputMask = 0;                               // v registers the shader reads
    BYTE texCoordsWritten = 0;                        // oT registers the shader writes
    bool writesFog = false, writesPointSize = false, writesSpecular = false;
    std::vector<std::pair<WORD, std::array<float, 4>>> defs; // def c<n>, values
};

// The registers of a run.
struct alignas(64) ZdVsMachine {
    float reg[ZD_VS_SLOTS][4][kVsBlock];
    const float (*constants)[4]; // the device's 96 constants, for reads through a0
};

// Builds the program of decoded vertex-shader code.
void ZdBuildVsProgram(const ZdDecodedShader& code, ZdVsProgram* program);

// Prepares a machine for the draws of a program: constants broadcast, temporaries 0, inputs
// (0, 0, 0, 1), outputs at their defaults (position (0, 0, 0, 1), diffuse (1, 1, 1, 1),
// specular 0, fog and point size 1, texture coordinates (0, 0, 0, 1)).
void ZdBindVsProgram(const ZdVsProgram& program, const float (*constants)[4], ZdVsMachine* m);

// Runs the program over the block (every lane; lanes beyond the caller's vertices are ignored).
inline void ZdRunVsProgram(const ZdVsProgram& program, ZdVsMachine& m) {
    for (const ZdVsOp& op : program.ops) op.run(m, op);
}

// A machine on the heap (it is large).
std::unique_ptr<ZdVsMachine> ZdNewVsMachine();

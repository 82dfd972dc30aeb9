// The vertex-shader interpreter. A shader is decoded once, when it is created, into a compact
// list of ops. The ops work on a register file of rows of kVsBlock floats, one row per register
// component, so each op is a short loop over a block of vertices that the compiler turns into
// SIMD code; swizzles are resolved into row numbers and constants into values per component
// (filled once per draw), so nothing is parsed or looked up while vertices run.
#pragma once

#include <array>
#include <vector>

#include "platform/d3d8/pipeline/14_shader_decode.h"

// Vertices per run.
constexpr int kVsBlock = 64;
// Rows the interpreter keeps for itself: temporaries, a0, reads through a0, results of ops whose
// destination is also a source, and a row for outputs that are dropped.
constexpr int kVsScratchRows = 80;
constexpr int kVsConstants = 96;
constexpr BYTE kVsNoRow = 255;

// Where the shader's registers live in the register file (row numbers; a register's components
// are four consecutive rows).
struct ZdVsRowMap {
    int input;    // v0; vn at input + 4n
    int position; // oPos
    int diffuse;  // oD0
    int specular; // oD1 red, green, blue (its alpha is dropped)
    int fog;      // oFog (one row)
    int texCoord; // oT0; oTn at texCoord + 4n
    int scratch;  // kVsScratchRows rows
};

struct ZdVsContext;
struct ZdVsOp;
typedef void (*ZdVsRoutine)(const ZdVsContext& x, const ZdVsOp& op);

// One op: a routine and its operands.
struct ZdVsOp {
    ZdVsRoutine run;
    BYTE dst[4];    // row per component, kVsNoRow where the write mask is clear
    BYTE src[3][4]; // row per component, after the swizzle
    short value[3]; // constant sources: their entry in the value table; -1 for rows
    float sign[3];  // negation of row sources
    WORD constant;  // the base constant of a read through a0
};

// A constant source: the values of one constant register with its swizzle and negation.
struct ZdVsConstantSource {
    WORD number;
    BYTE swizzle[4];
    float sign;
};

// A decoded vertex shader.
struct ZdVsProgram {
    ZdVsRowMap rows;
    std::vector<ZdVsOp> ops;
    std::vector<ZdVsConstantSource> constantSources; // entries of the value table
    WORD inputsRead = 0;                             // v registers the shader reads
    BYTE positionWritten = 0, diffuseWritten = 0, specularWritten = 0, fogWritten = 0;
    BYTE texCoordWritten[8] = {}; // components the shader writes, per output register
    std::vector<std::pair<WORD, std::array<float, 4>>> defs; // def c<n>, values
};

// What a run reads besides the register file.
struct ZdVsContext {
    float (*reg)[kVsBlock];
    const float (*values)[4];    // the value table (ZdBindVsProgram)
    const float (*constants)[4]; // the 96 constant registers, for reads through a0
};

// Builds the program of decoded vertex-shader code for a register file laid out as `rows`.
void ZdBuildVsProgram(const ZdDecodedShader& code, const ZdVsRowMap& rows, ZdVsProgram* program);

// Prepares a draw: fills the value table from the constant registers (`values` takes
// program.constantSources.size() entries), and the rows the shader reads or leaves unwritten:
// temporaries 0; inputs not in `inputsFetched` (0, 0, 0, 1); outputs the shader does not write:
// position (0, 0, 0, 1), diffuse (1, 1, 1, 1), specular 0, fog 1, coordinates (0, 0, 0, 1).
void ZdBindVsProgram(const ZdVsProgram& program, const float (*constants)[4], WORD inputsFetched,
                     float (*reg)[kVsBlock], float (*values)[4]);

// Runs the program over the block (every lane; lanes beyond the caller's vertices are ignored).
inline void ZdRunVsProgram(const ZdVsProgram& program, const ZdVsContext& x) {
    for (const ZdVsOp& op : program.ops) op.run(x, op);
}

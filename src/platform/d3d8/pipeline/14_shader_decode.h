// Decoding of shader code (shader_code.h) for the device: every word is checked against the
// instruction table and the register files of the version, so the interpreters behind it run
// only instructions that exist, on registers that exist.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/d3d8/shader_code.h"

struct ZdShaderDest {
    BYTE type;
    WORD number;
    BYTE mask; // bit 0 x ... bit 3 w
    bool saturate;
    signed char shift; // -3 .. 3: the result is scaled by 2^shift
};

struct ZdShaderSource {
    BYTE type;
    WORD number;
    bool relative; // c[a0.x + number]
    BYTE swizzle[4];
    BYTE modifier; // D3DSPSM_xxx
};

// One instruction of a decoded shader.
struct ZdShaderOp {
    WORD opcode;
    bool coissue;
    bool hasDest;
    BYTE sourceCount;
    ZdShaderDest dest;
    ZdShaderSource src[3];
    float def[4]; // D3DSIO_DEF
};

struct ZdDecodedShader {
    DWORD version = 0;
    WORD versionBit = 0;
    std::vector<ZdShaderOp> ops;
    std::vector<DWORD> tokens; // the code as given, up to and with the end word
};

// The most words a shader may hold.
constexpr size_t kZdMaxShaderWords = 8192;

// Why code was refused: the instruction (counted from 0, comments left out) and what it does
// wrong.
struct ZdShaderProblem {
    size_t instruction = 0;
    const char* reason = nullptr;
};

// The rules an instruction's words keep for the device to take them, one set for the device's
// decoder and the shader assembler: each gives the rule broken, as what the instruction does
// wrong ("cannot write that register"), or null. A co-issued ('+')
// instruction (`first`: no instruction before it); the destination of an instruction of the
// table row; its source `index`.
const char* ZdShaderCoissueProblem(const ZdShaderInstruction& row, WORD versionBit, bool first);
const char* ZdShaderDestProblem(const ZdShaderInstruction& row, WORD versionBit,
                                const ZdShaderDest& d);
const char* ZdShaderSourceProblem(const ZdShaderInstruction& row, int index, WORD versionBit,
                                  const ZdShaderSource& s);

// Decodes a vertex (`vertex`) or pixel shader whose version is at most `maxVersion` (a caps
// version word). The code ends at its first end word; no word past it is read. False for code
// the device refuses: an unknown or too high version, unknown instructions, wrong parameter
// counts, an instruction or comment running into the end word, registers that do not exist or
// cannot be used where they stand, or no end word within kZdMaxShaderWords; `problem`, when
// given, then says which instruction and why.
bool ZdDecodeShader(const DWORD* code, bool vertex, DWORD maxVersion, ZdDecodedShader* out,
                    ZdShaderProblem* problem = nullptr);

// Shader code: the token stream that our assembler (D3DXAssembleShader) writes and that the
// device's CreateVertexShader and CreatePixelShader take, with the instruction table both sides
// share. Opcodes, register types and modifier codes are Direct3D 8's published numbers; the
// layout of the words is ours:
//
//   word 0       version: D3DVS_VERSION(1, 0 or 1) or D3DPS_VERSION(1, 0 to 4)
//   then         instructions, each an instruction word followed by its parameter words
//   last word    D3DSIO_END (0x0000FFFF)
//
//   instruction word   bits 0-15 opcode; bits 24-27 number of parameter words that follow;
//                      bit 30 co-issue (pixel shaders: paired with the previous instruction)
//   destination word   bit 31 set; bits 0-10 register number; bits 16-19 write mask (x, y, z,
//                      w); bit 20 saturate; bits 24-27 result shift, a signed 4-bit count
//                      (1 = x2, 2 = x4, 3 = x8, 15 = d2, 14 = d4, 13 = d8); bits 28-30 type
//   source word        bit 31 set; bits 0-10 register number; bit 13 relative to a0.x;
//                      bits 16-23 swizzle (2 bits per component, x first); bits 24-27
//                      modifier; bits 28-30 type
//
// `def` has a destination word and four float words; `phase` has no parameters. Matrix macros
// (m4x4 ...) stay single instructions. A comment word (0xFFFE, word count in bits 16-30) may
// appear between instructions and is skipped.
#pragma once

#include "platform/d3d8/d3d8types.h"

enum : WORD {
    D3DSIO_NOP = 0,
    D3DSIO_MOV = 1,
    D3DSIO_ADD = 2,
    D3DSIO_SUB = 3,
    D3DSIO_MAD = 4,
    D3DSIO_MUL = 5,
    D3DSIO_RCP = 6,
    D3DSIO_RSQ = 7,
    D3DSIO_DP3 = 8,
    D3DSIO_DP4 = 9,
    D3DSIO_MIN = 10,
    D3DSIO_MAX = 11,
    D3DSIO_SLT = 12,
    D3DSIO_SGE = 13,
    D3DSIO_EXP = 14,
    D3DSIO_LOG = 15,
    D3DSIO_LIT = 16,
    D3DSIO_DST = 17,
    D3DSIO_LRP = 18,
    D3DSIO_FRC = 19,
    D3DSIO_M4x4 = 20,
    D3DSIO_M4x3 = 21,
    D3DSIO_M3x4 = 22,
    D3DSIO_M3x3 = 23,
    D3DSIO_M3x2 = 24,
    D3DSIO_TEXCOORD = 64,
    D3DSIO_TEXKILL = 65,
    D3DSIO_TEX = 66,
    D3DSIO_TEXBEM = 67,
    D3DSIO_TEXBEML = 68,
    D3DSIO_TEXREG2AR = 69,
    D3DSIO_TEXREG2GB = 70,
    D3DSIO_TEXM3x2PAD = 71,
    D3DSIO_TEXM3x2TEX = 72,
    D3DSIO_TEXM3x3PAD = 73,
    D3DSIO_TEXM3x3TEX = 74,
    D3DSIO_TEXM3x3SPEC = 76,
    D3DSIO_TEXM3x3VSPEC = 77,
    D3DSIO_EXPP = 78,
    D3DSIO_LOGP = 79,
    D3DSIO_CND = 80,
    D3DSIO_DEF = 81,
    D3DSIO_TEXREG2RGB = 82,
    D3DSIO_TEXDP3TEX = 83,
    D3DSIO_TEXM3x2DEPTH = 84,
    D3DSIO_TEXDP3 = 85,
    D3DSIO_TEXM3x3 = 86,
    D3DSIO_TEXDEPTH = 87,
    D3DSIO_CMP = 88,
    D3DSIO_BEM = 89,
    D3DSIO_PHASE = 0xFFFD,
    D3DSIO_COMMENT = 0xFFFE,
    D3DSIO_END = 0xFFFF,
};

// Instruction word.
#define D3DSI_OPCODE_MASK 0x0000FFFF
#define D3DSI_COISSUE 0x40000000
constexpr int kZdShaderLengthShift = 24;
constexpr DWORD kZdShaderLengthMask = 0x0F000000;

// Parameter words.
#define D3DSP_REGNUM_MASK 0x000007FF
#define D3DSP_WRITEMASK_0 0x00010000
#define D3DSP_WRITEMASK_1 0x00020000
#define D3DSP_WRITEMASK_2 0x00040000
#define D3DSP_WRITEMASK_3 0x00080000
#define D3DSP_WRITEMASK_ALL 0x000F0000
#define D3DSPDM_SATURATE 0x00100000
#define D3DSP_DSTSHIFT_SHIFT 24
#define D3DSP_DSTSHIFT_MASK 0x0F000000
#define D3DSP_REGTYPE_SHIFT 28
#define D3DSP_REGTYPE_MASK 0x70000000
#define D3DVS_ADDRMODE_RELATIVE 0x00002000
#define D3DSP_SWIZZLE_SHIFT 16
#define D3DSP_SWIZZLE_MASK 0x00FF0000
#define D3DSP_NOSWIZZLE 0x00E40000
#define D3DSP_SRCMOD_SHIFT 24
#define D3DSP_SRCMOD_MASK 0x0F000000

// Register types.
enum : BYTE {
    D3DSPR_TEMP = 0,
    D3DSPR_INPUT = 1,
    D3DSPR_CONST = 2,
    D3DSPR_ADDR = 3,
    D3DSPR_TEXTURE = 3,
    D3DSPR_RASTOUT = 4,
    D3DSPR_ATTROUT = 5,
    D3DSPR_TEXCRDOUT = 6,
};

// Registers of the RASTOUT type.
enum : BYTE { D3DSRO_POSITION = 0, D3DSRO_FOG = 1, D3DSRO_POINT_SIZE = 2 };

// Source modifiers.
enum : BYTE {
    D3DSPSM_NONE = 0,
    D3DSPSM_NEG = 1,
    D3DSPSM_BIAS = 2,
    D3DSPSM_BIASNEG = 3,
    D3DSPSM_SIGN = 4,
    D3DSPSM_SIGNNEG = 5,
    D3DSPSM_COMP = 6,
    D3DSPSM_X2 = 7,
    D3DSPSM_X2NEG = 8,
    D3DSPSM_DZ = 9,
    D3DSPSM_DW = 10,
};

// The shader versions, one bit each, for the instruction table.
enum : WORD {
    ZD_VS_10 = 1 << 0,
    ZD_VS_11 = 1 << 1,
    ZD_PS_10 = 1 << 2,
    ZD_PS_11 = 1 << 3,
    ZD_PS_12 = 1 << 4,
    ZD_PS_13 = 1 << 5,
    ZD_PS_14 = 1 << 6,
    ZD_VS_ALL = ZD_VS_10 | ZD_VS_11,
    ZD_PS_13_AND_BELOW = ZD_PS_10 | ZD_PS_11 | ZD_PS_12 | ZD_PS_13,
    ZD_PS_ALL = ZD_PS_13_AND_BELOW | ZD_PS_14,
};

// What an instruction is: arithmetic, texture addressing, a constant definition or the phase
// marker of ps.1.4.
enum ZdShaderClass : BYTE { ZD_SHADER_ARITH, ZD_SHADER_TEX, ZD_SHADER_DEF, ZD_SHADER_PHASE };

// One row of the instruction table.
struct ZdShaderInstruction {
    const char* name; // mnemonic
    WORD opcode;
    bool dest;    // takes a destination register
    BYTE sources; // number of source registers
    ZdShaderClass kind;
    WORD versions; // ZD_VS_xx / ZD_PS_xx bits where the instruction exists
    BYTE slots;    // instruction slots it takes in a vertex shader
};

// The version bit of a version word (ZD_VS_10 ...), or 0 for a version we do not know.
WORD ZdShaderVersionBit(DWORD version);
// True for a vertex-shader version word.
inline bool ZdIsVertexShaderVersion(DWORD version) {
    return (version & 0xFFFF0000) == 0xFFFE0000;
}
// The row for a mnemonic (any case) that exists in some version, or null. `versionBit` picks
// among rows of one name (none share a name today) and may be 0 for any.
const ZdShaderInstruction* ZdFindShaderInstruction(const char* name, WORD versionBit);
// The row for an opcode in a version, or null when the version has no such instruction.
const ZdShaderInstruction* ZdShaderInstructionOf(WORD opcode, WORD versionBit);

// Register files of a shader version: how many registers of a type exist and how they may be
// used.
struct ZdShaderRegisterFile {
    int count;     // 0: the type does not exist in this version
    bool readable; // may be a source
    bool writable; // may be a destination
};
ZdShaderRegisterFile ZdShaderRegisters(WORD versionBit, int type);

// Packing helpers for the assembler and for tests.
inline DWORD ZdShaderInstructionWord(WORD opcode, int parameterWords, bool coissue = false) {
    return (DWORD)opcode | ((DWORD)parameterWords << kZdShaderLengthShift) |
           (coissue ? (DWORD)D3DSI_COISSUE : 0u);
}
inline DWORD ZdShaderDestWord(int type, int number, DWORD mask = D3DSP_WRITEMASK_ALL,
                              bool saturate = false, int shift = 0) {
    return 0x80000000u | ((DWORD)type << D3DSP_REGTYPE_SHIFT) |
           ((DWORD)number & D3DSP_REGNUM_MASK) | (mask & D3DSP_WRITEMASK_ALL) |
           (saturate ? (DWORD)D3DSPDM_SATURATE : 0u) |
           (((DWORD)shift & 15u) << D3DSP_DSTSHIFT_SHIFT);
}
inline DWORD ZdShaderSourceWord(int type, int number, DWORD swizzle = D3DSP_NOSWIZZLE,
                                int modifier = D3DSPSM_NONE, bool relative = false) {
    return 0x80000000u | ((DWORD)type << D3DSP_REGTYPE_SHIFT) |
           ((DWORD)number & D3DSP_REGNUM_MASK) | (swizzle & D3DSP_SWIZZLE_MASK) |
           ((DWORD)modifier << D3DSP_SRCMOD_SHIFT) |
           (relative ? (DWORD)D3DVS_ADDRMODE_RELATIVE : 0u);
}
// Swizzle bits from four component indices (0 = x ... 3 = w).
constexpr DWORD ZdShaderSwizzle(int x, int y, int z, int w) {
    return (DWORD)(x | y << 2 | z << 4 | w << 6) << D3DSP_SWIZZLE_SHIFT;
}

// The shader instruction table and the register files of each shader version.
#include "platform/d3d8/shader_code.h"

#include <strings.h>

namespace {

// Each mask is an OR of the one-bit version flags, so a row's `versions` field can be tested
// against a single version bit with `&`.
constexpr WORD kVs = ZD_VS_ALL;
constexpr WORD kPs = ZD_PS_ALL;
constexpr WORD kPs13 = ZD_PS_13_AND_BELOW;
// kPs12Up covers pixel versions 1.2 to 1.4, and kPs12To13 covers only 1.2 and 1.3.
constexpr WORD kPs12Up = ZD_PS_12 | ZD_PS_13 | ZD_PS_14;
constexpr WORD kPs12To13 = ZD_PS_12 | ZD_PS_13;

constexpr ZdShaderClass A = ZD_SHADER_ARITH, T = ZD_SHADER_TEX;

// Row fields are name, opcode, dest, sources, kind, versions and slots. texcoord/texcrd and
// tex/texld share an opcode, and their version masks (kPs13 against ZD_PS_14) do not overlap. An
// opcode lookup in one version therefore finds one row, and the 1.4 forms take one source where
// the older forms take none. def and phase take 0 slots.
constexpr ZdShaderInstruction kInstructions[] = {
    {"nop", D3DSIO_NOP, false, 0, A, kVs | kPs, 1},
    {"mov", D3DSIO_MOV, true, 1, A, kVs | kPs, 1},
    {"add", D3DSIO_ADD, true, 2, A, kVs | kPs, 1},
    {"sub", D3DSIO_SUB, true, 2, A, kVs | kPs, 1},
    {"mad", D3DSIO_MAD, true, 3, A, kVs | kPs, 1},
    {"mul", D3DSIO_MUL, true, 2, A, kVs | kPs, 1},
    {"rcp", D3DSIO_RCP, true, 1, A, kVs, 1},
    {"rsq", D3DSIO_RSQ, true, 1, A, kVs, 1},
    {"dp3", D3DSIO_DP3, true, 2, A, kVs | kPs, 1},
    {"dp4", D3DSIO_DP4, true, 2, A, kVs | kPs12Up, 1},
    {"min", D3DSIO_MIN, true, 2, A, kVs, 1},
    {"max", D3DSIO_MAX, true, 2, A, kVs, 1},
    {"slt", D3DSIO_SLT, true, 2, A, kVs, 1},
    {"sge", D3DSIO_SGE, true, 2, A, kVs, 1},
    {"exp", D3DSIO_EXP, true, 1, A, kVs, 1},
    {"log", D3DSIO_LOG, true, 1, A, kVs, 1},
    {"lit", D3DSIO_LIT, true, 1, A, kVs, 1},
    {"dst", D3DSIO_DST, true, 2, A, kVs, 1},
    {"lrp", D3DSIO_LRP, true, 3, A, kPs, 1},
    {"frc", D3DSIO_FRC, true, 1, A, kVs, 1},
    {"m4x4", D3DSIO_M4x4, true, 2, A, kVs, 4},
    {"m4x3", D3DSIO_M4x3, true, 2, A, kVs, 3},
    {"m3x4", D3DSIO_M3x4, true, 2, A, kVs, 4},
    {"m3x3", D3DSIO_M3x3, true, 2, A, kVs, 3},
    {"m3x2", D3DSIO_M3x2, true, 2, A, kVs, 2},
    {"expp", D3DSIO_EXPP, true, 1, A, kVs, 1},
    {"logp", D3DSIO_LOGP, true, 1, A, kVs, 1},
    {"cnd", D3DSIO_CND, true, 3, A, kPs, 1},
    {"cmp", D3DSIO_CMP, true, 3, A, kPs12Up, 1},
    {"bem", D3DSIO_BEM, true, 2, A, ZD_PS_14, 1},
    {"def", D3DSIO_DEF, true, 0, ZD_SHADER_DEF, kVs | kPs, 0},
    {"phase", D3DSIO_PHASE, false, 0, ZD_SHADER_PHASE, ZD_PS_14, 0},
    {"texcoord", D3DSIO_TEXCOORD, true, 0, T, kPs13, 1},
    {"texcrd", D3DSIO_TEXCOORD, true, 1, T, ZD_PS_14, 1},
    {"texkill", D3DSIO_TEXKILL, true, 0, T, kPs, 1},
    {"tex", D3DSIO_TEX, true, 0, T, kPs13, 1},
    {"texld", D3DSIO_TEX, true, 1, T, ZD_PS_14, 1},
    {"texbem", D3DSIO_TEXBEM, true, 1, T, kPs13, 1},
    {"texbeml", D3DSIO_TEXBEML, true, 1, T, kPs13, 1},
    {"texreg2ar", D3DSIO_TEXREG2AR, true, 1, T, kPs13, 1},
    {"texreg2gb", D3DSIO_TEXREG2GB, true, 1, T, kPs13, 1},
    {"texreg2rgb", D3DSIO_TEXREG2RGB, true, 1, T, kPs12To13, 1},
    {"texm3x2pad", D3DSIO_TEXM3x2PAD, true, 1, T, kPs13, 1},
    {"texm3x2tex", D3DSIO_TEXM3x2TEX, true, 1, T, kPs13, 1},
    {"texm3x2depth", D3DSIO_TEXM3x2DEPTH, true, 1, T, ZD_PS_13, 1},
    {"texm3x3pad", D3DSIO_TEXM3x3PAD, true, 1, T, kPs13, 1},
    {"texm3x3tex", D3DSIO_TEXM3x3TEX, true, 1, T, kPs13, 1},
    {"texm3x3spec", D3DSIO_TEXM3x3SPEC, true, 2, T, kPs13, 1},
    {"texm3x3vspec", D3DSIO_TEXM3x3VSPEC, true, 1, T, kPs13, 1},
    {"texm3x3", D3DSIO_TEXM3x3, true, 1, T, kPs12To13, 1},
    {"texdp3", D3DSIO_TEXDP3, true, 1, T, kPs12To13, 1},
    {"texdp3tex", D3DSIO_TEXDP3TEX, true, 1, T, kPs12To13, 1},
    {"texdepth", D3DSIO_TEXDEPTH, true, 0, T, ZD_PS_14, 1},
};

} // namespace

// Only the seven listed version words map to a bit; any other word returns 0. With 0,
// ZdShaderInstructionOf finds nothing, while ZdFindShaderInstruction treats 0 as "any version".
WORD ZdShaderVersionBit(DWORD version) {
    switch (version) {
    case D3DVS_VERSION(1, 0):
        return ZD_VS_10;
    case D3DVS_VERSION(1, 1):
        return ZD_VS_11;
    case D3DPS_VERSION(1, 0):
        return ZD_PS_10;
    case D3DPS_VERSION(1, 1):
        return ZD_PS_11;
    case D3DPS_VERSION(1, 2):
        return ZD_PS_12;
    case D3DPS_VERSION(1, 3):
        return ZD_PS_13;
    case D3DPS_VERSION(1, 4):
        return ZD_PS_14;
    default:
        return 0;
    }
}

// A linear scan, case-insensitive, where the first matching row wins. For example, "TEXLD" with
// ZD_PS_13 fails because that row is ZD_PS_14 only, and the result is null.
const ZdShaderInstruction* ZdFindShaderInstruction(const char* name, WORD versionBit) {
    for (const ZdShaderInstruction& row : kInstructions)
        if (strcasecmp(row.name, name) == 0 && (versionBit == 0 || (row.versions & versionBit)))
            return &row;
    return nullptr;
}

// Unlike the name lookup, a versionBit of 0 matches no row. D3DSIO_TEX with ZD_PS_14 skips "tex"
// (kPs13) and returns "texld".
const ZdShaderInstruction* ZdShaderInstructionOf(WORD opcode, WORD versionBit) {
    for (const ZdShaderInstruction& row : kInstructions)
        if (row.opcode == opcode && (row.versions & versionBit)) return &row;
    return nullptr;
}

ZdShaderRegisterFile ZdShaderRegisters(WORD versionBit, int type) {
    // Any vertex bit selects the vertex files. Register type 3 means the address register here but
    // the texture register in the pixel branch, because D3DSPR_ADDR and D3DSPR_TEXTURE share the
    // value.
    if (versionBit & ZD_VS_ALL) {
        switch (type) {
        case D3DSPR_TEMP:
            return {12, true, true};
        case D3DSPR_INPUT:
            return {16, true, false};
        case D3DSPR_CONST:
            return {96, true, false};
        case D3DSPR_ADDR:
            return {1, false, true};
        case D3DSPR_RASTOUT:
            return {3, false, true};
        case D3DSPR_ATTROUT:
            return {2, false, true};
        case D3DSPR_TEXCRDOUT:
            return {8, false, true};
        // Any type not listed gets count 0, which callers read as "does not exist in this
        // version".
        default:
            return {0, false, false};
        }
    }
    // Only the exact ZD_PS_14 bit counts as 1.4; a mask holding several bits gets the smaller
    // files below.
    const bool ps14 = versionBit == ZD_PS_14;
    switch (type) {
    case D3DSPR_TEMP:
        return {ps14 ? 6 : 2, true, true};
    case D3DSPR_INPUT:
        return {2, true, false};
    case D3DSPR_CONST:
        return {8, true, false};
    case D3DSPR_TEXTURE:
        // Below 1.4, t registers are written by the texture instructions and also read. In 1.4
        // they are read-only coordinates, six of them.
        return {ps14 ? 6 : 4, true, !ps14};
    default:
        return {0, false, false};
    }
}

// Decoding and checking of shader code for the device.
#include "platform/d3d8/pipeline/14_shader_decode.h"

#include <cstring>

namespace {

// Bits of a destination word that carry nothing (besides bit 31, which is set).
constexpr DWORD kDestUnused = 0x0000F800u | 0x00E00000u;
// Source-word bits that must be clear; ReadSourceWord refuses a word with any of them set.
constexpr DWORD kSourceUnused = 0x0000D800u;
// Instruction-word bits that must be clear, checked in ZdDecodeShader once the opcode has been
// looked up.
constexpr DWORD kInstructionUnused = 0xB0FF0000u;

bool IsPixelTexture(const ZdShaderInstruction& row) {
    return row.kind == ZD_SHADER_TEX;
}

// Notes why the code is refused and at which instruction; returns false.
bool Refuse(ZdShaderProblem* problem, size_t instruction, const char* reason) {
    // problem may be null, in which case only false is returned.
    if (problem) {
        problem->instruction = instruction;
        problem->reason = reason;
    }
    return false;
}

// The fields of a destination word; false for bits that must be clear or a mask of nothing.
bool ReadDestWord(DWORD w, ZdShaderDest* d) {
    // Bit 31 must be set and the unused bits clear. Relative addressing is refused here because
    // destinations are never addressed through a0.
    if (!(w & 0x80000000u) || (w & kDestUnused) || (w & D3DVS_ADDRMODE_RELATIVE)) return false;
    d->type = (BYTE)((w & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT);
    d->number = (WORD)(w & D3DSP_REGNUM_MASK);
    d->mask = (BYTE)((w & D3DSP_WRITEMASK_ALL) >> 16);
    d->saturate = (w & D3DSPDM_SATURATE) != 0;
    int shift = (int)((w & D3DSP_DSTSHIFT_MASK) >> D3DSP_DSTSHIFT_SHIFT);
    // The shift field is a 4-bit signed value, so 8 to 15 stand for -8 to -1. For example, 15
    // gives -1 (_d2) and 1 gives +1 (_x2). ZdShaderDestProblem then allows only -3 to 3.
    d->shift = (signed char)(shift >= 8 ? shift - 16 : shift);
    // A write mask of 0 writes nothing and is refused.
    return d->mask != 0;
}

// The fields of a source word; false for bits that must be clear.
bool ReadSourceWord(DWORD w, ZdShaderSource* s) {
    if (!(w & 0x80000000u) || (w & kSourceUnused)) return false;
    s->type = (BYTE)((w & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT);
    s->number = (WORD)(w & D3DSP_REGNUM_MASK);
    s->relative = (w & D3DVS_ADDRMODE_RELATIVE) != 0;
    DWORD swizzle = (w & D3DSP_SWIZZLE_MASK) >> D3DSP_SWIZZLE_SHIFT;
    // Each component takes two bits: component c reads input component (swizzle >> 2c) & 3. For
    // example, a field of 0xE4 gives 0, 1, 2, 3, so each component reads itself.
    for (int c = 0; c < 4; ++c) s->swizzle[c] = (BYTE)((swizzle >> (2 * c)) & 3);
    s->modifier = (BYTE)((w & D3DSP_SRCMOD_MASK) >> D3DSP_SRCMOD_SHIFT);
    return true;
}

} // namespace

const char* ZdShaderCoissueProblem(const ZdShaderInstruction& row, WORD versionBit,
                                   bool first) {
    // The checks run in this order: vertex shaders, then non-arithmetic instructions, then the
    // first instruction decoded. first is true when nothing has been decoded yet, so there is no
    // earlier instruction to pair with.
    if (versionBit & ZD_VS_ALL) return "cannot be co-issued ('+'): co-issue exists only in pixel shaders";
    if (row.kind != ZD_SHADER_ARITH) return "cannot be co-issued ('+'): only arithmetic instructions pair";
    if (first) return "cannot be co-issued ('+'): '+' pairs an arithmetic instruction with the "
                  "arithmetic one before it";
    return nullptr;
}

const char* ZdShaderDestProblem(const ZdShaderInstruction& row, WORD versionBit,
                                const ZdShaderDest& d) {
    const bool vertex = (versionBit & ZD_VS_ALL) != 0;
    // Vertex destinations take neither _sat nor a shift. Pixel destinations have their shift range
    // checked next.
    if (vertex && (d.saturate || d.shift != 0))
        return "takes no result modifier (_sat, _x2 and the like) in a vertex shader";
    if (d.shift < -3 || d.shift > 3) return "scales its result by _x2, _x4, _x8, _d2, _d4 or _d8 only";
    ZdShaderRegisterFile file = ZdShaderRegisters(versionBit, d.type);
    if (d.number >= file.count) return "writes a register that does not exist";
    // def returns here, before the writable test at the end. Its destination is therefore judged
    // only by being a constant register written in all four components.
    if (row.opcode == D3DSIO_DEF)
        return d.type == D3DSPR_CONST && d.mask == 0xF ? nullptr
                                                       : "sets a whole constant register";
    if (row.opcode == D3DSIO_TEXKILL) {
        // texkill accepts any texture register, and in version 1.4 a temporary register as well.
        if (d.type == D3DSPR_TEXTURE || (versionBit == ZD_PS_14 && d.type == D3DSPR_TEMP))
            return nullptr;
        return versionBit == ZD_PS_14 ? "takes a texture or temporary register"
                                      : "takes a texture register";
    }
    // For pixel texture instructions, version 1.4 writes temporary registers and earlier versions
    // write texture registers. The 3x2 and 3x3 matrix forms also refuse the lowest one or two
    // register numbers.
    if (!vertex && IsPixelTexture(row)) {
        // The interpreter takes the texture stage from the destination register.
        if (versionBit == ZD_PS_14 && d.type != D3DSPR_TEMP)
            return "writes a temporary register (r0 to r5)";
        if (versionBit != ZD_PS_14 && d.type != D3DSPR_TEXTURE)
            return "writes a texture register (t0 to t3)";
        switch (row.opcode) {
        case D3DSIO_TEXM3x2TEX:
        case D3DSIO_TEXM3x2DEPTH:
            if (d.number < 1) return "writes t1 or above";
            break;
        case D3DSIO_TEXM3x3TEX:
        case D3DSIO_TEXM3x3SPEC:
        case D3DSIO_TEXM3x3VSPEC:
        case D3DSIO_TEXM3x3:
            if (d.number < 2) return "writes t2 or above";
            break;
        default:
            break;
        }
    }
    if (!vertex && row.opcode == D3DSIO_BEM && d.type != D3DSPR_TEMP)
        return "writes a temporary register";
    if (!file.writable) return "cannot write that register";
    // In a vertex shader a0 is written only by mov with mask 1, which is the x component alone.
    if (vertex && d.type == D3DSPR_ADDR && (row.opcode != D3DSIO_MOV || d.mask != 1))
        return "cannot write a0 so: a0 is written only as a0.x by \"mov\"";
    return nullptr;
}

const char* ZdShaderSourceProblem(const ZdShaderInstruction& row, int index, WORD versionBit,
                                  const ZdShaderSource& s) {
    const bool vertex = (versionBit & ZD_VS_ALL) != 0;
    // The order is: readable and present, then relative addressing, then modifiers. A vertex
    // source stops after the modifier test.
    ZdShaderRegisterFile file = ZdShaderRegisters(versionBit, s.type);
    if (!file.readable) return "cannot read that register";
    if (s.number >= file.count) return "reads a register that does not exist";
    // Relative addressing through a0 is accepted only on a vertex shader's constant registers.
    if (s.relative && (!vertex || s.type != D3DSPR_CONST))
        return "addresses through a0 only a vertex shader's constant registers";
    if (vertex)
        return s.modifier == D3DSPSM_NONE || s.modifier == D3DSPSM_NEG
                   ? nullptr
                   : "takes no source modifier but '-' in a vertex shader";
    // Pixel source modifiers are numbered up to D3DSPSM_DW, and anything above that is unknown.
    if (s.modifier > D3DSPSM_DW) return "takes an unknown source modifier";
    // coordinates marks a version 1.4 texture instruction, the only place _dz and _dw are
    // accepted.
    const bool coordinates = IsPixelTexture(row) && versionBit == ZD_PS_14;
    if ((s.modifier == D3DSPSM_DZ || s.modifier == D3DSPSM_DW) && !coordinates)
        return "cannot take _dz or _dw: _dz and _dw apply only to texld and texcrd sources";
    if (IsPixelTexture(row)) {
        if (coordinates)
            return s.type == D3DSPR_TEXTURE || s.type == D3DSPR_TEMP
                       ? nullptr
                       : "reads a texture or temporary register";
        // The second source (index 1) of texm3x3spec must be a constant register. Every other
        // source of a texture instruction before 1.4 must be a texture register.
        if (row.opcode == D3DSIO_TEXM3x3SPEC && index == 1)
            return s.type == D3DSPR_CONST ? nullptr
                                          : "reads a constant register as its second source";
        return s.type == D3DSPR_TEXTURE ? nullptr
                                        : "reads a texture register";
    }
    // Pixel arithmetic sources pass once they are readable and present.
    return nullptr;
}

bool ZdDecodeShader(const DWORD* code, bool vertex, DWORD maxVersion, ZdDecodedShader* out,
                    ZdShaderProblem* problem) {
    // Refusals give the count of instructions decoded so far, so header problems report 0.
    if (!code || !out) return Refuse(problem, 0, "is no code");
    const DWORD version = code[0];
    // The upper 16 bits must equal maxVersion's. Below, the lower 16 bits must not exceed
    // maxVersion's, and a versionBit of 0 marks a version the tables do not know.
    if (ZdIsVertexShaderVersion(version) != vertex || (version >> 16) != (maxVersion >> 16))
        return Refuse(problem, 0, "is not of the shader kind asked for");
    const WORD versionBit = ZdShaderVersionBit(version);
    if (versionBit == 0 || (version & 0xFFFF) > (maxVersion & 0xFFFF))
        return Refuse(problem, 0, "has a version the device does not run");
    // The calls that take code take no length, as Direct3D's do: the code ends at its first end
    // word, the one bound the caller's words give, and nothing past it is read. An instruction or
    // a comment whose words would run over it is refused.
    size_t end = 1;
    while (end < kZdMaxShaderWords && code[end] != D3DSIO_END) ++end;
    // If no end word appears within kZdMaxShaderWords words, the code is refused without reading
    // further. The scan does not skip comments, so a comment word equal to the end word cuts the
    // code there, and that comment is then refused as running past the end.
    if (end >= kZdMaxShaderWords) return Refuse(problem, 0, "has no end word");
    // The shader is built in a local, so *out changes only when the whole code passes.
    ZdDecodedShader shader;
    shader.version = version;
    shader.versionBit = versionBit;
    size_t i = 1;
    size_t instruction = 0; // counts instructions, comments left out
    while (i < end) {
        const DWORD word = code[i++];
        const WORD opcode = (WORD)(word & D3DSI_OPCODE_MASK);
        if (opcode == D3DSIO_COMMENT) {
            // The comment's length in words is in bits 16 to 30. Its words are skipped unread, and
            // it is not counted as an instruction.
            const size_t length = (word >> 16) & 0x7FFF;
            if (length > end - i) return Refuse(problem, instruction, "runs a comment past the end of the code");
            i += length;
            continue;
        }
        const ZdShaderInstruction* row = ZdShaderInstructionOf(opcode, versionBit);
        if (!row) return Refuse(problem, instruction, "is no instruction of this version");
        if (word & kInstructionUnused)
            return Refuse(problem, instruction, "has unknown bits set in its instruction word");
        const int parameters = (int)((word & kZdShaderLengthMask) >> kZdShaderLengthShift);
        // def carries a destination and four value words, 5 in all; every other instruction has
        // one word for a destination plus one per source. Both the count and the words left before
        // end are checked, so the reads below stay before the end word.
        const int expected = row->kind == ZD_SHADER_DEF ? 5 : (row->dest ? 1 : 0) + row->sources;
        if (parameters != expected || (size_t)parameters > end - i)
            return Refuse(problem, instruction, "has the wrong number of words");
        ZdShaderOp op;
        // Zeroed so that fields an instruction lacks, such as def values or unused sources, hold
        // 0.
        memset(&op, 0, sizeof op);
        op.opcode = opcode;
        op.coissue = (word & D3DSI_COISSUE) != 0;
        if (op.coissue) {
            // first is true for the first instruction decoded, which has nothing before it to pair
            // with.
            if (const char* why = ZdShaderCoissueProblem(*row, versionBit, shader.ops.empty()))
                return Refuse(problem, instruction, why);
        }
        op.hasDest = row->dest;
        op.sourceCount = row->sources;
        if (row->dest) {
            if (!ReadDestWord(code[i++], &op.dest))
                return Refuse(problem, instruction, "has a malformed destination word");
            if (const char* why = ZdShaderDestProblem(*row, versionBit, op.dest))
                return Refuse(problem, instruction, why);
        }
        if (row->kind == ZD_SHADER_DEF) {
            // The four value words are copied raw, exactly as they stand in the code.
            memcpy(op.def, &code[i], sizeof op.def);
            i += 4;
        }
        for (int s = 0; s < row->sources; ++s) {
            if (!ReadSourceWord(code[i++], &op.src[s]))
                return Refuse(problem, instruction, "has a malformed source word");
            if (const char* why = ZdShaderSourceProblem(*row, s, versionBit, op.src[s]))
                return Refuse(problem, instruction, why);
        }
        shader.ops.push_back(op);
        ++instruction;
    }
    // With the end word.
    ++i;
    shader.tokens.assign(code, code + i);
    *out = std::move(shader);
    return true;
}

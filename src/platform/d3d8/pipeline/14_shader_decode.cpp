// Decoding and checking of shader code for the device.
#include "platform/d3d8/pipeline/14_shader_decode.h"

#include <cstring>

namespace {

// Bits of a destination word that carry nothing (besides bit 31, which is set).
constexpr DWORD kDestUnused = 0x0000F800u | 0x00E00000u;
constexpr DWORD kSourceUnused = 0x0000D800u;
constexpr DWORD kInstructionUnused = 0xB0FF0000u;

bool IsPixelTexture(const ZdShaderInstruction& row) {
    return row.kind == ZD_SHADER_TEX;
}

bool DecodeDest(DWORD w, const ZdShaderInstruction& row, WORD versionBit, ZdShaderDest* d) {
    if (!(w & 0x80000000u) || (w & kDestUnused) || (w & D3DVS_ADDRMODE_RELATIVE)) return false;
    d->type = (BYTE)((w & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT);
    d->number = (WORD)(w & D3DSP_REGNUM_MASK);
    d->mask = (BYTE)((w & D3DSP_WRITEMASK_ALL) >> 16);
    d->saturate = (w & D3DSPDM_SATURATE) != 0;
    int shift = (int)((w & D3DSP_DSTSHIFT_MASK) >> D3DSP_DSTSHIFT_SHIFT);
    d->shift = (signed char)(shift >= 8 ? shift - 16 : shift);
    if (d->mask == 0) return false;
    const bool vertex = (versionBit & ZD_VS_ALL) != 0;
    if (vertex && (d->saturate || d->shift != 0)) return false;
    if (d->shift < -3 || d->shift > 3) return false;
    ZdShaderRegisterFile file = ZdShaderRegisters(versionBit, d->type);
    if (d->number >= file.count) return false;
    if (row.opcode == D3DSIO_DEF) return d->type == D3DSPR_CONST && d->mask == 0xF;
    if (row.opcode == D3DSIO_TEXKILL)
        return d->type == D3DSPR_TEXTURE || (versionBit == ZD_PS_14 && d->type == D3DSPR_TEMP);
    if (!file.writable) return false;
    if (vertex && d->type == D3DSPR_ADDR && (row.opcode != D3DSIO_MOV || d->mask != 1))
        return false;
    if (!vertex && IsPixelTexture(row)) {
        // The interpreter takes the texture stage from the destination register.
        if (versionBit == ZD_PS_14) return d->type == D3DSPR_TEMP;
        if (d->type != D3DSPR_TEXTURE) return false;
        switch (row.opcode) {
        case D3DSIO_TEXM3x2TEX:
        case D3DSIO_TEXM3x2DEPTH:
            return d->number >= 1;
        case D3DSIO_TEXM3x3TEX:
        case D3DSIO_TEXM3x3SPEC:
        case D3DSIO_TEXM3x3VSPEC:
        case D3DSIO_TEXM3x3:
            return d->number >= 2;
        default:
            return true;
        }
    }
    if (!vertex && row.opcode == D3DSIO_BEM) return d->type == D3DSPR_TEMP;
    return true;
}

bool DecodeSource(DWORD w, const ZdShaderInstruction& row, int index, WORD versionBit,
                  ZdShaderSource* s) {
    if (!(w & 0x80000000u) || (w & kSourceUnused)) return false;
    s->type = (BYTE)((w & D3DSP_REGTYPE_MASK) >> D3DSP_REGTYPE_SHIFT);
    s->number = (WORD)(w & D3DSP_REGNUM_MASK);
    s->relative = (w & D3DVS_ADDRMODE_RELATIVE) != 0;
    DWORD swizzle = (w & D3DSP_SWIZZLE_MASK) >> D3DSP_SWIZZLE_SHIFT;
    for (int c = 0; c < 4; ++c) s->swizzle[c] = (BYTE)((swizzle >> (2 * c)) & 3);
    s->modifier = (BYTE)((w & D3DSP_SRCMOD_MASK) >> D3DSP_SRCMOD_SHIFT);
    const bool vertex = (versionBit & ZD_VS_ALL) != 0;
    ZdShaderRegisterFile file = ZdShaderRegisters(versionBit, s->type);
    if (!file.readable || s->number >= file.count) return false;
    if (s->relative && (!vertex || s->type != D3DSPR_CONST)) return false;
    if (vertex) return s->modifier == D3DSPSM_NONE || s->modifier == D3DSPSM_NEG;
    if (s->modifier > D3DSPSM_DW) return false;
    const bool coordinates = IsPixelTexture(row) && versionBit == ZD_PS_14;
    if ((s->modifier == D3DSPSM_DZ || s->modifier == D3DSPSM_DW) && !coordinates) return false;
    if (IsPixelTexture(row)) {
        if (coordinates) return s->type == D3DSPR_TEXTURE || s->type == D3DSPR_TEMP;
        if (row.opcode == D3DSIO_TEXM3x3SPEC && index == 1) return s->type == D3DSPR_CONST;
        return s->type == D3DSPR_TEXTURE;
    }
    return true;
}

} // namespace

bool ZdDecodeShader(const DWORD* code, bool vertex, DWORD maxVersion, ZdDecodedShader* out) {
    if (!code || !out) return false;
    const DWORD version = code[0];
    if (ZdIsVertexShaderVersion(version) != vertex || (version >> 16) != (maxVersion >> 16))
        return false;
    const WORD versionBit = ZdShaderVersionBit(version);
    if (versionBit == 0 || (version & 0xFFFF) > (maxVersion & 0xFFFF)) return false;
    // The calls that take code take no length, as Direct3D's do: the code ends at its first end
    // word, the one bound the caller's words give, and nothing past it is read. An instruction or
    // a comment whose words would run over it is refused.
    size_t end = 1;
    while (end < kZdMaxShaderWords && code[end] != D3DSIO_END) ++end;
    if (end >= kZdMaxShaderWords) return false;
    ZdDecodedShader shader;
    shader.version = version;
    shader.versionBit = versionBit;
    size_t i = 1;
    while (i < end) {
        const DWORD word = code[i++];
        const WORD opcode = (WORD)(word & D3DSI_OPCODE_MASK);
        if (opcode == D3DSIO_COMMENT) {
            const size_t length = (word >> 16) & 0x7FFF;
            if (length > end - i) return false;
            i += length;
            continue;
        }
        const ZdShaderInstruction* row = ZdShaderInstructionOf(opcode, versionBit);
        if (!row || (word & kInstructionUnused)) return false;
        const int parameters = (int)((word & kZdShaderLengthMask) >> kZdShaderLengthShift);
        const int expected = row->kind == ZD_SHADER_DEF ? 5 : (row->dest ? 1 : 0) + row->sources;
        if (parameters != expected || (size_t)parameters > end - i) return false;
        ZdShaderOp op;
        memset(&op, 0, sizeof op);
        op.opcode = opcode;
        op.coissue = (word & D3DSI_COISSUE) != 0;
        if (op.coissue && (vertex || row->kind != ZD_SHADER_ARITH || shader.ops.empty()))
            return false;
        op.hasDest = row->dest;
        op.sourceCount = row->sources;
        if (row->dest && !DecodeDest(code[i++], *row, versionBit, &op.dest)) return false;
        if (row->kind == ZD_SHADER_DEF) {
            memcpy(op.def, &code[i], sizeof op.def);
            i += 4;
        }
        for (int s = 0; s < row->sources; ++s)
            if (!DecodeSource(code[i++], *row, s, versionBit, &op.src[s])) return false;
        shader.ops.push_back(op);
    }
    // With the end word.
    ++i;
    shader.tokens.assign(code, code + i);
    *out = std::move(shader);
    return true;
}

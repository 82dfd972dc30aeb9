// The vertex-shader interpreter: building the op list from decoded code and the op routines.
#include "platform/d3d8/shader_vm.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// ---- Op routines ----

enum Kind { K_MOV, K_ADD, K_SUB, K_MUL, K_MAD, K_MIN, K_MAX, K_SLT, K_SGE, K_FRC, K_FLOOR };

template <Kind K> inline float Combine(float a, float b, float c) {
    switch (K) {
    case K_MOV:
        return a;
    case K_ADD:
        return a + b;
    case K_SUB:
        return a - b;
    case K_MUL:
        return a * b;
    case K_MAD:
        return a * b + c;
    case K_MIN:
        return a < b ? a : b;
    case K_MAX:
        return a >= b ? a : b;
    case K_SLT:
        return a < b ? 1.0f : 0.0f;
    case K_SGE:
        return a >= b ? 1.0f : 0.0f;
    case K_FRC:
        return a - std::floor(a);
    default: // K_FLOOR, the conversion into a0
        return std::floor(a);
    }
}

// Component by component; the builder routes destinations that a later component would read
// through the alias slot.
template <Kind K> void Componentwise(ZdVsMachine& m, const ZdVsOp& op) {
    // Registers are laid out as reg[slot][component][vertex], so one op handles kVsBlock vertices
    // per component. Masked-off components are left untouched.
    for (int c = 0; c < 4; ++c) {
        if (!(op.mask & (1 << c))) continue;
        float* d = m.reg[op.dst][c];
        const float* a = m.reg[op.src[0]][op.swizzle[0][c]];
        const float* b = m.reg[op.src[1]][op.swizzle[1][c]];
        const float* e = m.reg[op.src[2]][op.swizzle[2][c]];
        // Only the negate modifier reaches the op, as a factor of -1 or 1 per operand. Unused
        // operands point at source 0, so reading them is harmless.
        const float sa = op.sign[0], sb = op.sign[1], se = op.sign[2];
        for (int i = 0; i < kVsBlock; ++i) d[i] = Combine<K>(sa * a[i], sb * b[i], se * e[i]);
    }
}

// Writes a per-vertex value into every masked component.
inline void Broadcast(ZdVsMachine& m, const ZdVsOp& op, const float* v) {
    // v is a finished per-vertex buffer, so a destination that equals a source cannot corrupt the
    // value being written.
    for (int c = 0; c < 4; ++c) {
        if (!(op.mask & (1 << c))) continue;
        float* d = m.reg[op.dst][c];
        for (int i = 0; i < kVsBlock; ++i) d[i] = v[i];
    }
}

template <int N> void Dot(ZdVsMachine& m, const ZdVsOp& op) {
    // The sum buffer is filled completely before Broadcast writes, so Dot needs no alias slot even
    // when dst is a source.
    alignas(64) float sum[kVsBlock];
    // (sa*a)·(sb*b) equals sa*sb*(a·b), so a single factor applies both negations.
    const float s = op.sign[0] * op.sign[1];
    const float* a[4];
    const float* b[4];
    // For N = 3, a[3] and b[3] are never set, and they are read only when N == 4.
    for (int c = 0; c < N; ++c) {
        a[c] = m.reg[op.src[0]][op.swizzle[0][c]];
        b[c] = m.reg[op.src[1]][op.swizzle[1][c]];
    }
    for (int i = 0; i < kVsBlock; ++i) {
        float v = a[0][i] * b[0][i] + a[1][i] * b[1][i] + a[2][i] * b[2][i];
        if (N == 4) v += a[3][i] * b[3][i];
        sum[i] = s * v;
    }
    Broadcast(m, op, sum);
}

// The scalar a one-source instruction reads: the component its swizzle puts in w.
inline const float* ScalarSource(ZdVsMachine& m, const ZdVsOp& op) {
    // A swizzle array {1,1,1,1} reads component y for every lane.
    return m.reg[op.src[0]][op.swizzle[0][3]];
}

enum ScalarKind { S_RCP, S_RSQ, S_EXP, S_LOG };

// RSQ and LOG use |v|, so -4 gives an RSQ of 0.5 and -8 gives a LOG of 3. LOG of 0 gives -FLT_MAX
// instead of -infinity. RCP of 0 follows IEEE and gives infinity.
template <ScalarKind K> void Scalar(ZdVsMachine& m, const ZdVsOp& op) {
    alignas(64) float r[kVsBlock];
    const float* a = ScalarSource(m, op);
    const float s = op.sign[0];
    for (int i = 0; i < kVsBlock; ++i) {
        float v = s * a[i];
        switch (K) {
        case S_RCP:
            r[i] = v == 1.0f ? 1.0f : 1.0f / v;
            break;
        case S_RSQ: {
            float f = std::fabs(v);
            r[i] = f == 1.0f ? 1.0f : 1.0f / std::sqrt(f);
            break;
        }
        case S_EXP:
            r[i] = std::exp2(v);
            break;
        default: {
            float f = std::fabs(v);
            r[i] = f != 0.0f ? std::log2(f) : -FLT_MAX;
            break;
        }
        }
    }
    Broadcast(m, op, r);
}

// Writes four per-vertex results through the mask, after all of them are computed.
inline void WriteFour(ZdVsMachine& m, const ZdVsOp& op, float (*r)[kVsBlock]) {
    for (int c = 0; c < 4; ++c) {
        if (!(op.mask & (1 << c))) continue;
        memcpy(m.reg[op.dst][c], r[c], sizeof(float) * kVsBlock);
    }
}

// Partial-precision 2^x: the integer part, the fraction, and 2^x with its low mantissa bits
// cleared.
void Expp(ZdVsMachine& m, const ZdVsOp& op) {
    // For v = 2.5 the result is x = 2^2 = 4, y = 0.5, z ≈ 5.657 with its low 8 of 23 mantissa bits
    // cleared by the 0xffffff00 mask, and w = 1.
    alignas(64) float r[4][kVsBlock];
    const float* a = ScalarSource(m, op);
    for (int i = 0; i < kVsBlock; ++i) {
        float v = op.sign[0] * a[i];
        float f = std::floor(v);
        r[0][i] = std::exp2(f);
        r[1][i] = v - f;
        float p = std::exp2(v);
        DWORD bits;
        memcpy(&bits, &p, 4);
        bits &= 0xffffff00u;
        memcpy(&r[2][i], &bits, 4);
        r[3][i] = 1.0f;
    }
    WriteFour(m, op, r);
}

// Partial-precision log2 |x|: the exponent, the mantissa in [1, 2), and the logarithm with its
// low mantissa bits cleared.
void Logp(ZdVsMachine& m, const ZdVsOp& op) {
    // For 12.0 = 1.5 * 2^3 the result is x = 3 (biased exponent minus 127), y = 1.5, z ≈ 3.585
    // with its low 8 bits cleared, and w = 1. A zero input gives (-FLT_MAX, 1, -FLT_MAX, 1).
    alignas(64) float r[4][kVsBlock];
    const float* a = ScalarSource(m, op);
    for (int i = 0; i < kVsBlock; ++i) {
        float v = std::fabs(op.sign[0] * a[i]);
        if (v == 0.0f) {
            r[0][i] = -FLT_MAX;
            r[1][i] = 1.0f;
            r[2][i] = -FLT_MAX;
        } else {
            DWORD bits;
            memcpy(&bits, &v, 4);
            r[0][i] = (float)((int)((bits >> 23) & 255) - 127);
            // Keeping the 23 stored mantissa bits under the exponent field of 1.0 yields the
            // significand as a float in [1, 2).
            DWORD mantissa = (bits & 0x7fffffu) | 0x3f800000u;
            memcpy(&r[1][i], &mantissa, 4);
            float l = std::log2(v);
            memcpy(&bits, &l, 4);
            bits &= 0xffffff00u;
            memcpy(&r[2][i], &bits, 4);
        }
        r[3][i] = 1.0f;
    }
    WriteFour(m, op, r);
}

// Lighting coefficients from (N.L, N.H, -, power).
void Lit(ZdVsMachine& m, const ZdVsOp& op) {
    // The sign applies to every component, and z of the source is ignored. Input (0.5, 0.8, -, 2)
    // gives (1, 0.5, 0.64, 1). When N.L ≤ 0, both diffuse (y) and specular (z) are 0. The power is
    // clamped to ±127.9961 before pow.
    alignas(64) float r[4][kVsBlock];
    const float s = op.sign[0];
    const float* x = m.reg[op.src[0]][op.swizzle[0][0]];
    const float* y = m.reg[op.src[0]][op.swizzle[0][1]];
    const float* w = m.reg[op.src[0]][op.swizzle[0][3]];
    constexpr float kMaxPower = 127.9961f;
    for (int i = 0; i < kVsBlock; ++i) {
        float nl = s * x[i], nh = s * y[i], power = s * w[i];
        power = power < -kMaxPower ? -kMaxPower : (power > kMaxPower ? kMaxPower : power);
        r[0][i] = 1.0f;
        r[1][i] = nl > 0.0f ? nl : 0.0f;
        r[2][i] = nl > 0.0f && nh > 0.0f ? std::pow(nh, power) : 0.0f;
        r[3][i] = 1.0f;
    }
    WriteFour(m, op, r);
}

// Distance vector (1, a.y * b.y, a.z, b.w).
void Dst(ZdVsMachine& m, const ZdVsOp& op) {
    // Source 0 supplies y and z, and source 1 supplies y and w. a = (0, 4, 4, 0) with b = (0, 0.5,
    // 0, 0.5) gives (1, 2, 4, 0.5).
    alignas(64) float r[4][kVsBlock];
    const float sa = op.sign[0], sb = op.sign[1];
    const float* ay = m.reg[op.src[0]][op.swizzle[0][1]];
    const float* az = m.reg[op.src[0]][op.swizzle[0][2]];
    const float* by = m.reg[op.src[1]][op.swizzle[1][1]];
    const float* bw = m.reg[op.src[1]][op.swizzle[1][3]];
    for (int i = 0; i < kVsBlock; ++i) {
        r[0][i] = 1.0f;
        r[1][i] = sa * ay[i] * sb * by[i];
        r[2][i] = sa * az[i];
        r[3][i] = sb * bw[i];
    }
    WriteFour(m, op, r);
}

// A constant read through a0: c[a0.x + constant] into the destination slot; 0 outside the file.
void Gather(ZdVsMachine& m, const ZdVsOp& op) {
    // a0.x holds values floored by mov to a0, and op.constant is the base register plus any matrix
    // row offset. a0.x = -1 with c0 gives index -1, so all four components become 0. All four
    // components are written whatever the instruction's mask.
    const float* a = m.reg[ZD_VS_ADDRESS][0];
    float* d[4] = {m.reg[op.dst][0], m.reg[op.dst][1], m.reg[op.dst][2], m.reg[op.dst][3]};
    for (int i = 0; i < kVsBlock; ++i) {
        float index = a[i] + (float)op.constant;
        if (index >= 0.0f && index < (float)kVsConstants) {
            const float* c = m.constants[(int)index];
            d[0][i] = c[0];
            d[1][i] = c[1];
            d[2][i] = c[2];
            d[3][i] = c[3];
        } else {
            d[0][i] = d[1][i] = d[2][i] = d[3][i] = 0.0f;
        }
    }
}

// ---- Building ----

struct Builder {
    // Appends ops to p.ops in program order. A Gather is pushed just before the op that reads its
    // slot, so every relative read sees a0 as it stands at that instruction.
    ZdVsProgram& p;
    int constantSlots = 0;
    // Maps a constant register number to its machine slot, where 0 marks a register not assigned
    // yet.
    BYTE constantSlot[kVsConstants];

    explicit Builder(ZdVsProgram& program) : p(program) {
        memset(constantSlot, 0, sizeof constantSlot);
    }

    // Slots are assigned in first-use order. Reading c10, then c3, then c10 again gives c10 slot
    // +0, c3 slot +1, and the second read reuses +0. Each pair recorded in constantSlots tells
    // ZdBindVsProgram which constant to copy into which slot. number must be below kVsConstants,
    // which Source checks.
    BYTE Constant(int number) {
        if (!constantSlot[number]) {
            constantSlot[number] = (BYTE)(ZD_VS_CONSTANT + constantSlots++);
            p.constantSlots.push_back({constantSlot[number], (WORD)number});
        }
        return constantSlot[number];
    }

    // RASTOUT and ATTROUT add the register number to the first slot of their group. The default
    // covers TEXCRDOUT and also any other type.
    static BYTE DestSlot(const ZdShaderDest& d) {
        switch (d.type) {
        case D3DSPR_TEMP:
            return (BYTE)(ZD_VS_TEMP + d.number);
        case D3DSPR_ADDR:
            return ZD_VS_ADDRESS;
        case D3DSPR_RASTOUT:
            return (BYTE)(ZD_VS_POSITION + d.number);
        case D3DSPR_ATTROUT:
            return (BYTE)(ZD_VS_DIFFUSE + d.number);
        default:
            return (BYTE)(ZD_VS_TEX + d.number);
        }
    }

    // The slot a source reads; reads through a0 first gather into `gather`.
    BYTE Source(const ZdShaderSource& s, int offset, BYTE gather) {
        // Reading v3 sets bit 3 of inputMask, and temps map straight to their slots. Relative
        // constant reads cost one Gather per use, and direct ones share one bound slot.
        if (s.type == D3DSPR_INPUT) {
            p.inputMask |= (WORD)(1u << s.number);
            return (BYTE)(ZD_VS_INPUT + s.number);
        }
        if (s.type == D3DSPR_TEMP) return (BYTE)(ZD_VS_TEMP + s.number);
        if (s.relative) {
            ZdVsOp g{};
            g.run = Gather;
            g.dst = gather;
            g.mask = 15;
            g.constant = (WORD)(s.number + offset);
            p.ops.push_back(g);
            return gather;
        }
        int number = s.number + offset;
        // A matrix macro may run past the last constant: it reads 0 there, as through a0.
        if (number >= kVsConstants) return ZeroSlot(gather);
        return Constant(number);
    }

    BYTE ZeroSlot(BYTE slot) {
        ZdVsOp g{};
        g.run = Gather;
        g.dst = slot;
        g.mask = 15;
        g.constant = 0xffff; // always outside the file
        p.ops.push_back(g);
        return slot;
    }

    // Modifier codes other than D3DSPSM_NEG give a sign of +1.
    static void SetSource(ZdVsOp& op, int k, BYTE slot, const ZdShaderSource& s) {
        op.src[k] = slot;
        memcpy(op.swizzle[k], s.swizzle, 4);
        op.sign[k] = s.modifier == D3DSPSM_NEG ? -1.0f : 1.0f;
    }

    // Emits `op`; when its destination is read by a component it would already have written,
    // the result goes through the alias slot.
    void Emit(ZdVsOp op, bool componentwise, int sources) {
        // Only componentwise ops can hazard, since the other routines compute everything before
        // writing. In mov r0.xy, r0.yx, x is written first, then y reads swizzle component 0 (x),
        // which is already overwritten, so this is a hazard. The op then writes ZD_VS_ALIAS, and
        // an identity-swizzle move under the same mask copies the result to the real destination.
        bool hazard = false;
        for (int k = 0; componentwise && k < sources; ++k) {
            if (op.src[k] != op.dst) continue;
            for (int c = 0; c < 4; ++c)
                for (int later = c + 1; later < 4; ++later)
                    if ((op.mask & (1 << c)) && (op.mask & (1 << later)) &&
                        op.swizzle[k][later] == c)
                        hazard = true;
        }
        if (!hazard) {
            p.ops.push_back(op);
            return;
        }
        const BYTE dst = op.dst;
        op.dst = ZD_VS_ALIAS;
        p.ops.push_back(op);
        ZdVsOp move{};
        move.run = Componentwise<K_MOV>;
        move.dst = dst;
        move.mask = op.mask;
        move.src[0] = move.src[1] = move.src[2] = ZD_VS_ALIAS;
        for (int c = 0; c < 4; ++c)
            move.swizzle[0][c] = move.swizzle[1][c] = move.swizzle[2][c] = (BYTE)c;
        move.sign[0] = move.sign[1] = move.sign[2] = 1.0f;
        p.ops.push_back(move);
    }

    // rows is the number of destination components and columns the dot length. For m4x3 r0, v0, c4
    // the rows are r0.x = dp4(v0, c4), r0.y = dp4(v0, c5) and r0.z = dp4(v0, c6). Row k gathers
    // into ZD_VS_GATHER+k, and src0 uses GATHER+4, so no row's gather overwrites the vector.
    void Macro(const ZdShaderOp& in, int rows, int columns) {
        const BYTE dst = DestSlot(in.dest);
        BYTE src0 = Source(in.src[0], 0, ZD_VS_GATHER + 4);
        // Rows write the destination one component at a time; a destination that is also the
        // vector read by later rows collects the rows in the alias slot first.
        const bool alias = src0 == dst;
        for (int k = 0; k < rows; ++k) {
            if (!(in.dest.mask & (1 << k))) continue;
            ZdVsOp op{};
            op.run = columns == 4 ? Dot<4> : Dot<3>;
            op.dst = alias ? (BYTE)ZD_VS_ALIAS : dst;
            op.mask = (BYTE)(1 << k);
            SetSource(op, 0, src0, in.src[0]);
            SetSource(op, 1, Source(in.src[1], k, (BYTE)(ZD_VS_GATHER + k)), in.src[1]);
            // Dot never reads src[2]; it is set only so every operand names a valid slot.
            op.src[2] = op.src[0];
            p.ops.push_back(op);
        }
        if (alias) {
            ZdVsOp move{};
            move.run = Componentwise<K_MOV>;
            move.dst = dst;
            // The move covers only the rows actually written. m3x2 with mask xyzw moves only x and
            // y.
            move.mask = (BYTE)(in.dest.mask & ((1 << rows) - 1));
            move.src[0] = move.src[1] = move.src[2] = ZD_VS_ALIAS;
            for (int c = 0; c < 4; ++c)
                move.swizzle[0][c] = move.swizzle[1][c] = move.swizzle[2][c] = (BYTE)c;
            move.sign[0] = move.sign[1] = move.sign[2] = 1.0f;
            p.ops.push_back(move);
        }
    }

    // NOP emits nothing, and DEF only records its value in p.defs for the caller, with no op.
    void Instruction(const ZdShaderOp& in) {
        switch (in.opcode) {
        case D3DSIO_NOP:
            return;
        case D3DSIO_DEF:
            p.defs.push_back({in.dest.number, {in.def[0], in.def[1], in.def[2], in.def[3]}});
            return;
        case D3DSIO_M4x4:
            return Macro(in, 4, 4);
        case D3DSIO_M4x3:
            return Macro(in, 3, 4);
        case D3DSIO_M3x4:
            return Macro(in, 4, 3);
        case D3DSIO_M3x3:
            return Macro(in, 3, 3);
        case D3DSIO_M3x2:
            return Macro(in, 2, 3);
        default:
            break;
        }
        ZdVsOp op{};
        op.dst = DestSlot(in.dest);
        op.mask = in.dest.mask;
        // Each source k gathers into its own slot, so up to three relative reads in one
        // instruction do not collide.
        for (int k = 0; k < in.sourceCount; ++k)
            SetSource(op, k, Source(in.src[k], 0, (BYTE)(ZD_VS_GATHER + k)), in.src[k]);
        // Unused operands read the first source again.
        for (int k = in.sourceCount; k < 3; ++k) {
            op.src[k] = op.src[0];
            memcpy(op.swizzle[k], op.swizzle[0], 4);
            op.sign[k] = op.sign[0];
        }
        bool componentwise = true;
        switch (in.opcode) {
        case D3DSIO_MOV:
            // Flooring on the way into a0 keeps the Gather index a whole number.
            op.run = in.dest.type == D3DSPR_ADDR ? Componentwise<K_FLOOR> : Componentwise<K_MOV>;
            break;
        case D3DSIO_ADD:
            op.run = Componentwise<K_ADD>;
            break;
        case D3DSIO_SUB:
            op.run = Componentwise<K_SUB>;
            break;
        case D3DSIO_MUL:
            op.run = Componentwise<K_MUL>;
            break;
        case D3DSIO_MAD:
            op.run = Componentwise<K_MAD>;
            break;
        case D3DSIO_MIN:
            op.run = Componentwise<K_MIN>;
            break;
        case D3DSIO_MAX:
            op.run = Componentwise<K_MAX>;
            break;
        case D3DSIO_SLT:
            op.run = Componentwise<K_SLT>;
            break;
        case D3DSIO_SGE:
            op.run = Componentwise<K_SGE>;
            break;
        case D3DSIO_FRC:
            op.run = Componentwise<K_FRC>;
            break;
        default:
            // Dot, Scalar and WriteFour buffer every result before writing, so Emit skips its
            // hazard check for them.
            componentwise = false;
            switch (in.opcode) {
            case D3DSIO_DP3:
                op.run = Dot<3>;
                break;
            case D3DSIO_DP4:
                op.run = Dot<4>;
                break;
            case D3DSIO_RCP:
                op.run = Scalar<S_RCP>;
                break;
            case D3DSIO_RSQ:
                op.run = Scalar<S_RSQ>;
                break;
            case D3DSIO_EXP:
                op.run = Scalar<S_EXP>;
                break;
            case D3DSIO_LOG:
                op.run = Scalar<S_LOG>;
                break;
            case D3DSIO_EXPP:
                op.run = Expp;
                break;
            case D3DSIO_LOGP:
                op.run = Logp;
                break;
            case D3DSIO_LIT:
                op.run = Lit;
                break;
            default: // D3DSIO_DST
                op.run = Dst;
                break;
            }
        }
        Emit(op, componentwise, in.sourceCount);
    }
};

// Sets every vertex lane of the slot's four components to (x, y, z, w).
void Fill(float (*slot)[kVsBlock], float x, float y, float z, float w) {
    const float v[4] = {x, y, z, w};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < kVsBlock; ++i) slot[c][i] = v[c];
}

} // namespace

// Resets the program, then records per instruction which outputs it writes. oT3 sets bit 3 of
// texCoordsWritten, and oD1 marks specular. DEF is skipped because its destination is a constant,
// not an output.
void ZdBuildVsProgram(const ZdDecodedShader& code, ZdVsProgram* program) {
    *program = ZdVsProgram{};
    Builder b(*program);
    for (const ZdShaderOp& op : code.ops) {
        b.Instruction(op);
        if (!op.hasDest || op.opcode == D3DSIO_DEF) continue;
        if (op.dest.type == D3DSPR_TEXCRDOUT)
            program->texCoordsWritten |= (BYTE)(1 << op.dest.number);
        if (op.dest.type == D3DSPR_RASTOUT && op.dest.number == D3DSRO_FOG)
            program->writesFog = true;
        if (op.dest.type == D3DSPR_RASTOUT && op.dest.number == D3DSRO_POINT_SIZE)
            program->writesPointSize = true;
        if (op.dest.type == D3DSPR_ATTROUT && op.dest.number == 1) program->writesSpecular = true;
    }
}

// Call this after ZdBuildVsProgram and before running the ops. Used constants are copied into
// their slots here, but Gather reads `constants` live. A constant changed after binding therefore
// reaches only relative reads until the program is bound again, and `constants` must stay valid
// while the machine runs.
void ZdBindVsProgram(const ZdVsProgram& program, const float (*constants)[4], ZdVsMachine* m) {
    m->constants = constants;
    // Unwritten registers read these defaults: inputs, position and texture coordinates (0,0,0,1),
    // temps, specular and a0 zero, and fog, point size and diffuse 1.
    for (int r = 0; r < 16; ++r) Fill(m->reg[ZD_VS_INPUT + r], 0, 0, 0, 1);
    for (int r = 0; r < 12; ++r) Fill(m->reg[ZD_VS_TEMP + r], 0, 0, 0, 0);
    Fill(m->reg[ZD_VS_POSITION], 0, 0, 0, 1);
    Fill(m->reg[ZD_VS_FOG], 1, 1, 1, 1);
    Fill(m->reg[ZD_VS_POINT_SIZE], 1, 1, 1, 1);
    Fill(m->reg[ZD_VS_DIFFUSE], 1, 1, 1, 1);
    Fill(m->reg[ZD_VS_SPECULAR], 0, 0, 0, 0);
    for (int t = 0; t < 8; ++t) Fill(m->reg[ZD_VS_TEX + t], 0, 0, 0, 1);
    Fill(m->reg[ZD_VS_ADDRESS], 0, 0, 0, 0);
    for (const auto& [slot, number] : program.constantSlots) {
        const float* c = constants[number];
        Fill(m->reg[slot], c[0], c[1], c[2], c[3]);
    }
}

// The machine's register arrays are large, so it lives on the heap instead of a caller's stack.
std::unique_ptr<ZdVsMachine> ZdNewVsMachine() {
    return std::make_unique<ZdVsMachine>();
}

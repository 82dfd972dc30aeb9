// The vertex-shader interpreter: the op routines and the building of the op list.
#include "platform/d3d8/pipeline/15_shader_vm.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// Scratch rows.
constexpr int kTempRows = 0;    // r0-r11, four rows each
// Twelve temporaries of four rows fill scratch rows 0 to 47, so a0.x takes the next row; DestRow
// sends a0.y, a0.z and a0.w to the sink row.
constexpr int kAddressRow = 48; // a0.x
// Writes that nothing reads land here. Source slots that hold a constant also point here, so every
// row index an op holds names a real row.
constexpr int kSinkRow = 49;    // outputs that are dropped (oPts, oD1.w, oFog.yzw)
// Rows 52 to 71. Sets 0 to 3 serve a source index or a matrix row, and set 4 serves the vector of
// a matrix macro, so the gathers of one instruction never overwrite each other.
constexpr int kGatherRows = 52; // five sets of four rows for reads through a0
// Rows 72 to 75 take the results of an op whose destination is also one of its sources, before a
// move copies them to the real destination.
constexpr int kAliasRows = 72;  // four rows
static_assert(kAliasRows + 4 <= kVsScratchRows, "the scratch rows hold the interpreter's rows");

// ---- Routines ----

enum Kind { K_MOV, K_ADD, K_SUB, K_MUL, K_MAD, K_MIN, K_MAX, K_SLT, K_SGE, K_FRC, K_FLOOR };

// K is a template constant, so each instantiation keeps only its own case. min and max compare
// with < and >=, so when a is NaN both return b.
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
    // Used by mov into a0, so a0.x holds a whole number: 2.7 gives 2 and -0.5 gives -1.
    default: // K_FLOOR: the conversion into a0
        return std::floor(a);
    }
}

// Bit k of U: source k is a constant value rather than a row.
template <Kind K, int U> void Componentwise(const ZdVsContext& x, const ZdVsOp& op) {
    constexpr bool U0 = U & 1, U1 = U & 2, U2 = U & 4;
    // Components run in order from x to w, and each writes its row before the next one reads. That
    // is why EmitComponentwise checks whether a destination overlaps a later source.
    for (int c = 0; c < 4; ++c) {
        if (op.dst[c] == kVsNoRow) continue;
        float* d = x.reg[op.dst[c]];
        const float* a = x.reg[op.src[0][c]];
        const float* b = x.reg[op.src[1][c]];
        const float* e = x.reg[op.src[2][c]];
        // A constant's value already carries its negation, which ZdBindVsProgram multiplies in, so
        // op.sign scales only row sources.
        const float ka = U0 ? x.values[op.value[0]][c] : op.sign[0];
        const float kb = U1 ? x.values[op.value[1]][c] : op.sign[1];
        const float ke = U2 ? x.values[op.value[2]][c] : op.sign[2];
        for (int i = 0; i < kVsBlock; ++i)
            d[i] = Combine<K>(U0 ? ka : ka * a[i], U1 ? kb : kb * b[i], U2 ? ke : ke * e[i]);
    }
}

// Indexed by the Uniforms bits, 0 to 7. For example, mad with only a constant third source gives 4
// and picks Componentwise<K, 4>.
template <Kind K> ZdVsRoutine ComponentwiseFor(int uniforms) {
    static constexpr ZdVsRoutine kRoutines[8] = {
        Componentwise<K, 0>, Componentwise<K, 1>, Componentwise<K, 2>, Componentwise<K, 3>,
        Componentwise<K, 4>, Componentwise<K, 5>, Componentwise<K, 6>, Componentwise<K, 7>};
    return kRoutines[uniforms];
}

// Writes a per-vertex value into every written component.
inline void Broadcast(const ZdVsContext& x, const ZdVsOp& op, const float* v) {
    for (int c = 0; c < 4; ++c)
        if (op.dst[c] != kVsNoRow) memcpy(x.reg[op.dst[c]], v, sizeof(float) * kVsBlock);
}

// Every lane's sum is built in `sum` before any row is written, so a destination that is also a
// source is read unchanged. N is 3 for dp3 and 4 for dp4; with N = 3 the fourth pointers are set
// but not read.
template <int N, int U> void Dot(const ZdVsContext& x, const ZdVsOp& op) {
    constexpr bool U0 = U & 1, U1 = U & 2;
    alignas(64) float sum[kVsBlock];
    const float* a[4];
    const float* b[4];
    float ka[4], kb[4];
    for (int c = 0; c < 4; ++c) {
        a[c] = x.reg[op.src[0][c]];
        b[c] = x.reg[op.src[1][c]];
        ka[c] = U0 ? x.values[op.value[0]][c] : op.sign[0];
        kb[c] = U1 ? x.values[op.value[1]][c] : op.sign[1];
    }
    for (int i = 0; i < kVsBlock; ++i) {
        float s = 0.0f;
        for (int c = 0; c < N; ++c)
            s += (U0 ? ka[c] : ka[c] * a[c][i]) * (U1 ? kb[c] : kb[c] * b[c][i]);
        sum[i] = s;
    }
    Broadcast(x, op, sum);
}

template <int N> ZdVsRoutine DotFor(int uniforms) {
    static constexpr ZdVsRoutine kRoutines[4] = {Dot<N, 0>, Dot<N, 1>, Dot<N, 2>, Dot<N, 3>};
    // Only sources 0 and 1 take part. Bit 2 can still be set because FillUnused copies source 0
    // into source 2: dp3 with only a constant first source gives Uniforms 5, which the mask turns
    // into 1.
    return kRoutines[uniforms & 3];
}

// One component of a source over the block.
inline void Load(const ZdVsContext& x, const ZdVsOp& op, int k, int c, float* out) {
    // A value index marks a constant, whose already signed value for component c is spread over
    // the block. Otherwise the swizzled row is scaled by the sign.
    if (op.value[k] >= 0) {
        const float v = x.values[op.value[k]][c];
        for (int i = 0; i < kVsBlock; ++i) out[i] = v;
    } else {
        const float* r = x.reg[op.src[k][c]];
        const float s = op.sign[k];
        for (int i = 0; i < kVsBlock; ++i) out[i] = s * r[i];
    }
}

enum ScalarKind { S_RCP, S_RSQ, S_EXP, S_LOG };

// One-source instructions read the component their swizzle puts in w.
template <ScalarKind K> void Scalar(const ZdVsContext& x, const ZdVsOp& op) {
    alignas(64) float r[kVsBlock];
    // Component 3 of the swizzled source, so rcp r0, c1.y reads c1.y.
    Load(x, op, 0, 3, r);
    for (int i = 0; i < kVsBlock; ++i) {
        const float v = r[i];
        switch (K) {
        case S_RCP:
            // An input of exactly 1 gives exactly 1 rather than a rounded quotient; 0 gives
            // infinity by IEEE division.
            r[i] = v == 1.0f ? 1.0f : 1.0f / v;
            break;
        case S_RSQ: {
            // rsq works on |v|, so a negative input gives the result of its magnitude.
            const float f = std::fabs(v);
            r[i] = f == 1.0f ? 1.0f : 1.0f / std::sqrt(f);
            break;
        }
        case S_EXP:
            r[i] = std::exp2(v);
            break;
        default: {
            const float f = std::fabs(v);
            // A zero input gives -FLT_MAX instead of negative infinity.
            r[i] = f != 0.0f ? std::log2(f) : -FLT_MAX;
            break;
        }
        }
    }
    Broadcast(x, op, r);
}

// Writes four per-vertex results through the write mask once all of them are computed.
inline void WriteFour(const ZdVsContext& x, const ZdVsOp& op, float (*r)[kVsBlock]) {
    for (int c = 0; c < 4; ++c)
        if (op.dst[c] != kVsNoRow) memcpy(x.reg[op.dst[c]], r[c], sizeof(float) * kVsBlock);
}

// A float with the low 8 bits of its mantissa cleared: the partial precision of expp and logp.
inline float Partial(float f) {
    DWORD bits;
    memcpy(&bits, &f, 4);
    // For example, bits 0x3F8000FF become 0x3F800000.
    bits &= 0xffffff00u;
    memcpy(&f, &bits, 4);
    return f;
}

// Partial-precision 2^x: 2^floor(x), the fraction of x, 2^x, 1.
void Expp(const ZdVsContext& x, const ZdVsOp& op) {
    alignas(64) float r[4][kVsBlock];
    // The input goes into r[3]. Each lane copies it into v before setting r[3][i] to 1.
    Load(x, op, 0, 3, r[3]);
    for (int i = 0; i < kVsBlock; ++i) {
        const float v = r[3][i];
        const float f = std::floor(v);
        // For v = 2.5 the results are 4, 0.5, 2^2.5 with its low mantissa bits cleared, and 1.
        r[0][i] = std::exp2(f);
        r[1][i] = v - f;
        r[2][i] = Partial(std::exp2(v));
        r[3][i] = 1.0f;
    }
    WriteFour(x, op, r);
}

// Partial-precision log2 |x|: the exponent, the mantissa in [1, 2), log2 |x|, 1.
void Logp(const ZdVsContext& x, const ZdVsOp& op) {
    alignas(64) float r[4][kVsBlock];
    Load(x, op, 0, 3, r[3]);
    for (int i = 0; i < kVsBlock; ++i) {
        const float v = std::fabs(r[3][i]);
        // A zero input gives -FLT_MAX for the exponent and the log, and 1 for the mantissa.
        if (v == 0.0f) {
            r[0][i] = -FLT_MAX;
            r[1][i] = 1.0f;
            r[2][i] = -FLT_MAX;
        } else {
            DWORD bits;
            memcpy(&bits, &v, 4);
            // The exponent field minus the bias: 8.0 has field 130 and gives 3. The mantissa bits
            // joined to the exponent of 1.0 give 1.0 for 8.0 and 1.5 for 12.0.
            r[0][i] = (float)((int)((bits >> 23) & 255) - 127);
            const DWORD mantissa = (bits & 0x7fffffu) | 0x3f800000u;
            memcpy(&r[1][i], &mantissa, 4);
            r[2][i] = Partial(std::log2(v));
        }
        r[3][i] = 1.0f;
    }
    WriteFour(x, op, r);
}

// Lighting coefficients from (N.L, N.H, -, power): 1, max(N.L, 0), N.H^power where both are
// positive, 1.
void Lit(const ZdVsContext& x, const ZdVsOp& op) {
    alignas(64) float r[4][kVsBlock];
    // Only x, y and w of the source are read; z is never loaded.
    Load(x, op, 0, 0, r[0]);
    Load(x, op, 0, 1, r[1]);
    Load(x, op, 0, 3, r[3]);
    constexpr float kMaxPower = 127.9961f;
    for (int i = 0; i < kVsBlock; ++i) {
        const float nl = r[0][i], nh = r[1][i];
        float power = r[3][i];
        // The power is clamped to [-127.9961, 127.9961] before pow.
        power = power < -kMaxPower ? -kMaxPower : (power > kMaxPower ? kMaxPower : power);
        r[0][i] = 1.0f;
        r[1][i] = nl > 0.0f ? nl : 0.0f;
        // The specular term is 0 unless both N.L and N.H are positive.
        r[2][i] = nl > 0.0f && nh > 0.0f ? std::pow(nh, power) : 0.0f;
        r[3][i] = 1.0f;
    }
    WriteFour(x, op, r);
}

// Distance vector (1, a.y * b.y, a.z, b.w).
void Dst(const ZdVsContext& x, const ZdVsOp& op) {
    alignas(64) float r[4][kVsBlock];
    alignas(64) float by[kVsBlock];
    // r[2] takes a.z directly and r[3] takes b.w, so only y needs a product.
    Load(x, op, 0, 1, r[1]);
    Load(x, op, 0, 2, r[2]);
    Load(x, op, 1, 1, by);
    Load(x, op, 1, 3, r[3]);
    for (int i = 0; i < kVsBlock; ++i) {
        r[0][i] = 1.0f;
        r[1][i] *= by[i];
    }
    WriteFour(x, op, r);
}

// c[a0.x + constant] into four rows; a read outside the constants gives 0.
void Gather(const ZdVsContext& x, const ZdVsOp& op) {
    // The single source is the a0.x row, which holds the floor written by mov. op.constant is the
    // register number plus any matrix row offset.
    const float* a = x.reg[op.src[0][0]];
    float* d[4] = {x.reg[op.dst[0]], x.reg[op.dst[1]], x.reg[op.dst[2]], x.reg[op.dst[3]]};
    for (int i = 0; i < kVsBlock; ++i) {
        // a0.x = -2 with constant 5 reads c3. An index below 0, or at 96 or above, writes 0 to all
        // four rows. Reads use the constant registers themselves rather than the value table,
        // because the index differs per vertex.
        const float index = a[i] + (float)op.constant;
        if (index >= 0.0f && index < (float)kVsConstants) {
            const float* c = x.constants[(int)index];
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
    // Appends ops to p.ops in run order and records in p which inputs are read and which output
    // components are written. m refers to p.rows, so the row map must be set before construction.
    ZdVsProgram& p;
    const ZdVsRowMap& m;

    Builder(ZdVsProgram& program) : p(program), m(program.rows) {}

    // Row gives an absolute register-file row; Scratch offsets into the interpreter's own rows.
    BYTE Row(int row) const { return (BYTE)row; }
    BYTE Scratch(int row) const { return (BYTE)(m.scratch + row); }

    // The row a destination component is written to; dropped outputs go to the sink row.
    BYTE DestRow(const ZdShaderDest& d, int c) {
        // Each output write also sets its bit in the matching *Written mask. ZdBindVsProgram uses
        // those masks to fill the components a shader leaves unwritten.
        switch (d.type) {
        case D3DSPR_TEMP:
            return Scratch(kTempRows + 4 * d.number + c);
        case D3DSPR_ADDR:
            return c == 0 ? Scratch(kAddressRow) : Scratch(kSinkRow);
        case D3DSPR_RASTOUT:
            if (d.number == D3DSRO_POSITION) {
                p.positionWritten |= (BYTE)(1 << c);
                return Row(m.position + c);
            }
            // Only oFog.x is kept. Its other components and any other rasterizer output go to the
            // sink.
            if (d.number == D3DSRO_FOG && c == 0) {
                p.fogWritten = 1;
                return Row(m.fog);
            }
            return Scratch(kSinkRow);
        case D3DSPR_ATTROUT:
            if (d.number == 0) {
                p.diffuseWritten |= (BYTE)(1 << c);
                return Row(m.diffuse + c);
            }
            // oD1 has only three rows, so its alpha is dropped.
            if (c == 3) return Scratch(kSinkRow);
            p.specularWritten |= (BYTE)(1 << c);
            return Row(m.specular + c);
        default: // D3DSPR_TEXCRDOUT
            p.texCoordWritten[d.number] |= (BYTE)(1 << c);
            return Row(m.texCoord + 4 * d.number + c);
        }
    }

    void SetDest(ZdVsOp& op, const ZdShaderDest& d) {
        // Cleared mask bits get kVsNoRow, which every routine skips.
        for (int c = 0; c < 4; ++c) op.dst[c] = (d.mask & (1 << c)) ? DestRow(d, c) : kVsNoRow;
    }

    // Source k of `op`: rows after the swizzle, or an entry of the value table for a constant.
    // `offset` advances the constant register (matrix rows); a read through a0 gathers into
    // gather set `set` first.
    void SetSource(ZdVsOp& op, int k, const ZdShaderSource& s, int offset, int set) {
        // A source starts as a row source. Only the negate modifier changes its sign.
        op.value[k] = -1;
        op.sign[k] = s.modifier == D3DSPSM_NEG ? -1.0f : 1.0f;
        int base;
        switch (s.type) {
        case D3DSPR_INPUT:
            p.inputsRead |= (WORD)(1u << s.number);
            base = m.input + 4 * s.number;
            break;
        case D3DSPR_TEMP:
            base = m.scratch + kTempRows + 4 * s.number;
            break;
        default: // D3DSPR_CONST
            // The Gather op is pushed now, before the op that uses it, so it runs first on every
            // run. The source then reads the gather rows through its swizzle like any other row.
            if (s.relative) {
                base = m.scratch + kGatherRows + 4 * set;
                ZdVsOp g{};
                g.run = Gather;
                for (int c = 0; c < 4; ++c) {
                    g.dst[c] = (BYTE)(base + c);
                    g.src[0][c] = Scratch(kAddressRow);
                }
                g.value[0] = g.value[1] = g.value[2] = -1;
                g.constant = (WORD)(s.number + offset);
                p.ops.push_back(g);
                break;
            }
            // A matrix macro may run past the last constant; it reads 0 there.
            ZdVsConstantSource v{(WORD)(s.number + offset), {}, op.sign[k]};
            memcpy(v.swizzle, s.swizzle, 4);
            op.value[k] = (short)p.constantSources.size();
            p.constantSources.push_back(v);
            op.sign[k] = 1.0f;
            for (int c = 0; c < 4; ++c) op.src[k][c] = Scratch(kSinkRow);
            return;
        }
        // Each component gets its row after the swizzle: r2.wzyx gives component x the row of
        // r2.w, which is base + 3.
        for (int c = 0; c < 4; ++c) op.src[k][c] = (BYTE)(base + s.swizzle[c]);
    }

    // Unused sources repeat source 0.
    static void FillUnused(ZdVsOp& op, int used) {
        // Routines read all three sources, so these copies keep every index valid. The copies also
        // count in Uniforms: mov c0 gives 7.
        for (int k = used; k < 3; ++k) {
            memcpy(op.src[k], op.src[0], 4);
            op.value[k] = op.value[0];
            op.sign[k] = op.sign[0];
        }
    }

    static int Uniforms(const ZdVsOp& op) {
        return (op.value[0] >= 0 ? 1 : 0) | (op.value[1] >= 0 ? 2 : 0) | (op.value[2] >= 0 ? 4 : 0);
    }

    // Routes the results of `op` through the alias rows and copies them to their rows after.
    void EmitThroughAlias(ZdVsOp op) {
        // The op writes alias rows 72 + c and is pushed before the move, which copies each written
        // component to its real row. The move's unwritten slots read the sink so that their
        // indices stay valid.
        ZdVsOp move{};
        move.run = ComponentwiseFor<K_MOV>(0);
        for (int c = 0; c < 4; ++c) {
            move.dst[c] = op.dst[c];
            if (op.dst[c] == kVsNoRow) continue;
            op.dst[c] = Scratch(kAliasRows + c);
            for (int k = 0; k < 3; ++k) move.src[k][c] = op.dst[c];
        }
        for (int k = 0; k < 3; ++k) {
            move.value[k] = -1;
            move.sign[k] = 1.0f;
            for (int c = 0; c < 4; ++c)
                if (move.dst[c] == kVsNoRow) move.src[k][c] = Scratch(kSinkRow);
        }
        p.ops.push_back(op);
        p.ops.push_back(move);
    }

    // Component by component, a later component may read a row an earlier one wrote.
    void EmitComponentwise(const ZdVsOp& op, int sources) {
        // Only row sources can collide, because constants come from the value table. For mov
        // r0.xy, r0.yx, component x writes r0.x and component y then reads r0.x, so the op goes
        // through the alias rows.
        bool hazard = false;
        for (int c = 0; c < 4; ++c) {
            if (op.dst[c] == kVsNoRow) continue;
            for (int later = c + 1; later < 4; ++later) {
                if (op.dst[later] == kVsNoRow) continue;
                for (int k = 0; k < sources; ++k)
                    if (op.value[k] < 0 && op.src[k][later] == op.dst[c]) hazard = true;
            }
        }
        if (hazard)
            EmitThroughAlias(op);
        else
            p.ops.push_back(op);
    }

    // m4x4, m4x3, m3x4, m3x3, m3x2: one dot product per row of constants.
    void Macro(const ZdShaderOp& in, int rows, int columns) {
        // The vector source uses gather set 4 while matrix row r uses set r, so a relative vector
        // and relative matrix rows never share rows.
        ZdVsOp vector{};
        SetSource(vector, 0, in.src[0], 0, 4);
        bool alias = false;
        ZdVsOp all{};
        ZdShaderDest dest = in.dest;
        // Only the first `rows` components are kept: m3x2 keeps x and y.
        dest.mask &= (BYTE)((1 << rows) - 1);
        SetDest(all, dest);
        // Every row's dot product reads the vector. If any written destination row is one of the
        // vector's rows, all rows write to the alias rows and one move copies them at the end.
        for (int c = 0; c < rows; ++c)
            for (int k = 0; k < 4; ++k)
                if (all.dst[c] != kVsNoRow && vector.value[0] < 0 && vector.src[0][k] == all.dst[c])
                    alias = true;
        for (int r = 0; r < rows; ++r) {
            if (all.dst[r] == kVsNoRow) continue;
            ZdVsOp op{};
            memset(op.dst, kVsNoRow, 4);
            op.dst[r] = alias ? Scratch(kAliasRows + r) : all.dst[r];
            memcpy(op.src[0], vector.src[0], 4);
            op.value[0] = vector.value[0];
            op.sign[0] = vector.sign[0];
            // Row r of the matrix is constant register in.src[1].number + r, so m4x4 r0, v0, c4
            // reads c4 to c7.
            SetSource(op, 1, in.src[1], r, r);
            FillUnused(op, 2);
            // `columns` picks dp4 or dp3. Each op writes only component r, because Broadcast skips
            // kVsNoRow.
            op.run = columns == 4 ? DotFor<4>(Uniforms(op)) : DotFor<3>(Uniforms(op));
            p.ops.push_back(op);
        }
        if (alias) {
            ZdVsOp move{};
            move.run = ComponentwiseFor<K_MOV>(0);
            for (int c = 0; c < 4; ++c) {
                move.dst[c] = c < rows ? all.dst[c] : kVsNoRow;
                for (int k = 0; k < 3; ++k) move.src[k][c] = Scratch(kAliasRows + c);
            }
            for (int k = 0; k < 3; ++k) {
                move.value[k] = -1;
                move.sign[k] = 1.0f;
            }
            p.ops.push_back(move);
        }
    }

    void Instruction(const ZdShaderOp& in) {
        // NOP emits nothing, and def only records its values in p.defs.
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
        // Sources are set before the op is pushed, so any gathers they need come before it.
        for (int k = 0; k < in.sourceCount; ++k) SetSource(op, k, in.src[k], 0, k);
        FillUnused(op, in.sourceCount);
        SetDest(op, in.dest);
        const int u = Uniforms(op);
        switch (in.opcode) {
        case D3DSIO_MOV:
            // mov into a0 floors, because Gather takes its index from a0.x.
            op.run = in.dest.type == D3DSPR_ADDR ? ComponentwiseFor<K_FLOOR>(u)
                                                 : ComponentwiseFor<K_MOV>(u);
            return EmitComponentwise(op, 1);
        case D3DSIO_ADD:
            op.run = ComponentwiseFor<K_ADD>(u);
            return EmitComponentwise(op, 2);
        case D3DSIO_SUB:
            op.run = ComponentwiseFor<K_SUB>(u);
            return EmitComponentwise(op, 2);
        case D3DSIO_MUL:
            op.run = ComponentwiseFor<K_MUL>(u);
            return EmitComponentwise(op, 2);
        case D3DSIO_MAD:
            op.run = ComponentwiseFor<K_MAD>(u);
            return EmitComponentwise(op, 3);
        case D3DSIO_MIN:
            op.run = ComponentwiseFor<K_MIN>(u);
            return EmitComponentwise(op, 2);
        case D3DSIO_MAX:
            op.run = ComponentwiseFor<K_MAX>(u);
            return EmitComponentwise(op, 2);
        case D3DSIO_SLT:
            op.run = ComponentwiseFor<K_SLT>(u);
            return EmitComponentwise(op, 2);
        case D3DSIO_SGE:
            op.run = ComponentwiseFor<K_SGE>(u);
            return EmitComponentwise(op, 2);
        case D3DSIO_FRC:
            op.run = ComponentwiseFor<K_FRC>(u);
            return EmitComponentwise(op, 1);
        case D3DSIO_DP3:
            op.run = DotFor<3>(u);
            break;
        case D3DSIO_DP4:
            op.run = DotFor<4>(u);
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
        // These compute every result before they write any.
        p.ops.push_back(op);
    }
};

void Fill(float* row, float v) {
    for (int i = 0; i < kVsBlock; ++i) row[i] = v;
}

} // namespace

void ZdBuildVsProgram(const ZdDecodedShader& code, const ZdVsRowMap& rows, ZdVsProgram* program) {
    *program = ZdVsProgram{};
    // rows is set before the Builder is made, because the Builder keeps a reference to
    // program->rows. The reset above lets one program object be built again.
    program->rows = rows;
    Builder b(*program);
    // Ops follow the instruction order, so between two ops the register file matches the shader's
    // state after that instruction.
    for (const ZdShaderOp& op : code.ops) b.Instruction(op);
}

void ZdBindVsProgram(const ZdVsProgram& program, const float (*constants)[4], WORD inputsFetched,
                     float (*reg)[kVsBlock], float (*values)[4]) {
    const ZdVsRowMap& m = program.rows;
    // Entry k follows constantSources[k] and holds the swizzled, signed constant. A register at 96
    // or beyond, which a matrix macro can reach, gives 0.
    for (size_t k = 0; k < program.constantSources.size(); ++k) {
        const ZdVsConstantSource& s = program.constantSources[k];
        for (int c = 0; c < 4; ++c)
            values[k][c] =
                s.number < kVsConstants ? s.sign * constants[s.number][s.swizzle[c]] : 0.0f;
    }
    // Scratch rows 0 to 71 are cleared: the temporaries, a0, the sink and the gather sets.
    for (int r = 0; r < kAliasRows; ++r) Fill(reg[m.scratch + r], 0.0f);
    for (int v = 0; v < 16; ++v) {
        // Only inputs that the shader reads and the fetch does not fill get (0, 0, 0, 1).
        if (!(program.inputsRead & (1u << v)) || (inputsFetched & (1u << v))) continue;
        for (int c = 0; c < 4; ++c) Fill(reg[m.input + 4 * v + c], c == 3 ? 1.0f : 0.0f);
    }
    // Components whose bit is clear in a *Written mask get their default here. Components the
    // shader writes are left for its ops to fill.
    for (int c = 0; c < 4; ++c) {
        if (!(program.positionWritten & (1 << c))) Fill(reg[m.position + c], c == 3 ? 1.0f : 0.0f);
        if (!(program.diffuseWritten & (1 << c))) Fill(reg[m.diffuse + c], 1.0f);
        if (c < 3 && !(program.specularWritten & (1 << c))) Fill(reg[m.specular + c], 0.0f);
        for (int t = 0; t < 8; ++t)
            if (!(program.texCoordWritten[t] & (1 << c)))
                Fill(reg[m.texCoord + 4 * t + c], c == 3 ? 1.0f : 0.0f);
    }
    // Fog has a single row.
    if (!program.fogWritten) Fill(reg[m.fog], 1.0f);
}

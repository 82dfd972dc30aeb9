// Pixel shaders as steps of the pixel program. Every shader register component lives in a
// register of the span (one float per pixel); a source is read as scale * register + bias per
// component, which covers swizzles, every source modifier and the constants (scale 0), so one
// step routine per instruction kind serves all operand forms. Each step computes all its
// components before it writes any, so a destination may also be a source.
#include "platform/d3d8/pipeline/53_pixel_shader.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Results of arithmetic instructions stay within this range (the caps' MaxPixelShaderValue).
constexpr float kRange = 8.0f;

// Operands of one shader step.
struct Operands {
    // Entries set to kNoRegister are skipped by the write pass of ArithStep. Only the non-dot,
    // non-bem kinds also skip computing them.
    BYTE dst[4];    // register per written component, kNoRegister where the mask is clear
    BYTE src[3][4]; // register per component, after the swizzle
    // A read is src * scale + bias per component. A constant is folded into bias, with src set to
    // ctx.zero and scale 0, so the same multiply-add reads registers, literals and constants
    // alike.
    float scale[3][4];
    float bias[3][4];
    // shift is a power of two taken from the destination's shift field. lo and hi default to
    // ±kRange and become 0..1 under saturate.
    float shift, lo, hi; // result = clamp(value * shift, lo, hi)
    // Only K_BEM reads these. Entries 0 and 2 weigh du and dv for x, and entries 1 and 3 weigh
    // them for y.
    float matrix[4];     // bump matrix 00, 01, 10, 11 (bem)
};

// Each kind gets its own ArithStep instantiation, so the choice of operation is fixed at compile
// time rather than tested per pixel.
enum ArithKind { K_MOV, K_ADD, K_SUB, K_MUL, K_MAD, K_LRP, K_CND, K_CMP, K_DP3, K_DP4, K_BEM };

// Max then min. A NaN input fails v > lo and so comes out as lo.
inline float Clamp(float v, float lo, float hi) {
    v = v > lo ? v : lo;
    return v < hi ? v : hi;
}

// c is ignored by the two-source kinds. For LRP, a weighs b against c: a = 0.25, b = 1, c = 0
// gives 0.25. CND takes b when a is above 0.5, and CMP takes b when a is 0 or more. The dot and
// bem kinds never call this.
template <ArithKind K> inline float Combine(float a, float b, float c) {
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
    case K_LRP:
        return c + a * (b - c);
    case K_CND:
        return a > 0.5f ? b : c;
    default: // K_CMP
        return a >= 0.0f ? b : c;
    }
}

// Every source component is loaded into a temporary array and every result is kept in res before
// any destination register is written, which is what lets a destination also be a source.
template <ArithKind K> void ArithStep(ZdSpan& s, const ZdPixelStep& st) {
    const Operands& o = *static_cast<const Operands*>(st.data);
    const int n = s.n;
    // Sized for kSpanMax pixels per component, so s.n must not exceed kSpanMax.
    alignas(32) float res[4][kSpanMax];
    // Reads source k, component c, for all n pixels as register * scale + bias.
    auto load = [&](int k, int c, float* out) {
        const float* r = s.reg[o.src[k][c]];
        const float scale = o.scale[k][c], bias = o.bias[k][c];
        for (int i = 0; i < n; ++i) out[i] = r[i] * scale + bias;
    };
    // The sum of products over x, y, z (and w for DP4) lands in res[0], then is copied to the
    // other three rows, so every masked component receives the same dot product.
    if constexpr (K == K_DP3 || K == K_DP4) {
        alignas(32) float a[kSpanMax], b[kSpanMax];
        float* sum = res[0];
        for (int i = 0; i < n; ++i) sum[i] = 0.0f;
        for (int c = 0; c < (K == K_DP3 ? 3 : 4); ++c) {
            load(0, c, a);
            load(1, c, b);
            for (int i = 0; i < n; ++i) sum[i] += a[i] * b[i];
        }
        // The copy covers all rows; the mask is applied only by the write pass below.
        for (int c = 1; c < 4; ++c) memcpy(res[c], sum, sizeof(float) * n);
    } else if constexpr (K == K_BEM) {
        // x and y of source 0 are the base coordinates, and x and y of source 1 are du and dv.
        // Example: x = 0.2, du = 0.1, dv = 0.4, matrix[0] = 2, matrix[2] = 0.5 gives 0.2 + 0.2 +
        // 0.2 = 0.6. Only rows 0 and 1 are filled; the texbem emission writes with mask 3.
        alignas(32) float x[kSpanMax], y[kSpanMax], du[kSpanMax], dv[kSpanMax];
        load(0, 0, x);
        load(0, 1, y);
        load(1, 0, du);
        load(1, 1, dv);
        for (int i = 0; i < n; ++i) {
            res[0][i] = x[i] + o.matrix[0] * du[i] + o.matrix[2] * dv[i];
            res[1][i] = y[i] + o.matrix[1] * du[i] + o.matrix[3] * dv[i];
        }
    } else {
        // b is loaded for every kind except MOV, and c3 only for the three-source kinds.
        alignas(32) float a[kSpanMax], b[kSpanMax], c3[kSpanMax];
        for (int c = 0; c < 4; ++c) {
            // Unmasked components are neither computed nor written.
            if (o.dst[c] == kNoRegister) continue;
            load(0, c, a);
            if (K != K_MOV) load(1, c, b);
            if (K == K_MAD || K == K_LRP || K == K_CND || K == K_CMP) load(2, c, c3);
            for (int i = 0; i < n; ++i) res[c][i] = Combine<K>(a[i], b[i], c3[i]);
        }
    }
    // Write pass: multiply by shift, then clamp. Example: 0.75 with shift 2 under saturate gives
    // min(1.5, 1) = 1.
    for (int c = 0; c < 4; ++c) {
        if (o.dst[c] == kNoRegister) continue;
        float* out = s.reg[o.dst[c]];
        for (int i = 0; i < n; ++i) out[i] = Clamp(res[c][i] * o.shift, o.lo, o.hi);
    }
}

// Flags the pixels whose r[1], r[2], r[3] has a negative component in the kill register r[0].
void KillStep(ZdSpan& s, const ZdPixelStep& st) {
    // Sets kill to 1 and never clears it. Emit zeroes the register once before the instructions,
    // so any texkill that fires marks the pixel for the compact step.
    float* kill = s.reg[st.r[0]];
    const float* x = s.reg[st.r[1]];
    const float* y = s.reg[st.r[2]];
    const float* z = s.reg[st.r[3]];
    for (int i = 0; i < s.n; ++i)
        if (x[i] < 0.0f || y[i] < 0.0f || z[i] < 0.0f) kill[i] = 1.0f;
}

// Removes the flagged pixels (kill register r[0]), compacting the registers r[1] .. r[7].
void CompactStep(ZdSpan& s, const ZdPixelStep& st) {
    // keep lists the surviving indices in ascending order, so keep[j] >= j and the in-place
    // forward copy never overwrites a value still to be read. Example: kill = 0, 1, 0 gives keep =
    // {0, 2} with n = 2, and slot 2 of each register moves to slot 1.
    const float* kill = s.reg[st.r[0]];
    int keep[kSpanMax];
    int n = 0;
    for (int i = 0; i < s.n; ++i)
        if (kill[i] == 0.0f) keep[n++] = i;
    // No pixel was flagged, so nothing moves and ZdKeepPixels is not called.
    if (n == s.n) return;
    // The list ends at the first kNoRegister or after seven entries. Emit fills it without
    // duplicates, because a repeated register would be compacted twice.
    for (int r = 1; r < 8 && st.r[r] != kNoRegister; ++r) {
        float* reg = s.reg[st.r[r]];
        for (int j = 0; j < n; ++j) reg[j] = reg[keep[j]];
    }
    ZdKeepPixels(s, keep, n);
}

// Texture coordinates divided by a third one: r[0] x, r[1] y, r[2] divisor; r[3], r[4] out.
void ProjectStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* x = s.reg[st.r[0]];
    const float* y = s.reg[st.r[1]];
    const float* d = s.reg[st.r[2]];
    float* u = s.reg[st.r[3]];
    float* v = s.reg[st.r[4]];
    for (int i = 0; i < s.n; ++i) {
        // One reciprocal, then two multiplies. Example: x = 3, y = 1, d = 2 gives u = 1.5, v =
        // 0.5.
        float k = 1.0f / d[i];
        u[i] = x[i] * k;
        v[i] = y[i] * k;
    }
}

// The replaced depth r[0] / r[1] into r[2]: 1 where r[1] is 0, limited to 0..1.
void DepthDivideStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* z = s.reg[st.r[0]];
    const float* w = s.reg[st.r[1]];
    float* out = s.reg[st.r[2]];
    for (int i = 0; i < s.n; ++i) {
        // Example: z = 0.3, w = 0.6 gives 0.5, while z = 2, w = 1 is clamped to 1.
        float d = w[i] != 0.0f ? z[i] / w[i] : 1.0f;
        out[i] = Clamp(d, 0.0f, 1.0f);
    }
}

// Reflection of the eye vector (r[3], r[4], r[5]) about the normal (r[0], r[1], r[2]); the
// first two components of the result into r[6], r[7].
void ReflectStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* n[3] = {s.reg[st.r[0]], s.reg[st.r[1]], s.reg[st.r[2]]};
    const float* e[3] = {s.reg[st.r[3]], s.reg[st.r[4]], s.reg[st.r[5]]};
    float* u = s.reg[st.r[6]];
    float* v = s.reg[st.r[7]];
    for (int i = 0; i < s.n; ++i) {
        float ne = n[0][i] * e[0][i] + n[1][i] * e[1][i] + n[2][i] * e[2][i];
        float nn = n[0][i] * n[0][i] + n[1][i] * n[1][i] + n[2][i] * n[2][i];
        // Computes 2(n·e)/(n·n) times n minus e. Example: n = (0, 0, 1), e = (1, 0, 1) gives k =
        // 2, u = -1, v = 0. A zero normal gives k = 0, so the result is -e.
        float k = nn != 0.0f ? 2.0f * ne / nn : 0.0f;
        u[i] = k * n[0][i] - e[0][i];
        v[i] = k * n[1][i] - e[1][i];
    }
}

// A sampled bump texel as signed offsets: r[0], r[1] (biased du, dv) scaled by k[0].
void SignedBumpStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 2; ++c) {
        float* r = s.reg[st.r[c]];
        // Maps the stored 0..1 value back to a 0..255 byte centred on 128, so 1.0 becomes 127 and
        // 0 becomes -128, then scales by k[0]. EmitSample sets k[0] to the image's bumpScale.
        for (int i = 0; i < s.n; ++i) r[i] = (r[i] * 255.0f - 128.0f) * st.k[0];
    }
}

// Reinterprets the bits of a texture stage state DWORD as a float. memcpy keeps this within the
// aliasing rules.
float FloatOf(DWORD bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

bool IsTextureOp(WORD opcode) {
    // An opcode missing from the table counts as not a texture instruction.
    const ZdShaderInstruction* row = ZdShaderInstructionOf(opcode, ZD_PS_ALL);
    return row && row->kind == ZD_SHADER_TEX;
}

// The components an ps.1.0-1.3 texture instruction writes in its destination.
int TextureWriteMask(WORD opcode) {
    // texkill writes nothing. The pad forms and texm3x2depth count as writing x only. Every other
    // texture instruction counts as writing all four components.
    switch (opcode) {
    case D3DSIO_TEXKILL:
        return 0;
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x3PAD:
    case D3DSIO_TEXM3x2DEPTH:
        return 1;
    default:
        return 15;
    }
}

// Registers (temporaries 0-7, texture registers 8-15) that an instruction reads before the
// instructions before it have written all the components it reads. `written` receives the
// components each register has once the whole shader ran.
std::vector<int> InitialReads(const std::vector<ZdShaderOp>& ops, bool ps14, BYTE written[2][8]) {
    std::vector<int> reads;
    auto slot = [&](int type, int number) -> int {
        if (type == D3DSPR_TEMP) return number;
        if (type == D3DSPR_TEXTURE && !ps14) return 8 + number;
        return -1;
    };
    auto read = [&](int type, int number, int components) {
        int s = slot(type, number);
        if (s >= 0 && (written[s / 8][s % 8] & components) != components) reads.push_back(s);
    };
    for (const ZdShaderOp& op : ops) {
        for (int k = 0; k < op.sourceCount; ++k) {
            int components = 0;
            // Components read are the union of the swizzle selections. Example: .xxyy sets bits 1
            // | 2 = 3.
            for (int c = 0; c < 4; ++c) components |= 1 << op.src[k].swizzle[c];
            read(op.src[k].type, op.src[k].number, components);
        }
        // In 1.x a texture instruction marks its destination with the fixed TextureWriteMask
        // rather than the instruction's own mask, then skips the general write below.
        if (!ps14 && IsTextureOp(op.opcode)) {
            const int m = op.dest.number;
            switch (op.opcode) {
            case D3DSIO_TEXM3x2TEX:
            case D3DSIO_TEXM3x2DEPTH:
                // The matrix forms read the x that the pad instructions left in the preceding one
                // or two texture registers.
                read(D3DSPR_TEXTURE, m - 1, 1);
                break;
            case D3DSIO_TEXM3x3TEX:
            case D3DSIO_TEXM3x3SPEC:
            case D3DSIO_TEXM3x3VSPEC:
            case D3DSIO_TEXM3x3:
                read(D3DSPR_TEXTURE, m - 2, 1);
                read(D3DSPR_TEXTURE, m - 1, 1);
                break;
            default:
                break;
            }
            int s = slot(D3DSPR_TEXTURE, m);
            written[s / 8][s % 8] |= (BYTE)TextureWriteMask(op.opcode);
            continue;
        }
        // def only loads constants, and texkill reads its destination rather than writing it, so
        // neither marks any components as written.
        if (op.hasDest && op.opcode != D3DSIO_DEF && op.opcode != D3DSIO_TEXKILL) {
            int s = slot(op.dest.type, op.dest.number);
            if (s >= 0) written[s / 8][s % 8] |= op.dest.mask;
        }
    }
    return reads;
}

// The emission of one shader into one draw state.
struct Emitter {
    // b receives the steps and allocates registers. storage is the draw's Operands array and used
    // counts the entries handed out.
    ZdPixelBuilder& b;
    const ZdPixelShaderProgram& shader;
    const ZdPixelShaderContext& ctx;
    Operands* storage;
    int used = 0, capacity;
    bool ps14;
    // r and t each hold the first of four consecutive span registers per temporary and per 1.x
    // texture register. scratch, coords, lod and second are four-register work areas, and missing
    // is the constant block (0, 0, 0, 1).
    BYTE r[6] = {}, t[8] = {};
    BYTE scratch = 0, coords = 0, lod = 0, second = 0, missing = 0;
    // Emit allocates kill only when the shader has texkill.
    BYTE kill = kNoRegister;
    BYTE depth = kNoRegister; // the replaced depth, when the draw tests depth

    Emitter(ZdPixelBuilder& builder, const ZdPixelShaderProgram& program,
            const ZdPixelShaderContext& context)
        : b(builder), shader(program), ctx(context) {
        storage = static_cast<Operands*>(b.in.pixelShaderStorage);
        // Uses the same formula that sized the storage, so running past the end is detected by
        // NewOperands.
        capacity = (int)(ZdPixelShaderStorageBytes(program) / sizeof(Operands));
        ps14 = program.code.versionBit == ZD_PS_14;
    }

    Operands& NewOperands() {
        // When storage is absent or full, the builder is marked failed and one shared static spare
        // is returned, so callers can still fill in fields.
        static Operands spare;
        if (!storage || used >= capacity) {
            b.failed = true;
            return spare;
        }
        // Defaults: no destination, and every source reads ctx.zero scaled by 0 with bias 0, so an
        // unset source yields 0. Shift is 1 and the range is ±kRange.
        Operands& o = storage[used++];
        memset(&o, 0, sizeof o);
        memset(o.dst, kNoRegister, sizeof o.dst);
        for (int k = 0; k < 3; ++k)
            for (int c = 0; c < 4; ++c) {
                o.src[k][c] = ctx.zero;
                o.scale[k][c] = 0.0f;
            }
        o.shift = 1.0f;
        o.lo = -kRange;
        o.hi = kRange;
        return o;
    }

    // The four registers of a texture stage's coordinates ((0, 0, 0, 1) when there are none).
    BYTE Coordinates(int stage) const {
        // Stages 8 and above, and stages with no declared coordinate set, read the missing block.
        return stage < 8 && ctx.texCoord[stage] != kNoRegister ? ctx.texCoord[stage] : missing;
    }

    // The register of one component of a shader register (not a constant).
    BYTE RegisterOf(int type, int number, int c) const {
        // Temporaries and 1.x texture registers map into their allocated blocks. In 1.4 a texture
        // register names the stage's interpolated coordinates. Any other type is read as a colour:
        // number 0 is the diffuse and the rest the specular, with alpha in its own register.
        switch (type) {
        case D3DSPR_TEMP:
            return (BYTE)(r[number] + c);
        case D3DSPR_TEXTURE:
            return ps14 ? (BYTE)(Coordinates(number) + c) : (BYTE)(t[number] + c);
        default: {
            const ZdColourValue& v = number == 0 ? ctx.diffuse : ctx.specular;
            return c < 3 ? (BYTE)(v.rgb + c) : v.alpha;
        }
        }
    }

    void SetSource(Operands& o, int k, const ZdShaderSource& s) const {
        static const float kScale[] = {1, -1, 1, -1, 2, -2, -1, 2, -2, 1, 1};
        static const float kBias[] = {0, 0, -0.5f, 0.5f, -1, 1, 1, 0, 0, 0, 0};
        // s.modifier indexes both tables directly, so it must be below 11.
        const float scale = kScale[s.modifier], bias = kBias[s.modifier];
        for (int c = 0; c < 4; ++c) {
            const int comp = s.swizzle[c];
            // Constants are clamped to -1..1, then the modifier is applied at emit time using the
            // values in b.in. Example: 0.8 under a modifier with scale 2 and bias -1 becomes bias
            // 0.6 with scale 0.
            if (s.type == D3DSPR_CONST) {
                float v = Clamp(b.in.pixelShaderConstants[s.number][comp], -1.0f, 1.0f);
                o.src[k][c] = ctx.zero;
                o.scale[k][c] = 0.0f;
                o.bias[k][c] = v * scale + bias;
            } else {
                o.src[k][c] = RegisterOf(s.type, s.number, comp);
                o.scale[k][c] = scale;
                o.bias[k][c] = bias;
            }
        }
    }

    // Four consecutive registers as a plain source.
    static void SetRegisters(Operands& o, int k, BYTE base, float scale = 1.0f, float bias = 0.0f) {
        for (int c = 0; c < 4; ++c) {
            o.src[k][c] = (BYTE)(base + c);
            o.scale[k][c] = scale;
            o.bias[k][c] = bias;
        }
    }
    // A literal four-component source held entirely in the bias.
    void SetValues(Operands& o, int k, float x, float y, float z, float w) const {
        const float v[4] = {x, y, z, w};
        for (int c = 0; c < 4; ++c) {
            o.src[k][c] = ctx.zero;
            o.scale[k][c] = 0.0f;
            o.bias[k][c] = v[c];
        }
    }
    void SetDest(Operands& o, const ZdShaderDest& d) const {
        for (int c = 0; c < 4; ++c)
            o.dst[c] = (d.mask & (1 << c)) ? RegisterOf(d.type, d.number, c) : kNoRegister;
        // d.shift may be negative: ldexp(1, -1) = 0.5 halves the result. Saturate replaces the
        // ±kRange limits with 0..1.
        o.shift = std::ldexp(1.0f, d.shift);
        if (d.saturate) o.lo = 0.0f, o.hi = 1.0f;
    }
    static void SetDestRegisters(Operands& o, BYTE base, int mask) {
        for (int c = 0; c < 4; ++c) o.dst[c] = (mask & (1 << c)) ? (BYTE)(base + c) : kNoRegister;
    }

    // The step keeps only a pointer to o, so the Operands must outlive the build. This is why they
    // live in the draw's storage.
    template <ArithKind K> void Arith(Operands& o) { b.Step(ArithStep<K>, {}, &o); }
    // A MOV with every source at its default writes 0 to all four registers of the block.
    void ZeroRegisters(BYTE base) {
        Operands& o = NewOperands();
        SetDestRegisters(o, base, 15);
        Arith<K_MOV>(o);
    }

    void EmitSample(int stage, BYTE u, BYTE v, BYTE out, BYTE lodBase);
    void EmitArith(const ZdShaderOp& op, bool redirect);
    void EmitTexture1x(const ZdShaderOp& op);
    void EmitTexture14(const ZdShaderOp& op);
    ZdColourValue Emit();
};

void Emitter::EmitSample(int stage, BYTE u, BYTE v, BYTE out, BYTE lodBase) {
    const ZdSampleImage* image = b.in.stages[stage].image;
    // A stage without an image yields (0, 0, 0, 1) in place of a lookup.
    if (!image) {
        Operands& o = NewOperands();
        SetValues(o, 0, 0.0f, 0.0f, 0.0f, 1.0f);
        SetDestRegisters(o, out, 15);
        Arith<K_MOV>(o);
        return;
    }
    // lodBase and the register after it are the stage's raw coordinates. Both stay kNoRegister
    // when the stage has none.
    const BYTE lodV = lodBase != kNoRegister ? (BYTE)(lodBase + 1) : kNoRegister;
    ZdEmitTextureLookup(b, stage, {u, v, lodBase, lodV, ctx.w, out, lod, second});
    // For bump images, the first two sampled components are turned into signed offsets in place.
    if (image->bump) {
        ZdPixelStep& st = b.Step(SignedBumpStep, {out, out + 1});
        st.k[0] = image->bumpScale;
    }
}

void Emitter::EmitArith(const ZdShaderOp& op, bool redirect) {
    Operands& o = NewOperands();
    // SetDest also sets shift and range. redirect then replaces only the destination registers
    // with scratch, keeping the mask, shift and saturate.
    for (int k = 0; k < op.sourceCount; ++k) SetSource(o, k, op.src[k]);
    SetDest(o, op.dest);
    if (redirect) SetDestRegisters(o, scratch, op.dest.mask);
    switch (op.opcode) {
    case D3DSIO_MOV:
        return Arith<K_MOV>(o);
    case D3DSIO_ADD:
        return Arith<K_ADD>(o);
    case D3DSIO_SUB:
        return Arith<K_SUB>(o);
    case D3DSIO_MUL:
        return Arith<K_MUL>(o);
    case D3DSIO_MAD:
        return Arith<K_MAD>(o);
    case D3DSIO_LRP:
        return Arith<K_LRP>(o);
    case D3DSIO_CND:
        return Arith<K_CND>(o);
    case D3DSIO_CMP:
        return Arith<K_CMP>(o);
    case D3DSIO_DP3:
        return Arith<K_DP3>(o);
    case D3DSIO_DP4:
        return Arith<K_DP4>(o);
    case D3DSIO_BEM: {
        // bem takes its bump matrix from the texture stage named by the destination register's
        // number.
        const int stage = op.dest.number;
        for (int i = 0; i < 4; ++i)
            o.matrix[i] = FloatOf(b.Ts(stage, (D3DTEXTURESTAGESTATETYPE)(D3DTSS_BUMPENVMAT00 + i)));
        return Arith<K_BEM>(o);
    }
    // Any other arithmetic opcode emits no step.
    default: // nop
        return;
    }
}

// ps.1.0 to ps.1.3 texture instructions: stage m is the destination register.
void Emitter::EmitTexture1x(const ZdShaderOp& op) {
    const int m = op.dest.number;
    const BYTE tc = Coordinates(m);
    // lodBase is kNoRegister for a stage without coordinates, whereas tc falls back to the missing
    // block.
    const BYTE lodBase = ctx.texCoord[m];
    const BYTE out = t[m];
    // dot(coordinates of m, modified source t(n)) into `dst` (x only unless `mask`).
    auto dot = [&](BYTE dst, int mask) {
        Operands& o = NewOperands();
        SetRegisters(o, 0, tc);
        SetSource(o, 1, op.src[0]);
        SetDestRegisters(o, dst, mask);
        Arith<K_DP3>(o);
    };
    switch (op.opcode) {
    case D3DSIO_TEX:
        return EmitSample(m, tc, tc + 1, out, lodBase);
    case D3DSIO_TEXCOORD: {
        Operands& o = NewOperands();
        SetRegisters(o, 0, tc);
        // texcoord copies x, y and z, forces w to 1, and clamps all four to 0..1.
        o.src[0][3] = ctx.zero;
        o.scale[0][3] = 0.0f;
        o.bias[0][3] = 1.0f;
        SetDestRegisters(o, out, 15);
        o.lo = 0.0f;
        o.hi = 1.0f;
        return Arith<K_MOV>(o);
    }
    case D3DSIO_TEXKILL:
        // In 1.x the stage's interpolated x, y and z are tested, not a sampled colour.
        b.Step(KillStep, {kill, tc, tc + 1, tc + 2});
        return;
    case D3DSIO_TEXBEM:
    case D3DSIO_TEXBEML: {
        Operands& o = NewOperands();
        SetRegisters(o, 0, tc);
        SetSource(o, 1, op.src[0]);
        // u and v go to coords, which the lookup below reads.
        SetDestRegisters(o, coords, 3);
        for (int i = 0; i < 4; ++i)
            o.matrix[i] = FloatOf(b.Ts(m, (D3DTEXTURESTAGESTATETYPE)(D3DTSS_BUMPENVMAT00 + i)));
        Arith<K_BEM>(o);
        EmitSample(m, coords, coords + 1, out, lodBase);
        if (op.opcode == D3DSIO_TEXBEML) {
            Operands& l = NewOperands();
            SetRegisters(l, 0, out);
            // texbeml multiplies the sampled rgb by (source z * lscale + loffset). Alpha is left
            // as sampled because the mask is 7. Example: z = 0.5, lscale 2, loffset 0 gives a
            // factor of 1.
            const BYTE luminance = RegisterOf(D3DSPR_TEXTURE, op.src[0].number, 2);
            for (int c = 0; c < 4; ++c) {
                l.src[1][c] = c < 3 ? luminance : ctx.zero;
                l.scale[1][c] = c < 3 ? FloatOf(b.Ts(m, D3DTSS_BUMPENVLSCALE)) : 0.0f;
                l.bias[1][c] = c < 3 ? FloatOf(b.Ts(m, D3DTSS_BUMPENVLOFFSET)) : 1.0f;
            }
            SetDestRegisters(l, out, 7);
            Arith<K_MUL>(l);
        }
        return;
    }
    case D3DSIO_TEXREG2AR:
    case D3DSIO_TEXREG2GB:
    case D3DSIO_TEXREG2RGB: {
        const int n = op.src[0].number;
        // u and v are taken from the source's w and x for texreg2ar, y and z for texreg2gb, and x
        // and y for texreg2rgb.
        const int cu = op.opcode == D3DSIO_TEXREG2AR ? 3 : op.opcode == D3DSIO_TEXREG2GB ? 1 : 0;
        const int cv = op.opcode == D3DSIO_TEXREG2AR ? 0 : op.opcode == D3DSIO_TEXREG2GB ? 2 : 1;
        BYTE u = (BYTE)(t[n] + cu), v = (BYTE)(t[n] + cv);
        // When source and destination are the same register, u and v are first copied to coords,
        // so the lookup never reads coordinates from the registers it writes.
        if (n == m) {
            Operands& o = NewOperands();
            SetRegisters(o, 0, t[n]);
            o.src[0][0] = u;
            o.src[0][1] = v;
            SetDestRegisters(o, coords, 3);
            Arith<K_MOV>(o);
            u = coords;
            v = coords + 1;
        }
        return EmitSample(m, u, v, out, lodBase);
    }
    case D3DSIO_TEXM3x2PAD:
    case D3DSIO_TEXM3x3PAD:
        // Each pad row's dot product goes into x of t[m], where the following matrix instruction
        // reads it.
        return dot(out, 1);
    case D3DSIO_TEXM3x2TEX:
        // u is the pad result in t[m-1].x, and v is this row's dot product.
        dot(coords + 1, 1); // v
        return EmitSample(m, t[m - 1], coords + 1, out, lodBase);
    case D3DSIO_TEXM3x2DEPTH:
        // Depth = the first dot product over the second.
        dot(coords + 1, 1);
        // Without an allocated depth register only the dot product is computed.
        if (depth != kNoRegister) b.Step(DepthDivideStep, {t[m - 1], coords + 1, depth});
        return;
    case D3DSIO_TEXM3x3TEX:
        // u and v are the x of t[m-2] and t[m-1]; this stage's own row is not computed here.
        return EmitSample(m, t[m - 2], t[m - 1], out, lodBase);
    case D3DSIO_TEXM3x3: {
        // The third row goes to z. x and y are copied from the two pad results and w is set to 1
        // (mask 1 | 2 | 8), all limited to ±kRange.
        dot(out + 2, 1);
        Operands& o = NewOperands();
        o.src[0][0] = t[m - 2];
        o.src[0][1] = t[m - 1];
        o.scale[0][0] = o.scale[0][1] = 1.0f;
        o.bias[0][3] = 1.0f;
        SetDestRegisters(o, out, 1 | 2 | 8);
        return Arith<K_MOV>(o);
    }
    case D3DSIO_TEXM3x3SPEC:
    case D3DSIO_TEXM3x3VSPEC: {
        // The third row goes to out.z, completing the normal (t[m-2].x, t[m-1].x, out.z).
        dot(out + 2, 1);
        BYTE e[3];
        if (op.opcode == D3DSIO_TEXM3x3SPEC) {
            const float* c = b.in.pixelShaderConstants[op.src[1].number];
            // The eye vector is the constant's xyz, read unclamped, unlike in SetSource.
            BYTE base = b.Constant({c[0], c[1], c[2]});
            for (int i = 0; i < 3; ++i) e[i] = (BYTE)(base + i);
        } else {
            // vspec builds the eye vector from the w components of the three stages' coordinates.
            e[0] = (BYTE)(Coordinates(m - 2) + 3);
            e[1] = (BYTE)(Coordinates(m - 1) + 3);
            e[2] = (BYTE)(tc + 3);
        }
        b.Step(ReflectStep, {t[m - 2], t[m - 1], out + 2, e[0], e[1], e[2], coords, coords + 1});
        return EmitSample(m, coords, coords + 1, out, lodBase);
    }
    case D3DSIO_TEXDP3:
        // The dot product is written to all four components.
        return dot(out, 15);
    case D3DSIO_TEXDP3TEX: {
        // u is the dot product, and the default MOV writes 0 as v.
        dot(coords, 1);
        Operands& o = NewOperands();
        SetDestRegisters(o, coords + 1, 1);
        Arith<K_MOV>(o);
        return EmitSample(m, coords, coords + 1, out, lodBase);
    }
    default:
        return;
    }
}

// ps.1.4 texture instructions.
void Emitter::EmitTexture14(const ZdShaderOp& op) {
    const ZdShaderSource& s = op.src[0];
    // The coordinates of texld and texcrd: the source after its swizzle and divide.
    BYTE x = RegisterOf(s.type, s.number, s.swizzle[0]);
    BYTE y = RegisterOf(s.type, s.number, s.swizzle[1]);
    BYTE z = RegisterOf(s.type, s.number, s.swizzle[2]);
    if (op.opcode == D3DSIO_TEX || op.opcode == D3DSIO_TEXCOORD) {
        // _dz divides by z and _dw by w. Example: (2, 4, 2) under _dz gives u = 1, v = 2 in
        // coords.
        if (s.modifier == D3DSPSM_DZ || s.modifier == D3DSPSM_DW) {
            BYTE d = RegisterOf(s.type, s.number, s.modifier == D3DSPSM_DZ ? 2 : 3);
            b.Step(ProjectStep, {x, y, d, coords, coords + 1});
            x = coords;
            y = coords + 1;
        }
    }
    const int d = op.dest.number;
    switch (op.opcode) {
    case D3DSIO_TEX: {
        // The raw coordinates come from the source stage when the source is a texture register,
        // and otherwise from the destination's stage.
        const BYTE lodBase = s.type == D3DSPR_TEXTURE ? ctx.texCoord[s.number] : ctx.texCoord[d];
        // If x or y lies in r[d]'s four registers, they are copied to coords + 2 and coords + 3 so
        // the lookup never reads registers it is writing.
        if ((x >= r[d] && x < r[d] + 4) || (y >= r[d] && y < r[d] + 4)) {
            // Coordinates from the destination itself: copy them first.
            Operands& o = NewOperands();
            o.src[0][0] = x;
            o.src[0][1] = y;
            o.scale[0][0] = o.scale[0][1] = 1.0f;
            SetDestRegisters(o, coords + 2, 3);
            Arith<K_MOV>(o);
            x = coords + 2;
            y = coords + 3;
        }
        return EmitSample(d, x, y, r[d], lodBase);
    }
    case D3DSIO_TEXCOORD: {
        Operands& o = NewOperands();
        // x, y and z come from the source and w is 1. SetDest applies the instruction's mask,
        // shift and saturate.
        const BYTE from[4] = {x, y, z, ctx.zero};
        for (int c = 0; c < 4; ++c) {
            o.src[0][c] = from[c];
            o.scale[0][c] = c < 3 ? 1.0f : 0.0f;
            o.bias[0][c] = c < 3 ? 0.0f : 1.0f;
        }
        SetDest(o, op.dest);
        return Arith<K_MOV>(o);
    }
    case D3DSIO_TEXKILL: {
        BYTE k[3];
        // 1.4 texkill tests x, y and z of its destination register.
        for (int c = 0; c < 3; ++c) k[c] = RegisterOf(op.dest.type, op.dest.number, c);
        b.Step(KillStep, {kill, k[0], k[1], k[2]});
        return;
    }
    default: // texdepth: depth = r5.r / r5.g
        if (depth != kNoRegister)
            b.Step(DepthDivideStep,
                   {RegisterOf(D3DSPR_TEMP, 5, 0), RegisterOf(D3DSPR_TEMP, 5, 1), depth});
        return;
    }
}

ZdColourValue Emitter::Emit() {
    // Allocation order: the missing constant, then the temporaries (six in 1.4, two otherwise),
    // then four texture blocks before 1.4, then the work areas.
    missing = b.Constant({0.0f, 0.0f, 0.0f, 1.0f});
    const int temps = ps14 ? 6 : 2;
    for (int i = 0; i < temps; ++i) r[i] = b.Alloc(4);
    if (!ps14)
        for (int i = 0; i < 4; ++i) t[i] = b.Alloc(4);
    scratch = b.Alloc(4);
    coords = b.Alloc(4);
    lod = b.Alloc(4);
    second = b.Alloc(4);
    // Registers read before an instruction writes all of them start at 0, so that nothing
    // of an earlier primitive shows through.
    BYTE needsInit[2][8] = {};
    BYTE written[2][8] = {};
    for (int i : InitialReads(shader.code.ops, ps14, written)) needsInit[i / 8][i % 8] = 1;
    for (int i = 0; i < temps; ++i)
        if (needsInit[0][i] || (i == 0 && written[0][0] != 15)) ZeroRegisters(r[i]);
    for (int i = 0; !ps14 && i < 4; ++i)
        if (needsInit[1][i]) ZeroRegisters(t[i]);
    // Depth is tracked only when the shader replaces depth and the draw has a late depth test.
    if (shader.replacesDepth && ctx.lateDepthTest) depth = b.Alloc(1);
    if (shader.kills) {
        kill = b.Alloc(1);
        // Zeroes the kill flags once; each KillStep only ever sets them.
        Operands& o = NewOperands();
        SetDestRegisters(o, kill, 1);
        Arith<K_MOV>(o);
    }
    const std::vector<ZdShaderOp>& ops = shader.code.ops;
    for (size_t i = 0; i < ops.size(); ++i) {
        const ZdShaderOp& op = ops[i];
        // def and phase emit nothing.
        if (op.opcode == D3DSIO_DEF || op.opcode == D3DSIO_PHASE) continue;
        if (IsTextureOp(op.opcode)) {
            if (ps14)
                EmitTexture14(op);
            else
                EmitTexture1x(op);
            continue;
        }
        // A co-issued pair reads its sources before either writes: the first one goes through
        // the scratch registers.
        const bool paired = i + 1 < ops.size() && ops[i + 1].coissue;
        EmitArith(op, paired && op.hasDest);
        if (paired && op.hasDest) {
            EmitArith(ops[i + 1], false);
            Operands& o = NewOperands();
            SetRegisters(o, 0, scratch);
            SetDest(o, op.dest);
            // The shift was already applied when scratch was written. Repeating the range clamp
            // leaves clamped values unchanged.
            o.shift = 1.0f;
            Arith<K_MOV>(o);
            // Skips the co-issued op, which has already been emitted.
            ++i;
        }
    }
    // The result: r0, saturated.
    BYTE result = b.Alloc(4);
    // Copies r0 into a fresh block clamped to 0..1, so later steps read the result rather than r0.
    Operands& o = NewOperands();
    SetRegisters(o, 0, r[0]);
    SetDestRegisters(o, result, 15);
    o.lo = 0.0f;
    o.hi = 1.0f;
    Arith<K_MOV>(o);
    if (shader.kills) {
        int regs[7] = {result,      result + 1,  result + 2, result + 3,
                       ctx.keep[0], ctx.keep[1], ctx.keep[2]};
        // r[0] is kill. The result's four registers and any ctx.keep entries follow, skipping
        // kNoRegister and duplicates, with at most seven in all.
        ZdPixelStep& st = b.Step(CompactStep, {kill});
        int n = 1;
        for (int reg : regs) {
            bool seen = reg == kNoRegister;
            for (int j = 1; j < n; ++j) seen = seen || st.r[j] == reg;
            if (!seen) st.r[n++] = (BYTE)reg;
        }
    }
    if (depth != kNoRegister) {
        int regs[6] = {result, result + 1, result + 2, result + 3, ctx.keep[1], ctx.keep[2]};
        // r[0] is the depth, r[1] is ctx.zq, and from r[2] on come the result registers and the
        // present ctx.keep[1] and ctx.keep[2].
        ZdPixelStep& st = b.Step(ctx.lateDepthTest, {depth, ctx.zq}, ctx.lateDepthData);
        int n = 2;
        for (int reg : regs)
            if (reg != kNoRegister) st.r[n++] = (BYTE)reg;
    }
    // rgb starts at result and alpha is result + 3.
    return {result, (BYTE)(result + 3)};
}

} // namespace

// One pass over the instructions records whether the specular colour is read, whether depth is
// replaced, whether texkill occurs, and which stages need coordinates or sampling.
std::shared_ptr<const ZdPixelShaderProgram> ZdMakePixelShader(ZdDecodedShader code) {
    auto program = std::make_shared<ZdPixelShaderProgram>();
    const bool ps14 = code.versionBit == ZD_PS_14;
    for (const ZdShaderOp& op : code.ops) {
        for (int k = 0; k < op.sourceCount; ++k) {
            const ZdShaderSource& s = op.src[k];
            // Input 1 is the specular colour, matching RegisterOf.
            if (s.type == D3DSPR_INPUT && s.number == 1) program->readsSpecular = true;
            if (ps14 && s.type == D3DSPR_TEXTURE) program->coordinateStages |= 1 << s.number;
        }
        if (op.opcode == D3DSIO_TEXDEPTH || op.opcode == D3DSIO_TEXM3x2DEPTH)
            program->replacesDepth = true;
        if (op.opcode == D3DSIO_TEXKILL) {
            program->kills = true;
            if (op.dest.type == D3DSPR_TEXTURE) program->coordinateStages |= 1 << op.dest.number;
        }
        if (!IsTextureOp(op.opcode)) continue;
        const int m = op.dest.number;
        // In 1.4 only texld samples; the coordinate stages come from the source reads above.
        if (ps14) {
            if (op.opcode == D3DSIO_TEX) program->sampledStages |= 1 << m;
            continue;
        }
        switch (op.opcode) {
        case D3DSIO_TEXREG2AR:
        case D3DSIO_TEXREG2GB:
        case D3DSIO_TEXREG2RGB:
            program->sampledStages |= 1 << m;
            break;
        case D3DSIO_TEXCOORD:
        case D3DSIO_TEXKILL:
        case D3DSIO_TEXM3x2PAD:
        case D3DSIO_TEXM3x3PAD:
        case D3DSIO_TEXM3x2DEPTH:
        case D3DSIO_TEXM3x3:
        case D3DSIO_TEXDP3:
            program->coordinateStages |= 1 << m;
            break;
        // tex, texbem, texbeml, texm3x2tex, texm3x3tex, texm3x3spec, texm3x3vspec and texdp3tex
        // both read coordinates and sample.
        default:
            program->coordinateStages |= 1 << m;
            program->sampledStages |= 1 << m;
            break;
        }
    }
    program->code = std::move(code);
    return program;
}

size_t ZdPixelShaderStorageBytes(const ZdPixelShaderProgram& shader) {
    // Three Operands per instruction plus 16. Example: 10 instructions reserve 46 entries.
    return (shader.code.ops.size() * 3 + 16) * sizeof(Operands);
}

void ZdDeclarePixelShaderVaryings(ZdPixelBuilder& b, const ZdPixelShaderProgram& shader,
                                  ZdPixelShaderContext* ctx) {
    // Every stage starts without coordinates, so Coordinates falls back to the missing block.
    memset(ctx->texCoord, kNoRegister, sizeof ctx->texCoord);
    for (int stage = 0; stage < 8; ++stage) {
        if (!(shader.coordinateStages & (1 << stage))) continue;
        int set = b.in.coordSet[stage];
        // A set outside 0..7 or beyond the vertex's coordinate count leaves the stage without
        // coordinates.
        if (set < 0 || set >= 8 || set >= b.in.texCoordCount) continue;
        // Only the first component's register is stored; the emitter addresses the other three as
        // that register plus 1 to 3.
        ctx->texCoord[stage] = b.Varying(ZD_VERTEX_TEX + 4 * set, true, false);
        for (int c = 1; c < 4; ++c) b.Varying(ZD_VERTEX_TEX + 4 * set + c, true, false);
    }
}

ZdColourValue ZdEmitPixelShader(ZdPixelBuilder& b, const ZdPixelShaderProgram& shader,
                                const ZdPixelShaderContext& ctx) {
    // Each call builds a fresh Emitter, so no register or storage state carries between draws.
    Emitter e(b, shader, ctx);
    return e.Emit();
}

// Pixel-program steps: each is a tight loop over the live pixels of a span, specialised through
// templates for the state it serves, so no loop tests a render state per pixel.
#include "platform/d3d8/pipeline/52_pixel_stages.h"

#include <cmath>
#include <cstring>

namespace {

// Clamps to 0 .. 1; NaN becomes 1.
inline float Sat(float x) {
    x = x < 1.0f ? x : 1.0f;
    return x > 0.0f ? x : 0.0f;
}

// The comparison of a depth or alpha test.
template <D3DCMPFUNC C, typename T> inline bool Passes(T value, T reference) {
    switch (C) {
    case D3DCMP_NEVER:
        return false;
    case D3DCMP_LESS:
        return value < reference;
    case D3DCMP_EQUAL:
        return value == reference;
    case D3DCMP_LESSEQUAL:
        return value <= reference;
    case D3DCMP_GREATER:
        return value > reference;
    case D3DCMP_NOTEQUAL:
        return value != reference;
    case D3DCMP_GREATEREQUAL:
        return value >= reference;
    default:
        return true;
    }
}

// Depth buffer layouts: the pixel type, where the depth sits and its largest value.
template <typename P, int Shift, uint32_t Max> struct DepthLayout {
    using Pixel = P;
    static uint32_t Quantize(float z) { return (uint32_t)((double)Sat(z) * (double)Max + 0.5); }
    static uint32_t Read(P pixel) { return (uint32_t)(pixel >> Shift); }
    static P Merge(uint32_t depth, P old) {
        if (Shift == 0) return (P)depth;
        return (P)(((uint64_t)depth << Shift) | (old & (P)((1u << Shift) - 1)));
    }
};
using DepthD16 = DepthLayout<uint16_t, 0, 0xffff>;
using DepthD15S1 = DepthLayout<uint16_t, 1, 0x7fff>;
using DepthD24 = DepthLayout<uint32_t, 8, 0xffffff>;
using DepthD32 = DepthLayout<uint32_t, 0, 0xffffffff>;

// True when the live pixels are neighbours on one row, x[0], x[0] + 1, ...
inline bool IsRun(const ZdSpan& s) {
    return s.runCount == 1 && s.n > 0 && s.x[s.n - 1] - s.x[0] == s.n - 1;
}

// A row of a buffer.
template <typename P> inline P* RowOf(BYTE* bits, int pitch, int y) {
    return reinterpret_cast<P*>(bits + (size_t)y * pitch);
}

// Coverage without a depth test: every pixel of the span's runs is live.
void CoverAllStep(ZdSpan& s, const ZdPixelStep& st) {
    float* zf = st.r[1] != kNoRegister ? s.reg[st.r[1]] : nullptr;
    int n = 0;
    for (int k = 0; k < s.runCount; ++k) {
        const ZdSpanRun& run = s.runs[k];
        const ZdPlane& pz = run.prim->planes[0];
        const float base = pz.a + pz.dy * (float)run.y;
        for (int x = run.x0; x <= run.x1; ++x, ++n) {
            s.x[n] = x;
            s.row[n] = run.y;
            s.run[n] = (BYTE)k;
            if (zf) zf[n] = Sat(base + pz.dx * (float)x);
        }
    }
    s.n = n;
}

// Coverage with the depth test: the live pixels of the span's runs and their quantized depth.
template <D3DCMPFUNC C, typename L> void DepthTestStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    uint32_t* zq = reinterpret_cast<uint32_t*>(s.reg[st.r[0]]);
    const bool keepZ = st.r[1] != kNoRegister;
    float* zf = keepZ ? s.reg[st.r[1]] : nullptr;
    int n = 0;
    for (int k = 0; k < s.runCount; ++k) {
        const ZdSpanRun& run = s.runs[k];
        const ZdPlane& pz = run.prim->planes[0];
        const auto* row = RowOf<const typename L::Pixel>(ds.depthBits, ds.depthPitch, run.y);
        const float base = pz.a + pz.dy * (float)run.y;
        for (int x = run.x0; x <= run.x1; ++x) {
            float z = Sat(base + pz.dx * (float)x);
            uint32_t q = L::Quantize(z);
            if (Passes<C>(q, L::Read(row[x]))) {
                s.x[n] = x;
                s.row[n] = run.y;
                s.run[n] = (BYTE)k;
                zq[n] = q;
                if (keepZ) zf[n] = z;
                ++n;
            }
        }
    }
    s.n = n;
}

// The depth-test step for a comparison.
template <typename L> ZdPixelOp DepthTestFor(D3DCMPFUNC func) {
    switch (func) {
    case D3DCMP_NEVER:
        return DepthTestStep<D3DCMP_NEVER, L>;
    case D3DCMP_LESS:
        return DepthTestStep<D3DCMP_LESS, L>;
    case D3DCMP_EQUAL:
        return DepthTestStep<D3DCMP_EQUAL, L>;
    case D3DCMP_LESSEQUAL:
        return DepthTestStep<D3DCMP_LESSEQUAL, L>;
    case D3DCMP_GREATER:
        return DepthTestStep<D3DCMP_GREATER, L>;
    case D3DCMP_NOTEQUAL:
        return DepthTestStep<D3DCMP_NOTEQUAL, L>;
    case D3DCMP_GREATEREQUAL:
        return DepthTestStep<D3DCMP_GREATEREQUAL, L>;
    default:
        return DepthTestStep<D3DCMP_ALWAYS, L>;
    }
}

// The depth test after a pixel shader that replaced the depth: r[0] the depth (0..1) in, r[1]
// the quantized depth out; the registers r[2] .. r[7] are compacted with the live pixels.
template <D3DCMPFUNC C, typename L> void LateDepthTestStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const float* z = s.reg[st.r[0]];
    uint32_t* zq = reinterpret_cast<uint32_t*>(s.reg[st.r[1]]);
    int keep[kSpanMax];
    int n = 0;
    for (int i = 0; i < s.n; ++i) {
        uint32_t q = L::Quantize(z[i]);
        const auto* row = RowOf<const typename L::Pixel>(ds.depthBits, ds.depthPitch, s.row[i]);
        if (Passes<C>(q, L::Read(row[s.x[i]]))) {
            keep[n] = i;
            zq[n++] = q;
        }
    }
    if (n == s.n) return;
    for (int r = 2; r < 8 && st.r[r] != kNoRegister; ++r) {
        float* reg = s.reg[st.r[r]];
        for (int j = 0; j < n; ++j) reg[j] = reg[keep[j]];
    }
    ZdKeepPixels(s, keep, n);
}

template <typename L> ZdPixelOp LateDepthTestFor(D3DCMPFUNC func) {
    switch (func) {
    case D3DCMP_NEVER:
        return LateDepthTestStep<D3DCMP_NEVER, L>;
    case D3DCMP_LESS:
        return LateDepthTestStep<D3DCMP_LESS, L>;
    case D3DCMP_EQUAL:
        return LateDepthTestStep<D3DCMP_EQUAL, L>;
    case D3DCMP_LESSEQUAL:
        return LateDepthTestStep<D3DCMP_LESSEQUAL, L>;
    case D3DCMP_GREATER:
        return LateDepthTestStep<D3DCMP_GREATER, L>;
    case D3DCMP_NOTEQUAL:
        return LateDepthTestStep<D3DCMP_NOTEQUAL, L>;
    case D3DCMP_GREATEREQUAL:
        return LateDepthTestStep<D3DCMP_GREATEREQUAL, L>;
    default:
        return LateDepthTestStep<D3DCMP_ALWAYS, L>;
    }
}

// Writes the depth of the live pixels, keeping the stencil bits.
template <typename L> void DepthWriteStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const uint32_t* zq = reinterpret_cast<const uint32_t*>(s.reg[st.r[0]]);
    if (IsRun(s)) {
        auto* dst = RowOf<typename L::Pixel>(ds.depthBits, ds.depthPitch, s.y) + s.x[0];
        for (int i = 0; i < s.n; ++i) dst[i] = L::Merge(zq[i], dst[i]);
        return;
    }
    for (int i = 0; i < s.n; ++i) {
        auto& pixel = RowOf<typename L::Pixel>(ds.depthBits, ds.depthPitch, s.row[i])[s.x[i]];
        pixel = L::Merge(zq[i], pixel);
    }
}

// Interpolates w and every varying at the live pixels.
void InterpolateStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const int n = s.n;
    float* fx = s.reg[st.r[1]];
    for (int i = 0; i < n; ++i) fx[i] = (float)s.x[i];
    float* w = st.r[0] != kNoRegister ? s.reg[st.r[0]] : nullptr;
    if (s.runCount > 1) {
        // Pixels of several primitives: each takes the planes of its own.
        const ZdPlane* planes[kSpanMax];
        float fy[kSpanMax];
        for (int i = 0; i < n; ++i) {
            planes[i] = s.runs[s.run[i]].prim->planes;
            fy[i] = (float)s.row[i];
        }
        if (w) {
            for (int i = 0; i < n; ++i) {
                const ZdPlane& p = planes[i][1];
                w[i] = 1.0f / ((p.a + p.dy * fy[i]) + p.dx * fx[i]);
            }
        }
        for (int v = 0; v < ds.varyingCount; ++v) {
            float* out = s.reg[ds.varyings[v].reg];
            if (ds.varyings[v].perspective) {
                for (int i = 0; i < n; ++i) {
                    const ZdPlane& p = planes[i][2 + v];
                    out[i] = ((p.a + p.dy * fy[i]) + p.dx * fx[i]) * w[i];
                }
            } else {
                for (int i = 0; i < n; ++i) {
                    const ZdPlane& p = planes[i][2 + v];
                    out[i] = (p.a + p.dy * fy[i]) + p.dx * fx[i];
                }
            }
        }
        return;
    }
    const float y = (float)s.y;
    if (w) {
        const ZdPlane& p = s.prim->planes[1];
        float a = p.a + p.dy * y;
        for (int i = 0; i < n; ++i) w[i] = 1.0f / (a + p.dx * fx[i]);
    }
    const ZdPlane* planes = s.prim->Varyings();
    for (int v = 0; v < ds.varyingCount; ++v) {
        const ZdPlane& p = planes[v];
        float* out = s.reg[ds.varyings[v].reg];
        float a = p.a + p.dy * y;
        if (ds.varyings[v].perspective) {
            for (int i = 0; i < n; ++i) out[i] = (a + p.dx * fx[i]) * w[i];
        } else {
            for (int i = 0; i < n; ++i) out[i] = a + p.dx * fx[i];
        }
    }
}

// One channel of a texture operation.
template <ZdCombine C> inline float Combine(float a, float b) {
    switch (C) {
    case ZD_COMBINE_SELECT1:
        return a;
    case ZD_COMBINE_SELECT2:
        return b;
    case ZD_COMBINE_MODULATE:
        return a * b;
    case ZD_COMBINE_MODULATE2X:
        return Sat(2.0f * a * b);
    case ZD_COMBINE_MODULATE4X:
        return Sat(4.0f * a * b);
    default:
        return Sat(a + b);
    }
}

// A colour operation on r, g and b.
template <ZdCombine C> void ColourStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 3; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* a = s.reg[st.r[1] + c];
        const float* b = s.reg[st.r[2] + c];
        for (int i = 0; i < s.n; ++i) out[i] = Combine<C>(a[i], b[i]);
    }
}

// DOTPRODUCT3: saturate(4 x sum((a - .5)(b - .5))) into r, g and b.
void Dot3Step(ZdSpan& s, const ZdPixelStep& st) {
    const float* a[3] = {s.reg[st.r[1]], s.reg[st.r[1] + 1], s.reg[st.r[1] + 2]};
    const float* b[3] = {s.reg[st.r[2]], s.reg[st.r[2] + 1], s.reg[st.r[2] + 2]};
    float* out[3] = {s.reg[st.r[0]], s.reg[st.r[0] + 1], s.reg[st.r[0] + 2]};
    for (int i = 0; i < s.n; ++i) {
        float d = (a[0][i] - 0.5f) * (b[0][i] - 0.5f) + (a[1][i] - 0.5f) * (b[1][i] - 0.5f) +
                  (a[2][i] - 0.5f) * (b[2][i] - 0.5f);
        d = Sat(4.0f * d);
        out[0][i] = d;
        out[1][i] = d;
        out[2][i] = d;
    }
}

// An alpha operation.
template <ZdCombine C> void AlphaStep(ZdSpan& s, const ZdPixelStep& st) {
    float* out = s.reg[st.r[0]];
    const float* a = s.reg[st.r[1]];
    const float* b = s.reg[st.r[2]];
    for (int i = 0; i < s.n; ++i) out[i] = Combine<C>(a[i], b[i]);
}

// The COMPLEMENT modifier: 1 - x.
void ComplementStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 4; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* in = c < 3 ? s.reg[st.r[1] + c] : s.reg[st.r[2]];
        for (int i = 0; i < s.n; ++i) out[i] = 1.0f - in[i];
    }
}

// The ALPHAREPLICATE modifier: alpha into every channel.
void ReplicateAlphaStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* a = s.reg[st.r[1]];
    for (int c = 0; c < 4; ++c) {
        float* out = s.reg[st.r[0] + c];
        if (out != a) memcpy(out, a, sizeof(float) * s.n);
    }
}

// Copies one register.
void CopyStep(ZdSpan& s, const ZdPixelStep& st) {
    memcpy(s.reg[st.r[0]], s.reg[st.r[1]], sizeof(float) * s.n);
}

// Blends two colours by a fraction (between mipmap levels).
void LerpStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* f = s.reg[st.r[3]];
    for (int c = 0; c < 4; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* a = s.reg[st.r[1] + c];
        const float* b = s.reg[st.r[2] + c];
        for (int i = 0; i < s.n; ++i) out[i] = a[i] + (b[i] - a[i]) * f[i];
    }
}

// BUMPENVMAP: the next stage's coordinates plus the bump matrix times (du, dv).
void BumpOffsetStep(ZdSpan& s, const ZdPixelStep& st) {
    float scale;
    memcpy(&scale, &st.bits, sizeof scale);
    const float* du = s.reg[st.r[0]];
    const float* dv = s.reg[st.r[0] + 1];
    const float* u = s.reg[st.r[1]];
    const float* v = s.reg[st.r[2]];
    float* uo = s.reg[st.r[3]];
    float* vo = s.reg[st.r[4]];
    for (int i = 0; i < s.n; ++i) {
        float bu = (du[i] * 255.0f - 128.0f) * scale;
        float bv = (dv[i] * 255.0f - 128.0f) * scale;
        uo[i] = u[i] + st.k[0] * bu + st.k[2] * bv;
        vo[i] = v[i] + st.k[1] * bu + st.k[3] * bv;
    }
}

// Divides projected coordinates by their last coordinate.
void ProjectStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* u = s.reg[st.r[0]];
    const float* v = s.reg[st.r[1]];
    const float* q = s.reg[st.r[2]];
    float* uo = s.reg[st.r[3]];
    float* vo = s.reg[st.r[4]];
    for (int i = 0; i < s.n; ++i) {
        float inv = q[i] != 0.0f ? 1.0f / q[i] : 0.0f;
        uo[i] = u[i] * inv;
        vo[i] = v[i] * inv;
    }
}

// Adds the specular colour.
void SpecularAddStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 3; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* a = s.reg[st.r[1] + c];
        const float* b = s.reg[st.r[2] + c];
        for (int i = 0; i < s.n; ++i) out[i] = Sat(a[i] + b[i]);
    }
}

// The table-fog factor from depth: linear, exponential or squared exponential.
template <D3DFOGMODE M> void FogFactorStep(ZdSpan& s, const ZdPixelStep& st) {
    float* f = s.reg[st.r[0]];
    const float* d = s.reg[st.r[1]];
    const float start = st.k[0], end = st.k[1], density = st.k[2];
    for (int i = 0; i < s.n; ++i) {
        float v;
        if (M == D3DFOG_LINEAR)
            v = end != start ? (end - d[i]) / (end - start) : (d[i] < end ? 1.0f : 0.0f);
        else if (M == D3DFOG_EXP)
            v = std::exp(-density * d[i]);
        else
            v = std::exp(-(density * d[i]) * (density * d[i]));
        f[i] = Sat(v);
    }
}

// Blends towards the fog colour by the fog factor.
void FogBlendStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* f = s.reg[st.r[2]];
    for (int c = 0; c < 3; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* in = s.reg[st.r[1] + c];
        const float fog = st.k[c];
        for (int i = 0; i < s.n; ++i) {
            float k = Sat(f[i]);
            out[i] = in[i] * k + fog * (1.0f - k);
        }
    }
}

// The alpha test against ALPHAREF; failing pixels leave the span.
template <D3DCMPFUNC C> void AlphaTestStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* a = s.reg[st.r[0]];
    const int reference = (int)st.k[0];
    int keep[kSpanMax];
    int n = 0;
    for (int i = 0; i < s.n; ++i) {
        int a8 = (int)(Sat(a[i]) * 255.0f + 0.5f);
        if (Passes<C>(a8, reference)) keep[n++] = i;
    }
    if (n == s.n) return;
    for (int r = 1; r < 8 && st.r[r] != kNoRegister; ++r) {
        float* reg = s.reg[st.r[r]];
        for (int j = 0; j < n; ++j) reg[j] = reg[keep[j]];
    }
    ZdKeepPixels(s, keep, n);
}

// A packed colour format as the target of writes: channel widths and positions.
template <typename P, int RB, int RS, int GB, int GS, int BB, int BS, int AB, int AS>
struct PackedTarget {
    using Pixel = P;
    template <int B, int S> static P Pack(float v) {
        if constexpr (B == 0) {
            return 0;
        } else {
            constexpr float max = (float)((1u << B) - 1);
            return (P)((uint32_t)(Sat(v) * max + 0.5f) << S);
        }
    }
    template <int B, int S> static float Unpack(P p, float missing) {
        if constexpr (B == 0) {
            return missing;
        } else {
            constexpr uint32_t mask = (1u << B) - 1;
            return (float)((p >> S) & mask) * (1.0f / (float)mask);
        }
    }
    static P Encode(float r, float g, float b, float a) {
        return (P)(Pack<RB, RS>(r) | Pack<GB, GS>(g) | Pack<BB, BS>(b) | Pack<AB, AS>(a));
    }
    static void Decode(P p, float& r, float& g, float& b, float& a) {
        r = Unpack<RB, RS>(p, 0.0f);
        g = Unpack<GB, GS>(p, 0.0f);
        b = Unpack<BB, BS>(p, 0.0f);
        a = Unpack<AB, AS>(p, 1.0f);
    }
};
using TargetA8R8G8B8 = PackedTarget<uint32_t, 8, 16, 8, 8, 8, 0, 8, 24>;
using TargetX8R8G8B8 = PackedTarget<uint32_t, 8, 16, 8, 8, 8, 0, 0, 0>;
using TargetR5G6B5 = PackedTarget<uint16_t, 5, 11, 6, 5, 5, 0, 0, 0>;
using TargetX1R5G5B5 = PackedTarget<uint16_t, 5, 10, 5, 5, 5, 0, 0, 0>;
using TargetA1R5G5B5 = PackedTarget<uint16_t, 5, 10, 5, 5, 5, 0, 1, 15>;
using TargetA4R4G4B4 = PackedTarget<uint16_t, 4, 8, 4, 4, 4, 0, 4, 12>;
using TargetX4R4G4B4 = PackedTarget<uint16_t, 4, 8, 4, 4, 4, 0, 0, 0>;

// Writes the live pixels into the target.
template <typename T, bool Masked> void WriteStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const float* r = s.reg[st.r[0]];
    const float* g = s.reg[st.r[0] + 1];
    const float* b = s.reg[st.r[0] + 2];
    const float* a = s.reg[st.r[1]];
    const auto mask = (typename T::Pixel)st.bits;
    const auto keep = (typename T::Pixel) ~st.bits;
    const int n = s.n;
    // Runs of neighbouring pixels (the usual case) are written as a block.
    if (IsRun(s)) {
        auto* dst = RowOf<typename T::Pixel>(ds.colourBits, ds.colourPitch, s.y) + s.x[0];
        for (int i = 0; i < n; ++i) {
            auto p = T::Encode(r[i], g[i], b[i], a[i]);
            if (Masked) p = (typename T::Pixel)((p & mask) | (dst[i] & keep));
            dst[i] = p;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        auto& pixel = RowOf<typename T::Pixel>(ds.colourBits, ds.colourPitch, s.row[i])[s.x[i]];
        auto p = T::Encode(r[i], g[i], b[i], a[i]);
        if (Masked) p = (typename T::Pixel)((p & mask) | (pixel & keep));
        pixel = p;
    }
}

// Reads the target at the live pixels for blending.
template <typename T> void ReadDestStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    float* out[4] = {s.reg[st.r[0]], s.reg[st.r[0] + 1], s.reg[st.r[0] + 2], s.reg[st.r[0] + 3]};
    for (int i = 0; i < s.n; ++i) {
        const auto* row = RowOf<const typename T::Pixel>(ds.colourBits, ds.colourPitch, s.row[i]);
        T::Decode(row[s.x[i]], out[0][i], out[1][i], out[2][i], out[3][i]);
    }
}

// One blend factor of a channel: c 0..2 colour, 3 alpha.
template <D3DBLEND F> inline float Factor(int c, const float src[4], const float dst[4]) {
    switch (F) {
    case D3DBLEND_ZERO:
        return 0.0f;
    case D3DBLEND_ONE:
        return 1.0f;
    case D3DBLEND_SRCCOLOR:
        return src[c];
    case D3DBLEND_INVSRCCOLOR:
        return 1.0f - src[c];
    case D3DBLEND_SRCALPHA:
        return src[3];
    case D3DBLEND_INVSRCALPHA:
        return 1.0f - src[3];
    case D3DBLEND_DESTCOLOR:
        return dst[c];
    default:
        return 1.0f - dst[c];
    }
}

// The blends the renderer uses most, read, combined and written in one pass.
template <typename T, D3DBLEND S, D3DBLEND D>
void BlendWriteStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const float* r = s.reg[st.r[0]];
    const float* g = s.reg[st.r[0] + 1];
    const float* b = s.reg[st.r[0] + 2];
    const float* a = s.reg[st.r[1]];
    for (int i = 0; i < s.n; ++i) {
        auto& pixel = RowOf<typename T::Pixel>(ds.colourBits, ds.colourPitch, s.row[i])[s.x[i]];
        float src[4] = {r[i], g[i], b[i], a[i]}, dst[4];
        T::Decode(pixel, dst[0], dst[1], dst[2], dst[3]);
        float out[4];
        for (int c = 0; c < 4; ++c)
            out[c] = Sat(src[c] * Factor<S>(c, src, dst) + dst[c] * Factor<D>(c, src, dst));
        pixel = T::Encode(out[0], out[1], out[2], out[3]);
    }
}

template <typename T> struct TargetOps {
    static ZdPixelOp Write(bool masked) {
        return masked ? WriteStep<T, true> : WriteStep<T, false>;
    }
    static ZdPixelOp Read() { return ReadDestStep<T>; }
    static ZdPixelOp BlendWrite(D3DBLEND src, D3DBLEND dst) {
        if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA)
            return BlendWriteStep<T, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA>;
        if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_ONE)
            return BlendWriteStep<T, D3DBLEND_SRCALPHA, D3DBLEND_ONE>;
        if (src == D3DBLEND_ONE && dst == D3DBLEND_ONE)
            return BlendWriteStep<T, D3DBLEND_ONE, D3DBLEND_ONE>;
        if (src == D3DBLEND_ZERO && dst == D3DBLEND_SRCCOLOR)
            return BlendWriteStep<T, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR>;
        if (src == D3DBLEND_DESTCOLOR && dst == D3DBLEND_ZERO)
            return BlendWriteStep<T, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO>;
        if (src == D3DBLEND_DESTCOLOR && dst == D3DBLEND_SRCCOLOR)
            return BlendWriteStep<T, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR>;
        return nullptr;
    }
};

// A blend factor for every channel.
template <D3DBLEND F> void BlendFactorStep(ZdSpan& s, const ZdPixelStep& st) {
    float* out[4] = {s.reg[st.r[0]], s.reg[st.r[0] + 1], s.reg[st.r[0] + 2], s.reg[st.r[0] + 3]};
    const float* src[4] = {s.reg[st.r[1]], s.reg[st.r[1] + 1], s.reg[st.r[1] + 2], s.reg[st.r[2]]};
    const float* dst[4] = {s.reg[st.r[3]], s.reg[st.r[3] + 1], s.reg[st.r[3] + 2],
                           s.reg[st.r[3] + 3]};
    for (int c = 0; c < 4; ++c) {
        float* o = out[c];
        for (int i = 0; i < s.n; ++i) {
            float f;
            switch (F) {
            case D3DBLEND_ZERO:
                f = 0.0f;
                break;
            case D3DBLEND_SRCCOLOR:
                f = src[c][i];
                break;
            case D3DBLEND_INVSRCCOLOR:
                f = 1.0f - src[c][i];
                break;
            case D3DBLEND_SRCALPHA:
                f = src[3][i];
                break;
            case D3DBLEND_INVSRCALPHA:
                f = 1.0f - src[3][i];
                break;
            case D3DBLEND_DESTALPHA:
                f = dst[3][i];
                break;
            case D3DBLEND_INVDESTALPHA:
                f = 1.0f - dst[3][i];
                break;
            case D3DBLEND_DESTCOLOR:
                f = dst[c][i];
                break;
            case D3DBLEND_INVDESTCOLOR:
                f = 1.0f - dst[c][i];
                break;
            case D3DBLEND_SRCALPHASAT: {
                float inv = 1.0f - dst[3][i];
                f = c == 3 ? 1.0f : (src[3][i] < inv ? src[3][i] : inv);
                break;
            }
            default:
                f = 1.0f;
                break;
            }
            o[i] = f;
        }
    }
}

// Combines source and destination by the blend operation.
template <D3DBLENDOP O> void BlendCombineStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 4; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* src = c < 3 ? s.reg[st.r[1] + c] : s.reg[st.r[2]];
        const float* sf = s.reg[st.r[3] + c];
        const float* dst = s.reg[st.r[4] + c];
        const float* df = s.reg[st.r[5] + c];
        for (int i = 0; i < s.n; ++i) {
            float v;
            switch (O) {
            case D3DBLENDOP_SUBTRACT:
                v = src[i] * sf[i] - dst[i] * df[i];
                break;
            case D3DBLENDOP_REVSUBTRACT:
                v = dst[i] * df[i] - src[i] * sf[i];
                break;
            case D3DBLENDOP_MIN:
                v = src[i] < dst[i] ? src[i] : dst[i];
                break;
            case D3DBLENDOP_MAX:
                v = src[i] > dst[i] ? src[i] : dst[i];
                break;
            default:
                v = src[i] * sf[i] + dst[i] * df[i];
                break;
            }
            out[i] = Sat(v);
        }
    }
}

} // namespace

ZdPixelOp ZdCoverageOp(const ZdFormatInfo* depthFormat, D3DCMPFUNC func) {
    if (!depthFormat) return CoverAllStep;
    switch (depthFormat->format) {
    case D3DFMT_D15S1:
        return DepthTestFor<DepthD15S1>(func);
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return DepthTestFor<DepthD24>(func);
    case D3DFMT_D32:
        return DepthTestFor<DepthD32>(func);
    default:
        return DepthTestFor<DepthD16>(func);
    }
}

ZdPixelOp ZdLateDepthTestOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func) {
    switch (depthFormat.format) {
    case D3DFMT_D15S1:
        return LateDepthTestFor<DepthD15S1>(func);
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return LateDepthTestFor<DepthD24>(func);
    case D3DFMT_D32:
        return LateDepthTestFor<DepthD32>(func);
    default:
        return LateDepthTestFor<DepthD16>(func);
    }
}

ZdPixelOp ZdDepthWriteOp(const ZdFormatInfo& depthFormat) {
    switch (depthFormat.format) {
    case D3DFMT_D15S1:
        return DepthWriteStep<DepthD15S1>;
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return DepthWriteStep<DepthD24>;
    case D3DFMT_D32:
        return DepthWriteStep<DepthD32>;
    default:
        return DepthWriteStep<DepthD16>;
    }
}

ZdPixelOp ZdInterpolateOp() {
    return InterpolateStep;
}

ZdPixelOp ZdColourOp(ZdCombine combine) {
    switch (combine) {
    case ZD_COMBINE_SELECT1:
        return ColourStep<ZD_COMBINE_SELECT1>;
    case ZD_COMBINE_SELECT2:
        return ColourStep<ZD_COMBINE_SELECT2>;
    case ZD_COMBINE_MODULATE:
        return ColourStep<ZD_COMBINE_MODULATE>;
    case ZD_COMBINE_MODULATE2X:
        return ColourStep<ZD_COMBINE_MODULATE2X>;
    case ZD_COMBINE_MODULATE4X:
        return ColourStep<ZD_COMBINE_MODULATE4X>;
    case ZD_COMBINE_ADD:
        return ColourStep<ZD_COMBINE_ADD>;
    default:
        return Dot3Step;
    }
}

ZdPixelOp ZdAlphaOp(ZdCombine combine) {
    switch (combine) {
    case ZD_COMBINE_SELECT1:
        return AlphaStep<ZD_COMBINE_SELECT1>;
    case ZD_COMBINE_SELECT2:
        return AlphaStep<ZD_COMBINE_SELECT2>;
    case ZD_COMBINE_MODULATE:
        return AlphaStep<ZD_COMBINE_MODULATE>;
    case ZD_COMBINE_MODULATE2X:
        return AlphaStep<ZD_COMBINE_MODULATE2X>;
    case ZD_COMBINE_MODULATE4X:
        return AlphaStep<ZD_COMBINE_MODULATE4X>;
    default:
        return AlphaStep<ZD_COMBINE_ADD>;
    }
}

ZdPixelOp ZdComplementOp() {
    return ComplementStep;
}
ZdPixelOp ZdReplicateAlphaOp() {
    return ReplicateAlphaStep;
}
ZdPixelOp ZdCopyOp() {
    return CopyStep;
}
ZdPixelOp ZdLerpOp() {
    return LerpStep;
}
ZdPixelOp ZdProjectOp() {
    return ProjectStep;
}

ZdPixelOp ZdBumpOffsetOp() {
    return BumpOffsetStep;
}
ZdPixelOp ZdSpecularAddOp() {
    return SpecularAddStep;
}
ZdPixelOp ZdFogBlendOp() {
    return FogBlendStep;
}

ZdPixelOp ZdFogFactorOp(D3DFOGMODE mode) {
    switch (mode) {
    case D3DFOG_EXP:
        return FogFactorStep<D3DFOG_EXP>;
    case D3DFOG_EXP2:
        return FogFactorStep<D3DFOG_EXP2>;
    default:
        return FogFactorStep<D3DFOG_LINEAR>;
    }
}

ZdPixelOp ZdAlphaTestOp(D3DCMPFUNC func) {
    switch (func) {
    case D3DCMP_NEVER:
        return AlphaTestStep<D3DCMP_NEVER>;
    case D3DCMP_LESS:
        return AlphaTestStep<D3DCMP_LESS>;
    case D3DCMP_EQUAL:
        return AlphaTestStep<D3DCMP_EQUAL>;
    case D3DCMP_LESSEQUAL:
        return AlphaTestStep<D3DCMP_LESSEQUAL>;
    case D3DCMP_GREATER:
        return AlphaTestStep<D3DCMP_GREATER>;
    case D3DCMP_NOTEQUAL:
        return AlphaTestStep<D3DCMP_NOTEQUAL>;
    case D3DCMP_GREATEREQUAL:
        return AlphaTestStep<D3DCMP_GREATEREQUAL>;
    default:
        return AlphaTestStep<D3DCMP_ALWAYS>;
    }
}

bool ZdCanRenderTo(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return true;
    default:
        return false;
    }
}

ZdPixelOp ZdWriteOp(const ZdFormatInfo& target, bool masked) {
    switch (target.format) {
    case D3DFMT_A8R8G8B8:
        return TargetOps<TargetA8R8G8B8>::Write(masked);
    case D3DFMT_R5G6B5:
        return TargetOps<TargetR5G6B5>::Write(masked);
    case D3DFMT_X1R5G5B5:
        return TargetOps<TargetX1R5G5B5>::Write(masked);
    case D3DFMT_A1R5G5B5:
        return TargetOps<TargetA1R5G5B5>::Write(masked);
    case D3DFMT_A4R4G4B4:
        return TargetOps<TargetA4R4G4B4>::Write(masked);
    case D3DFMT_X4R4G4B4:
        return TargetOps<TargetX4R4G4B4>::Write(masked);
    default:
        return TargetOps<TargetX8R8G8B8>::Write(masked);
    }
}

ZdPixelOp ZdBlendWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst) {
    switch (target.format) {
    case D3DFMT_A8R8G8B8:
        return TargetOps<TargetA8R8G8B8>::BlendWrite(src, dst);
    case D3DFMT_R5G6B5:
        return TargetOps<TargetR5G6B5>::BlendWrite(src, dst);
    case D3DFMT_X1R5G5B5:
        return TargetOps<TargetX1R5G5B5>::BlendWrite(src, dst);
    case D3DFMT_A1R5G5B5:
        return TargetOps<TargetA1R5G5B5>::BlendWrite(src, dst);
    case D3DFMT_A4R4G4B4:
        return TargetOps<TargetA4R4G4B4>::BlendWrite(src, dst);
    case D3DFMT_X4R4G4B4:
        return TargetOps<TargetX4R4G4B4>::BlendWrite(src, dst);
    default:
        return TargetOps<TargetX8R8G8B8>::BlendWrite(src, dst);
    }
}

ZdPixelOp ZdReadDestOp(const ZdFormatInfo& target) {
    switch (target.format) {
    case D3DFMT_A8R8G8B8:
        return TargetOps<TargetA8R8G8B8>::Read();
    case D3DFMT_R5G6B5:
        return TargetOps<TargetR5G6B5>::Read();
    case D3DFMT_X1R5G5B5:
        return TargetOps<TargetX1R5G5B5>::Read();
    case D3DFMT_A1R5G5B5:
        return TargetOps<TargetA1R5G5B5>::Read();
    case D3DFMT_A4R4G4B4:
        return TargetOps<TargetA4R4G4B4>::Read();
    case D3DFMT_X4R4G4B4:
        return TargetOps<TargetX4R4G4B4>::Read();
    default:
        return TargetOps<TargetX8R8G8B8>::Read();
    }
}

ZdPixelOp ZdBlendFactorOp(D3DBLEND factor) {
    switch (factor) {
    case D3DBLEND_ZERO:
        return BlendFactorStep<D3DBLEND_ZERO>;
    case D3DBLEND_SRCCOLOR:
        return BlendFactorStep<D3DBLEND_SRCCOLOR>;
    case D3DBLEND_INVSRCCOLOR:
        return BlendFactorStep<D3DBLEND_INVSRCCOLOR>;
    case D3DBLEND_SRCALPHA:
        return BlendFactorStep<D3DBLEND_SRCALPHA>;
    case D3DBLEND_INVSRCALPHA:
        return BlendFactorStep<D3DBLEND_INVSRCALPHA>;
    case D3DBLEND_DESTALPHA:
        return BlendFactorStep<D3DBLEND_DESTALPHA>;
    case D3DBLEND_INVDESTALPHA:
        return BlendFactorStep<D3DBLEND_INVDESTALPHA>;
    case D3DBLEND_DESTCOLOR:
        return BlendFactorStep<D3DBLEND_DESTCOLOR>;
    case D3DBLEND_INVDESTCOLOR:
        return BlendFactorStep<D3DBLEND_INVDESTCOLOR>;
    case D3DBLEND_SRCALPHASAT:
        return BlendFactorStep<D3DBLEND_SRCALPHASAT>;
    default:
        return BlendFactorStep<D3DBLEND_ONE>;
    }
}

ZdPixelOp ZdBlendCombineOp(D3DBLENDOP op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return BlendCombineStep<D3DBLENDOP_SUBTRACT>;
    case D3DBLENDOP_REVSUBTRACT:
        return BlendCombineStep<D3DBLENDOP_REVSUBTRACT>;
    case D3DBLENDOP_MIN:
        return BlendCombineStep<D3DBLENDOP_MIN>;
    case D3DBLENDOP_MAX:
        return BlendCombineStep<D3DBLENDOP_MAX>;
    default:
        return BlendCombineStep<D3DBLENDOP_ADD>;
    }
}

// The steps of pixel programs other than sampling, compiled once for each instruction set the
// device may run them with: the file that includes this defines ZD_PIXEL_KERNELS, the namespace
// they go into. Each step works on kLanes pixels at a time; only compiler built-ins and
// intrinsics are called here, so that no inline function of a library is compiled for an
// instruction set that the processor may lack.
#include <cstdint>
#include <immintrin.h>
#include <type_traits>

#include "platform/d3d8/pipeline/52_pixel_stages.h"
#include "platform/d3d8/pipeline/60_texture_sampler.h"

namespace ZD_PIXEL_KERNELS {

#include "platform/d3d8/pipeline/52_pixel_lanes.h"
#include "platform/d3d8/pipeline/60_texture_sampler_lanes.h"

// Clamps to 0 .. 1; NaN becomes 1.
inline float Sat(float x) {
    x = x < 1.0f ? x : 1.0f;
    return x > 0.0f ? x : 0.0f;
}

// The comparison of a depth or alpha test, on one value or on lanes.
template <D3DCMPFUNC C, typename T> inline auto Passes(T value, T reference) {
    switch (C) {
    case D3DCMP_NEVER:
        return value != value;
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
        return value == value;
    }
}

// The step `pick` gives for a comparison, named by std::integral_constant<D3DCMPFUNC, C>.
template <typename Pick> ZdPixelOp ByCompare(D3DCMPFUNC func, Pick pick) {
    switch (func) {
    case D3DCMP_NEVER:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_NEVER>{});
    case D3DCMP_LESS:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_LESS>{});
    case D3DCMP_EQUAL:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_EQUAL>{});
    case D3DCMP_LESSEQUAL:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_LESSEQUAL>{});
    case D3DCMP_GREATER:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_GREATER>{});
    case D3DCMP_NOTEQUAL:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_NOTEQUAL>{});
    case D3DCMP_GREATEREQUAL:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_GREATEREQUAL>{});
    default:
        return pick(std::integral_constant<D3DCMPFUNC, D3DCMP_ALWAYS>{});
    }
}

// Depth buffer layouts: the pixel type, where the depth sits and its largest value.
template <typename P, int Shift, uint32_t Max> struct DepthLayout {
    using Pixel = P;
    static constexpr int kShift = Shift;
    static uint32_t Quantize(float z) { return (uint32_t)((double)Sat(z) * (double)Max + 0.5); }
    static VU Quantize(VF z) {
        const VD q = __builtin_convertvector(SatV(z), VD) * (double)Max + 0.5;
        if constexpr (Max <= 0x7fffffffu)
            return (VU) __builtin_convertvector(q, VI);
        else
            return __builtin_convertvector(__builtin_convertvector(q, VL), VU);
    }
    static uint32_t Read(P pixel) { return (uint32_t)(pixel >> Shift); }
    // The depths of `live` pixels from p on; `whole` when a whole vector may be read: every lane
    // live, or the lanes past the run still in its own tile and row (see WholeReadable). Other
    // runs' last pixels are read one by one: the pixels past them may lie in a tile another
    // raster thread is writing.
    static VU Read(const P* p, int live, bool whole) {
        using V = std::conditional_t<sizeof(P) == 4, VU, VS>;
        V v;
        if (whole) {
            v = Load<V>(p);
        } else {
            v = V{};
            for (int i = 0; i < live; ++i) v[i] = p[i];
        }
        if constexpr (sizeof(P) == 4)
            return v >> Shift;
        else
            return __builtin_convertvector(v, VU) >> Shift;
    }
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

// True when the kLanes live pixels from i on are neighbours on one row.
inline bool LanesInRow(const ZdSpan& s, int i) {
    const VI x = Load<VI>(s.x + i), row = Load<VI>(s.row + i);
    return Bits((x == s.x[i] + kIota) & (row == s.row[i])) == kAllLanes;
}

// A row of a buffer.
template <typename P> inline P* RowOf(BYTE* bits, int pitch, int y) {
    return reinterpret_cast<P*>(bits + (size_t)y * pitch);
}

#if defined(__AVX2__)
// For each 8-bit lane mask, the indices of its set lanes in order, 3 bits each.
struct CompressTable {
    uint32_t index[256];
};
constexpr CompressTable MakeCompressTable() {
    CompressTable t{};
    for (int bits = 0; bits < 256; ++bits) {
        int n = 0;
        for (int lane = 0; lane < 8; ++lane)
            if (bits & (1 << lane)) t.index[bits] |= (uint32_t)lane << (3 * n++);
    }
    return t;
}
constexpr CompressTable kCompress = MakeCompressTable();

// The lanes of `bits` moved to the front, in order.
inline VI CompressIndex(int bits) {
    const __m256i shifts = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    return (VI)_mm256_srlv_epi32(_mm256_set1_epi32((int)kCompress.index[bits]), shifts) & 7;
}
#endif

// Appends the pixels of `bits` among the lanes from x on to the span's live list, with their
// quantized depth q and depth z where the registers are given.
inline void AppendLanes(ZdSpan& s, int& n, int bits, int x, int y, int run, VU q, uint32_t* zq,
                        VF z, float* zf) {
    if (bits == kAllLanes) {
        Store(s.x + n, x + kIota);
        Store(s.row + n, SplatI(y));
        __builtin_memset(s.run + n, run, kLanes);
        if (zq) Store(zq + n, q);
        if (zf) Store(zf + n, z);
        n += kLanes;
        return;
    }
#if defined(__AVX2__)
    // Whole vectors of the passing lanes moved to the front, where the lanes past them still
    // fall inside the live list's arrays.
    if (n + kLanes <= kSpanMax) {
        const VI index = CompressIndex(bits);
        Store(s.x + n, x + index);
        Store(s.row + n, SplatI(y));
        __builtin_memset(s.run + n, run, kLanes);
        if (zq) Store(zq + n, (VU)_mm256_permutevar8x32_epi32((__m256i)q, (__m256i)index));
        if (zf) Store(zf + n, (VF)_mm256_permutevar8x32_ps((__m256)z, (__m256i)index));
        n += __builtin_popcount((unsigned)bits);
        return;
    }
#endif
    while (bits) {
        const int j = __builtin_ctz((unsigned)bits);
        bits &= bits - 1;
        s.x[n] = x + j;
        s.row[n] = y;
        s.run[n] = (BYTE)run;
        if (zq) zq[n] = q[j];
        if (zf) zf[n] = z[j];
        ++n;
    }
}

// Coverage without a depth test: every pixel of the span's runs is live.
void CoverAllStep(ZdSpan& s, const ZdPixelStep& st) {
    float* zf = st.r[1] != kNoRegister ? s.reg[st.r[1]] : nullptr;
    int n = 0;
    for (int k = 0; k < s.runCount; ++k) {
        const ZdSpanRun& run = s.runs[k];
        const ZdPlane& pz = run.prim->planes[0];
        const float base = pz.a + pz.dy * (float)run.y;
        for (int x = run.x0; x <= run.x1; x += kLanes) {
            const int live = run.x1 - x + 1 < kLanes ? run.x1 - x + 1 : kLanes;
            const VF z = zf ? SatV(base + pz.dx * ToFloat(x + kIota)) : VF{};
            AppendLanes(s, n, (1 << live) - 1, x, run.y, k, VU{}, nullptr, z, zf);
        }
    }
    s.n = n;
}

// Coverage with the depth test: the live pixels of the span's runs and their quantized depth.
template <D3DCMPFUNC C, typename L> void DepthTestStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    uint32_t* zq = reinterpret_cast<uint32_t*>(s.reg[st.r[0]]);
    float* zf = st.r[1] != kNoRegister ? s.reg[st.r[1]] : nullptr;
    // A vector from x stays in the tile this thread rasterizes and inside the row's memory.
    const int rowPixels = ds.depthPitch / (int)sizeof(typename L::Pixel);
    const auto inTile = [rowPixels](int x) {
        return x % kTileWidth + kLanes <= kTileWidth && x + kLanes <= rowPixels;
    };
    int n = 0;
    for (int k = 0; k < s.runCount; ++k) {
        const ZdSpanRun& run = s.runs[k];
        const ZdPlane& pz = run.prim->planes[0];
        const auto* row = RowOf<const typename L::Pixel>(ds.depthBits, ds.depthPitch, run.y);
        const float base = pz.a + pz.dy * (float)run.y;
        for (int x = run.x0; x <= run.x1; x += kLanes) {
            const int live = run.x1 - x + 1 < kLanes ? run.x1 - x + 1 : kLanes;
            const VF z = SatV(base + pz.dx * ToFloat(x + kIota));
            const VU q = L::Quantize(z);
            const VU depth = L::Read(row + x, live, live == kLanes || inTile(x));
            const int bits = Bits(Passes<C>(q, depth)) & ((1 << live) - 1);
            AppendLanes(s, n, bits, x, run.y, k, q, zq, z, zf);
        }
    }
    s.n = n;
}

// The depth-test step for a comparison.
template <typename L> ZdPixelOp DepthTestFor(D3DCMPFUNC func) {
    return ByCompare(func,
                     [](auto c) -> ZdPixelOp { return DepthTestStep<decltype(c)::value, L>; });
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
    return ByCompare(func,
                     [](auto c) -> ZdPixelOp { return LateDepthTestStep<decltype(c)::value, L>; });
}

// Where the kLanes live pixels from i on lie in a buffer whose rows are `stride` pixels apart,
// counted in pixels from its start; PlacesFit tells whether 32 bits hold every place in the rows
// the draw reaches.
inline bool PlacesFit(const ZdDrawState& ds, int stride) {
    return (int64_t)ds.scissor.bottom * stride <= INT32_MAX;
}
inline VI PlacesOf(const ZdSpan& s, int i, int stride) {
    return Load<VI>(s.row + i) * stride + Load<VI>(s.x + i);
}

// Writes the depth of the live pixels, keeping the stencil bits.
template <typename L> void DepthWriteStep(ZdSpan& s, const ZdPixelStep& st) {
    using P = typename L::Pixel;
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const uint32_t* zq = reinterpret_cast<const uint32_t*>(s.reg[st.r[0]]);
    int i = 0;
    if (IsRun(s)) {
        P* dst = RowOf<P>(ds.depthBits, ds.depthPitch, s.y) + s.x[0];
        if constexpr (sizeof(P) == 4) {
            for (; i + kLanes <= s.n; i += kLanes) {
                VU q = Load<VU>(zq + i);
                if constexpr (L::kShift != 0)
                    q = (q << L::kShift) | (Load<VU>(dst + i) & ((1u << L::kShift) - 1));
                Store(dst + i, q);
            }
        }
        for (; i < s.n; ++i) dst[i] = L::Merge(zq[i], dst[i]);
        return;
    }
    const int stride = ds.depthPitch / (int)sizeof(P);
    if (PlacesFit(ds, stride)) {
        P* bits = reinterpret_cast<P*>(ds.depthBits);
        for (; i < s.n; i += kLanes) {
            const VI at = PlacesOf(s, i, stride);
            const int live = s.n - i < kLanes ? s.n - i : kLanes;
            for (int j = 0; j < live; ++j) bits[at[j]] = L::Merge(zq[i + j], bits[at[j]]);
        }
        return;
    }
    for (; i < s.n; ++i) {
        P& pixel = RowOf<P>(ds.depthBits, ds.depthPitch, s.row[i])[s.x[i]];
        pixel = L::Merge(zq[i], pixel);
    }
}

// Interpolates w and every varying at the live pixels.
void InterpolateStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const int n = s.n;
    float* fx = s.reg[st.r[1]];
    for (int i = 0; i < n; i += kLanes) Store(fx + i, ToFloat(Load<VI>(s.x + i)));
    float* w = st.r[0] != kNoRegister ? s.reg[st.r[0]] : nullptr;
    if (s.runCount > 1) {
        // Pixels of several primitives: each takes the planes of its own, a + dy * y + dx * x
        // as the value on its row plus its step (the same operations in the same order), looked
        // up by the primitive's place among the span's. The live pixels follow their runs'
        // order and consecutive runs of one primitive share its place, so the kLanes of a
        // vector mostly lie within kLanes runs from the first lane's and always within kLanes
        // places: those are read from that run and place on; other vectors look up every one.
        int runOf[kSpanMax + kLanes];
        for (int i = 0; i < n; i += kLanes) Store(runOf + i, LoadBytes(s.run + i));
        for (int i = n; i % kLanes != 0; ++i) runOf[i] = runOf[n - 1]; // lanes past the span
        // The planes of every primitive, w's first, and each run's primitive.
        const int runs = s.runCount, planes = 1 + ds.varyingCount;
        float a[1 + kMaxVaryings][kSpanMax + kLanes], dx[1 + kMaxVaryings][kSpanMax + kLanes],
            dy[1 + kMaxVaryings][kSpanMax + kLanes];
        int placeOf[kSpanMax + kLanes];
        int places = 0;
        for (int k = 0; k < runs; ++k) {
            if (k == 0 || s.runs[k].prim != s.runs[k - 1].prim) {
                const ZdPlane* p = s.runs[k].prim->planes + 1;
                for (int j = 0; j < planes; ++j) {
                    a[j][places] = p[j].a;
                    dx[j][places] = p[j].dx;
                    dy[j][places] = p[j].dy;
                }
                ++places;
            }
            placeOf[k] = places - 1;
        }
        for (int i = 0; i < n; i += kLanes) {
            const VI k = Load<VI>(runOf + i);
            const int first = runOf[i];
            const VI near = k - first;
            VI place;
            if (Bits((near < 0) | (near >= kLanes)) == 0) {
#if defined(__AVX2__)
                place = (VI)_mm256_permutevar8x32_epi32(
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(placeOf + first)),
                    (__m256i)near);
#else
                for (int j = 0; j < kLanes; ++j) place[j] = placeOf[first + near[j]];
#endif
            } else {
                for (int j = 0; j < kLanes; ++j) place[j] = placeOf[k[j]];
            }
            const int base = placeOf[first];
            const VI index = place - base;
            const VF x = Load<VF>(fx + i), y = ToFloat(Load<VI>(s.row + i));
            // The vector with the tables read from `offset` on by `at`.
            auto interpolate = [&](auto close, int offset, VI at) {
                auto lookup = [&](const float* table) {
                    return LookupF(table + offset, close ? kLanes : places, at);
                };
                const VF wv = 1.0f / ((lookup(a[0]) + lookup(dy[0]) * y) + lookup(dx[0]) * x);
                if (w) Store(w + i, wv);
                for (int v = 0; v < ds.varyingCount; ++v) {
                    VF value = (lookup(a[1 + v]) + lookup(dy[1 + v]) * y) + lookup(dx[1 + v]) * x;
                    if (ds.varyings[v].perspective) value *= wv;
                    Store(s.reg[ds.varyings[v].reg] + i, value);
                }
            };
            if (Bits((index < 0) | (index >= kLanes)) == 0)
                interpolate(std::true_type{}, base, index);
            else
                interpolate(std::false_type{}, 0, place);
        }
        return;
    }
    const float y = (float)s.y;
    if (w) {
        const ZdPlane& p = s.prim->planes[1];
        const float a = p.a + p.dy * y;
        for (int i = 0; i < n; i += kLanes) Store(w + i, 1.0f / (a + p.dx * Load<VF>(fx + i)));
    }
    const ZdPlane* planes = s.prim->planes + 2;
    for (int v = 0; v < ds.varyingCount; ++v) {
        const ZdPlane& p = planes[v];
        float* out = s.reg[ds.varyings[v].reg];
        const float a = p.a + p.dy * y;
        if (ds.varyings[v].perspective) {
            for (int i = 0; i < n; i += kLanes)
                Store(out + i, (a + p.dx * Load<VF>(fx + i)) * Load<VF>(w + i));
        } else {
            for (int i = 0; i < n; i += kLanes) Store(out + i, a + p.dx * Load<VF>(fx + i));
        }
    }
}

// One channel of a texture operation.
template <ZdCombine C> inline VF Combine(VF a, VF b) {
    switch (C) {
    case ZD_COMBINE_SELECT1:
        return a;
    case ZD_COMBINE_SELECT2:
        return b;
    case ZD_COMBINE_MODULATE:
        return a * b;
    case ZD_COMBINE_MODULATE2X:
        return SatV(2.0f * a * b);
    case ZD_COMBINE_MODULATE4X:
        return SatV(4.0f * a * b);
    default:
        return SatV(a + b);
    }
}

// A colour operation on r, g and b.
template <ZdCombine C> void ColourStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 3; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* a = s.reg[st.r[1] + c];
        const float* b = s.reg[st.r[2] + c];
        for (int i = 0; i < s.n; i += kLanes)
            Store(out + i, Combine<C>(Load<VF>(a + i), Load<VF>(b + i)));
    }
}

// DOTPRODUCT3: saturate(4 x sum((a - .5)(b - .5))) into r, g and b.
void Dot3Step(ZdSpan& s, const ZdPixelStep& st) {
    const float* a[3] = {s.reg[st.r[1]], s.reg[st.r[1] + 1], s.reg[st.r[1] + 2]};
    const float* b[3] = {s.reg[st.r[2]], s.reg[st.r[2] + 1], s.reg[st.r[2] + 2]};
    float* out[3] = {s.reg[st.r[0]], s.reg[st.r[0] + 1], s.reg[st.r[0] + 2]};
    for (int i = 0; i < s.n; i += kLanes) {
        VF d = (Load<VF>(a[0] + i) - 0.5f) * (Load<VF>(b[0] + i) - 0.5f) +
               (Load<VF>(a[1] + i) - 0.5f) * (Load<VF>(b[1] + i) - 0.5f) +
               (Load<VF>(a[2] + i) - 0.5f) * (Load<VF>(b[2] + i) - 0.5f);
        d = SatV(4.0f * d);
        Store(out[0] + i, d);
        Store(out[1] + i, d);
        Store(out[2] + i, d);
    }
}

// An alpha operation.
template <ZdCombine C> void AlphaStep(ZdSpan& s, const ZdPixelStep& st) {
    float* out = s.reg[st.r[0]];
    const float* a = s.reg[st.r[1]];
    const float* b = s.reg[st.r[2]];
    for (int i = 0; i < s.n; i += kLanes)
        Store(out + i, Combine<C>(Load<VF>(a + i), Load<VF>(b + i)));
}

// The COMPLEMENT modifier: 1 - x.
void ComplementStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 4; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* in = c < 3 ? s.reg[st.r[1] + c] : s.reg[st.r[2]];
        for (int i = 0; i < s.n; i += kLanes) Store(out + i, 1.0f - Load<VF>(in + i));
    }
}

// The ALPHAREPLICATE modifier: alpha into every channel.
void ReplicateAlphaStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* a = s.reg[st.r[1]];
    for (int c = 0; c < 4; ++c) {
        float* out = s.reg[st.r[0] + c];
        if (out != a) __builtin_memcpy(out, a, sizeof(float) * s.n);
    }
}

// Copies one register.
void CopyStep(ZdSpan& s, const ZdPixelStep& st) {
    __builtin_memcpy(s.reg[st.r[0]], s.reg[st.r[1]], sizeof(float) * s.n);
}

// Blends two colours by a fraction (between mipmap levels).
void LerpStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* f = s.reg[st.r[3]];
    for (int c = 0; c < 4; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* a = s.reg[st.r[1] + c];
        const float* b = s.reg[st.r[2] + c];
        for (int i = 0; i < s.n; i += kLanes) {
            const VF av = Load<VF>(a + i);
            Store(out + i, av + (Load<VF>(b + i) - av) * Load<VF>(f + i));
        }
    }
}

// BUMPENVMAP: the next stage's coordinates plus the bump matrix times (du, dv).
void BumpOffsetStep(ZdSpan& s, const ZdPixelStep& st) {
    float scale;
    __builtin_memcpy(&scale, &st.bits, sizeof scale);
    const float* du = s.reg[st.r[0]];
    const float* dv = s.reg[st.r[0] + 1];
    const float* u = s.reg[st.r[1]];
    const float* v = s.reg[st.r[2]];
    float* uo = s.reg[st.r[3]];
    float* vo = s.reg[st.r[4]];
    for (int i = 0; i < s.n; i += kLanes) {
        const VF bu = (Load<VF>(du + i) * 255.0f - 128.0f) * scale;
        const VF bv = (Load<VF>(dv + i) * 255.0f - 128.0f) * scale;
        Store(uo + i, Load<VF>(u + i) + st.k[0] * bu + st.k[2] * bv);
        Store(vo + i, Load<VF>(v + i) + st.k[1] * bu + st.k[3] * bv);
    }
}

// Divides projected coordinates by their last coordinate.
void ProjectStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* u = s.reg[st.r[0]];
    const float* v = s.reg[st.r[1]];
    const float* q = s.reg[st.r[2]];
    float* uo = s.reg[st.r[3]];
    float* vo = s.reg[st.r[4]];
    for (int i = 0; i < s.n; i += kLanes) {
        const VF qv = Load<VF>(q + i);
        const VI nonzero = qv != 0.0f;
        // Lanes of q = 0 divide by 1 and take 0.
        const VF inv = Select(nonzero, 1.0f / Select(nonzero, qv, SplatF(1.0f)), VF{});
        Store(uo + i, Load<VF>(u + i) * inv);
        Store(vo + i, Load<VF>(v + i) * inv);
    }
}

// Adds the specular colour.
void SpecularAddStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int c = 0; c < 3; ++c) {
        float* out = s.reg[st.r[0] + c];
        const float* a = s.reg[st.r[1] + c];
        const float* b = s.reg[st.r[2] + c];
        for (int i = 0; i < s.n; i += kLanes)
            Store(out + i, SatV(Load<VF>(a + i) + Load<VF>(b + i)));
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
            v = __builtin_expf(-density * d[i]);
        else
            v = __builtin_expf(-(density * d[i]) * (density * d[i]));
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
        for (int i = 0; i < s.n; i += kLanes) {
            const VF k = SatV(Load<VF>(f + i));
            Store(out + i, Load<VF>(in + i) * k + fog * (1.0f - k));
        }
    }
}

// The alpha test against ALPHAREF; failing pixels leave the span.
template <D3DCMPFUNC C> void AlphaTestStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* a = s.reg[st.r[0]];
    const VI reference = SplatI((int)st.k[0]);
    int keep[kSpanMax];
    int n = 0;
    for (int i = 0; i < s.n; i += kLanes) {
        const VI a8 = Truncate(SatV(Load<VF>(a + i)) * 255.0f + 0.5f);
        const int live = s.n - i < kLanes ? s.n - i : kLanes;
        int bits = Bits(Passes<C>(a8, reference)) & ((1 << live) - 1);
        while (bits) {
            keep[n++] = i + __builtin_ctz((unsigned)bits);
            bits &= bits - 1;
        }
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
    template <int B, int S> static VU Pack(VF v) {
        if constexpr (B == 0) {
            return VU{};
        } else {
            constexpr float max = (float)((1u << B) - 1);
            return (VU)Truncate(SatV(v) * max + 0.5f) << S;
        }
    }
    template <int B, int S> static VF Unpack(VU p, float missing) {
        if constexpr (B == 0) {
            return SplatF(missing);
        } else {
            constexpr uint32_t mask = (1u << B) - 1;
            return ToFloat((VI)((p >> S) & mask)) * (1.0f / (float)mask);
        }
    }
    static VU Encode(VF r, VF g, VF b, VF a) {
        return Pack<RB, RS>(r) | Pack<GB, GS>(g) | Pack<BB, BS>(b) | Pack<AB, AS>(a);
    }
    static void Decode(VU p, VF& r, VF& g, VF& b, VF& a) {
        r = Unpack<RB, RS>(p, 0.0f);
        g = Unpack<GB, GS>(p, 0.0f);
        b = Unpack<BB, BS>(p, 0.0f);
        a = Unpack<AB, AS>(p, 1.0f);
    }
    // kLanes pixels from p on.
    static VU Read(const P* p) {
        if constexpr (sizeof(P) == 4)
            return Load<VU>(p);
        else
            return __builtin_convertvector(Load<VS>(p), VU);
    }
    static void Write(P* p, VU v) {
        if constexpr (sizeof(P) == 4)
            Store(p, v);
        else
            Store(p, __builtin_convertvector(v, VS));
    }
};
using TargetA8R8G8B8 = PackedTarget<uint32_t, 8, 16, 8, 8, 8, 0, 8, 24>;
using TargetX8R8G8B8 = PackedTarget<uint32_t, 8, 16, 8, 8, 8, 0, 0, 0>;
using TargetR5G6B5 = PackedTarget<uint16_t, 5, 11, 6, 5, 5, 0, 0, 0>;
using TargetX1R5G5B5 = PackedTarget<uint16_t, 5, 10, 5, 5, 5, 0, 0, 0>;
using TargetA1R5G5B5 = PackedTarget<uint16_t, 5, 10, 5, 5, 5, 0, 1, 15>;
using TargetA4R4G4B4 = PackedTarget<uint16_t, 4, 8, 4, 4, 4, 0, 4, 12>;
using TargetX4R4G4B4 = PackedTarget<uint16_t, 4, 8, 4, 4, 4, 0, 0, 0>;

// The target's pixels at the kLanes live pixels from i on (those past the span read nothing).
template <typename T>
inline VU ReadTarget(const ZdSpan& s, const ZdDrawState& ds, int i, bool inRow) {
    using P = typename T::Pixel;
    if (inRow) return T::Read(RowOf<const P>(ds.colourBits, ds.colourPitch, s.row[i]) + s.x[i]);
    VU v = VU{};
    const int stride = ds.colourPitch / (int)sizeof(P);
    if (PlacesFit(ds, stride)) {
        const VI at = PlacesOf(s, i, stride);
        const P* bits = reinterpret_cast<const P*>(ds.colourBits);
        for (int j = 0; j < kLanes && i + j < s.n; ++j) v[j] = bits[at[j]];
        return v;
    }
    for (int j = 0; j < kLanes && i + j < s.n; ++j)
        v[j] = RowOf<const P>(ds.colourBits, ds.colourPitch, s.row[i + j])[s.x[i + j]];
    return v;
}

// Writes packed pixels at the live pixels from i on.
template <typename T>
inline void WriteTarget(const ZdSpan& s, const ZdDrawState& ds, int i, bool inRow, VU v) {
    using P = typename T::Pixel;
    if (inRow) {
        T::Write(RowOf<P>(ds.colourBits, ds.colourPitch, s.row[i]) + s.x[i], v);
        return;
    }
    const int stride = ds.colourPitch / (int)sizeof(P);
    if (PlacesFit(ds, stride)) {
        const VI at = PlacesOf(s, i, stride);
        P* bits = reinterpret_cast<P*>(ds.colourBits);
        for (int j = 0; j < kLanes && i + j < s.n; ++j) bits[at[j]] = (P)v[j];
        return;
    }
    for (int j = 0; j < kLanes && i + j < s.n; ++j)
        RowOf<P>(ds.colourBits, ds.colourPitch, s.row[i + j])[s.x[i + j]] = (P)v[j];
}

// Whether the kLanes pixels from i on are all live neighbours on one row (one block access).
inline bool BlockAt(const ZdSpan& s, int i, bool run) {
    return i + kLanes <= s.n && (run || LanesInRow(s, i));
}

// Writes the live pixels into the target.
template <typename T, bool Masked> void WriteStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const float* r = s.reg[st.r[0]];
    const float* g = s.reg[st.r[0] + 1];
    const float* b = s.reg[st.r[0] + 2];
    const float* a = s.reg[st.r[1]];
    const VU mask = SplatU(st.bits), keep = ~mask;
    const bool run = IsRun(s);
    for (int i = 0; i < s.n; i += kLanes) {
        VU p = T::Encode(Load<VF>(r + i), Load<VF>(g + i), Load<VF>(b + i), Load<VF>(a + i));
        const bool block = BlockAt(s, i, run);
        if (Masked) p = (p & mask) | (ReadTarget<T>(s, ds, i, block) & keep);
        WriteTarget<T>(s, ds, i, block, p);
    }
}

// Reads the target at the live pixels for blending.
template <typename T> void ReadDestStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    float* out[4] = {s.reg[st.r[0]], s.reg[st.r[0] + 1], s.reg[st.r[0] + 2], s.reg[st.r[0] + 3]};
    const bool run = IsRun(s);
    for (int i = 0; i < s.n; i += kLanes) {
        VF c[4];
        T::Decode(ReadTarget<T>(s, ds, i, BlockAt(s, i, run)), c[0], c[1], c[2], c[3]);
        for (int k = 0; k < 4; ++k) Store(out[k] + i, c[k]);
    }
}

// One blend factor of a channel: c 0..2 colour, 3 alpha.
template <D3DBLEND F> inline VF Factor(int c, const VF src[4], const VF dst[4]) {
    switch (F) {
    case D3DBLEND_ZERO:
        return VF{};
    case D3DBLEND_ONE:
        return SplatF(1.0f);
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
    const bool run = IsRun(s);
    for (int i = 0; i < s.n; i += kLanes) {
        const bool block = BlockAt(s, i, run);
        const VF src[4] = {Load<VF>(r + i), Load<VF>(g + i), Load<VF>(b + i), Load<VF>(a + i)};
        VF dst[4];
        T::Decode(ReadTarget<T>(s, ds, i, block), dst[0], dst[1], dst[2], dst[3]);
        VF out[4];
        for (int c = 0; c < 4; ++c)
            out[c] = SatV(src[c] * Factor<S>(c, src, dst) + dst[c] * Factor<D>(c, src, dst));
        WriteTarget<T>(s, ds, i, block, T::Encode(out[0], out[1], out[2], out[3]));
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
        for (int i = 0; i < s.n; i += kLanes) {
            VF f;
            switch (F) {
            case D3DBLEND_ZERO:
                f = VF{};
                break;
            case D3DBLEND_SRCCOLOR:
                f = Load<VF>(src[c] + i);
                break;
            case D3DBLEND_INVSRCCOLOR:
                f = 1.0f - Load<VF>(src[c] + i);
                break;
            case D3DBLEND_SRCALPHA:
                f = Load<VF>(src[3] + i);
                break;
            case D3DBLEND_INVSRCALPHA:
                f = 1.0f - Load<VF>(src[3] + i);
                break;
            case D3DBLEND_DESTALPHA:
                f = Load<VF>(dst[3] + i);
                break;
            case D3DBLEND_INVDESTALPHA:
                f = 1.0f - Load<VF>(dst[3] + i);
                break;
            case D3DBLEND_DESTCOLOR:
                f = Load<VF>(dst[c] + i);
                break;
            case D3DBLEND_INVDESTCOLOR:
                f = 1.0f - Load<VF>(dst[c] + i);
                break;
            case D3DBLEND_SRCALPHASAT: {
                const VF sa = Load<VF>(src[3] + i), inv = 1.0f - Load<VF>(dst[3] + i);
                f = c == 3 ? SplatF(1.0f) : Select(sa < inv, sa, inv);
                break;
            }
            default:
                f = SplatF(1.0f);
                break;
            }
            Store(o + i, f);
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
        for (int i = 0; i < s.n; i += kLanes) {
            const VF sv = Load<VF>(src + i), dv = Load<VF>(dst + i);
            VF v;
            switch (O) {
            case D3DBLENDOP_SUBTRACT:
                v = sv * Load<VF>(sf + i) - dv * Load<VF>(df + i);
                break;
            case D3DBLENDOP_REVSUBTRACT:
                v = dv * Load<VF>(df + i) - sv * Load<VF>(sf + i);
                break;
            case D3DBLENDOP_MIN:
                v = Select(sv < dv, sv, dv);
                break;
            case D3DBLENDOP_MAX:
                v = Select(sv > dv, sv, dv);
                break;
            default:
                v = sv * Load<VF>(sf + i) + dv * Load<VF>(df + i);
                break;
            }
            Store(out + i, SatV(v));
        }
    }
}

// ---- Fixed-point steps: colours as pairs of 8.8 channels (52_pixel_lanes.h) ----

// The uint32 view of a register that holds fixed pairs.
inline uint32_t* Pairs(ZdSpan& s, int r) {
    return reinterpret_cast<uint32_t*>(s.reg[r]);
}

// Float colour registers as fixed pairs: r[0] blue and red out, r[1] green and alpha out, from
// r, g, b at r[2] .. r[2] + 2 and alpha at r[3].
void FixedColourStep(ZdSpan& s, const ZdPixelStep& st) {
    uint32_t* br = Pairs(s, st.r[0]);
    uint32_t* ga = Pairs(s, st.r[1]);
    const float* r = s.reg[st.r[2]];
    const float* g = s.reg[st.r[2] + 1];
    const float* b = s.reg[st.r[2] + 2];
    const float* a = s.reg[st.r[3]];
    for (int i = 0; i < s.n; i += kLanes) {
        Store(br + i, FixedOf(Load<VF>(b + i), Load<VF>(r + i)));
        Store(ga + i, FixedOf(Load<VF>(g + i), Load<VF>(a + i)));
    }
}

// One fixed channel pair of a texture operation.
template <ZdCombine C> inline VH CombineFixed(VH a, VH b) {
    switch (C) {
    case ZD_COMBINE_SELECT1:
        return a;
    case ZD_COMBINE_SELECT2:
        return b;
    case ZD_COMBINE_MODULATE:
        return MulFixed(a, b);
    case ZD_COMBINE_MODULATE2X: {
        const VH m = MulFixed(a, b);
        return ClampFixed(AddSaturated(m, m));
    }
    case ZD_COMBINE_MODULATE4X: {
        VH m = MulFixed(a, b);
        m = AddSaturated(m, m);
        return ClampFixed(AddSaturated(m, m));
    }
    default:
        return ClampFixed(AddSaturated(a, b));
    }
}

// A texture stage on fixed colours: the colour operation C on the colour arguments and the
// alpha operation A on the alpha arguments. r[0], r[1] the result's pairs; r[2], r[3] colour
// argument 1; r[4], r[5] colour argument 2; r[6], r[7] the green-alpha pairs of the alpha
// arguments.
template <ZdCombine C, ZdCombine A> void FixedStageStep(ZdSpan& s, const ZdPixelStep& st) {
    uint32_t* br = Pairs(s, st.r[0]);
    uint32_t* ga = Pairs(s, st.r[1]);
    const uint32_t* a1br = Pairs(s, st.r[2]);
    const uint32_t* a1ga = Pairs(s, st.r[3]);
    const uint32_t* a2br = Pairs(s, st.r[4]);
    const uint32_t* a2ga = Pairs(s, st.r[5]);
    const uint32_t* b1 = Pairs(s, st.r[6]);
    const uint32_t* b2 = Pairs(s, st.r[7]);
    for (int i = 0; i < s.n; i += kLanes) {
        Store(br + i, (VU)CombineFixed<C>(Load<VH>(a1br + i), Load<VH>(a2br + i)));
        const VU colour = (VU)CombineFixed<C>(Load<VH>(a1ga + i), Load<VH>(a2ga + i));
        const VU alpha = (VU)CombineFixed<A>(Load<VH>(b1 + i), Load<VH>(b2 + i));
        Store(ga + i, (colour & 0xffffu) | (alpha & 0xffff0000u));
    }
}

// The COMPLEMENT modifier on fixed pairs: r[0], r[1] = 1 - r[2], r[3].
void FixedComplementStep(ZdSpan& s, const ZdPixelStep& st) {
    for (int k = 0; k < 2; ++k) {
        uint32_t* out = Pairs(s, st.r[k]);
        const uint32_t* in = Pairs(s, st.r[2 + k]);
        for (int i = 0; i < s.n; i += kLanes)
            Store(out + i, (VU)(SplatH((uint16_t)kFixedOne) - Load<VH>(in + i)));
    }
}

// The ALPHAREPLICATE modifier on fixed pairs: r[0], r[1] take the alpha of the pair r[2].
void FixedReplicateAlphaStep(ZdSpan& s, const ZdPixelStep& st) {
    uint32_t* br = Pairs(s, st.r[0]);
    uint32_t* ga = Pairs(s, st.r[1]);
    const uint32_t* in = Pairs(s, st.r[2]);
    for (int i = 0; i < s.n; i += kLanes) {
        const VU a = Load<VU>(in + i) >> 16;
        Store(br + i, a | (a << 16));
        Store(ga + i, a | (a << 16));
    }
}

// Adds the specular colour to r, g and b: r[0], r[1] out, r[2], r[3] the colour, r[4], r[5]
// the specular colour.
void FixedSpecularAddStep(ZdSpan& s, const ZdPixelStep& st) {
    uint32_t* br = Pairs(s, st.r[0]);
    uint32_t* ga = Pairs(s, st.r[1]);
    const uint32_t* cbr = Pairs(s, st.r[2]);
    const uint32_t* cga = Pairs(s, st.r[3]);
    const uint32_t* sbr = Pairs(s, st.r[4]);
    const uint32_t* sga = Pairs(s, st.r[5]);
    for (int i = 0; i < s.n; i += kLanes) {
        Store(br + i, (VU)ClampFixed(AddSaturated(Load<VH>(cbr + i), Load<VH>(sbr + i))));
        const VU c = Load<VU>(cga + i);
        const VU green = (VU)ClampFixed(AddSaturated((VH)c, Load<VH>(sga + i)));
        Store(ga + i, (green & 0xffffu) | (c & 0xffff0000u));
    }
}

// Blends r, g and b towards the fog colour (k) by the float factor r[4]: r[0], r[1] out,
// r[2], r[3] the colour.
void FixedFogBlendStep(ZdSpan& s, const ZdPixelStep& st) {
    uint32_t* br = Pairs(s, st.r[0]);
    uint32_t* ga = Pairs(s, st.r[1]);
    const uint32_t* cbr = Pairs(s, st.r[2]);
    const uint32_t* cga = Pairs(s, st.r[3]);
    const float* f = s.reg[st.r[4]];
    const VH fogBR = (VH)FixedOf(SplatF(st.k[2]), SplatF(st.k[0]));
    const VH fogGA = (VH)FixedOf(SplatF(st.k[1]), VF{});
    for (int i = 0; i < s.n; i += kLanes) {
        const VU q = FixedOf(Load<VF>(f + i), VF{}) & 0xffffu;
        const VH k = (VH)(q | (q << 16)), rest = SplatH((uint16_t)kFixedOne) - k;
        Store(br + i,
              (VU)ClampFixed(AddSaturated(MulFixed(Load<VH>(cbr + i), k), MulFixed(fogBR, rest))));
        const VU c = Load<VU>(cga + i);
        const VU green = (VU)ClampFixed(AddSaturated(MulFixed((VH)c, k), MulFixed(fogGA, rest)));
        Store(ga + i, (green & 0xffffu) | (c & 0xffff0000u));
    }
}

// Blends two fixed colours by a float fraction r[6] (between mipmap levels): r[0], r[1] out,
// r[2], r[3] and r[4], r[5] the colours.
void FixedLerpStep(ZdSpan& s, const ZdPixelStep& st) {
    const float* f = s.reg[st.r[6]];
    for (int k = 0; k < 2; ++k) {
        uint32_t* out = Pairs(s, st.r[k]);
        const uint32_t* a = Pairs(s, st.r[2 + k]);
        const uint32_t* b = Pairs(s, st.r[4 + k]);
        for (int i = 0; i < s.n; i += kLanes) {
            // The fraction in 1/65536 steps, below one.
            const VF scaled = MinF(MaxF(Load<VF>(f + i) * 65536.0f, VF{}), SplatF(65535.0f));
            const VU q = (VU)Truncate(scaled);
            Store(out + i, (VU)LerpFixed(Load<VH>(a + i), Load<VH>(b + i), (VH)(q | (q << 16))));
        }
    }
}

// The alpha test on the fixed alpha in r[0]'s high halves against k[0] (0..255); failing
// pixels leave the span with the registers r[1] .. r[7].
template <D3DCMPFUNC C> void FixedAlphaTestStep(ZdSpan& s, const ZdPixelStep& st) {
    const uint32_t* ga = Pairs(s, st.r[0]);
    const VI reference = SplatI((int)st.k[0]);
    int keep[kSpanMax];
    int n = 0;
    for (int i = 0; i < s.n; i += kLanes) {
        const VI a8 = (VI)(((Load<VU>(ga + i) >> 16) + 128) >> 8);
        const int live = s.n - i < kLanes ? s.n - i : kLanes;
        int bits = Bits(Passes<C>(a8, reference)) & ((1 << live) - 1);
        while (bits) {
            keep[n++] = i + __builtin_ctz((unsigned)bits);
            bits &= bits - 1;
        }
    }
    if (n == s.n) return;
    for (int r = 1; r < 8 && st.r[r] != kNoRegister; ++r) {
        float* reg = s.reg[st.r[r]];
        for (int j = 0; j < n; ++j) reg[j] = reg[keep[j]];
    }
    ZdKeepPixels(s, keep, n);
}

// Writes fixed colours r[0], r[1] into a 32-bit ARGB target; without alpha bits the top byte
// stays 0.
template <typename T> void FixedWriteStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const uint32_t* br = Pairs(s, st.r[0]);
    const uint32_t* ga = Pairs(s, st.r[1]);
    const VU keep = SplatU(std::is_same_v<T, TargetX8R8G8B8> ? 0x00ffffffu : 0xffffffffu);
    const bool run = IsRun(s);
    for (int i = 0; i < s.n; i += kLanes)
        WriteTarget<T>(s, ds, i, BlockAt(s, i, run),
                       PackFixed(Load<VU>(br + i), Load<VU>(ga + i)) & keep);
}

// A blend factor on fixed pairs of the source and target colours.
template <D3DBLEND F> inline VH FixedFactor(VH src, VH srcAlpha, VH dst) {
    const VH one = SplatH((uint16_t)kFixedOne);
    switch (F) {
    case D3DBLEND_ZERO:
        return VH{};
    case D3DBLEND_ONE:
        return one;
    case D3DBLEND_SRCCOLOR:
        return src;
    case D3DBLEND_INVSRCCOLOR:
        return one - src;
    case D3DBLEND_SRCALPHA:
        return srcAlpha;
    case D3DBLEND_INVSRCALPHA:
        return one - srcAlpha;
    case D3DBLEND_DESTCOLOR:
        return dst;
    default:
        return one - dst;
    }
}

// The common blends on fixed colours r[0], r[1] with a 32-bit ARGB target: read, combined and
// written in one pass. The target's alpha reads as one where it has none.
template <typename T, D3DBLEND S, D3DBLEND D>
void FixedBlendWriteStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdDrawState& ds = *static_cast<const ZdDrawState*>(st.data);
    const uint32_t* br = Pairs(s, st.r[0]);
    const uint32_t* ga = Pairs(s, st.r[1]);
    constexpr bool opaque = std::is_same_v<T, TargetX8R8G8B8>;
    const bool run = IsRun(s);
    for (int i = 0; i < s.n; i += kLanes) {
        const bool block = BlockAt(s, i, run);
        VU dbr, dga;
        UnpackFixed(ReadTarget<T>(s, ds, i, block), dbr, dga);
        if (opaque) dga |= 0xff000000u;
        const VU sbr = Load<VU>(br + i), sga = Load<VU>(ga + i);
        const VU a = sga >> 16;
        const VH alpha = (VH)(a | (a << 16));
        auto blend = [&](VU src, VU dst) {
            return (VU)ClampFixed(
                AddSaturated(MulFixed((VH)src, FixedFactor<S>((VH)src, alpha, (VH)dst)),
                             MulFixed((VH)dst, FixedFactor<D>((VH)src, alpha, (VH)dst))));
        };
        VU out = PackFixed(blend(sbr, dbr), blend(sga, dga));
        if (opaque) out &= 0x00ffffffu;
        WriteTarget<T>(s, ds, i, block, out);
    }
}

// ---- The lookups: the step for a state ----

ZdPixelOp CoverageOp(const ZdFormatInfo* depthFormat, D3DCMPFUNC func) {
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

ZdPixelOp LateDepthTestOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func) {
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

ZdPixelOp DepthWriteOp(const ZdFormatInfo& depthFormat) {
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

ZdPixelOp InterpolateOp() {
    return InterpolateStep;
}

ZdPixelOp ColourOp(ZdCombine combine) {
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

ZdPixelOp AlphaOp(ZdCombine combine) {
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

ZdPixelOp ComplementOp() {
    return ComplementStep;
}
ZdPixelOp ReplicateAlphaOp() {
    return ReplicateAlphaStep;
}
ZdPixelOp CopyOp() {
    return CopyStep;
}
ZdPixelOp LerpOp() {
    return LerpStep;
}
ZdPixelOp ProjectOp() {
    return ProjectStep;
}
ZdPixelOp BumpOffsetOp() {
    return BumpOffsetStep;
}
ZdPixelOp SpecularAddOp() {
    return SpecularAddStep;
}
ZdPixelOp FogBlendOp() {
    return FogBlendStep;
}

ZdPixelOp FogFactorOp(D3DFOGMODE mode) {
    switch (mode) {
    case D3DFOG_EXP:
        return FogFactorStep<D3DFOG_EXP>;
    case D3DFOG_EXP2:
        return FogFactorStep<D3DFOG_EXP2>;
    default:
        return FogFactorStep<D3DFOG_LINEAR>;
    }
}

ZdPixelOp AlphaTestOp(D3DCMPFUNC func) {
    return ByCompare(func, [](auto c) -> ZdPixelOp { return AlphaTestStep<decltype(c)::value>; });
}

// The step of a target format.
#define ZD_FOR_TARGET(format, call)                                                                \
    switch (format) {                                                                              \
    case D3DFMT_A8R8G8B8:                                                                          \
        return TargetOps<TargetA8R8G8B8>::call;                                                    \
    case D3DFMT_R5G6B5:                                                                            \
        return TargetOps<TargetR5G6B5>::call;                                                      \
    case D3DFMT_X1R5G5B5:                                                                          \
        return TargetOps<TargetX1R5G5B5>::call;                                                    \
    case D3DFMT_A1R5G5B5:                                                                          \
        return TargetOps<TargetA1R5G5B5>::call;                                                    \
    case D3DFMT_A4R4G4B4:                                                                          \
        return TargetOps<TargetA4R4G4B4>::call;                                                    \
    case D3DFMT_X4R4G4B4:                                                                          \
        return TargetOps<TargetX4R4G4B4>::call;                                                    \
    default:                                                                                       \
        return TargetOps<TargetX8R8G8B8>::call;                                                    \
    }

ZdPixelOp WriteOp(const ZdFormatInfo& target,
                  bool masked){ZD_FOR_TARGET(target.format, Write(masked))}

ZdPixelOp BlendWriteOp(const ZdFormatInfo& target, D3DBLEND src,
                       D3DBLEND dst){ZD_FOR_TARGET(target.format, BlendWrite(src, dst))}

ZdPixelOp ReadDestOp(const ZdFormatInfo& target){ZD_FOR_TARGET(target.format, Read())}

#undef ZD_FOR_TARGET

ZdPixelOp BlendFactorOp(D3DBLEND factor) {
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

ZdPixelOp BlendCombineOp(D3DBLENDOP op) {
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

// ---- The fixed-point lookups ----

ZdPixelOp FixedColourOp() {
    return FixedColourStep;
}

template <ZdCombine C> ZdPixelOp FixedStageFor(ZdCombine alpha) {
    switch (alpha) {
    case ZD_COMBINE_SELECT1:
        return FixedStageStep<C, ZD_COMBINE_SELECT1>;
    case ZD_COMBINE_SELECT2:
        return FixedStageStep<C, ZD_COMBINE_SELECT2>;
    case ZD_COMBINE_MODULATE:
        return FixedStageStep<C, ZD_COMBINE_MODULATE>;
    case ZD_COMBINE_MODULATE2X:
        return FixedStageStep<C, ZD_COMBINE_MODULATE2X>;
    case ZD_COMBINE_MODULATE4X:
        return FixedStageStep<C, ZD_COMBINE_MODULATE4X>;
    default:
        return FixedStageStep<C, ZD_COMBINE_ADD>;
    }
}

ZdPixelOp FixedStageOp(ZdCombine colour, ZdCombine alpha) {
    switch (colour) {
    case ZD_COMBINE_SELECT1:
        return FixedStageFor<ZD_COMBINE_SELECT1>(alpha);
    case ZD_COMBINE_SELECT2:
        return FixedStageFor<ZD_COMBINE_SELECT2>(alpha);
    case ZD_COMBINE_MODULATE:
        return FixedStageFor<ZD_COMBINE_MODULATE>(alpha);
    case ZD_COMBINE_MODULATE2X:
        return FixedStageFor<ZD_COMBINE_MODULATE2X>(alpha);
    case ZD_COMBINE_MODULATE4X:
        return FixedStageFor<ZD_COMBINE_MODULATE4X>(alpha);
    default:
        return FixedStageFor<ZD_COMBINE_ADD>(alpha);
    }
}

ZdPixelOp FixedComplementOp() {
    return FixedComplementStep;
}
ZdPixelOp FixedReplicateAlphaOp() {
    return FixedReplicateAlphaStep;
}
ZdPixelOp FixedSpecularAddOp() {
    return FixedSpecularAddStep;
}
ZdPixelOp FixedFogBlendOp() {
    return FixedFogBlendStep;
}
ZdPixelOp FixedLerpOp() {
    return FixedLerpStep;
}

ZdPixelOp FixedAlphaTestOp(D3DCMPFUNC func) {
    return ByCompare(func,
                     [](auto c) -> ZdPixelOp { return FixedAlphaTestStep<decltype(c)::value>; });
}

template <typename T> ZdPixelOp FixedBlendWriteFor(D3DBLEND src, D3DBLEND dst) {
    if (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO) return FixedWriteStep<T>;
    if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA)
        return FixedBlendWriteStep<T, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA>;
    if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_ONE)
        return FixedBlendWriteStep<T, D3DBLEND_SRCALPHA, D3DBLEND_ONE>;
    if (src == D3DBLEND_ONE && dst == D3DBLEND_ONE)
        return FixedBlendWriteStep<T, D3DBLEND_ONE, D3DBLEND_ONE>;
    if (src == D3DBLEND_ZERO && dst == D3DBLEND_SRCCOLOR)
        return FixedBlendWriteStep<T, D3DBLEND_ZERO, D3DBLEND_SRCCOLOR>;
    if (src == D3DBLEND_DESTCOLOR && dst == D3DBLEND_ZERO)
        return FixedBlendWriteStep<T, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO>;
    if (src == D3DBLEND_DESTCOLOR && dst == D3DBLEND_SRCCOLOR)
        return FixedBlendWriteStep<T, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR>;
    return nullptr;
}

ZdPixelOp FixedWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst) {
    switch (target.format) {
    case D3DFMT_A8R8G8B8:
        return FixedBlendWriteFor<TargetA8R8G8B8>(src, dst);
    case D3DFMT_X8R8G8B8:
        return FixedBlendWriteFor<TargetX8R8G8B8>(src, dst);
    default:
        return nullptr;
    }
}

// ---- The specialised textured span: the whole program of the commonest textured draw ----

#if defined(__AVX2__)
// Whether every lane's texel index lies within the 16 texels of a row from `start`, which is
// read whole: then the texels come from two loads and permutes instead of a load per lane.
inline bool InWindow(VI at) {
    return Bits((VI)((VU)at > 15u)) == 0;
}

// The texels `at` (0 .. 15) of the 16 from `row` on.
inline VU WindowTexels(const uint32_t* row, VI at) {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 8));
    return (VU)Select(at > 7, (VI)_mm256_permutevar8x32_epi32(high, (__m256i)at),
                      (VI)_mm256_permutevar8x32_epi32(low, (__m256i)at));
}

// Whether every lane holds lane 0's value.
inline bool Uniform(VI v) {
    return Bits(v == v[0]) == kAllLanes;
}
#endif

// The texel indices of kLanes pixels in one level: columns x0, x1 and the weight fx of x1 (the
// nearest column alone in x0 for point sampling), rows y0, y1 and fy likewise.
struct TexelLanes {
    VI x0, x1, fx, y0, y1, fy;
};

// The texels of the lanes as fixed pairs, filtered as the fixed sampling step filters them.
// Where the lanes read one or two rows of the level within 16 texels (a texture drawn about as
// large as it is, or larger), whole rows are read and the lanes' texels picked from them.
template <bool Linear>
[[gnu::always_inline]] inline void FetchTexels(const ZdSampleLevel& level, const TexelLanes& t,
                                               VU& blueRed, VU& greenAlpha) {
    const uint32_t* texels = level.texels;
#if defined(__AVX2__)
    if (level.width >= 16 && Uniform(t.y0) && (!Linear || Uniform(t.y1))) {
        // The window starts at the lower end lane's texel: u is monotonic along a row.
        int start = t.x0[0] < t.x0[kLanes - 1] ? t.x0[0] : t.x0[kLanes - 1];
        start = start < level.width - 16 ? start : level.width - 16;
        const VI at0 = t.x0 - start, at1 = Linear ? t.x1 - start : at0;
        if (InWindow(at0) && (!Linear || InWindow(at1))) [[likely]] {
            const uint32_t* top = texels + (size_t)t.y0[0] * level.width + start;
            if constexpr (!Linear) {
                UnpackFixed(WindowTexels(top, at0), blueRed, greenAlpha);
            } else {
                const uint32_t* bottom = texels + (size_t)t.y1[0] * level.width + start;
                BilinearFixed(WindowTexels(top, at0), WindowTexels(top, at1),
                              WindowTexels(bottom, at0), WindowTexels(bottom, at1), t.fx, t.fy,
                              blueRed, greenAlpha);
            }
            return;
        }
    }
#endif
    const VI width = SplatI(level.width);
    const VI top = t.y0 * width;
    if constexpr (!Linear) {
        UnpackFixed(GatherU(texels, top + t.x0), blueRed, greenAlpha);
    } else {
        const VI bottom = t.y1 * width;
        BilinearFixed(GatherU(texels, top + t.x0), GatherU(texels, top + t.x1),
                      GatherU(texels, bottom + t.x0), GatherU(texels, bottom + t.x1), t.fx, t.fy,
                      blueRed, greenAlpha);
    }
}

// Depth test, interpolation, one texture modulating the diffuse colour, depth and colour
// writes, pixel by pixel as the program of separate steps would run them (so with the same
// bits), without the live list between them: r[0] .. r[3] the varyings of the diffuse r, g, b, a,
// r[4], r[5] those of u and v; data the ZdSamplerState; bits ZD_TEXTURED_SPAN_... . Each run
// goes in two passes, the depth test, interpolation and texel indices, then the texels and the
// writes: short chains of dependent operations that the processor overlaps vector by vector.
template <D3DCMPFUNC C, typename L, bool Linear, ZdAddress A>
void TexturedSpanStep(ZdSpan& s, const ZdPixelStep& st) {
    using P = typename L::Pixel;
    const ZdSamplerState& ss = *static_cast<const ZdSamplerState*>(st.data);
    const ZdSampleLevel& level = ss.image->levels[ss.firstLevel];
    const VI width = SplatI(level.width), height = SplatI(level.height);
    const bool pow2Width = (level.width & (level.width - 1)) == 0;
    const bool pow2Height = (level.height & (level.height - 1)) == 0;
    const bool depthWrite = (st.bits & ZD_TEXTURED_SPAN_DEPTH_WRITE) != 0;
    const VU keep = SplatU(st.bits & ZD_TEXTURED_SPAN_NO_ALPHA ? 0x00ffffffu : 0xffffffffu);
    // The alpha the stage leaves: the texel's, the diffuse colour's or their product.
    const uint32_t alphaOf = st.bits & ZD_TEXTURED_SPAN_ALPHA_MASK;
    const VU alphaTexel = SplatU(alphaOf == ZD_TEXTURED_SPAN_ALPHA_TEXEL ? 0xffff0000u : 0u);
    const VU alphaDiffuse = SplatU(alphaOf == ZD_TEXTURED_SPAN_ALPHA_DIFFUSE ? 0xffff0000u : 0u);
    const VU alphaProduct = SplatU(alphaOf == ZD_TEXTURED_SPAN_ALPHA_PRODUCT ? 0xffff0000u : 0u);
    // A run lies inside one tile row: at most this many vectors.
    constexpr int kVectors = kTileWidth / kLanes + 1;
    struct Vector {
        VU q, diffuseBR, diffuseGA;
        TexelLanes texel;
        int bits;
    };
    Vector vectors[kVectors];
    for (int k = 0; k < s.runCount; ++k) {
        const ZdSpanRun& run = s.runs[k];
        const ZdRasterPrimitive& prim = *run.prim;
        const ZdDrawState& ds = *prim.state;
        const float y = (float)run.y;
        const ZdPlane& pz = prim.planes[0];
        const ZdPlane& pw = prim.planes[1];
        const float zRow = pz.a + pz.dy * y, wRow = pw.a + pw.dy * y;
        // The varyings on the run's row: r, g, b, a, u, v.
        float row[6], step[6];
        for (int c = 0; c < 6; ++c) {
            const ZdPlane& p = prim.Varyings()[st.r[c]];
            row[c] = p.a + p.dy * y;
            step[c] = p.dx;
        }
        P* depth = RowOf<P>(ds.depthBits, ds.depthPitch, run.y);
        uint32_t* colour = RowOf<uint32_t>(ds.colourBits, ds.colourPitch, run.y);
        const int rowPixels = ds.depthPitch / (int)sizeof(P);
        int count = 0;
        for (int x = run.x0; x <= run.x1; x += kLanes, ++count) {
            Vector& v = vectors[count];
            const int live = run.x1 - x + 1 < kLanes ? run.x1 - x + 1 : kLanes;
            const VF fx = ToFloat(x + kIota);
            v.q = L::Quantize(SatV(zRow + pz.dx * fx));
            // A whole vector stays in the tile this thread rasterizes and inside the row.
            const bool whole = live == kLanes ||
                               (x % kTileWidth + kLanes <= kTileWidth && x + kLanes <= rowPixels);
            v.bits = Bits(Passes<C>(v.q, L::Read(depth + x, live, whole))) & ((1 << live) - 1);
            if (v.bits == 0) continue;
            const VF w = 1.0f / (wRow + pw.dx * fx);
            auto at = [&](int c) { return (row[c] + step[c] * fx) * w; };
            v.diffuseBR = FixedOf(at(2), at(0));
            v.diffuseGA = FixedOf(at(1), at(3));
            TexelLanes& t = v.texel;
            AxisIndices<A, Linear>(at(4), width, pow2Width, t.x0, t.x1, t.fx);
            AxisIndices<A, Linear>(at(5), height, pow2Height, t.y0, t.y1, t.fy);
        }
        for (int i = 0; i < count; ++i) {
            const Vector& v = vectors[i];
            if (v.bits == 0) continue;
            const int x = run.x0 + i * kLanes;
            VU texelBR, texelGA;
            FetchTexels<Linear>(level, v.texel, texelBR, texelGA);
            const VU blueRed = (VU)MulFixed((VH)texelBR, (VH)v.diffuseBR);
            const VU product = (VU)MulFixed((VH)texelGA, (VH)v.diffuseGA);
            const VU greenAlpha = (product & 0xffffu) | (texelGA & alphaTexel) |
                                  (v.diffuseGA & alphaDiffuse) | (product & alphaProduct);
            const VU packed = PackFixed(blueRed, greenAlpha) & keep;
            const VU q = v.q;
            const int bits = v.bits;
            if (bits == kAllLanes) {
                Store(colour + x, packed);
                if (depthWrite) {
                    if constexpr (sizeof(P) == 4) {
                        VU merged = q;
                        if constexpr (L::kShift != 0)
                            merged =
                                (q << L::kShift) | (Load<VU>(depth + x) & ((1u << L::kShift) - 1));
                        Store(depth + x, merged);
                    } else {
                        for (int j = 0; j < kLanes; ++j)
                            depth[x + j] = L::Merge(q[j], depth[x + j]);
                    }
                }
                continue;
            }
#if defined(__AVX2__)
            // Stores that leave the lanes outside the mask untouched.
            const __m256i mask = (__m256i)(((SplatI(bits) >> kIota) & 1) != 0);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(colour + x), mask, (__m256i)packed);
            if constexpr (sizeof(P) == 4) {
                if (depthWrite) {
                    int* to = reinterpret_cast<int*>(depth + x);
                    VU merged = q;
                    if constexpr (L::kShift != 0)
                        merged = (q << L::kShift) |
                                 ((VU)_mm256_maskload_epi32(to, mask) & ((1u << L::kShift) - 1));
                    _mm256_maskstore_epi32(to, mask, (__m256i)merged);
                }
                continue;
            }
            for (int b = bits; depthWrite && b != 0; b &= b - 1) {
                const int j = __builtin_ctz((unsigned)b);
                depth[x + j] = L::Merge(q[j], depth[x + j]);
            }
#else
            for (int b = bits; b != 0; b &= b - 1) {
                const int j = __builtin_ctz((unsigned)b);
                colour[x + j] = packed[j];
                if (depthWrite) depth[x + j] = L::Merge(q[j], depth[x + j]);
            }
#endif
        }
    }
    s.n = 0;
}

template <typename L, bool Linear, ZdAddress A> ZdPixelOp TexturedSpanFor(D3DCMPFUNC func) {
    if (func == D3DCMP_LESS) return TexturedSpanStep<D3DCMP_LESS, L, Linear, A>;
    if (func == D3DCMP_LESSEQUAL) return TexturedSpanStep<D3DCMP_LESSEQUAL, L, Linear, A>;
    return nullptr;
}

template <typename L>
ZdPixelOp TexturedSpanFor(D3DCMPFUNC func, ZdFilter filter, ZdAddress address) {
    if (filter == ZD_FILTER_SELECT) return nullptr;
    const bool linear = filter == ZD_FILTER_LINEAR;
    if (address == ZD_ADDRESS_WRAP)
        return linear ? TexturedSpanFor<L, true, ZD_ADDRESS_WRAP>(func)
                      : TexturedSpanFor<L, false, ZD_ADDRESS_WRAP>(func);
    if (address == ZD_ADDRESS_CLAMP)
        return linear ? TexturedSpanFor<L, true, ZD_ADDRESS_CLAMP>(func)
                      : TexturedSpanFor<L, false, ZD_ADDRESS_CLAMP>(func);
    return nullptr;
}

ZdPixelOp TexturedSpanOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func, ZdFilter filter,
                         ZdAddress address) {
    switch (depthFormat.format) {
    case D3DFMT_D15S1:
        return TexturedSpanFor<DepthD15S1>(func, filter, address);
    case D3DFMT_D24S8:
    case D3DFMT_D24X8:
    case D3DFMT_D24X4S4:
        return TexturedSpanFor<DepthD24>(func, filter, address);
    case D3DFMT_D32:
        return TexturedSpanFor<DepthD32>(func, filter, address);
    default:
        return TexturedSpanFor<DepthD16>(func, filter, address);
    }
}

} // namespace ZD_PIXEL_KERNELS

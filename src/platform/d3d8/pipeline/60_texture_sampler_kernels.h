// The filter steps of texture sampling, compiled once for each instruction set the device may
// run them with: the file that includes this defines ZD_SAMPLER_KERNELS, the namespace they go
// into. kLanes pixels at a time: texel indices, the texel fetches, then the filter, bilinear
// with 8-bit integer weights. Only compiler built-ins and intrinsics are called here.
#include <cstdint>
#include <immintrin.h>

#include "platform/d3d8/pipeline/60_texture_sampler.h"

namespace ZD_SAMPLER_KERNELS {

#include "platform/d3d8/pipeline/52_pixel_lanes.h"

// Keeps a coordinate finite and small enough for integer conversion (NaN becomes the low end).
inline VF BoundCoord(VF u, float limit) {
    return MinF(MaxF(u, SplatF(-limit)), SplatF(limit));
}

// Texel indices along one axis: the two neighbours and the weight of the second (0 .. 255) for
// bilinear filtering, or the nearest texel (in i0) for point sampling. -1 selects the border
// colour.
template <ZdAddress A, bool Linear>
[[gnu::always_inline]] inline void AxisIndices(VF u, VI size, bool pow2, VI& i0, VI& i1,
                                               VI& weight) {
    const VF sf = ToFloat(size);
    VF t;
    if constexpr (A == ZD_ADDRESS_WRAP) {
        const VF uu = BoundCoord(u, 1048576.0f);
        t = (uu - ToFloat(FloorToIntV(uu))) * sf;
    } else if constexpr (A == ZD_ADDRESS_MIRROR) {
        const VF uu = BoundCoord(u, 1048576.0f);
        VF m = uu - 2.0f * ToFloat(FloorToIntV(uu * 0.5f));
        m = Select(m > 1.0f, 2.0f - m, m);
        t = m * sf;
    } else {
        t = BoundCoord(u, 4.0f) * sf;
    }
    VI k0;
    if (Linear) {
        // The texel grid in 1/256 steps: the floor of the scaled value is the first texel in
        // its high bits and the weight of the second in its low 8 (scaling by 256 is exact).
        const VI fixed = FloorToIntV((t - 0.5f) * 256.0f);
        k0 = fixed >> 8;
        weight = fixed & 255;
    } else {
        k0 = FloorToIntV(t);
    }
    VI k1 = k0 + 1;
    if (A == ZD_ADDRESS_WRAP && pow2) {
        // k0 lies in -1 .. size and k1 in 0 .. size + 1: a mask wraps both.
        k0 &= size - 1;
        k1 &= size - 1;
    } else if constexpr (A == ZD_ADDRESS_WRAP) {
        k0 = Select(k0 < 0, k0 + size, k0);
        k0 = Select(k0 >= size, k0 - size, k0);
        k1 = Select(k1 >= size, k1 - size, k1);
    } else if constexpr (A == ZD_ADDRESS_BORDER) {
        k0 = Select((k0 < 0) | (k0 >= size), SplatI(-1), k0);
        k1 = Select((k1 < 0) | (k1 >= size), SplatI(-1), k1);
    } else {
        const VI last = size - 1;
        k0 = Select(k0 < 0, VI{}, Select(k0 < size, k0, last));
        k1 = Select(k1 < 0, VI{}, Select(k1 < size, k1, last));
    }
    i0 = k0;
    if (Linear) i1 = k1;
}

constexpr float kByte = 1.0f / 255.0f;
// Turns a bilinear sum (a byte times 256 x 256) into 0..1.
constexpr float kBilinearScale = 1.0f / (255.0f * 65536.0f);

// The texel indices and weights of a span's pixels, then their texels: the passes are apart so
// that the fetches of many pixels are under way at once.
struct Taps {
    int32_t index[4][kSpanMax];   // texels 00, 10, 01, 11 (point sampling: 00 alone)
    int32_t outside[4][kSpanMax]; // border addressing: -1 where the texel is the border colour
    int32_t fx[kSpanMax], fy[kSpanMax];
    uint32_t texel[4][kSpanMax];
};

// Samples the n pixels of a span into the four channel registers, or with `Fixed` into two
// registers of fixed pairs (blue and red, green and alpha; 52_pixel_lanes.h): the bilinear sum
// along y then goes in 16-bit halves too, within a 256th of a step of the exact sum.
template <ZdAddress AU, ZdAddress AV, bool Linear, bool PerPixel, bool Fixed = false>
void SampleSpan(const ZdSamplerState& ss, const float* u, const float* v, const int* level, int n,
                float* out[4], Taps& tp) {
    constexpr bool border = AU == ZD_ADDRESS_BORDER || AV == ZD_ADDRESS_BORDER;
    constexpr int taps = Linear ? 4 : 1;
    const ZdSampleLevel* levels = ss.image->levels;
    const uint32_t* texels = levels[0].texels;
    const ZdSampleLevel& first = levels[ss.firstLevel];
    // Levels halve a power of two into powers of two.
    const ZdSampleLevel& sized = PerPixel ? levels[0] : first;
    const bool pow2Width = (sized.width & (sized.width - 1)) == 0;
    const bool pow2Height = (sized.height & (sized.height - 1)) == 0;
    for (int i = 0; i < n; i += kLanes) {
        VI width = SplatI(first.width), height = SplatI(first.height);
        VI offset = SplatI((int32_t)(first.texels - texels));
        if (PerPixel) {
            // Lanes past the span may hold anything: every lane takes a level that exists.
            VI l = Load<VI>(level + i);
            l = Select(l < 0, VI{},
                       Select(l < ss.image->levelCount, l, SplatI(ss.image->levelCount - 1)));
            for (int j = 0; j < kLanes; ++j) {
                const ZdSampleLevel& lv = levels[l[j]];
                width[j] = lv.width;
                height[j] = lv.height;
                offset[j] = (int32_t)(lv.texels - texels);
            }
        }
        VI x[2], y[2], fx, fy;
        AxisIndices<AU, Linear>(Load<VF>(u + i), width, pow2Width, x[0], x[1], fx);
        AxisIndices<AV, Linear>(Load<VF>(v + i), height, pow2Height, y[0], y[1], fy);
        for (int k = 0; k < taps; ++k) {
            const VI tx = x[k & 1], ty = y[k >> 1];
            VI index = offset + ty * width + tx;
            if (border) {
                const VI outside = (tx < 0) | (ty < 0);
                index = Select(outside, offset, index);
                Store(tp.outside[k] + i, outside);
            }
            Store(tp.index[k] + i, index);
        }
        if (Linear) {
            Store(tp.fx + i, fx);
            Store(tp.fy + i, fy);
        }
    }
    for (int k = 0; k < taps; ++k) {
        for (int i = 0; i < n; i += kLanes) {
            VU t = GatherU(texels, Load<VI>(tp.index[k] + i));
            if (border)
                t = (VU)Select(Load<VI>(tp.outside[k] + i), SplatI((int32_t)ss.border), (VI)t);
            Store(tp.texel[k] + i, t);
        }
    }
    for (int i = 0; i < n; i += kLanes) {
        const VU t00 = Load<VU>(tp.texel[0] + i);
        if (Fixed && !Linear) {
            VU blueRed, greenAlpha;
            UnpackFixed(t00, blueRed, greenAlpha);
            Store(reinterpret_cast<uint32_t*>(out[0]) + i, blueRed);
            Store(reinterpret_cast<uint32_t*>(out[1]) + i, greenAlpha);
            continue;
        }
        if (!Linear) {
            Store(out[0] + i, ToFloat((VI)((t00 >> 16) & 255)) * kByte);
            Store(out[1] + i, ToFloat((VI)((t00 >> 8) & 255)) * kByte);
            Store(out[2] + i, ToFloat((VI)(t00 & 255)) * kByte);
            Store(out[3] + i, ToFloat((VI)(t00 >> 24)) * kByte);
            continue;
        }
        const VU t10 = Load<VU>(tp.texel[1] + i), t01 = Load<VU>(tp.texel[2] + i),
                 t11 = Load<VU>(tp.texel[3] + i);
        // Along x two channels at a time in 16-bit halves (blue and red, green and alpha):
        // c0 x 256 + (c1 - c0) x w is c0 (256 - w) + c1 w, at most 255 x 256, so the halves'
        // wrap-around arithmetic gives it exactly.
        const VU low = SplatU(0x00ff00ffu);
        const VI fx = Load<VI>(tp.fx + i);
        const VH wx = (VH)(fx | (fx << 16));
        auto lerp = [&](VU a, VU b) { return (VU)(((VH)a << 8) + ((VH)b - (VH)a) * wx); };
        const VU topBR = lerp(t00 & low, t10 & low);
        const VU topGA = lerp((t00 >> 8) & low, (t10 >> 8) & low);
        const VU botBR = lerp(t01 & low, t11 & low);
        const VU botGA = lerp((t01 >> 8) & low, (t11 >> 8) & low);
        if (Fixed) {
            // The weight of the bottom row in 1/65536 steps (below one), in both halves.
            const VU fy = Load<VU>(tp.fy + i);
            const VH wy = (VH)((fy << 8) | (fy << 24));
            Store(reinterpret_cast<uint32_t*>(out[0]) + i, (VU)LerpFixed((VH)topBR, (VH)botBR, wy));
            Store(reinterpret_cast<uint32_t*>(out[1]) + i, (VU)LerpFixed((VH)topGA, (VH)botGA, wy));
            continue;
        }
        // Along y in floats: every product and sum is a whole number below 2^24, so exact.
        const VF w1 = ToFloat(Load<VI>(tp.fy + i)), w0 = 256.0f - w1;
        auto blend = [&](VU top, VU bottom) {
            return (ToFloat((VI)top) * w0 + ToFloat((VI)bottom) * w1) * kBilinearScale;
        };
        Store(out[0] + i, blend(topBR >> 16, botBR >> 16));
        Store(out[1] + i, blend(topGA & 0xffff, botGA & 0xffff));
        Store(out[2] + i, blend(topBR & 0xffff, botBR & 0xffff));
        Store(out[3] + i, blend(topGA >> 16, botGA >> 16));
    }
}

template <ZdFilter F, ZdAddress AU, ZdAddress AV, bool PerPixel, bool Fixed>
void SampleFiltered(ZdSpan& s, const ZdPixelStep& st) {
    const ZdSamplerState& ss = *static_cast<const ZdSamplerState*>(st.data);
    const float* u = s.reg[st.r[0]];
    const float* v = s.reg[st.r[1]];
    float* out[4] = {s.reg[st.r[2]], s.reg[st.r[2] + 1], s.reg[st.r[2] + 2], s.reg[st.r[2] + 3]};
    const int* level = PerPixel ? reinterpret_cast<const int*>(s.reg[st.r[3]]) : nullptr;
    Taps tp;
    if (F != ZD_FILTER_SELECT) {
        SampleSpan<AU, AV, F == ZD_FILTER_LINEAR, PerPixel, Fixed>(ss, u, v, level, s.n, out, tp);
        return;
    }
    // Minification and magnification filters differ: both, then the one each pixel wants.
    alignas(32) float point[4][kSpanMax];
    float* pointOut[4] = {point[0], point[1], point[2], point[3]};
    SampleSpan<AU, AV, false, PerPixel, Fixed>(ss, u, v, level, s.n, pointOut, tp);
    SampleSpan<AU, AV, true, PerPixel, Fixed>(ss, u, v, level, s.n, out, tp);
    const int* linear = reinterpret_cast<const int*>(s.reg[st.r[4]]);
    for (int i = 0; i < s.n; i += kLanes) {
        const VI useLinear = Load<VI>(linear + i) != 0;
        for (int c = 0; c < (Fixed ? 2 : 4); ++c)
            Store(out[c] + i, Select(useLinear, Load<VF>(out[c] + i), Load<VF>(point[c] + i)));
    }
}

template <ZdFilter F, ZdAddress AU, ZdAddress AV, bool Fixed>
void SampleStep(ZdSpan& s, const ZdPixelStep& st) {
    if (st.r[3] == 255)
        SampleFiltered<F, AU, AV, false, Fixed>(s, st);
    else
        SampleFiltered<F, AU, AV, true, Fixed>(s, st);
}

template <ZdFilter F, ZdAddress AU, bool Fixed> ZdPixelOp SampleOpV(ZdAddress v) {
    switch (v) {
    case ZD_ADDRESS_WRAP:
        return SampleStep<F, AU, ZD_ADDRESS_WRAP, Fixed>;
    case ZD_ADDRESS_MIRROR:
        return SampleStep<F, AU, ZD_ADDRESS_MIRROR, Fixed>;
    case ZD_ADDRESS_CLAMP:
        return SampleStep<F, AU, ZD_ADDRESS_CLAMP, Fixed>;
    default:
        return SampleStep<F, AU, ZD_ADDRESS_BORDER, Fixed>;
    }
}

template <ZdFilter F, bool Fixed> ZdPixelOp SampleOpUV(ZdAddress u, ZdAddress v) {
    switch (u) {
    case ZD_ADDRESS_WRAP:
        return SampleOpV<F, ZD_ADDRESS_WRAP, Fixed>(v);
    case ZD_ADDRESS_MIRROR:
        return SampleOpV<F, ZD_ADDRESS_MIRROR, Fixed>(v);
    case ZD_ADDRESS_CLAMP:
        return SampleOpV<F, ZD_ADDRESS_CLAMP, Fixed>(v);
    default:
        return SampleOpV<F, ZD_ADDRESS_BORDER, Fixed>(v);
    }
}

template <bool Fixed> ZdPixelOp SampleOpOf(ZdFilter filter, ZdAddress u, ZdAddress v) {
    switch (filter) {
    case ZD_FILTER_POINT:
        return SampleOpUV<ZD_FILTER_POINT, Fixed>(u, v);
    case ZD_FILTER_LINEAR:
        return SampleOpUV<ZD_FILTER_LINEAR, Fixed>(u, v);
    default:
        return SampleOpUV<ZD_FILTER_SELECT, Fixed>(u, v);
    }
}

ZdPixelOp SampleOp(ZdFilter filter, ZdAddress u, ZdAddress v) {
    return SampleOpOf<false>(filter, u, v);
}

ZdPixelOp SampleFixedOp(ZdFilter filter, ZdAddress u, ZdAddress v) {
    return SampleOpOf<true>(filter, u, v);
}

} // namespace ZD_SAMPLER_KERNELS

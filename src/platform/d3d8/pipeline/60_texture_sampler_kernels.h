// The filter steps of texture sampling, compiled once for each instruction set the device may
// run them with: the file that includes this defines ZD_SAMPLER_KERNELS, the namespace they go
// into. kLanes pixels at a time: texel indices, the texel fetches, then the filter, bilinear
// with 8-bit integer weights. Only compiler built-ins and intrinsics are called here.
#include <cstdint>
#include <immintrin.h>

#include "platform/d3d8/pipeline/60_texture_sampler.h"

namespace ZD_SAMPLER_KERNELS {

#include "platform/d3d8/pipeline/52_pixel_lanes.h"
#include "platform/d3d8/pipeline/60_texture_sampler_lanes.h"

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
        const VI fx = Load<VI>(tp.fx + i);
        if (Fixed) {
            VU blueRed, greenAlpha;
            BilinearFixed(t00, t10, t01, t11, fx, Load<VI>(tp.fy + i), blueRed, greenAlpha);
            Store(reinterpret_cast<uint32_t*>(out[0]) + i, blueRed);
            Store(reinterpret_cast<uint32_t*>(out[1]) + i, greenAlpha);
            continue;
        }
        VU topBR, topGA, botBR, botGA;
        BilinearRows(t00, t10, t01, t11, fx, topBR, topGA, botBR, botGA);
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

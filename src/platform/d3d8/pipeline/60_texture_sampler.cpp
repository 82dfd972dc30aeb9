// Texture sampling: decoding for sampling, level selection and the filter steps.
#include "platform/d3d8/pipeline/60_texture_sampler.h"

#include <cmath>

namespace {

// Keeps a coordinate finite and small enough for integer conversion (NaN becomes the low end).
inline float BoundCoord(float u, float limit) {
    u = u > -limit ? u : -limit;
    return u < limit ? u : limit;
}

inline int FloorToInt(float f) {
    int i = (int)f;
    return i - (f < (float)i ? 1 : 0);
}

// Sampling runs in three passes over the span so that the arithmetic passes vectorise:
// texel indices and weights for every pixel, the texel fetches, then the filter.
struct Taps {
    int x0[kSpanMax], x1[kSpanMax], y0[kSpanMax], y1[kSpanMax];
    float fx[kSpanMax], fy[kSpanMax];
    DWORD t00[kSpanMax], t10[kSpanMax], t01[kSpanMax], t11[kSpanMax];
};

// Texel indices along one axis for every pixel: the two neighbours and the weight of the
// second for bilinear filtering, or the nearest texel (in i0) for point sampling. -1 selects
// the border colour.
template <ZdAddress A, bool Linear, bool PerPixel>
inline void AxisIndices(const float* u, int n, const int* sizes, int size, int* i0, int* i1,
                        float* frac) {
    for (int i = 0; i < n; ++i) {
        const int si = PerPixel ? sizes[i] : size;
        const float sf = (float)si;
        float t;
        if constexpr (A == ZD_ADDRESS_WRAP) {
            float uu = BoundCoord(u[i], 1048576.0f);
            int k = (int)uu;
            k -= uu < (float)k ? 1 : 0;
            t = (uu - (float)k) * sf;
        } else if constexpr (A == ZD_ADDRESS_MIRROR) {
            float uu = BoundCoord(u[i], 1048576.0f);
            float half = uu * 0.5f;
            int k = (int)half;
            k -= half < (float)k ? 1 : 0;
            float m = uu - 2.0f * (float)k;
            m = m > 1.0f ? 2.0f - m : m;
            t = m * sf;
        } else {
            t = BoundCoord(u[i], 4.0f) * sf;
        }
        if (Linear) t -= 0.5f;
        int k0 = (int)t;
        k0 -= t < (float)k0 ? 1 : 0;
        int k1 = k0 + 1;
        if (Linear) frac[i] = t - (float)k0;
        if constexpr (A == ZD_ADDRESS_WRAP) {
            k0 = k0 < 0 ? k0 + si : k0;
            k0 = k0 >= si ? k0 - si : k0;
            k1 = k1 >= si ? k1 - si : k1;
        } else if constexpr (A == ZD_ADDRESS_BORDER) {
            k0 = (k0 < 0 || k0 >= si) ? -1 : k0;
            k1 = (k1 < 0 || k1 >= si) ? -1 : k1;
        } else {
            k0 = k0 < 0 ? 0 : (k0 < si ? k0 : si - 1);
            k1 = k1 < 0 ? 0 : (k1 < si ? k1 : si - 1);
        }
        i0[i] = k0;
        if (Linear) i1[i] = k1;
    }
}

constexpr float kByte = 1.0f / 255.0f;

// Unpacks ARGB texels into the four channel registers.
inline void Unpack(const DWORD* t, int n, float* out[4]) {
    for (int i = 0; i < n; ++i) {
        out[0][i] = (float)((t[i] >> 16) & 255) * kByte;
        out[1][i] = (float)((t[i] >> 8) & 255) * kByte;
        out[2][i] = (float)(t[i] & 255) * kByte;
        out[3][i] = (float)(t[i] >> 24) * kByte;
    }
}

template <ZdAddress AU, ZdAddress AV, bool Linear, bool PerPixel>
void SampleSpan(const ZdSamplerState& ss, const float* u, const float* v, const int* level, int n,
                float* out[4], Taps& tp) {
    const ZdSampleLevel* levels = ss.image->levels;
    const ZdSampleLevel& first = levels[ss.firstLevel];
    int widths[kSpanMax], heights[kSpanMax];
    if (PerPixel) {
        for (int i = 0; i < n; ++i) {
            widths[i] = levels[level[i]].width;
            heights[i] = levels[level[i]].height;
        }
    }
    AxisIndices<AU, Linear, PerPixel>(u, n, PerPixel ? widths : nullptr, first.width, tp.x0, tp.x1,
                                      tp.fx);
    AxisIndices<AV, Linear, PerPixel>(v, n, PerPixel ? heights : nullptr, first.height, tp.y0,
                                      tp.y1, tp.fy);
    const bool border = AU == ZD_ADDRESS_BORDER || AV == ZD_ADDRESS_BORDER;
    for (int i = 0; i < n; ++i) {
        const ZdSampleLevel& l = PerPixel ? levels[level[i]] : first;
        const DWORD* row0 = l.texels + tp.y0[i] * l.width;
        if (border) {
            auto fetch = [&](int x, int y) {
                return (x < 0 || y < 0) ? ss.border : l.texels[y * l.width + x];
            };
            tp.t00[i] = fetch(tp.x0[i], tp.y0[i]);
            if (Linear) {
                tp.t10[i] = fetch(tp.x1[i], tp.y0[i]);
                tp.t01[i] = fetch(tp.x0[i], tp.y1[i]);
                tp.t11[i] = fetch(tp.x1[i], tp.y1[i]);
            }
        } else if (Linear) {
            const DWORD* row1 = l.texels + tp.y1[i] * l.width;
            tp.t00[i] = row0[tp.x0[i]];
            tp.t10[i] = row0[tp.x1[i]];
            tp.t01[i] = row1[tp.x0[i]];
            tp.t11[i] = row1[tp.x1[i]];
        } else {
            tp.t00[i] = row0[tp.x0[i]];
        }
    }
    if (!Linear) {
        Unpack(tp.t00, n, out);
        return;
    }
    for (int c = 0; c < 4; ++c) {
        const int shift = c == 3 ? 24 : 16 - 8 * c;
        float* o = out[c];
        for (int i = 0; i < n; ++i) {
            float c00 = (float)((tp.t00[i] >> shift) & 255);
            float c10 = (float)((tp.t10[i] >> shift) & 255);
            float c01 = (float)((tp.t01[i] >> shift) & 255);
            float c11 = (float)((tp.t11[i] >> shift) & 255);
            float top = c00 + (c10 - c00) * tp.fx[i];
            float bottom = c01 + (c11 - c01) * tp.fx[i];
            o[i] = (top + (bottom - top) * tp.fy[i]) * kByte;
        }
    }
}

template <ZdFilter F, ZdAddress AU, ZdAddress AV, bool PerPixel>
void SampleFiltered(ZdSpan& s, const ZdPixelStep& st) {
    const ZdSamplerState& ss = *static_cast<const ZdSamplerState*>(st.data);
    const float* u = s.reg[st.r[0]];
    const float* v = s.reg[st.r[1]];
    float* out[4] = {s.reg[st.r[2]], s.reg[st.r[2] + 1], s.reg[st.r[2] + 2], s.reg[st.r[2] + 3]};
    const int* level = PerPixel ? reinterpret_cast<const int*>(s.reg[st.r[3]]) : nullptr;
    Taps tp;
    if (F != ZD_FILTER_SELECT) {
        SampleSpan<AU, AV, F == ZD_FILTER_LINEAR, PerPixel>(ss, u, v, level, s.n, out, tp);
        return;
    }
    // Minification and magnification filters differ: both, then the one each pixel wants.
    alignas(16) float point[4][kSpanMax];
    float* pointOut[4] = {point[0], point[1], point[2], point[3]};
    SampleSpan<AU, AV, false, PerPixel>(ss, u, v, level, s.n, pointOut, tp);
    SampleSpan<AU, AV, true, PerPixel>(ss, u, v, level, s.n, out, tp);
    const int* linear = reinterpret_cast<const int*>(s.reg[st.r[4]]);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < s.n; ++i) out[c][i] = linear[i] ? out[c][i] : point[c][i];
}

template <ZdFilter F, ZdAddress AU, ZdAddress AV>
void SampleStep(ZdSpan& s, const ZdPixelStep& st) {
    if (st.r[3] == 255)
        SampleFiltered<F, AU, AV, false>(s, st);
    else
        SampleFiltered<F, AU, AV, true>(s, st);
}

template <ZdFilter F, ZdAddress AU> ZdPixelOp SampleOpV(ZdAddress v) {
    switch (v) {
    case ZD_ADDRESS_WRAP:
        return SampleStep<F, AU, ZD_ADDRESS_WRAP>;
    case ZD_ADDRESS_MIRROR:
        return SampleStep<F, AU, ZD_ADDRESS_MIRROR>;
    case ZD_ADDRESS_CLAMP:
        return SampleStep<F, AU, ZD_ADDRESS_CLAMP>;
    default:
        return SampleStep<F, AU, ZD_ADDRESS_BORDER>;
    }
}

template <ZdFilter F> ZdPixelOp SampleOpUV(ZdAddress u, ZdAddress v) {
    switch (u) {
    case ZD_ADDRESS_WRAP:
        return SampleOpV<F, ZD_ADDRESS_WRAP>(v);
    case ZD_ADDRESS_MIRROR:
        return SampleOpV<F, ZD_ADDRESS_MIRROR>(v);
    case ZD_ADDRESS_CLAMP:
        return SampleOpV<F, ZD_ADDRESS_CLAMP>(v);
    default:
        return SampleOpV<F, ZD_ADDRESS_BORDER>(v);
    }
}

template <ZdMipMode M> void LodStep(ZdSpan& s, const ZdPixelStep& st) {
    const ZdSamplerState& ss = *static_cast<const ZdSamplerState*>(st.data);
    const float* u = s.reg[st.r[0]];
    const float* v = s.reg[st.r[1]];
    const float* w = s.reg[st.r[2]];
    int* level = reinterpret_cast<int*>(s.reg[st.r[3]]);
    int* next = reinterpret_cast<int*>(s.reg[st.r[4]]);
    float* frac = s.reg[st.r[5]];
    int* linear = reinterpret_cast<int*>(s.reg[st.r[6]]);
    const float width = (float)ss.image->levels[0].width;
    const float height = (float)ss.image->levels[0].height;
    for (int i = 0; i < s.n; ++i) {
        // The pixel's own primitive when the span gathers several.
        const ZdRasterPrimitive& prim = s.runCount > 1 ? *s.runs[s.run[i]].prim : *s.prim;
        const ZdPlane& pu = prim.Varyings()[ss.uVarying];
        const ZdPlane& pv = prim.Varyings()[ss.vVarying];
        const ZdPlane& pr = prim.planes[1];
        float dudx = (pu.dx - u[i] * pr.dx) * w[i] * width;
        float dudy = (pu.dy - u[i] * pr.dy) * w[i] * width;
        float dvdx = (pv.dx - v[i] * pr.dx) * w[i] * height;
        float dvdy = (pv.dy - v[i] * pr.dy) * w[i] * height;
        float rx = dudx * dudx + dvdx * dvdx, ry = dudy * dudy + dvdy * dvdy;
        float rho2 = rx > ry ? rx : ry;
        float lod = 0.5f * std::log2(rho2) + ss.lodBias;
        lod = lod > -64.0f ? lod : -64.0f;
        lod = lod < 64.0f ? lod : 64.0f;
        bool magnify = lod <= 0.0f;
        linear[i] = magnify ? ss.magLinear : ss.minLinear;
        int lo = ss.firstLevel, hi = ss.firstLevel;
        float f = 0.0f;
        if (M == ZD_MIP_POINT && !magnify) {
            lo = hi = FloorToInt(lod + 0.5f);
        } else if (M == ZD_MIP_LINEAR && !magnify) {
            lo = FloorToInt(lod);
            f = lod - (float)lo;
            hi = lo + 1;
        }
        if (lo < ss.firstLevel) lo = ss.firstLevel;
        if (hi < ss.firstLevel) hi = ss.firstLevel;
        if (lo >= ss.lastLevel) lo = ss.lastLevel, f = 0.0f;
        if (hi > ss.lastLevel) hi = ss.lastLevel;
        level[i] = lo;
        next[i] = hi;
        frac[i] = f;
    }
}

} // namespace

std::shared_ptr<const ZdSampleImage> ZdDecodeTexture(const ZdFormatInfo& format,
                                                     const std::vector<ZdSourceLevel>& levels,
                                                     const PALETTEENTRY* palette) {
    auto image = std::make_shared<ZdSampleImage>();
    size_t total = 0;
    for (const ZdSourceLevel& l : levels) total += (size_t)l.width * l.height;
    image->texels.resize(total);
    image->levelCount = (int)(levels.size() < kMaxLevels ? levels.size() : kMaxLevels);
    image->bump = format.kind == ZD_FORMAT_BUMP;
    image->bumpScale = ZdBumpScale(format.format);
    size_t offset = 0;
    for (int i = 0; i < image->levelCount; ++i) {
        const ZdSourceLevel& l = levels[i];
        DWORD* out = image->texels.data() + offset;
        ZdDecodeLevel(format, l.bits, l.pitch, l.width, l.height, palette, out);
        image->levels[i] = {out, (int)l.width, (int)l.height};
        offset += (size_t)l.width * l.height;
    }
    return image;
}

ZdAddress ZdAddressOf(DWORD address) {
    switch (address) {
    case D3DTADDRESS_MIRROR:
    case D3DTADDRESS_MIRRORONCE:
        return ZD_ADDRESS_MIRROR;
    case D3DTADDRESS_CLAMP:
        return ZD_ADDRESS_CLAMP;
    case D3DTADDRESS_BORDER:
        return ZD_ADDRESS_BORDER;
    default:
        return ZD_ADDRESS_WRAP;
    }
}

ZdPixelOp ZdSampleOp(ZdFilter filter, ZdAddress u, ZdAddress v) {
    switch (filter) {
    case ZD_FILTER_POINT:
        return SampleOpUV<ZD_FILTER_POINT>(u, v);
    case ZD_FILTER_LINEAR:
        return SampleOpUV<ZD_FILTER_LINEAR>(u, v);
    default:
        return SampleOpUV<ZD_FILTER_SELECT>(u, v);
    }
}

ZdPixelOp ZdLodOp(ZdMipMode mip) {
    switch (mip) {
    case ZD_MIP_POINT:
        return LodStep<ZD_MIP_POINT>;
    case ZD_MIP_LINEAR:
        return LodStep<ZD_MIP_LINEAR>;
    default:
        return LodStep<ZD_MIP_NONE>;
    }
}

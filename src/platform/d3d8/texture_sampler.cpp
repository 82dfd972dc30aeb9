// Texture sampling: decoding for sampling, level selection and the filter steps.
#include "platform/d3d8/texture_sampler.h"

#include <cmath>

namespace {

// Keeps a coordinate finite and small enough for integer conversion (NaN becomes the low end).
inline float BoundCoord(float u, float limit) {
    // NaN fails the first comparison and becomes -limit; the second comparison then caps the value
    // at +limit, so the result always lies in [-limit, limit].
    u = u > -limit ? u : -limit;
    return u < limit ? u : limit;
}

inline int FloorToInt(float f) {
    int i = (int)f;
    return i - (f < (float)i ? 1 : 0);
}

// Texel index of a point sample along one axis; -1 selects the border colour.
template <ZdAddress A> inline int PointIndex(float u, int size) {
    // Wrap keeps only the fractional part t in [0, 1); t * size can round up to size when t is
    // just below 1, so the index is capped at size - 1. For example, u = 2.25 and size 8 give t =
    // 0.25 and index 2.
    if constexpr (A == ZD_ADDRESS_WRAP) {
        u = BoundCoord(u, 1048576.0f);
        float t = u - (float)FloorToInt(u);
        int i = (int)(t * (float)size);
        return i < size ? i : size - 1;
    } else if constexpr (A == ZD_ADDRESS_MIRROR) {
        u = BoundCoord(u, 1048576.0f);
        // m is u modulo 2, in [0, 2); indices in the second copy are reflected, so u = 1.25 and
        // size 8 give i = 10, which becomes 16 - 1 - 10 = 5. The final clamp only absorbs
        // rounding.
        float m = u - 2.0f * (float)FloorToInt(u * 0.5f);
        int i = FloorToInt(m * (float)size);
        if (i >= size) i = 2 * size - 1 - i;
        return i < 0 ? 0 : (i < size ? i : size - 1);
    } else {
        // The bound of ±4 only keeps the product within int range. Border turns any index outside
        // the texture into -1, which Fetch turns into the border colour; clamp pins it to the edge
        // texel.
        int i = FloorToInt(BoundCoord(u, 4.0f) * (float)size);
        if (A == ZD_ADDRESS_BORDER) return (i < 0 || i >= size) ? -1 : i;
        return i < 0 ? 0 : (i < size ? i : size - 1);
    }
}

// The two texel indices and the 8-bit weight of the second for a bilinear sample along one axis.
template <ZdAddress A> inline void LinearIndices(float u, int size, int& i0, int& i1, int& frac) {
    float t;
    if constexpr (A == ZD_ADDRESS_WRAP) {
        u = BoundCoord(u, 1048576.0f);
        // Texel centres lie at half-integers, so 0.5 is subtracted to make t count from the centre
        // of texel 0.
        t = (u - (float)FloorToInt(u)) * (float)size - 0.5f;
    } else if constexpr (A == ZD_ADDRESS_MIRROR) {
        u = BoundCoord(u, 1048576.0f);
        float m = u - 2.0f * (float)FloorToInt(u * 0.5f);
        // Reflecting the second half folds m into [0, 1]; the clamp branch below then keeps both
        // taps inside the texture at the mirror seam.
        if (m > 1.0f) m = 2.0f - m;
        t = m * (float)size - 0.5f;
    } else {
        t = BoundCoord(u, 4.0f) * (float)size - 0.5f;
    }
    // t is turned into 8.8 fixed point, with the texel in the high bits and the weight of i1 in
    // the low byte. For example, u = 0 with wrap and size 4 gives t = -0.5 and f = -128, so i0 =
    // -1, frac = 128 and i1 = 0; i0 then wraps to 3.
    int f = FloorToInt(t * 256.0f);
    i0 = f >> 8;
    frac = f & 255;
    i1 = i0 + 1;
    if constexpr (A == ZD_ADDRESS_WRAP) {
        if (i0 < 0) i0 += size;
        if (i1 >= size) i1 -= size;
    } else if constexpr (A == ZD_ADDRESS_BORDER) {
        // Each tap is tested on its own, so a sample at the edge blends the edge texel with the
        // border colour.
        if (i0 < 0 || i0 >= size) i0 = -1;
        if (i1 < 0 || i1 >= size) i1 = -1;
    } else {
        i0 = i0 < 0 ? 0 : (i0 < size ? i0 : size - 1);
        i1 = i1 < 0 ? 0 : (i1 < size ? i1 : size - 1);
    }
}

// A -1 index on either axis selects the border colour; otherwise texels are read row by row with a
// stride of width.
inline DWORD Fetch(const ZdSampleLevel& l, int x, int y, DWORD border) {
    if (x < 0 || y < 0) return border;
    return l.texels[y * l.width + x];
}

constexpr float kByte = 1.0f / 255.0f;
// The four bilinear weights are products of two 8-bit weights and add up to 65536, so a sum is at
// most 255 * 65536; this factor maps it to 0..1. With fx = fy = 128, each weight is 16384.
constexpr float kBilinear = 1.0f / (255.0f * 65536.0f);

template <ZdAddress AU, ZdAddress AV>
inline void SamplePoint(const ZdSampleLevel& l, DWORD border, float u, float v, float* out[4],
                        int i) {
    int x = PointIndex<AU>(u, l.width), y = PointIndex<AV>(v, l.height);
    DWORD t = Fetch(l, x, y, border);
    // Texels are ARGB DWORDs: red is read from bits 16-23, green from 8-15, blue from 0-7 and
    // alpha from 24-31. They go to output registers in the order r, g, b, a.
    out[0][i] = (float)((t >> 16) & 255) * kByte;
    out[1][i] = (float)((t >> 8) & 255) * kByte;
    out[2][i] = (float)(t & 255) * kByte;
    out[3][i] = (float)(t >> 24) * kByte;
}

template <ZdAddress AU, ZdAddress AV>
inline void SampleLinear(const ZdSampleLevel& l, DWORD border, float u, float v, float* out[4],
                         int i) {
    int x0, x1, fx, y0, y1, fy;
    LinearIndices<AU>(u, l.width, x0, x1, fx);
    LinearIndices<AV>(v, l.height, y0, y1, fy);
    DWORD t00 = Fetch(l, x0, y0, border), t10 = Fetch(l, x1, y0, border);
    DWORD t01 = Fetch(l, x0, y1, border), t11 = Fetch(l, x1, y1, border);
    int w00 = (256 - fx) * (256 - fy), w10 = fx * (256 - fy);
    int w01 = (256 - fx) * fy, w11 = fx * fy;
    for (int c = 0; c < 4; ++c) {
        // The channel order matches SamplePoint: c = 0, 1, 2 shift by 16, 8 and 0, and alpha (c =
        // 3) shifts by 24.
        int shift = c == 3 ? 24 : 16 - 8 * c;
        int sum = (int)((t00 >> shift) & 255) * w00 + (int)((t10 >> shift) & 255) * w10 +
                  (int)((t01 >> shift) & 255) * w01 + (int)((t11 >> shift) & 255) * w11;
        out[c][i] = (float)sum * kBilinear;
    }
}

template <ZdFilter F, ZdAddress AU, ZdAddress AV, bool PerPixelLevel>
void SampleSpan(ZdSpan& s, const ZdPixelStep& st) {
    // st.r holds register indices: 0 and 1 are u and v, and 2 is the first of four consecutive
    // output registers. 3 is the per-pixel level and 4 the per-pixel linear flag, both int arrays
    // stored in float registers, as LodStep writes them.
    const ZdSamplerState& ss = *static_cast<const ZdSamplerState*>(st.data);
    const float* u = s.reg[st.r[0]];
    const float* v = s.reg[st.r[1]];
    float* out[4] = {s.reg[st.r[2]], s.reg[st.r[2] + 1], s.reg[st.r[2] + 2], s.reg[st.r[2] + 3]};
    const int* level = PerPixelLevel ? reinterpret_cast<const int*>(s.reg[st.r[3]]) : nullptr;
    const int* linear =
        F == ZD_FILTER_SELECT ? reinterpret_cast<const int*>(s.reg[st.r[4]]) : nullptr;
    const ZdSampleLevel* first = &ss.image->levels[ss.firstLevel];
    for (int i = 0; i < s.n; ++i) {
        // Without a level register, every pixel samples ss.firstLevel.
        const ZdSampleLevel& l = PerPixelLevel ? ss.image->levels[level[i]] : *first;
        if (F == ZD_FILTER_LINEAR || (F == ZD_FILTER_SELECT && linear[i]))
            SampleLinear<AU, AV>(l, ss.border, u[i], v[i], out, i);
        else
            SamplePoint<AU, AV>(l, ss.border, u[i], v[i], out, i);
    }
}

template <ZdFilter F, ZdAddress AU, ZdAddress AV>
void SampleStep(ZdSpan& s, const ZdPixelStep& st) {
    // 255 in r[3] means there is no level register; the choice is made once per span, not once per
    // pixel.
    if (st.r[3] == 255)
        SampleSpan<F, AU, AV, false>(s, st);
    else
        SampleSpan<F, AU, AV, true>(s, st);
}

// Runtime address modes select one of sixteen instantiations; any value other than wrap, mirror or
// clamp selects border.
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
    // pu and pv give screen gradients of the varying planes, and planes[1] those of the divisor
    // plane. When w[i] holds the reciprocal of that plane's value, the expressions below are the
    // quotient rule for the derivatives of u and v.
    const ZdPlane& pu = s.prim->Varyings()[ss.uVarying];
    const ZdPlane& pv = s.prim->Varyings()[ss.vVarying];
    const ZdPlane& pr = s.prim->planes[1];
    const float* u = s.reg[st.r[0]];
    const float* v = s.reg[st.r[1]];
    const float* w = s.reg[st.r[2]];
    int* level = reinterpret_cast<int*>(s.reg[st.r[3]]);
    int* next = reinterpret_cast<int*>(s.reg[st.r[4]]);
    float* frac = s.reg[st.r[5]];
    int* linear = reinterpret_cast<int*>(s.reg[st.r[6]]);
    // Derivatives are scaled by the size of level 0, so they count level-0 texels per pixel.
    const float width = (float)ss.image->levels[0].width;
    const float height = (float)ss.image->levels[0].height;
    for (int i = 0; i < s.n; ++i) {
        float dudx = (pu.dx - u[i] * pr.dx) * w[i] * width;
        float dudy = (pu.dy - u[i] * pr.dy) * w[i] * width;
        float dvdx = (pv.dx - v[i] * pr.dx) * w[i] * height;
        float dvdy = (pv.dy - v[i] * pr.dy) * w[i] * height;
        float rx = dudx * dudx + dvdx * dvdx, ry = dudy * dudy + dvdy * dvdy;
        float rho2 = rx > ry ? rx : ry;
        // rho2 is the squared length of the larger footprint axis, so its half log2 is log2 of the
        // length: a footprint of 4 texels gives rho2 = 16 and lod 2. A zero footprint gives
        // -infinity, and NaN fails the first clamp; both end at -64.
        float lod = 0.5f * std::log2(rho2) + ss.lodBias;
        lod = lod > -64.0f ? lod : -64.0f;
        lod = lod < 64.0f ? lod : 64.0f;
        // The sign of lod chooses between the magnification and minification filter flags, which
        // SampleSpan reads when the filter is SELECT.
        bool magnify = lod <= 0.0f;
        linear[i] = magnify ? ss.magLinear : ss.minLinear;
        int lo = ss.firstLevel, hi = ss.firstLevel;
        float f = 0.0f;
        if (M == ZD_MIP_POINT && !magnify) {
            // Rounding picks the nearest level: lod 1.6 selects level 2.
            lo = hi = FloorToInt(lod + 0.5f);
        } else if (M == ZD_MIP_LINEAR && !magnify) {
            // A lod of 1.25 blends levels 1 and 2 with frac 0.25.
            lo = FloorToInt(lod);
            f = lod - (float)lo;
            hi = lo + 1;
        }
        // The chosen levels are clamped into [firstLevel, lastLevel]. Once lo reaches the last
        // level, frac is cleared so no blend goes beyond it: with lastLevel 3, lod 3.5 gives lo =
        // hi = 3 and frac 0.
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
    // All levels share one texel vector, which is sized in full before any level pointer is taken
    // into it, so those pointers stay valid for the life of the image.
    auto image = std::make_shared<ZdSampleImage>();
    size_t total = 0;
    for (const ZdSourceLevel& l : levels) total += (size_t)l.width * l.height;
    image->texels.resize(total);
    // Levels past kMaxLevels are neither decoded nor referenced.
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
    // MIRRORONCE is sampled the same way as MIRROR, and unknown values wrap.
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
        // Any filter other than point or linear decides per pixel, from the linear flags written
        // by LodStep.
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
        // Unknown mip modes sample only the first level.
        return LodStep<ZD_MIP_NONE>;
    }
}

// Texture sampling: decoding for sampling, level selection, and the filter steps taken from the
// widest instruction set the processor has.
#include "platform/d3d8/pipeline/60_texture_sampler.h"

#include <cmath>

#include "platform/d3d8/pipeline/52_pixel_stages.h"

// Including the kernel file with this macro set compiles the portable filter steps into
// zd_sampler_base. The undef lets the next inclusion pick its own namespace.
#define ZD_SAMPLER_KERNELS zd_sampler_base
#include "platform/d3d8/pipeline/60_texture_sampler_kernels.h"
#undef ZD_SAMPLER_KERNELS

#if defined(__x86_64__)
// The same filters built for AVX2 (60_texture_sampler_avx2.cpp); they give the same bits.
namespace zd_sampler_avx2 {
// These are only declared here, because the AVX2 kernels are compiled in their own translation
// unit under the same names.
ZdPixelOp SampleOp(ZdFilter filter, ZdAddress u, ZdAddress v);
ZdPixelOp SampleFixedOp(ZdFilter filter, ZdAddress u, ZdAddress v);
} // namespace zd_sampler_avx2
#endif

namespace {

// Truncation rounds toward zero, so negative values with a fraction step down one: -1.5 truncates
// to -1, then -1.5 < -1 gives -2, while 2.7 gives 2.
inline int FloorToInt(float f) {
    int i = (int)f;
    return i - (f < (float)i ? 1 : 0);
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
    // Level 0's size is used even when firstLevel is higher, because the lod counts from the
    // full-size level.
    const float width = (float)ss.image->levels[0].width;
    const float height = (float)ss.image->levels[0].height;
    for (int i = 0; i < s.n; ++i) {
        // The pixel's own primitive when the span gathers several.
        const ZdRasterPrimitive& prim = s.runCount > 1 ? *s.runs[s.run[i]].prim : *s.prim;
        const ZdPlane& pu = prim.Varyings()[ss.uVarying];
        const ZdPlane& pv = prim.Varyings()[ss.vVarying];
        const ZdPlane& pr = prim.planes[1];
        // The varying's slope minus u times the slope of planes[1], times w, gives the
        // coordinate's change per pixel. Scaling by the level-0 size turns it into texels.
        float dudx = (pu.dx - u[i] * pr.dx) * w[i] * width;
        float dudy = (pu.dy - u[i] * pr.dy) * w[i] * width;
        float dvdx = (pv.dx - v[i] * pr.dx) * w[i] * height;
        float dvdy = (pv.dy - v[i] * pr.dy) * w[i] * height;
        float rx = dudx * dudx + dvdx * dvdx, ry = dudy * dudy + dvdy * dvdy;
        float rho2 = rx > ry ? rx : ry;
        // Half the log of the larger squared length is log2 of that length. For example, rho2 = 16
        // gives lod 2 before the bias.
        float lod = 0.5f * std::log2(rho2) + ss.lodBias;
        // Zero derivatives give log2(0) = -inf, and NaN fails the comparison. Both end at -64, so
        // the level arithmetic stays within int.
        lod = lod > -64.0f ? lod : -64.0f;
        lod = lod < 64.0f ? lod : 64.0f;
        bool magnify = lod <= 0.0f;
        linear[i] = magnify ? ss.magLinear : ss.minLinear;
        int lo = ss.firstLevel, hi = ss.firstLevel;
        float f = 0.0f;
        // Point mipmapping rounds to the nearest level: lod 1.4 gives 1, and 1.6 gives 2.
        if (M == ZD_MIP_POINT && !magnify) {
            lo = hi = FloorToInt(lod + 0.5f);
        } else if (M == ZD_MIP_LINEAR && !magnify) {
            lo = FloorToInt(lod);
            f = lod - (float)lo;
            hi = lo + 1;
        }
        // With lastLevel 3 and lod 3.5, lo becomes 3 with f 0 and hi becomes 3, so nothing past
        // the last level is blended. Below firstLevel, both levels collapse to it, so f has no
        // effect.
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

// All levels share one vector, packed back to back. A 4x4 and a 2x2 level take 20 texels, with the
// second starting at 16. The vector is sized before any pointer is taken, so the level pointers
// stay valid.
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

// Any other value, WRAP included, wraps.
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

// The AVX2 build is used only on x86-64 and only when ZdWidePixelSteps() is true; otherwise the
// portable build runs.
ZdPixelOp ZdSampleOp(ZdFilter filter, ZdAddress u, ZdAddress v) {
#if defined(__x86_64__)
    if (ZdWidePixelSteps()) return zd_sampler_avx2::SampleOp(filter, u, v);
#endif
    return zd_sampler_base::SampleOp(filter, u, v);
}

ZdPixelOp ZdSampleFixedOp(ZdFilter filter, ZdAddress u, ZdAddress v) {
#if defined(__x86_64__)
    if (ZdWidePixelSteps()) return zd_sampler_avx2::SampleFixedOp(filter, u, v);
#endif
    return zd_sampler_base::SampleFixedOp(filter, u, v);
}

// Any mode other than point or linear keeps every pixel on firstLevel with fraction 0.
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

// Pixel-program steps: coverage and depth, interpolation, the texture-stage operations, fog,
// alpha test, blending and writing, each a loop over the live pixels of a span, specialised
// through templates for the state it serves and taken from the widest instruction set the
// processor has.
#include "platform/d3d8/pipeline/52_pixel_stages.h"

#include "platform/d3d8/pipeline/13_vertex_steps.h"

// Gives the kernels included below the namespace zd_pixel_steps_base, which the base branch of
// ZD_STEP names; the undef keeps the macro from reaching any later include.
#define ZD_PIXEL_KERNELS zd_pixel_steps_base
#include "platform/d3d8/pipeline/52_pixel_stage_kernels.h"
#undef ZD_PIXEL_KERNELS

#if defined(__x86_64__)
// The same steps built for AVX2 (52_pixel_stages_avx2.cpp); they give the same bits.
namespace zd_pixel_steps_avx2 {
// These signatures must match the base build's one for one, because ZD_STEP picks between the two
// calls in a single conditional expression and both branches must yield a ZdPixelOp.
ZdPixelOp CoverageOp(const ZdFormatInfo* depthFormat, D3DCMPFUNC func);
ZdPixelOp LateDepthTestOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func);
ZdPixelOp DepthWriteOp(const ZdFormatInfo& depthFormat);
ZdPixelOp InterpolateOp();
ZdPixelOp ColourOp(ZdCombine combine);
ZdPixelOp AlphaOp(ZdCombine combine);
ZdPixelOp ComplementOp();
ZdPixelOp ReplicateAlphaOp();
ZdPixelOp CopyOp();
ZdPixelOp LerpOp();
ZdPixelOp ProjectOp();
ZdPixelOp BumpOffsetOp();
ZdPixelOp SpecularAddOp();
ZdPixelOp FogBlendOp();
ZdPixelOp FogFactorOp(D3DFOGMODE mode);
ZdPixelOp AlphaTestOp(D3DCMPFUNC func);
ZdPixelOp WriteOp(const ZdFormatInfo& target, bool masked);
ZdPixelOp BlendWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst);
ZdPixelOp ReadDestOp(const ZdFormatInfo& target);
ZdPixelOp BlendFactorOp(D3DBLEND factor);
ZdPixelOp BlendCombineOp(D3DBLENDOP op);
ZdPixelOp FixedColourOp();
ZdPixelOp FixedStageOp(ZdCombine colour, ZdCombine alpha);
ZdPixelOp FixedComplementOp();
ZdPixelOp FixedReplicateAlphaOp();
ZdPixelOp FixedSpecularAddOp();
ZdPixelOp FixedFogBlendOp();
ZdPixelOp FixedLerpOp();
ZdPixelOp FixedAlphaTestOp(D3DCMPFUNC func);
ZdPixelOp FixedWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst);
ZdPixelOp TexturedSpanOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func, ZdFilter filter,
                         ZdAddress address);
} // namespace zd_pixel_steps_avx2
#endif

namespace {

// Test hook state, false by default and set only through ZdUseBasePixelSteps. It is read at each
// lookup, so steps already handed out keep the build they came from.
bool baseOnly = false;

} // namespace

void ZdUseBasePixelSteps(bool on) {
    baseOnly = on;
}

// True only when the processor reports AVX2 and the hook is off; turning the hook on makes this
// false even on an AVX2 processor.
bool ZdWidePixelSteps() {
    return ZdProcessorHasAvx2() && !baseOnly;
}

#if defined(__x86_64__)
// The choice is made on every call, so each lookup below takes whichever build is current at that
// moment. For example, with the hook on, ZdCoverageOp returns zd_pixel_steps_base::CoverageOp on
// any processor.
#define ZD_STEP(call) (ZdWidePixelSteps() ? zd_pixel_steps_avx2::call : zd_pixel_steps_base::call)
#else
// Builds other than x86-64 have only the base steps, so the hook and ZdWidePixelSteps have no
// effect on which step is returned.
#define ZD_STEP(call) zd_pixel_steps_base::call
#endif

// Each Zd...Op lookup below forwards its arguments unchanged to the chosen build. Any
// specialisation, or a null result, comes from that build's step.
ZdPixelOp ZdCoverageOp(const ZdFormatInfo* depthFormat, D3DCMPFUNC func) {
    return ZD_STEP(CoverageOp(depthFormat, func));
}
ZdPixelOp ZdLateDepthTestOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func) {
    return ZD_STEP(LateDepthTestOp(depthFormat, func));
}
ZdPixelOp ZdDepthWriteOp(const ZdFormatInfo& depthFormat) {
    return ZD_STEP(DepthWriteOp(depthFormat));
}
ZdPixelOp ZdInterpolateOp() {
    return ZD_STEP(InterpolateOp());
}
ZdPixelOp ZdColourOp(ZdCombine combine) {
    return ZD_STEP(ColourOp(combine));
}
ZdPixelOp ZdAlphaOp(ZdCombine combine) {
    return ZD_STEP(AlphaOp(combine));
}
ZdPixelOp ZdComplementOp() {
    return ZD_STEP(ComplementOp());
}
ZdPixelOp ZdReplicateAlphaOp() {
    return ZD_STEP(ReplicateAlphaOp());
}
ZdPixelOp ZdCopyOp() {
    return ZD_STEP(CopyOp());
}
ZdPixelOp ZdLerpOp() {
    return ZD_STEP(LerpOp());
}
ZdPixelOp ZdProjectOp() {
    return ZD_STEP(ProjectOp());
}
ZdPixelOp ZdBumpOffsetOp() {
    return ZD_STEP(BumpOffsetOp());
}
ZdPixelOp ZdSpecularAddOp() {
    return ZD_STEP(SpecularAddOp());
}
ZdPixelOp ZdFogBlendOp() {
    return ZD_STEP(FogBlendOp());
}
ZdPixelOp ZdFogFactorOp(D3DFOGMODE mode) {
    return ZD_STEP(FogFactorOp(mode));
}
ZdPixelOp ZdAlphaTestOp(D3DCMPFUNC func) {
    return ZD_STEP(AlphaTestOp(func));
}
ZdPixelOp ZdWriteOp(const ZdFormatInfo& target, bool masked) {
    return ZD_STEP(WriteOp(target, masked));
}
// May return null for the factor pairs the chosen build does not take with the ADD operation.
ZdPixelOp ZdBlendWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst) {
    return ZD_STEP(BlendWriteOp(target, src, dst));
}
ZdPixelOp ZdReadDestOp(const ZdFormatInfo& target) {
    return ZD_STEP(ReadDestOp(target));
}
ZdPixelOp ZdBlendFactorOp(D3DBLEND factor) {
    return ZD_STEP(BlendFactorOp(factor));
}
ZdPixelOp ZdBlendCombineOp(D3DBLENDOP op) {
    return ZD_STEP(BlendCombineOp(op));
}

// The fixed-point steps use the same per-call choice. The header states that both instruction sets
// give the same bits, so switching builds does not change the rendered result.
ZdPixelOp ZdFixedColourOp() {
    return ZD_STEP(FixedColourOp());
}
ZdPixelOp ZdFixedStageOp(ZdCombine colour, ZdCombine alpha) {
    return ZD_STEP(FixedStageOp(colour, alpha));
}
ZdPixelOp ZdFixedComplementOp() {
    return ZD_STEP(FixedComplementOp());
}
ZdPixelOp ZdFixedReplicateAlphaOp() {
    return ZD_STEP(FixedReplicateAlphaOp());
}
ZdPixelOp ZdFixedSpecularAddOp() {
    return ZD_STEP(FixedSpecularAddOp());
}
ZdPixelOp ZdFixedFogBlendOp() {
    return ZD_STEP(FixedFogBlendOp());
}
ZdPixelOp ZdFixedLerpOp() {
    return ZD_STEP(FixedLerpOp());
}
ZdPixelOp ZdFixedAlphaTestOp(D3DCMPFUNC func) {
    return ZD_STEP(FixedAlphaTestOp(func));
}
ZdPixelOp ZdFixedWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst) {
    return ZD_STEP(FixedWriteOp(target, src, dst));
}

// Answered by a plain switch rather than through ZD_STEP, because the list does not depend on the
// instruction set. Only these seven 32- and 16-bit colour formats return true; every other format
// returns false.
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
// Dispatched like the separate steps, so it may be null from either build for the states its step
// does not take.
ZdPixelOp ZdTexturedSpanOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func, ZdFilter filter,
                           ZdAddress address) {
    return ZD_STEP(TexturedSpanOp(depthFormat, func, filter, address));
}

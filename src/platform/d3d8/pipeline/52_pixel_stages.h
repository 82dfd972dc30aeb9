// The steps of the pixel program other than sampling: coverage and depth test, interpolation,
// the texture-stage operations, specular, fog, alpha test, depth write, blending and writing.
// Each lookup returns a routine specialised for the state it is given.
#pragma once

#include "platform/d3d8/pipeline/00_pipeline.h"
#include "platform/d3d8/pipeline/60_texture_sampler.h"

// Unused register operand.
constexpr BYTE kNoRegister = 255;

// Keeps the live pixels keep[0 .. n - 1] (in order) with their rows and runs. Always inlined:
// the steps built for AVX2 call it too, and no copy built for AVX2 may serve the others.
[[gnu::always_inline]] inline void ZdKeepPixels(ZdSpan& s, const int* keep, int n) {
    for (int j = 0; j < n; ++j) {
        s.x[j] = s.x[keep[j]];
        s.row[j] = s.row[keep[j]];
        s.run[j] = s.run[keep[j]];
    }
    s.n = n;
}

// The steps below come from the processor's widest instruction set: AVX2, 8 pixels at a time,
// or the base build's SSE2, 4 at a time; both give the same bits. Test hook: true makes the
// steps and samplers chosen from then on the base build's.
void ZdUseBasePixelSteps(bool on);
// True when the steps chosen now are the AVX2 build's.
bool ZdWidePixelSteps();

// Coverage of the span, with the depth test when `depthFormat` is set: r[0] quantized depth out,
// r[1] depth (0..1) out or kNoRegister; data is the ZdDrawState.
ZdPixelOp ZdCoverageOp(const ZdFormatInfo* depthFormat, D3DCMPFUNC func);
// Interpolates the draw's varyings: r[0] w (1 / rhw) out or kNoRegister, r[1] x as float out.
ZdPixelOp ZdInterpolateOp();

// How a texture stage combines its two arguments.
enum ZdCombine : BYTE {
    ZD_COMBINE_SELECT1,
    ZD_COMBINE_SELECT2,
    ZD_COMBINE_MODULATE,
    ZD_COMBINE_MODULATE2X,
    ZD_COMBINE_MODULATE4X,
    ZD_COMBINE_ADD,
    ZD_COMBINE_DOT3,
};
// Colour operation on three registers from r[1] and r[2] into r[0]; DOT3 replicates into r, g, b.
ZdPixelOp ZdColourOp(ZdCombine combine);
// Alpha operation on one register from r[1] and r[2] into r[0].
ZdPixelOp ZdAlphaOp(ZdCombine combine);
// Four registers r[0] = 1 - x of the colour r[1] (rgb) and alpha r[2].
ZdPixelOp ZdComplementOp();
// Four registers r[0]: r, g, b and a all take the alpha register r[1].
ZdPixelOp ZdReplicateAlphaOp();
// One register from r[1] into r[0].
ZdPixelOp ZdCopyOp();
// Four registers: r[0] = r[1] + (r[2] - r[1]) * r[3] (the fraction register).
ZdPixelOp ZdLerpOp();
// Bump offsets: r[0] the bump texel (biased du, dv in r and g), r[1], r[2] u, v in, r[3], r[4]
// u, v out; k holds the bump matrix 00, 01, 10, 11; bits the bump scale as float bits.
ZdPixelOp ZdBumpOffsetOp();
// Projected coordinates: r[3] = r[0] / r[2], r[4] = r[1] / r[2].
ZdPixelOp ZdProjectOp();
// r[0] rgb = saturate(r[1] rgb + r[2] rgb).
ZdPixelOp ZdSpecularAddOp();
// Fog factor from depth r[1] into r[0]: k[0] start, k[1] end, k[2] density.
ZdPixelOp ZdFogFactorOp(D3DFOGMODE mode);
// r[0] rgb = r[1] rgb * f + fog colour * (1 - f), f in r[2], fog colour in k.
ZdPixelOp ZdFogBlendOp();
// Keeps the pixels whose alpha r[0] passes against k[0] (0..255); compacts the live list and
// the registers r[1] .. r[7] (kNoRegister ends the list).
ZdPixelOp ZdAlphaTestOp(D3DCMPFUNC func);
// The depth test after a pixel shader that replaced the depth: r[0] depth (0..1) in, r[1]
// quantized depth out, r[2] .. r[7] compacted with the live pixels; data is the ZdDrawState.
ZdPixelOp ZdLateDepthTestOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func);
// Writes the quantized depth r[0]; data is the ZdDrawState.
ZdPixelOp ZdDepthWriteOp(const ZdFormatInfo& depthFormat);
// True for the formats the device renders into.
bool ZdCanRenderTo(D3DFORMAT format);
// Writes colour r[0] (rgb) and alpha r[1]; `masked` keeps the target bits outside `bits`.
ZdPixelOp ZdWriteOp(const ZdFormatInfo& target, bool masked);
// Blends colour r[0] (rgb) and alpha r[1] with the target and writes the result, for the
// common factor pairs with the ADD operation; null for the others.
ZdPixelOp ZdBlendWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst);
// Reads the target into four registers r[0].
ZdPixelOp ZdReadDestOp(const ZdFormatInfo& target);
// Blend factor into four registers r[0] from source rgb r[1], source alpha r[2], dest r[3].
ZdPixelOp ZdBlendFactorOp(D3DBLEND factor);
// r[0] = source (rgb r[1], alpha r[2]) x factor r[3] combined with dest r[4] x factor r[5].
ZdPixelOp ZdBlendCombineOp(D3DBLENDOP op);

// ---- Fixed-point steps: a colour is two registers of pairs of 8.8 channels (blue and red,
// green and alpha; 52_pixel_lanes.h). One rounding rule: each operation rounds or truncates
// within a 256th of an 8-bit step and the write rounds to nearest, so every channel written
// lies within one 8-bit step of the exact value; both instruction sets give the same bits. ----

// Float colour registers as fixed: r[0], r[1] out, r[2] r, g, b, r[3] alpha.
ZdPixelOp ZdFixedColourOp();
// A texture stage: colour operation on r[2], r[3] and r[4], r[5], alpha operation on the
// green-alpha pairs r[6], r[7], into r[0], r[1] (DOT3 is not one of them).
ZdPixelOp ZdFixedStageOp(ZdCombine colour, ZdCombine alpha);
// r[0], r[1] = 1 - r[2], r[3].
ZdPixelOp ZdFixedComplementOp();
// r[0], r[1]: every channel takes the alpha of r[2].
ZdPixelOp ZdFixedReplicateAlphaOp();
// r[0], r[1] = r[2], r[3] with r, g, b plus those of r[4], r[5], saturated.
ZdPixelOp ZdFixedSpecularAddOp();
// r[0], r[1] = r[2], r[3] blended towards the fog colour in k by the float factor r[4].
ZdPixelOp ZdFixedFogBlendOp();
// r[0], r[1] = r[2], r[3] + (r[4], r[5] - r[2], r[3]) x the float fraction r[6].
ZdPixelOp ZdFixedLerpOp();
// The alpha test on the alpha of r[0] against k[0]; compacts r[1] .. r[7].
ZdPixelOp ZdFixedAlphaTestOp(D3DCMPFUNC func);
// Writes r[0], r[1] into a 32-bit ARGB target with the blend (ONE, ZERO for none); null for the
// targets and blends it does not take. data is the ZdDrawState.
ZdPixelOp ZdFixedWriteOp(const ZdFormatInfo& target, D3DBLEND src, D3DBLEND dst);

// ---- The specialised textured span: one step for the whole program of the commonest textured
// draw, with the same bits as the separate steps ----

// The bits of the textured span's step.
enum : DWORD {
    ZD_TEXTURED_SPAN_DEPTH_WRITE = 1,
    ZD_TEXTURED_SPAN_NO_ALPHA = 2, // an X8R8G8B8 target: the top byte stays 0
    ZD_TEXTURED_SPAN_ALPHA_MASK = 12,
    ZD_TEXTURED_SPAN_ALPHA_TEXEL = 0,   // the alpha written is the texel's
    ZD_TEXTURED_SPAN_ALPHA_DIFFUSE = 4, // the diffuse colour's
    ZD_TEXTURED_SPAN_ALPHA_PRODUCT = 8, // their product
};
// The depth test `func`, interpolation, the texel of one level filtered by `filter` with both
// coordinates addressed by `address`, modulating the diffuse colour, the depth write and the
// unblended write into a 32-bit ARGB target, in one step (52_pixel_stage_kernels.h has the
// operands); null for the states it does not take.
ZdPixelOp ZdTexturedSpanOp(const ZdFormatInfo& depthFormat, D3DCMPFUNC func, ZdFilter filter,
                           ZdAddress address);

// Mip reductions of 8-bit images and RGBA buffers.
#include "engine/images/mip_reduction.h"

#include <cstring>

#include "engine/core/memory.h"
#include "engine/images/image_decoding.h"
#include "engine/images/image_surface.h"
#include "engine/images/palette_search.h"

// ZD_ResetMipReductionState clears this state, and the reductions below read only its heightMode.
ZD_MIP_REDUCTION_STATE zdMipReduction;

namespace {

// Largest shift a reduction accepts: one block still fits the largest image.
constexpr int kMaxShift = 14;

// Sum of a block's channel values times 1 / (2^s x 2^s), truncated.
int BlockAverage(long long sum, int shift) {
    // A block of 2^s by 2^s pixels holds 4^s values, so shift 1 divides by 4: a sum of 1000 gives
    // 250, and the cast truncates any fraction.
    float scale = 1.0f / (float)(1LL << (2 * shift));
    return (int)((float)sum * scale);
}

} // namespace

void ZD_ResetMipReductionState() {
    // Clearing leaves heightMode at zero, so averaging maps blocks back to palette indices until
    // it is set.
    memset(&zdMipReduction, 0, sizeof(zdMipReduction));
}

void ZD_ReducePixels8(const uint8_t* source, int sourcePitch, int width, int height, int shift,
                      int mode, const uint8_t* palette, uint8_t* target, int targetPitch) {
    if (!source || !target || shift < 0 || shift > kMaxShift) return;
    // Only the averaging mode reads the palette; every other mode copies the top-left pixel of
    // each block.
    if (mode == ZD_REDUCE_AVERAGE && !palette) return;
    // Leftover rows and columns are dropped: a width of 100 with shift 3 gives 12 columns,
    // covering 96 source columns.
    int block = 1 << shift, outWidth = width >> shift, outHeight = height >> shift;
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            const uint8_t* corner = source + (long long)(y << shift) * sourcePitch + (x << shift);
            uint8_t* out = target + (long long)y * targetPitch + x;
            if (mode != ZD_REDUCE_AVERAGE) {
                *out = *corner;
                continue;
            }
            long long sum[3] = {};
            for (int j = 0; j < block; ++j) {
                for (int i = 0; i < block; ++i) {
                    // Each source index is looked up as three consecutive palette bytes starting
                    // at 3 x index.
                    const uint8_t* entry = palette + 3 * corner[(long long)j * sourcePitch + i];
                    for (int c = 0; c < 3; ++c) sum[c] += entry[c];
                }
            }
            int red = BlockAverage(sum[0], shift);
            // In height mode the block's red average is stored as the value itself instead of
            // being matched to a palette index.
            if (zdMipReduction.heightMode) {
                *out = (uint8_t)red;
                continue;
            }
            *out = (uint8_t)ZD_NearestPaletteIndex(red, BlockAverage(sum[1], shift),
                                                   BlockAverage(sum[2], shift), palette);
        }
    }
}

uint8_t* ZD_ReduceImageRGBA(const uint8_t* rgba, int width, int height, int shift, int mode) {
    if (!rgba || shift < 0 || shift > kMaxShift || !ZD_ImageSidesValid(width, height))
        return nullptr;
    int block = 1 << shift, outWidth = width >> shift, outHeight = height >> shift;
    // ZD_AllocImagePixels refuses a side of 0, so a shift that empties a side returns null: width
    // 8 with shift 4 gives 0.
    uint8_t* reduced = ZD_AllocImagePixels(outWidth, outHeight, 4);
    if (!reduced) return nullptr;
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            const uint8_t* corner = rgba + ((long long)(y << shift) * width + (x << shift)) * 4;
            uint8_t* out = reduced + ((long long)y * outWidth + x) * 4;
            // All four bytes are copied first; averaging replaces only the three colour bytes, so
            // alpha stays the top-left texel's.
            memcpy(out, corner, 4);
            if (mode != ZD_REDUCE_AVERAGE) continue;
            long long sum[3] = {};
            for (int j = 0; j < block; ++j) {
                const uint8_t* texel = corner + (long long)j * width * 4;
                for (int i = 0; i < block; ++i, texel += 4)
                    for (int c = 0; c < 3; ++c) sum[c] += texel[c];
            }
            for (int c = 0; c < 3; ++c) out[c] = (uint8_t)BlockAverage(sum[c], shift);
        }
    }
    return reduced;
}

IDirect3DSurface8* ZD_ReduceSurface8(IDirect3DSurface8* surface, int shift, int mode,
                                     const uint8_t* palette) {
    if (!surface || shift < 0 || shift > kMaxShift) return nullptr;
    int width = ZD_SurfaceWidth(surface), height = ZD_SurfaceHeight(surface);
    // ZD_CreateSurface refuses a side of 0, so a shift that empties a side returns null here as
    // well.
    IDirect3DSurface8* reduced = ZD_CreateSurface(width >> shift, height >> shift, D3DFMT_P8);
    if (!reduced) return nullptr;
    int sourcePitch = 0, targetPitch = 0;
    const uint8_t* source = (const uint8_t*)ZD_LockSurface(surface, &sourcePitch);
    uint8_t* target = (uint8_t*)ZD_LockSurface(reduced, &targetPitch);
    // The source's full size is passed on, and ZD_ReducePixels8 itself drops the rows and columns
    // that do not fill a block.
    ZD_ReducePixels8(source, sourcePitch, width, height, shift, mode, palette, target, targetPitch);
    ZD_UnlockSurface(reduced);
    ZD_UnlockSurface(surface);
    return reduced;
}

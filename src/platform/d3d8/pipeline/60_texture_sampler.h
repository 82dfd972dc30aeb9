// Texture sampling: the decoded copy of a texture that draws read, level selection, point and
// bilinear filtering with every addressing mode, as steps of the pixel program.
#pragma once

#include <memory>
#include <vector>

#include "platform/d3d8/pipeline/00_pipeline.h"

constexpr int kMaxLevels = 16;

struct ZdSampleLevel {
    const DWORD* texels; // ARGB, rows without padding
    int width, height;
};

// A texture decoded to ARGB for sampling. Immutable once built; queued draws keep it alive.
struct ZdSampleImage {
    std::vector<DWORD> texels;
    int levelCount = 0;
    ZdSampleLevel levels[kMaxLevels];
    bool bump = false;      // biased du, dv in red and green (ZdDecodeLevel)
    float bumpScale = 0.0f; // turns (byte - 128) into the signed offset
};

// One level of a texture as stored: its bits, pitch and size.
struct ZdSourceLevel {
    const BYTE* bits;
    UINT pitch, width, height;
};

// Decodes all levels of a texture; palette formats read `palette` (256 entries).
std::shared_ptr<const ZdSampleImage> ZdDecodeTexture(const ZdFormatInfo& format,
                                                     const std::vector<ZdSourceLevel>& levels,
                                                     const PALETTEENTRY* palette);

enum ZdFilter : BYTE { ZD_FILTER_POINT, ZD_FILTER_LINEAR, ZD_FILTER_SELECT };
enum ZdAddress : BYTE { ZD_ADDRESS_WRAP, ZD_ADDRESS_MIRROR, ZD_ADDRESS_CLAMP, ZD_ADDRESS_BORDER };
enum ZdMipMode : BYTE { ZD_MIP_NONE, ZD_MIP_POINT, ZD_MIP_LINEAR };

// The sampling state of one stage for one draw.
struct ZdSamplerState {
    const ZdSampleImage* image;
    int firstLevel, lastLevel; // levels MAXMIPLEVEL .. count - 1
    float lodBias;
    DWORD border; // ARGB of BORDERCOLOR
    bool magLinear, minLinear;
    int uVarying, vVarying; // varyings holding the stage's u and v (for level selection)
};

// The address mode the sampler uses for a D3DTADDRESS value (MIRRORONCE mirrors).
ZdAddress ZdAddressOf(DWORD address);

// Sampling step: r[0] u, r[1] v, r[2] first of four output registers (r, g, b, a),
// r[3] level register or 255 for the first level, r[4] per-pixel linear flag (ZD_FILTER_SELECT).
ZdPixelOp ZdSampleOp(ZdFilter filter, ZdAddress u, ZdAddress v);
// The sampling step with fixed output: r[2] and r[2] + 1 take the texel as fixed pairs (blue
// and red, green and alpha; 52_pixel_stages.h).
ZdPixelOp ZdSampleFixedOp(ZdFilter filter, ZdAddress u, ZdAddress v);

// Level selection step: r[0] u, r[1] v, r[2] w (1 / rhw), r[3] level out, r[4] next level out,
// r[5] blend fraction out, r[6] linear flag out; data is the ZdSamplerState.
ZdPixelOp ZdLodOp(ZdMipMode mip);

// ValidateDevice: whether the profile's card could draw the current texture stages in one pass.
#include "platform/d3d8/device.h"

namespace {

// DISABLE and the bump operations read neither argument; the bump operations count as texture
// reads through IsBumpOp instead. Each SELECT operation ignores the other argument.
bool UsesArg1(DWORD op) {
    return op != D3DTOP_DISABLE && op != D3DTOP_BUMPENVMAP && op != D3DTOP_BUMPENVMAPLUMINANCE &&
           op != D3DTOP_SELECTARG2;
}

bool UsesArg2(DWORD op) {
    return op != D3DTOP_DISABLE && op != D3DTOP_BUMPENVMAP && op != D3DTOP_BUMPENVMAPLUMINANCE &&
           op != D3DTOP_SELECTARG1;
}

bool IsBumpOp(DWORD op) {
    return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE;
}

bool IsTexture(DWORD arg) {
    // Modifier bits are masked off, so a complemented texture argument still counts as a texture
    // read.
    return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE;
}

// An operation the profile lists and our pipeline carries out.
bool OpSupported(const ZdDeviceProfile& profile, DWORD op) {
    // Caps bit op - 1 stands for the operation, so D3DTOP_DISABLE maps to bit 0. Values outside
    // the range are rejected before the shift.
    if (op < D3DTOP_DISABLE || op > D3DTOP_LERP) return false;
    return (profile.caps.TextureOpCaps & (1u << (op - 1))) && ZdIsImplementedOp(op);
}

bool ArgSupported(const ZdDeviceProfile& profile, DWORD arg) {
    DWORD selector = arg & D3DTA_SELECTMASK;
    DWORD modifiers = arg & ~(DWORD)D3DTA_SELECTMASK;
    // The selector is range-checked before it is used as a shift amount. Modifiers other than
    // complement and alpha-replicate always fail; those two pass only when the profile allows
    // argument modifiers.
    if (selector > D3DTA_TEMP || !(profile.textureArgs & (1u << selector))) return false;
    if (modifiers & ~(DWORD)(D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE)) return false;
    return modifiers == 0 || profile.argumentModifiers;
}

} // namespace

HRESULT SoftDevice::ValidateDevice(DWORD* pNumPasses) {
    // From here on, every failure leaves *pNumPasses at 0.
    if (!pNumPasses) return D3DERR_INVALIDCALL;
    *pNumPasses = 0;
    // A pixel shader replaces the texture stages: creating it checked what the card runs.
    if (pixelShaderProgram_) {
        *pNumPasses = 1;
        return D3D_OK;
    }
    // Only the stages before the first colour DISABLE take part.
    int stages = 0, textures = 0;
    while (stages < 8 && ts_[stages][D3DTSS_COLOROP] != D3DTOP_DISABLE) {
        const DWORD* t = ts_[stages];
        DWORD colourOp = t[D3DTSS_COLOROP], alphaOp = t[D3DTSS_ALPHAOP];
        // A stage counts as one texture whether its colour half, its alpha half or both read the
        // texture.
        bool readsTexture = IsBumpOp(colourOp) ||
                            (UsesArg1(colourOp) && IsTexture(t[D3DTSS_COLORARG1])) ||
                            (UsesArg2(colourOp) && IsTexture(t[D3DTSS_COLORARG2])) ||
                            (UsesArg1(alphaOp) && IsTexture(t[D3DTSS_ALPHAARG1])) ||
                            (UsesArg2(alphaOp) && IsTexture(t[D3DTSS_ALPHAARG2]));
        if (readsTexture) ++textures;
        ++stages;
    }
    // Stage and texture counts are checked before any operation, so too many stages is reported
    // before an unsupported operation.
    if ((DWORD)stages > caps_.MaxTextureBlendStages ||
        (DWORD)textures > caps_.MaxSimultaneousTextures)
        return D3DERR_TOOMANYOPERATIONS;
    for (int s = 0; s < stages; ++s) {
        const DWORD* t = ts_[s];
        DWORD colourOp = t[D3DTSS_COLOROP], alphaOp = t[D3DTSS_ALPHAOP];
        if (!OpSupported(profile_, colourOp)) return D3DERR_UNSUPPORTEDCOLOROPERATION;
        if ((UsesArg1(colourOp) && !ArgSupported(profile_, t[D3DTSS_COLORARG1])) ||
            (UsesArg2(colourOp) && !ArgSupported(profile_, t[D3DTSS_COLORARG2])))
            return D3DERR_UNSUPPORTEDCOLORARG;
        // Colour DISABLE never reaches this point because the loop above stops there, but alpha
        // DISABLE is allowed. Bump operations are rejected as alpha operations.
        if (alphaOp != D3DTOP_DISABLE && (IsBumpOp(alphaOp) || !OpSupported(profile_, alphaOp)))
            return D3DERR_UNSUPPORTEDALPHAOPERATION;
        if ((UsesArg1(alphaOp) && !ArgSupported(profile_, t[D3DTSS_ALPHAARG1])) ||
            (UsesArg2(alphaOp) && !ArgSupported(profile_, t[D3DTSS_ALPHAARG2])))
            return D3DERR_UNSUPPORTEDALPHAARG;
        // A bump colour operation needs a texture of bump format bound at that same stage.
        if (IsBumpOp(colourOp) && (!textures_[s] || textures_[s]->Format().kind != ZD_FORMAT_BUMP))
            return D3DERR_WRONGTEXTUREFORMAT;
    }
    *pNumPasses = 1;
    return D3D_OK;
}

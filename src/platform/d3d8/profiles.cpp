// Device profiles: the default card and its weaker variants.
#include "platform/d3d8/profiles.h"

#include "platform/d3d8/formats.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The texture operations our pixel pipeline carries out.
constexpr DWORD kImplementedOps =
    D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
    D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
    D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_DOTPRODUCT3;

// Builds the default card's caps from zero. The memset leaves every field not set below at 0, so a
// flag or limit missing here is reported as absent; StencilCaps, for example, is never set and
// stays 0.
D3DCAPS8 DefaultCaps() {
    D3DCAPS8 c;
    memset(&c, 0, sizeof c);
    c.DeviceType = D3DDEVTYPE_HAL;
    // No full-screen gamma and no cursor caps: ramps are kept but not applied, and no hardware
    // cursor is drawn.
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED;
    c.Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c.CursorCaps = 0;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY |
                D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TLVERTEXVIDEOMEMORY |
                D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_TEXTURENONLOCALVIDMEM |
                D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                          D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE |
                          D3DPMISCCAPS_BLENDOP;
    // No dithering: the device takes the render state but writes colours undithered.
    c.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_MIPMAPLODBIAS |
                   D3DPRASTERCAPS_COLORPERSPECTIVE;
    c.ZCmpCaps = 0xff;
    c.AlphaCmpCaps = 0xff;
    c.SrcBlendCaps = 0x1fff;
    c.DestBlendCaps = 0x1fff;
    c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                  D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_POW2 | D3DPTEXTURECAPS_ALPHA |
                    D3DPTEXTURECAPS_NONPOW2CONDITIONAL | D3DPTEXTURECAPS_PROJECTED |
                    D3DPTEXTURECAPS_MIPMAP;
    c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                          D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR |
                          D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR |
                           D3DPTADDRESSCAPS_CLAMP | D3DPTADDRESSCAPS_BORDER |
                           D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
    c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND |
                 D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG;
    c.MaxTextureWidth = 2048;
    c.MaxTextureHeight = 2048;
    c.MaxTextureRepeat = 8192;
    c.MaxTextureAspectRatio = 2048;
    c.MaxAnisotropy = 1;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = -32768.0f;
    c.GuardBandTop = -32768.0f;
    c.GuardBandRight = 32767.0f;
    c.GuardBandBottom = 32767.0f;
    c.FVFCaps = 8;
    // Takes the op bits from kImplementedOps, so the ops the device reports and the ops the pixel
    // pipeline carries out are listed in one place. ZdProfileWithoutBump and
    // ZdProfileWithoutOperation clear bits from this value.
    c.TextureOpCaps = kImplementedOps;
    c.MaxTextureBlendStages = 8;
    c.MaxSimultaneousTextures = 8;
    c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                             D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                             D3DVTXPCAPS_LOCALVIEWER;
    c.MaxActiveLights = 8;
    c.MaxUserClipPlanes = 6;
    c.MaxPointSize = 64.0f;
    c.MaxPrimitiveCount = 0xfffff;
    c.MaxVertexIndex = 0xffff;
    c.MaxStreams = 2;
    c.VertexShaderVersion = D3DVS_VERSION(1, 1);
    c.MaxVertexShaderConst = 96;
    c.PixelShaderVersion = D3DPS_VERSION(1, 4);
    c.MaxPixelShaderValue = 8.0f;
    c.MaxStreamStride = 256;
    return c;
}

// Returns a fixed identity. The memset zeroes every field first, including the unused bytes of the
// string arrays, so the text copied into them is terminated and the fields not set below are 0.
D3DADAPTER_IDENTIFIER8 DefaultIdentifier() {
    D3DADAPTER_IDENTIFIER8 id;
    memset(&id, 0, sizeof id);
    strcpy(id.Driver, "zdsoft.drv");
    strcpy(id.Description, "Zandrel software rasterizer");
    // Packs three parts into one 64-bit value: 4 in bits 48 to 63, 13 in bits 32 to 47, and 1 in
    // the low 32 bits.
    id.DriverVersion.QuadPart = ((LONGLONG)4 << 48) | ((LONGLONG)13 << 32) | 1;
    id.VendorId = 0x5a44;
    id.DeviceId = 0x0008;
    id.DeviceIdentifier = {
        0x5a616e64, 0x7265, 0x6c08, {0x53, 0x6f, 0x66, 0x74, 0x44, 0x65, 0x76, 0x31}};
    id.WHQLLevel = 1;
    return id;
}

// Builds 3 formats × 6 sizes × 2 rates = 36 modes, ordered by format, then size, then rate. Entry
// 0 is 640×480 at 60 Hz in R5G6B5, entry 1 is the same mode at 75 Hz, and entry 12 is the first
// X1R5G5B5 mode. EnumAdapterModes lists them in this order.
std::vector<D3DDISPLAYMODE> DefaultModes() {
    const UINT sizes[][2] = {{640, 480},  {800, 600},   {1024, 768},
                             {1152, 864}, {1280, 1024}, {1600, 1200}};
    const D3DFORMAT formats[] = {D3DFMT_R5G6B5, D3DFMT_X1R5G5B5, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes;
    for (const D3DFORMAT format : formats)
        for (const auto& size : sizes)
            for (UINT rate : {60u, 75u}) modes.push_back({size[0], size[1], rate, format});
    return modes;
}

// Holds a function-local static that is built on the first call. It stays empty until
// ZdSetDeviceProfile stores a profile or ZdActiveDeviceProfile fills in the default.
std::optional<ZdDeviceProfile>& ActiveProfile() {
    static std::optional<ZdDeviceProfile> profile;
    return profile;
}

// Uses erase-remove, which drops every copy of the format; a list that does not hold it is left
// unchanged.
void Remove(std::vector<D3DFORMAT>& list, D3DFORMAT format) {
    list.erase(std::remove(list.begin(), list.end(), format), list.end());
}

} // namespace

// Builds one adapter whose desktop is 1024×768 at 60 Hz in X8R8G8B8. Every variant below starts
// from a fresh copy of this profile, so a change here reaches all of them.
ZdDeviceProfile ZdDefaultDeviceProfile() {
    ZdDeviceProfile p;
    p.name = "default";
    p.caps = DefaultCaps();
    p.identifier = DefaultIdentifier();
    p.adapterCount = 1;
    p.desktopMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
    p.modes = DefaultModes();
    p.displayFormats = {D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_X1R5G5B5};
    p.textureFormats = {D3DFMT_R5G6B5,   D3DFMT_X1R5G5B5, D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4,
                        D3DFMT_R3G3B2,   D3DFMT_A8R3G3B2, D3DFMT_X4R4G4B4, D3DFMT_A8R8G8B8,
                        D3DFMT_X8R8G8B8, D3DFMT_R8G8B8,   D3DFMT_A8,       D3DFMT_L8,
                        D3DFMT_A8L8,     D3DFMT_A4L4,     D3DFMT_P8,       D3DFMT_A8P8,
                        D3DFMT_V8U8,     D3DFMT_L6V5U5,   D3DFMT_X8L8V8U8, D3DFMT_DXT1,
                        D3DFMT_DXT2,     D3DFMT_DXT3,     D3DFMT_DXT4,     D3DFMT_DXT5};
    p.renderTargetFormats = {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_R5G6B5,  D3DFMT_X1R5G5B5,
                             D3DFMT_A1R5G5B5, D3DFMT_A4R4G4B4, D3DFMT_X4R4G4B4};
    p.depthFormats = {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};
    // Sets one bit per selector value, shifted by the D3DTA_ value itself; a selector not listed
    // here has its bit clear.
    p.textureArgs = (1u << D3DTA_DIFFUSE) | (1u << D3DTA_CURRENT) | (1u << D3DTA_TEXTURE) |
                    (1u << D3DTA_TFACTOR) | (1u << D3DTA_SPECULAR);
    p.argumentModifiers = true;
    p.depthMatchesColourBits = false;
    // 64 << 20 is 64 MiB, that is 67,108,864 bytes.
    p.textureMemory = 64u << 20;
    return p;
}

// Records both numbers in the name, so (4, 2) gives "stages 4/2". Only the two caps fields differ
// from the default.
ZdDeviceProfile ZdProfileWithStages(DWORD blendStages, DWORD simultaneousTextures) {
    ZdDeviceProfile p = ZdDefaultDeviceProfile();
    p.name = "stages " + std::to_string(blendStages) + "/" + std::to_string(simultaneousTextures);
    p.caps.MaxTextureBlendStages = blendStages;
    p.caps.MaxSimultaneousTextures = simultaneousTextures;
    return p;
}

ZdDeviceProfile ZdProfileSingleTexture() {
    // Starts from the two-stage, one-texture profile and replaces the "stages 2/1" name it would
    // otherwise carry.
    ZdDeviceProfile p = ZdProfileWithStages(2, 1);
    p.name = "single texture";
    return p;
}

ZdDeviceProfile ZdProfileWithoutBump() {
    ZdDeviceProfile p = ZdDefaultDeviceProfile();
    p.name = "no bump mapping";
    // Clears the bump ops from the caps and drops the bump formats from textureFormats only.
    // BUMPENVMAPLUMINANCE and Q8W8V8U8 are not in the default, so clearing or removing them
    // changes nothing.
    p.caps.TextureOpCaps &= ~(DWORD)(D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE);
    for (D3DFORMAT f : {D3DFMT_V8U8, D3DFMT_L6V5U5, D3DFMT_X8L8V8U8, D3DFMT_Q8W8V8U8})
        Remove(p.textureFormats, f);
    return p;
}

ZdDeviceProfile ZdProfileWithoutFormat(D3DFORMAT format) {
    ZdDeviceProfile p = ZdDefaultDeviceProfile();
    const char* formatName = ZdFormatName(format);
    // Falls back to the decimal value of the enum when ZdFormatName gives null.
    p.name = "without " + (formatName ? std::string(formatName) : std::to_string((int)format));
    Remove(p.textureFormats, format);
    Remove(p.renderTargetFormats, format);
    Remove(p.depthFormats, format);
    Remove(p.displayFormats, format);
    // Also drops the display modes in that format and keeps the order of the rest. desktopMode is
    // left as it is.
    p.modes.erase(std::remove_if(p.modes.begin(), p.modes.end(),
                                 [&](const D3DDISPLAYMODE& m) { return m.Format == format; }),
                  p.modes.end());
    return p;
}

ZdDeviceProfile ZdProfileWithoutWindow() {
    ZdDeviceProfile p = ZdDefaultDeviceProfile();
    p.name = "no window rendering";
    // Clears only the windowed-rendering bit; Caps2 holds no other bit in the default.
    p.caps.Caps2 &= ~(DWORD)D3DCAPS2_CANRENDERWINDOWED;
    return p;
}

ZdDeviceProfile ZdProfileWithoutOperation(D3DTEXTUREOP op) {
    ZdDeviceProfile p = ZdDefaultDeviceProfile();
    p.name = "without operation " + std::to_string((int)op);
    // D3DTOP values start at 1, and the D3DTEXOPCAPS bit for op n is 1 << (n - 1). For example,
    // D3DTOP_MODULATE (4) clears bit 3, which is D3DTEXOPCAPS_MODULATE.
    p.caps.TextureOpCaps &= ~(1u << (op - 1));
    return p;
}

ZdDeviceProfile ZdProfileWithShaderVersions(DWORD vertexShaderVersion, DWORD pixelShaderVersion) {
    ZdDeviceProfile p = ZdDefaultDeviceProfile();
    p.name = "shader versions";
    p.caps.VertexShaderVersion = vertexShaderVersion;
    // A version of 0 also zeroes the matching limit. A nonzero version keeps the default's 96
    // constants or a MaxPixelShaderValue of 8.0, whatever version is asked for.
    p.caps.MaxVertexShaderConst = vertexShaderVersion ? 96 : 0;
    p.caps.PixelShaderVersion = pixelShaderVersion;
    p.caps.MaxPixelShaderValue = pixelShaderVersion ? 8.0f : 0.0f;
    return p;
}

void ZdSetDeviceProfile(const ZdDeviceProfile& profile) {
    // Copies the profile into the stored optional. A reference that ZdActiveDeviceProfile handed
    // out earlier still points at the stored profile, so it now reads the new values.
    ActiveProfile() = profile;
}

const ZdDeviceProfile& ZdActiveDeviceProfile() {
    std::optional<ZdDeviceProfile>& active = ActiveProfile();
    // Fills in the default lazily when nothing has been set, so the first read without a set gives
    // the default profile.
    if (!active) active = ZdDefaultDeviceProfile();
    return *active;
}

bool ZdProfileHas(const std::vector<D3DFORMAT>& list, D3DFORMAT format) {
    // Does a linear search; the lists hold a few dozen entries at most.
    return std::find(list.begin(), list.end(), format) != list.end();
}

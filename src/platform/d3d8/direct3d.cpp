// The Direct3D object: adapters, modes, format checks and capabilities from the profile.
#include "platform/d3d8/direct3d.h"

#include <cstring>

#include "platform/d3d8/device.h"
#include "platform/d3d8/formats.h"

// Interface identifiers of the Direct3D 8 interfaces; of these, SoftDirect3D::QueryInterface
// offers only IID_IDirect3D8.
const IID IID_IDirect3D8 = {
    0x1dd9e8da, 0x1c77, 0x4d40, {0xb0, 0xcf, 0x98, 0xfe, 0xfd, 0xff, 0x95, 0x12}};
const IID IID_IDirect3DDevice8 = {
    0x7385e5df, 0x8fe8, 0x41d5, {0x86, 0xb6, 0xd7, 0xb4, 0x85, 0x47, 0xb6, 0xcf}};
const IID IID_IDirect3DResource8 = {
    0x1b36bb7b, 0x09b7, 0x410a, {0xb4, 0x45, 0x7d, 0x14, 0x30, 0xd7, 0xb3, 0x3f}};
const IID IID_IDirect3DBaseTexture8 = {
    0xb4211cfa, 0x51b9, 0x4a9f, {0xab, 0x78, 0xdb, 0x99, 0xb2, 0xbb, 0x67, 0x8e}};
const IID IID_IDirect3DTexture8 = {
    0xe4cdd575, 0x2866, 0x4f01, {0xb1, 0x2e, 0x7e, 0xec, 0xe1, 0xec, 0x93, 0x58}};
const IID IID_IDirect3DCubeTexture8 = {
    0x3ee5b968, 0x2aca, 0x4c34, {0x8b, 0xb5, 0x7e, 0x0c, 0x3d, 0x19, 0xb7, 0x50}};
const IID IID_IDirect3DVolumeTexture8 = {
    0x4b8aaafa, 0x140f, 0x42ba, {0x91, 0x31, 0x59, 0x7e, 0xaf, 0xaa, 0x2e, 0xad}};
const IID IID_IDirect3DVertexBuffer8 = {
    0x8aeeeac7, 0x05f9, 0x44d4, {0xb5, 0x91, 0x00, 0x0b, 0x0d, 0xf1, 0xcb, 0x95}};
const IID IID_IDirect3DIndexBuffer8 = {
    0x0e689c9a, 0x053d, 0x44a0, {0x9d, 0x92, 0xdb, 0x0e, 0x3d, 0x75, 0x0f, 0x86}};
const IID IID_IDirect3DSurface8 = {
    0xb96eebca, 0xb326, 0x4ea5, {0x88, 0x2f, 0x2f, 0xf5, 0xba, 0xe0, 0x21, 0xdd}};
const IID IID_IDirect3DVolume8 = {
    0xbd7349f5, 0x14f1, 0x42e4, {0x9c, 0x79, 0x97, 0x23, 0x80, 0xdb, 0x40, 0xc0}};
const IID IID_IDirect3DSwapChain8 = {
    0x928c088b, 0x76b9, 0x4c6b, {0xa5, 0x36, 0xa5, 0x90, 0x85, 0x38, 0x76, 0xcd}};

namespace {

// Bits per pixel of a format (0 when unknown).
int ColourBits(D3DFORMAT format) {
    // Counts storage bits, not channel bits: R5G6B5 gives 16 and both X8R8G8B8 and D24S8 give 32.
    // A format missing from the table gives 0.
    const ZdFormatInfo* info = ZdFindFormat(format);
    return info ? info->bytesPerPixel * 8 : 0;
}

} // namespace

HRESULT SoftDirect3D::QueryInterface(REFIID riid, void** ppvObj) {
    // IID_IDirect3D8 is the only interface this object offers; QueryThis does the matching and the
    // output.
    return QueryThis(riid, ppvObj, {&IID_IDirect3D8});
}

HRESULT SoftDirect3D::RegisterSoftwareDevice(void*) {
    // Every call fails, so no software rasteriser can be plugged in.
    return D3DERR_INVALIDCALL;
}

UINT SoftDirect3D::GetAdapterCount() {
    // Every per-adapter method below rejects any Adapter at or above this count.
    return profile_.adapterCount;
}

HRESULT SoftDirect3D::GetAdapterIdentifier(UINT Adapter, DWORD Flags,
                                           D3DADAPTER_IDENTIFIER8* pIdentifier) {
    // Any out-of-range adapter or null output is an invalid call; in that case nothing is written.
    if (Adapter >= profile_.adapterCount || !pIdentifier) return D3DERR_INVALIDCALL;
    *pIdentifier = profile_.identifier;
    // Of all the flags, only D3DENUM_NO_WHQL_LEVEL is looked at; it zeroes the level after the
    // profile's identifier is copied.
    if (Flags & D3DENUM_NO_WHQL_LEVEL) pIdentifier->WHQLLevel = 0;
    return D3D_OK;
}

UINT SoftDirect3D::GetAdapterModeCount(UINT Adapter) {
    // All adapters share the profile's one mode list. An adapter out of range reports 0 modes
    // rather than an error.
    return Adapter < profile_.adapterCount ? (UINT)profile_.modes.size() : 0;
}

HRESULT SoftDirect3D::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
    // Mode indexes the shared profile_.modes list, whatever the adapter.
    if (Adapter >= profile_.adapterCount || Mode >= profile_.modes.size() || !pMode)
        return D3DERR_INVALIDCALL;
    *pMode = profile_.modes[Mode];
    return D3D_OK;
}

HRESULT SoftDirect3D::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
    // The answer is the profile's desktopMode, the same for every valid adapter.
    if (Adapter >= profile_.adapterCount || !pMode) return D3DERR_INVALIDCALL;
    *pMode = profile_.desktopMode;
    return D3D_OK;
}

HRESULT SoftDirect3D::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                      D3DFORMAT BackBufferFormat, BOOL Windowed) {
    // A bad adapter or device type is an invalid call; any check after this one fails only with
    // D3DERR_NOTAVAILABLE.
    if (Adapter >= profile_.adapterCount || !KnownType(CheckType)) return D3DERR_INVALIDCALL;
    if (!ZdProfileHas(profile_.displayFormats, DisplayFormat) ||
        !ZdProfileHas(profile_.renderTargetFormats, BackBufferFormat))
        return D3DERR_NOTAVAILABLE;
    // Windowed rendering needs D3DCAPS2_CANRENDERWINDOWED in the profile's caps.
    if (Windowed && !(profile_.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) return D3DERR_NOTAVAILABLE;
    // Full screen also needs at least one listed mode in DisplayFormat. If every mode is X8R8G8B8,
    // a full-screen check with R5G6B5 fails even when R5G6B5 is a display format.
    if (!Windowed) {
        bool found = false;
        // The loop has no break, but once found is true the comparison is skipped.
        for (const D3DDISPLAYMODE& m : profile_.modes) found = found || m.Format == DisplayFormat;
        if (!found) return D3DERR_NOTAVAILABLE;
    }
    return D3D_OK;
}

HRESULT SoftDirect3D::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType,
                                        D3DFORMAT AdapterFormat, DWORD Usage, D3DRESOURCETYPE RType,
                                        D3DFORMAT CheckFormat) {
    if (Adapter >= profile_.adapterCount || !KnownType(DeviceType)) return D3DERR_INVALIDCALL;
    // Every check first requires AdapterFormat to be one of the profile's display formats.
    if (!ZdProfileHas(profile_.displayFormats, AdapterFormat)) return D3DERR_NOTAVAILABLE;
    bool ok = false;
    // Depth-stencil usage takes priority over render-target usage. Any other usage bit is ignored.
    if (Usage & D3DUSAGE_DEPTHSTENCIL) {
        // Depth formats are offered only as surfaces, never as textures.
        ok = RType == D3DRTYPE_SURFACE && ZdProfileHas(profile_.depthFormats, CheckFormat);
    } else if (Usage & D3DUSAGE_RENDERTARGET) {
        // Render targets may be surfaces or textures in any render-target format.
        ok = (RType == D3DRTYPE_SURFACE || RType == D3DRTYPE_TEXTURE) &&
             ZdProfileHas(profile_.renderTargetFormats, CheckFormat);
    } else if (RType == D3DRTYPE_TEXTURE) {
        ok = ZdProfileHas(profile_.textureFormats, CheckFormat);
    } else if (RType == D3DRTYPE_SURFACE) {
        // A plain surface accepts any texture format or any render-target format.
        ok = ZdProfileHas(profile_.textureFormats, CheckFormat) ||
             ZdProfileHas(profile_.renderTargetFormats, CheckFormat);
    } else if (RType == D3DRTYPE_VERTEXBUFFER) {
        // Buffers accept one format each: D3DFMT_VERTEXDATA for vertices and D3DFMT_INDEX16 for
        // indices. Any other resource type, such as a cube or volume texture, stays false.
        ok = CheckFormat == D3DFMT_VERTEXDATA;
    } else if (RType == D3DRTYPE_INDEXBUFFER) {
        ok = CheckFormat == D3DFMT_INDEX16;
    }
    return ok ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT,
                                                 BOOL, D3DMULTISAMPLE_TYPE MultiSampleType) {
    if (Adapter >= profile_.adapterCount || !KnownType(DeviceType)) return D3DERR_INVALIDCALL;
    // No multisampling is the only type on offer. The surface format and the windowed flag play no
    // part.
    return MultiSampleType == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SoftDirect3D::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType,
                                             D3DFORMAT AdapterFormat, D3DFORMAT RenderTargetFormat,
                                             D3DFORMAT DepthStencilFormat) {
    if (Adapter >= profile_.adapterCount || !KnownType(DeviceType)) return D3DERR_INVALIDCALL;
    // All three formats must be listed in the profile before their bit counts are compared.
    if (!ZdProfileHas(profile_.displayFormats, AdapterFormat) ||
        !ZdProfileHas(profile_.renderTargetFormats, RenderTargetFormat) ||
        !ZdProfileHas(profile_.depthFormats, DepthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    // With this profile flag set, X8R8G8B8 (32) pairs with D24S8 (32), but R5G6B5 (16) with D24S8
    // fails.
    if (profile_.depthMatchesColourBits &&
        ColourBits(RenderTargetFormat) != ColourBits(DepthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT SoftDirect3D::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
    if (Adapter >= profile_.adapterCount || !KnownType(DeviceType) || !pCaps)
        return D3DERR_INVALIDCALL;
    *pCaps = profile_.caps;
    // The profile caps are shared by every adapter and type, so these two fields are overwritten
    // with the ones the caller asked about.
    pCaps->DeviceType = DeviceType;
    pCaps->AdapterOrdinal = Adapter;
    return D3D_OK;
}

HMONITOR SoftDirect3D::GetAdapterMonitor(UINT Adapter) {
    if (Adapter >= profile_.adapterCount) return nullptr;
    // A made-up handle, not one obtained from the system. Adding 1 keeps adapter 0 non-null, so
    // null can only mean an adapter out of range.
    return reinterpret_cast<HMONITOR>((uintptr_t)Adapter + 1);
}

HRESULT SoftDirect3D::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow,
                                   DWORD BehaviorFlags,
                                   D3DPRESENT_PARAMETERS* pPresentationParameters,
                                   IDirect3DDevice8** ppReturnedDeviceInterface) {
    // All checks of the adapter, device type and present parameters are left to
    // SoftDevice::Create; this object is passed as the device's creator.
    return SoftDevice::Create(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags,
                              pPresentationParameters, ppReturnedDeviceInterface);
}

IDirect3D8* Direct3DCreate8(UINT SDKVersion) {
    // Version 120 is the first release of the interface; both describe the same API.
    if (SDKVersion != D3D_SDK_VERSION && SDKVersion != 120) return nullptr;
    // The active profile is copied into the new object, so later changes to it do not reach this
    // object.
    return new SoftDirect3D(ZdActiveDeviceProfile());
}

IDirect3D8* ZdCreateDirect3DWithProfile(const ZdDeviceProfile& profile) {
    // Takes the caller's profile and skips the version check of Direct3DCreate8.
    return new SoftDirect3D(profile);
}

// The Direct3D object: adapters, modes, capabilities by profile, format checks and device
// creation.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8/names.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/window.h"
#include "zdtest/soft_device.h"

namespace {

// Returns a fixed non-null handle built from an integer, so the tests can pass a device window
// without creating one; the size of such a handle comes from the 640 x 480 default or from the
// client-size hook.
HWND Window() {
    return reinterpret_cast<HWND>((uintptr_t)0x2000);
}

// Zeroes the whole struct first, so every field not set here, such as BackBufferCount and
// EnableAutoDepthStencil, starts at 0. Passing 0 for width and height asks CreateDevice to fill
// them in from the window's client area.
D3DPRESENT_PARAMETERS Windowed(UINT width, UINT height) {
    D3DPRESENT_PARAMETERS pp;
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = Window();
    pp.Windowed = TRUE;
    return pp;
}

// Client-size hook for ZdSetClientSizeHook. It ignores the window, always reports 300 x 200 and
// returns success.
BOOL ClientOf300x200(HWND, int* width, int* height) {
    *width = 300;
    *height = 200;
    return TRUE;
}

} // namespace

TEST(Direct3D, CreationNeedsTheSdkVersion) {
    // Any version other than D3D_SDK_VERSION yields no object.
    EXPECT_EQ(Direct3DCreate8(0), nullptr);
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
    IDirect3D8* same = nullptr;
    // QueryInterface for the object's own interface returns the same pointer and adds a reference.
    // That is why it takes two releases, counting 1 then 0, to free the object.
    EXPECT_EQ(d3d->QueryInterface(IID_IDirect3D8, (void**)&same), S_OK);
    EXPECT_EQ(same, d3d);
    EXPECT_EQ(d3d->Release(), 1u);
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(Direct3D, AdaptersAndModesComeFromTheProfile) {
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    // With two adapters the valid indices are 0 and 1, so index 2 below is out of range.
    profile.adapterCount = 2;
    IDirect3D8* d3d = ZdCreateDirect3DWithProfile(profile);
    EXPECT_EQ(d3d->GetAdapterCount(), 2u);
    D3DADAPTER_IDENTIFIER8 id;
    ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
    EXPECT_STRNE(id.Description, "");
    EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);

    UINT count = d3d->GetAdapterModeCount(0);
    // The mode list is exactly the profile's modes, in count and order of enumeration.
    ASSERT_EQ(count, profile.modes.size());
    bool sizes640 = false, sixteen = false, thirtyTwo = false;
    for (UINT i = 0; i < count; ++i) {
        D3DDISPLAYMODE m;
        ASSERT_EQ(d3d->EnumAdapterModes(0, i, &m), D3D_OK);
        EXPECT_GE(m.Width, 640u);
        EXPECT_GE(m.Height, 480u);
        // The list must include 640 x 480 and both a 16-bit R5G6B5 and a 32-bit X8R8G8B8 mode,
        // though not necessarily in the same entry.
        sizes640 = sizes640 || (m.Width == 640 && m.Height == 480);
        sixteen = sixteen || m.Format == D3DFMT_R5G6B5;
        thirtyTwo = thirtyTwo || m.Format == D3DFMT_X8R8G8B8;
    }
    EXPECT_TRUE(sizes640 && sixteen && thirtyTwo);
    D3DDISPLAYMODE m;
    // An index equal to the count is one past the end and is rejected.
    EXPECT_EQ(d3d->EnumAdapterModes(0, count, &m), D3DERR_INVALIDCALL);
    // An unknown adapter reports zero modes rather than an error code.
    EXPECT_EQ(d3d->GetAdapterModeCount(5), 0u);
    ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &m), D3D_OK);
    // The desktop mode reported for adapter 0 is 32-bit X8R8G8B8.
    EXPECT_EQ(m.Format, D3DFMT_X8R8G8B8);
    d3d->Release();
}

TEST(Direct3D, CapabilitiesByProfile) {
    // Each case pairs a profile with the stage and texture counts it should report and with
    // whether it claims windowed rendering and bump mapping.
    struct Case {
        ZdDeviceProfile profile;
        DWORD stages, textures;
        bool window, bump;
    } cases[] = {
        {ZdDefaultDeviceProfile(), 8, 8, true, true},
        {ZdProfileWithStages(3, 2), 3, 2, true, true},
        {ZdProfileSingleTexture(), 2, 1, true, true},
        {ZdProfileWithoutBump(), 8, 8, true, false},
        {ZdProfileWithoutWindow(), 8, 8, false, true},
    };
    for (Case& c : cases) {
        IDirect3D8* d3d = ZdCreateDirect3DWithProfile(c.profile);
        D3DCAPS8 caps;
        // Caps asked for as REF come back stamped with the REF device type.
        ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3D_OK);
        EXPECT_EQ(caps.DeviceType, D3DDEVTYPE_REF);
        EXPECT_EQ(caps.MaxTextureBlendStages, c.stages) << c.profile.name;
        EXPECT_EQ(caps.MaxSimultaneousTextures, c.textures) << c.profile.name;
        EXPECT_EQ((caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) != 0, c.window) << c.profile.name;
        EXPECT_EQ((caps.TextureOpCaps & D3DTEXOPCAPS_BUMPENVMAP) != 0, c.bump) << c.profile.name;
        // Bump support shows up twice: as the BUMPENVMAP texture op and as acceptance of V8U8
        // textures. A profile without bump must refuse both.
        EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                         D3DFMT_V8U8) == D3D_OK,
                  c.bump)
            << c.profile.name;
        // The default is a capable card: vertex fog, Gouraud alpha blending, linear and mip
        // filtering, hardware transform and lighting with 8 lights, 2048 texels.
        EXPECT_TRUE(caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX);
        // These checks sit inside the loop, so each profile, not only the default, must keep the
        // capable-card caps.
        EXPECT_TRUE(caps.ShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND);
        EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR);
        EXPECT_TRUE(caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR);
        EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
        EXPECT_EQ(caps.MaxActiveLights, 8u);
        EXPECT_EQ(caps.MaxTextureWidth, 2048u);
        // Nothing the device ignores is claimed: no hardware cursor, no gamma ramps applied, no
        // dithering.
        EXPECT_EQ(caps.CursorCaps, 0u);
        EXPECT_FALSE(caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA);
        EXPECT_FALSE(caps.RasterCaps & D3DPRASTERCAPS_DITHER);
        d3d->Release();
    }
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DCAPS8 caps;
    // The default object rejects the SW device type, and it has no adapter 1.
    EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_SW, &caps), D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->GetDeviceCaps(1, D3DDEVTYPE_HAL, &caps), D3DERR_INVALIDCALL);
    d3d->Release();
}

TEST(Direct3D, FormatChecks) {
    // Every case is checked against the X8R8G8B8 adapter format. The expected result is D3D_OK or
    // D3DERR_NOTAVAILABLE, so the usage decides which formats count: R5G6B5 is fine as a texture
    // but not as depth, and P8 is fine as a texture but not as a render target.
    struct Case {
        DWORD usage;
        D3DRESOURCETYPE type;
        D3DFORMAT format;
        HRESULT expected;
    } cases[] = {
        {0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_DXT3, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_P8, D3D_OK},
        {0, D3DRTYPE_TEXTURE, D3DFMT_Q8W8V8U8, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_TEXTURE, D3DFMT_D16, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_X8R8G8B8, D3D_OK},
        {D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_P8, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24S8, D3D_OK},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1, D3DERR_NOTAVAILABLE},
        {D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
        {0, D3DRTYPE_CUBETEXTURE, D3DFMT_R5G6B5, D3DERR_NOTAVAILABLE},
    };
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    for (const Case& c : cases)
        EXPECT_EQ(
            d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, c.usage, c.type, c.format),
            c.expected)
            << ZdFormatText(c.format) << " usage " << c.usage;
    // An A8 adapter format is refused even for an R5G6B5 texture that X8R8G8B8 accepts.
    EXPECT_EQ(
        d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_A8, 0, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
        D3DERR_NOTAVAILABLE);
    // The default profile does not tie depth width to colour width, so 16-bit D16 pairs with
    // 32-bit X8R8G8B8.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                          D3DFMT_D16),
              D3D_OK);
    // D24X4S4 fails under the default profile.
    EXPECT_EQ(d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8,
                                          D3DFMT_D24X4S4),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE),
              D3D_OK);
    d3d->Release();

    // A card that pairs depth and colour of equal width only.
    ZdDeviceProfile matched = ZdDefaultDeviceProfile();
    // With this flag the depth format must match the colour format's bit width. A 16-bit R5G6B5
    // target then rejects 32-bit D24S8 and accepts 16-bit D16.
    matched.depthMatchesColourBits = true;
    d3d = ZdCreateDirect3DWithProfile(matched);
    EXPECT_EQ(
        d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D24S8),
        D3DERR_NOTAVAILABLE);
    EXPECT_EQ(
        d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, D3DFMT_D16),
        D3D_OK);
    d3d->Release();

    // Removing a format from the profile takes it out of both the texture checks and the display
    // mode list.
    d3d = ZdCreateDirect3DWithProfile(ZdProfileWithoutFormat(D3DFMT_R5G6B5));
    EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE,
                                     D3DFMT_R5G6B5),
              D3DERR_NOTAVAILABLE);
    for (UINT i = 0; i < d3d->GetAdapterModeCount(0); ++i) {
        D3DDISPLAYMODE m;
        d3d->EnumAdapterModes(0, i, &m);
        EXPECT_NE(m.Format, D3DFMT_R5G6B5);
    }
    d3d->Release();
}

TEST(Direct3D, WindowedDevicesTakeTheClientSize) {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = Windowed(0, 0);
    // In windowed mode an unknown back-buffer format is replaced with the desktop format.
    pp.BackBufferFormat = D3DFMT_UNKNOWN;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
    // Without the window layer every client area is 640 x 480.
    EXPECT_EQ(pp.BackBufferWidth, 640u);
    // CreateDevice writes the chosen values back into pp. Width and height come from the client
    // area, and a BackBufferCount of 0 becomes 1.
    EXPECT_EQ(pp.BackBufferHeight, 480u);
    EXPECT_EQ(pp.BackBufferFormat, D3DFMT_X8R8G8B8);
    EXPECT_EQ(pp.BackBufferCount, 1u);
    device->Release();

    // The hook persists until it is cleared, so it is reset right after the device is created.
    // Otherwise later tests would see 300 x 200 instead of the 640 x 480 default.
    ZdSetClientSizeHook(ClientOf300x200);
    pp = Windowed(0, 0);
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
    ZdSetClientSizeHook(nullptr);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    // The back buffer follows the 300 x 200 client area, while the display mode still reports the
    // desktop.
    EXPECT_EQ(desc.Width, 300u);
    EXPECT_EQ(desc.Height, 200u);
    back->Release();
    D3DDISPLAYMODE mode;
    device->GetDisplayMode(&mode);
    EXPECT_EQ(mode.Width, 1024u); // the desktop
    device->Release();
    d3d->Release();
}

TEST(Direct3D, DeviceCreationChecks) {
    // Each case names one condition, with the device's flags and its presentation parameters. Only
    // the first two cases are expected to succeed.
    struct Case {
        const char* name;
        ZdDeviceProfile profile;
        DWORD flags;
        bool windowed;
        UINT width, height;
        D3DFORMAT format, depth;
        HRESULT expected;
    } cases[] = {
        {"windowed", ZdDefaultDeviceProfile(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, true, 64, 32,
         D3DFMT_X8R8G8B8, D3DFMT_D24S8, D3D_OK},
        {"full screen mode", ZdDefaultDeviceProfile(), D3DCREATE_HARDWARE_VERTEXPROCESSING, false,
         800, 600, D3DFMT_R5G6B5, D3DFMT_D16, D3D_OK},
        {"full screen without such a mode", ZdDefaultDeviceProfile(),
         D3DCREATE_HARDWARE_VERTEXPROCESSING, false, 801, 600, D3DFMT_R5G6B5, D3DFMT_D16,
         D3DERR_INVALIDCALL},
        {"no window rendering", ZdProfileWithoutWindow(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, true,
         64, 32, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
        {"two processing modes", ZdDefaultDeviceProfile(),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING, true, 64, 32,
         D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
        {"depth format the card lacks", ZdDefaultDeviceProfile(),
         D3DCREATE_SOFTWARE_VERTEXPROCESSING, true, 64, 32, D3DFMT_X8R8G8B8, D3DFMT_D15S1,
         D3DERR_INVALIDCALL},
        {"palette back buffer", ZdDefaultDeviceProfile(), D3DCREATE_SOFTWARE_VERTEXPROCESSING, true,
         64, 32, D3DFMT_P8, D3DFMT_UNKNOWN, D3DERR_INVALIDCALL},
    };
    ZdDeviceProfile noTnl = ZdDefaultDeviceProfile();
    // This profile is the default with the hardware transform-and-lighting bit cleared; it is used
    // after the loop.
    noTnl.caps.DevCaps &= ~(DWORD)D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    for (const Case& c : cases) {
        IDirect3D8* d3d = ZdCreateDirect3DWithProfile(c.profile);
        D3DPRESENT_PARAMETERS pp = Windowed(c.width, c.height);
        pp.Windowed = c.windowed;
        pp.BackBufferFormat = c.format;
        // A depth of D3DFMT_UNKNOWN means the case asks for no automatic depth buffer.
        pp.EnableAutoDepthStencil = c.depth != D3DFMT_UNKNOWN;
        pp.AutoDepthStencilFormat = c.depth;
        IDirect3DDevice8* device = nullptr;
        EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), c.flags, &pp, &device), c.expected)
            << c.name;
        // On failure the out pointer must be left null, and on success it must be set.
        EXPECT_EQ(device != nullptr, c.expected == D3D_OK) << c.name;
        if (device) device->Release();
        d3d->Release();
    }
    IDirect3D8* d3d = ZdCreateDirect3DWithProfile(noTnl);
    D3DPRESENT_PARAMETERS pp = Windowed(8, 8);
    IDirect3DDevice8* device = nullptr;
    // Without hardware T&L, hardware vertex processing is refused, but software processing still
    // succeeds.
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
    DWORD software = 0;
    // A device created for software processing reports D3DRS_SOFTWAREVERTEXPROCESSING as TRUE.
    device->GetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, &software);
    EXPECT_EQ(software, (DWORD)TRUE);
    device->Release();
    d3d->Release();
}

TEST(Direct3D, DevicesKeepTheirDirect3DObjectAlive) {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = Windowed(8, 8);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
    // CreateDevice added a reference to d3d, so releasing the caller's reference leaves a count of
    // 1 rather than freeing it.
    EXPECT_EQ(d3d->Release(), 1u); // the device's reference remains
    IDirect3D8* back = nullptr;
    // GetDirect3D hands back the same object with a new reference, which is released at once to
    // keep the count at 1.
    ASSERT_EQ(device->GetDirect3D(&back), D3D_OK);
    EXPECT_EQ(back, d3d);
    back->Release();
    // Releasing the device frees it, and with it goes the last reference it held on d3d.
    EXPECT_EQ(device->Release(), 0u);
}

TEST(Direct3D, WindowedDevicesTakeTheWindowLayersClientArea) {
    // A real window from the window layer, with no client-size hook set, so the size comes from
    // the window itself.
    HWND window = CreateWindowEx(0, "Static", "", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    RECT client;
    // Expectations use GetClientRect rather than 320 x 200, because the client area is whatever
    // the window layer reports.
    ASSERT_TRUE(GetClientRect(window, &client));
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = Windowed(0, 0);
    pp.hDeviceWindow = window;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp,
                                &device),
              D3D_OK);
    EXPECT_EQ((LONG)pp.BackBufferWidth, client.right);
    EXPECT_EQ((LONG)pp.BackBufferHeight, client.bottom);
    device->Release();
    d3d->Release();
    // The window is destroyed only after the device that presents to it has been released.
    DestroyWindow(window);
}

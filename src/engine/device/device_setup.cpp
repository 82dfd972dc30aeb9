// Adapters, device records, display modes and device creation.
#include "engine/device/device_setup.h"

#include <cstdio>
#include <utility>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/device/d3d_driver.h"
#include "engine/device/draw_2d.h"
#include "engine/device/presentation.h"
#include "engine/images/image_surface.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_selection.h"
#include "platform/win32/window.h"

// Most display modes the table holds; the entry behind the last one ends the list.
#define ZD_MODE_TABLE_LIMIT 255

// The device record the device dialog chose.
static ZD_DEVICE_INFO& ChosenDevice() {
    int choice = zdEngine.deviceChoice;
    // A choice outside 0 to ZD_MAX_DEVICES - 1 (say -1) reads the first record instead, so the
    // index never leaves the array.
    if (choice < 0 || choice >= ZD_MAX_DEVICES) choice = 0;
    return zdEngine.devices[choice];
}

// Hands the surface to ZD_ForgetTargetSurface before dropping the engine's reference, then clears
// the pointer so a second call returns at once.
void ZD_ReleaseBackBuffer() {
    if (!zdEngine.backBuffer) return;
    ZD_ForgetTargetSurface(zdEngine.backBuffer);
    zdEngine.backBuffer->Release();
    zdEngine.backBuffer = nullptr;
}

// Reads the chosen device's capabilities into its record, rebuilds the device list and the mode
// table for the current adapter and sorts the modes by area. Returns 0 without a Direct3D object
// or when no device is listed; otherwise makes ZD_RENDER_D3D the render mode and returns it. A
// table with no mode stops the program.
int EnumDisplaymodes() {
    if (!zdEngine.d3d) return 0;
    ZD_DEVICE_INFO& chosen = ChosenDevice();
    HRESULT hr = zdEngine.d3d->GetDeviceCaps((UINT)zdEngine.currentAdapter,
                                             (D3DDEVTYPE)chosen.deviceType, &chosen.caps);
    ZD_LOG_D3D(hr);
    // Both flags are only ever raised here, so a 1 from an earlier call stays.
    if (chosen.caps.DevCaps & D3DDEVCAPS_TEXTURENONLOCALVIDMEM) zdEngine.hasAGP = 1;
    if (chosen.caps.Caps2 & D3DCAPS2_CANRENDERWINDOWED) {
        if (zdSettings.verbose) ZD_Log("Device can render to a window");
        zdEngine.renderToWindow = 1;
    }

    zdEngine.deviceCount = 0;
    // Empties the mode table before it is filled: ZD_BuildModeTable appends after the first -1
    // entry, so without this the modes of an earlier call would stay and repeat.
    zdEngine.modes[0].modeIndex = -1;
    ZD_BuildDeviceList();
    if (zdSettings.verbose) ZD_Log("%i suitable device(s) found", zdEngine.deviceCount);
    if (zdEngine.deviceCount == 0) return 0;

    ZD_BuildModeTable();
    // A -1 still in the first entry means no adapter mode passed the filters of ZD_BuildModeTable.
    if (zdEngine.modes[0].modeIndex == -1)
        ZD_FatalError("No video modes found!  Try a different bit depth or device.",
                      "EnumDisplaymodes");

    // Selection sort by area, smallest first; a later mode replaces the minimum only when its
    // area is strictly smaller.
    int count = 0;
    while (count < ZD_MODE_TABLE_LIMIT && zdEngine.modes[count].modeIndex != -1) ++count;
    // For areas 786432 (1024 x 768), 307200 (640 x 480) and 480000 (800 x 600), the first pass
    // swaps 640 x 480 to the front and the second swaps 800 x 600 before 1024 x 768. Swaps can
    // still reorder modes of equal area, such as two depths of one size.
    for (int j = 0; j < count - 1; ++j) {
        int smallest = j;
        for (int k = j + 1; k < count; ++k) {
            const ZD_DISPLAY_MODE& a = zdEngine.modes[k];
            const ZD_DISPLAY_MODE& b = zdEngine.modes[smallest];
            // Areas are multiplied as long long, so no width and height can overflow int.
            if ((long long)a.width * a.height < (long long)b.width * b.height) smallest = k;
        }
        std::swap(zdEngine.modes[j], zdEngine.modes[smallest]);
    }

    zdEngine.renderMode = ZD_RENDER_D3D;
    return ZD_RENDER_D3D;
}

// Writes one record per entry of the fixed list, HAL first and REF second, counting them in
// deviceCount; each is flagged as hardware with a z-buffer, and the choice returns to the first
// record on every call.
void ZD_BuildDeviceList() {
    static constexpr struct {
        const char* name;
        int type;
    } kDevices[] = {{"HAL", D3DDEVTYPE_HAL}, {"REF", D3DDEVTYPE_REF}};
    zdEngine.deviceCount = 0;
    for (const auto& entry : kDevices) {
        int i = zdEngine.deviceCount;
        // The capabilities stay: they were read for the record before a rebuild.
        ZD_DEVICE_INFO& device = zdEngine.devices[i];
        snprintf(device.name, sizeof(device.name), "%s", entry.name);
        snprintf(device.about, sizeof(device.about), " ");
        device.deviceType = entry.type;
        device.hardware = 1;
        device.flag = 1;
        device.zBuffer = 1;
        if (zdSettings.verbose) {
            ZD_Log("D3D Device OK %i", i);
            ZD_Log("  Device Name: %s", device.name);
            ZD_Log("  Device About:%s", device.about);
            ZD_Log("  Device Is Hardware: %i", device.hardware);
            ZD_Log("  Device uses Zbuffer: %i", device.zBuffer);
        }
        if (i == 0) zdEngine.deviceChoice = 0;
        ++zdEngine.deviceCount;
    }
}

// Appends every adapter mode of at least 640 x 400 after the table's current end, keeping one -1
// entry behind the last; modes that fail to enumerate, or find ZD_MODE_TABLE_LIMIT entries filled,
// are dropped. Each entry keeps the adapter's own mode number as modeIndex.
void ZD_BuildModeTable() {
    if (!zdEngine.d3d) return;
    const UINT adapter = (UINT)zdEngine.currentAdapter;
    const UINT modeCount = zdEngine.d3d->GetAdapterModeCount(adapter);
    for (UINT i = 0; i < modeCount; ++i) {
        D3DDISPLAYMODE mode;
        if (FAILED(zdEngine.d3d->EnumAdapterModes(adapter, i, &mode))) continue;
        if (mode.Width < 640 || mode.Height < 400) continue;
        const int bits = ZD_FormatBits(mode.Format);
        if (zdSettings.verbose)
            ZD_Log("Add Mode Width: %i  Height %i  Bits: %i  Format: %i", (int)mode.Width,
                   (int)mode.Height, bits, (int)mode.Format);
        int end = 0;
        while (end < ZD_MODE_TABLE_LIMIT && zdEngine.modes[end].modeIndex != -1) ++end;
        if (end == ZD_MODE_TABLE_LIMIT) continue;
        zdEngine.modes[end] = {(int)i, (int)mode.Width, (int)mode.Height, bits, (int)mode.Format};
        // With end at most ZD_MODE_TABLE_LIMIT - 1, the new -1 lands at most on index
        // ZD_MODE_TABLE_LIMIT, the entry behind the last.
        zdEngine.modes[end + 1].modeIndex = -1;
    }
}

// Turns the chosen device's capabilities into engine flags and settings. fogTable, wBuffer,
// separateTextureMemory and hardwareTnL are written either way, but fogVertex, alphaBlend, the two
// filter flags and singleTexture are only raised, so they keep a 1 from an earlier device.
void ZD_ReadDeviceCaps() {
    const D3DCAPS8& caps = ChosenDevice().caps;
    zdEngine.fogTable = 0;
    if (caps.RasterCaps & D3DPRASTERCAPS_FOGVERTEX) zdEngine.fogVertex = 1;
    zdEngine.vertexShaderVersion = (int)caps.VertexShaderVersion;
    if (caps.ShadeCaps & D3DPSHADECAPS_ALPHAGOURAUDBLEND) zdEngine.alphaBlend = 1;
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MAGFLINEAR) zdEngine.bilinearFilter = 1;
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR) zdEngine.trilinearFilter = 1;

    zdSettings.maxActiveLights = (int)caps.MaxActiveLights;
    zdEngine.wBuffer = (caps.RasterCaps & D3DPRASTERCAPS_WBUFFER) ? 1 : 0;

    zdSettings.maxTextureWidth = (int)caps.MaxTextureWidth;
    zdSettings.maxTextureHeight = (int)caps.MaxTextureHeight;
    // These two keep the capability bit's own value (2 and 0x20).
    zdSettings.pow2Textures = (uint8_t)(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
    zdSettings.squareTextures = (uint8_t)(caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY);
    zdSettings.maxBlendStages = (uint8_t)caps.MaxTextureBlendStages;
    zdSettings.maxSimultaneousTextures = (uint8_t)caps.MaxSimultaneousTextures;
    if (zdSettings.maxSimultaneousTextures == 1) zdSettings.singleTexture = 1;
    zdSettings.separateTextureMemory = (caps.DevCaps & D3DDEVCAPS_SEPARATETEXTUREMEMORIES) ? 1 : 0;

    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        zdEngine.hardwareTnL = 1;
    } else {
        zdEngine.hardwareTnL = 0;
        // Without hardware transform and lighting the light count read from the caps is replaced
        // by 8.
        zdSettings.maxActiveLights = 8;
    }

    if (zdSettings.verbose) {
        ZD_Log("Device Caps:");
        ZD_Log("FogTable: %i", zdEngine.fogTable);
        ZD_Log("FogVertex: %i", zdEngine.fogVertex);
        ZD_Log("AlphaBlend: %i", zdEngine.alphaBlend);
        ZD_Log("AlphaStippled: %i", zdEngine.alphaStippled);
        ZD_Log("BilinearFilter: %i", zdEngine.bilinearFilter);
        ZD_Log("DDRAWHasAGP: %i", zdEngine.hasAGP);
        ZD_Log("HasAGPTextures: %i", zdEngine.agpTextures);
        ZD_Log("WBuffer: %i", zdEngine.wBuffer);
        ZD_Log("MaxTextureWidth: %i", zdSettings.maxTextureWidth);
        ZD_Log("MaxTextureHeight: %i", zdSettings.maxTextureHeight);
        ZD_Log("SquareTexture: %i", zdSettings.squareTextures);
        ZD_Log("Pow2Textures: %i", zdSettings.pow2Textures);
        ZD_Log("MaxBlendStages: %i", zdSettings.maxBlendStages);
        ZD_Log("MaxSimultaneous: %i", zdSettings.maxSimultaneousTextures);
        ZD_Log("SeparateTextureMemory: %i", zdSettings.separateTextureMemory);
    }
}

// Tries the depth formats of the wanted kind deepest first and stores in *format the first the
// adapter accepts as a depth-stencil surface that also matches the display format as render
// target, returning 1. Returns 0, leaving *format as it was, without a Direct3D object or when
// none fits; with stencil asked and D24S8 refused, D24X4S4 is tried next.
int ZD_ChooseDepthFormat(UINT adapter, D3DDEVTYPE type, int, int stencil, D3DFORMAT displayFormat,
                         D3DFORMAT* format) {
    static constexpr D3DFORMAT kWithStencil[] = {D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D15S1};
    static constexpr D3DFORMAT kWithoutStencil[] = {D3DFMT_D32, D3DFMT_D24X8, D3DFMT_D16};
    if (!zdEngine.d3d) return 0;
    for (D3DFORMAT candidate : stencil ? kWithStencil : kWithoutStencil) {
        if (FAILED(zdEngine.d3d->CheckDeviceFormat(
                adapter, type, displayFormat, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate)))
            continue;
        if (FAILED(zdEngine.d3d->CheckDepthStencilMatch(adapter, type, displayFormat, displayFormat,
                                                        candidate)))
            continue;
        *format = candidate;
        return 1;
    }
    return 0;
}

// Releases the device (and back buffer) that a new mode replaces.
static void ReleaseReplacedDevice(ZD_ADAPTER& adapter) {
    // The back buffer and blank texture are released before the device, and the engine's device
    // pointer is cleared when it names this adapter's device, so nothing keeps using the released
    // one.
    ZD_ReleaseBackBuffer();
    ZD_ReleaseBlankTexture();
    if (adapter.device) {
        if (zdEngine.device == adapter.device) zdEngine.device = nullptr;
        adapter.device->Release();
    }
    adapter.device = nullptr;
}

// Replaces the current adapter's device with one for a new mode. Windowed, the window's client
// area overrides the size arguments and the desktop gives the format; full screen, width, height
// and the 16- or 32-bit setting must match a mode-table entry. After creation it takes the back
// buffer, reads pixel format, caps and texture formats, sets a full-size viewport and the default
// states. Any failure stops the program; otherwise it returns 1.
int ZD_SetMode(int width, int height, int) {
    ZD_ADAPTER& adapter = zdEngine.adapters[zdEngine.currentAdapter];
    ReleaseReplacedDevice(adapter);

    int bits;
    D3DFORMAT displayFormat;
    D3DPRESENT_PARAMETERS& params = adapter.presentParameters;
    if (zdSettings.windowed) {
        RECT client = {0, 0, 0, 0};
        GetClientRect(zdEngine.windowHandle, &client);
        zdEngine.presentSourceRect = client;
        zdEngine.presentDestRect = client;
        width = client.right;
        height = client.bottom;
        displayFormat = adapter.desktopMode.Format;
        bits = ZD_FormatBits(displayFormat);
    } else {
        bits = zdSettings.use32Bit ? 32 : 16;
        displayFormat = D3DFMT_UNKNOWN;
    }
    // Cleared, so every presentation field not set below is zero.
    params = {};

    if (zdSettings.windowed) {
        if (!zdEngine.renderToWindow)
            ZD_FatalError("This video card does not support rendering to a window", " ");
        // The 2D routines write 16- or 32-bit pixels.
        if (bits != 16 && bits != 32)
            ZD_FatalError("The desktop's colour depth is not supported. Please switch it to 16 "
                          "or 32 bit color",
                          "ZD_SetMode");
        params.Windowed = TRUE;
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        params.hDeviceWindow = zdEngine.windowHandle;
        params.BackBufferCount = 0;
        params.BackBufferWidth = (UINT)width;
        params.BackBufferHeight = (UINT)height;
        params.BackBufferFormat = displayFormat;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.EnableAutoDepthStencil = TRUE;
    } else {
        const ZD_DISPLAY_MODE* mode = nullptr;
        // The first exact match wins: 800 x 600 with use32Bit set needs an entry with bitsPerPixel
        // 32, and a 16-bit entry of that size does not do.
        for (int i = 0; i < ZD_MODE_TABLE_LIMIT && zdEngine.modes[i].modeIndex != -1; ++i) {
            const ZD_DISPLAY_MODE& m = zdEngine.modes[i];
            if (m.width == width && m.height == height && m.bitsPerPixel == bits) {
                mode = &m;
                break;
            }
        }
        if (!mode) ZD_FatalError("Could not find the video mode you requested.", "ZD_SetMode");
        displayFormat = (D3DFORMAT)mode->format;
        params.Windowed = FALSE;
        params.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
        params.hDeviceWindow = zdEngine.windowHandle;
        params.BackBufferWidth = (UINT)width;
        params.BackBufferHeight = (UINT)height;
        params.BackBufferCount = 1;
        params.BackBufferFormat = displayFormat;
        params.EnableAutoDepthStencil = TRUE;
        params.SwapEffect = D3DSWAPEFFECT_FLIP;
        params.MultiSampleType = D3DMULTISAMPLE_NONE;
    }
    if (!ZD_ChooseDepthFormat(0, D3DDEVTYPE_HAL, bits, zdSettings.stencil, displayFormat,
                              &params.AutoDepthStencilFormat))
        ZD_FatalError("Could find suitable depth buffer format! Please try running in 32 bit "
                      "color mode",
                      "ZD_SetMode");

    // ZD_ReadDeviceCaps below writes hardwareTnL again from the same capability bit.
    const bool hardwareVertices =
        (ChosenDevice().caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0;
    zdEngine.hardwareTnL = hardwareVertices ? 1 : 0;
    if (zdSettings.verbose)
        ZD_Log(hardwareVertices ? "Hardware Vertex Processing\n" : "Software Vertex Processing\n");
    // Without a Direct3D object hr is D3DERR_INVALIDCALL, so the failure path stops the program
    // instead of calling through null.
    HRESULT hr =
        zdEngine.d3d
            ? zdEngine.d3d->CreateDevice(0, D3DDEVTYPE_HAL, zdEngine.windowHandle,
                                         hardwareVertices ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                                          : D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                         &params, &adapter.device)
            : D3DERR_INVALIDCALL;
    if (FAILED(hr)) {
        ZD_LOG_D3D(hr);
        ZD_FatalError("CreateDevice Failed", "ZD_SetModeD3D");
    }
    zdEngine.device = adapter.device;
    if (zdSettings.verbose) ZD_Log("ZD_SetModeD3D: W: %i H: %i BPP:%i\n", width, height, bits);

    // Fetched before ZDGFX_ReadPixelFormat, which reads it.
    zdEngine.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &zdEngine.backBuffer);
    zdEngine.bitsPerPixel = bits;
    zdEngine.screenWidth = width;
    zdEngine.screenHeight = height;
    zdEngine.backBufferFormat = params.BackBufferFormat;
    zdEngine.activePage = 1;
    zdEngine.pageFlag = 0;

    ZDGFX_ReadPixelFormat(zdEngine.backBuffer);
    ZD_ReadDeviceCaps();
    ZD_ResetTextureFormatState();
    ZD_FindDefaultTextureFormats();

    // Kept in the adapter's record so ZD_SelectDevice can copy it into the engine's
    // deviceViewport.
    adapter.deviceViewport = {0, 0, (DWORD)width, (DWORD)height, 0.0f, 1.0f};
    hr = zdEngine.device->SetViewport(&adapter.deviceViewport);
    if (FAILED(hr)) {
        ZD_LOG_D3D(hr);
        ZD_FatalError("SetViewport Failed", "ZD_SetModeD3D");
    }

    // Passes currentAdapter as the selector: 0 selects adapterChoice again and any other value
    // secondAdapterChoice, and the back buffer is fetched anew.
    ZD_SelectDevice(zdEngine.currentAdapter);
    ZD_SetDefaultRenderStates();
    // The renderer's per-type tables are built only for the adapter the dialog chose, and only
    // when a routine is registered.
    if (zdEngine.currentAdapter == zdEngine.adapterChoice && zdDeviceLinks.initRenderMethods)
        zdDeviceLinks.initRenderMethods();
    return 1;
}

// Makes one of the two chosen adapters current: 0 picks adapterChoice, any other value
// secondAdapterChoice, after a value above adapterCount is lowered to it; an adapter index outside
// the array falls back to 0. The engine's d3d, device and viewport are then copied from that
// adapter's record.
void ZD_SelectDevice(int which) {
    if (which > zdEngine.adapterCount) which = zdEngine.adapterCount;
    zdEngine.currentAdapter = which ? zdEngine.secondAdapterChoice : zdEngine.adapterChoice;
    if (zdEngine.currentAdapter < 0 || zdEngine.currentAdapter >= ZD_MAX_ADAPTERS)
        zdEngine.currentAdapter = 0;
    ZD_ADAPTER& adapter = zdEngine.adapters[zdEngine.currentAdapter];
    zdEngine.d3d = adapter.d3d;
    zdEngine.device = adapter.device;
    zdEngine.deviceViewport = adapter.deviceViewport;
    // The previous back buffer is released first, so it is not held across the switch; with no
    // device on the new adapter backBuffer stays null.
    ZD_ReleaseBackBuffer();
    if (zdEngine.device)
        zdEngine.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &zdEngine.backBuffer);
}

// Points rendering at surface while keeping the device's current depth-stencil surface, then sets
// the engine's viewport again. Does nothing with a null surface or no device; a failed
// SetRenderTarget is only logged, a failed SetViewport stops the program.
void ZD_SetRenderTarget(IDirect3DSurface8* surface) {
    if (!surface || !zdEngine.device) return;
    if (zdSettings.verbose)
        ZD_Log("Switching Render Target: w: %i h: %i", ZD_SurfaceWidth(surface),
               ZD_SurfaceHeight(surface));
    // The depth buffer stays: without it the depth clear below would fail.
    IDirect3DSurface8* depth = nullptr;
    // A failed query leaves depth null, and the target is then set without a depth surface.
    if (FAILED(zdEngine.device->GetDepthStencilSurface(&depth))) depth = nullptr;
    HRESULT hr = zdEngine.device->SetRenderTarget(surface, depth);
    if (FAILED(hr)) ZD_LOG_D3D(hr);
    hr = zdEngine.device->SetViewport(&zdEngine.deviceViewport);
    if (FAILED(hr)) {
        ZD_LOG_D3D(hr);
        if (depth) depth->Release();
        ZD_FatalError("SetViewport Failed", "ZD_SetModeD3D");
    }
    // The reference the query added is given back, and only with a depth surface is the current
    // viewport cleared.
    if (depth) {
        depth->Release();
        ZDGFX_ClearViewportFlags(&zdEngine.currentViewport, 1);
    }
}

// Display modes, depth formats, device creation and render targets on the software device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "engine/core/log.h"
#include "engine/device/viewport.h"
#include "engine/textures/texture_formats.h"
#include "platform/win32/process.h"
#include "zdtest/engine_fixture.h"

namespace {

using DeviceSetupTest = EngineFixture;

// The mode table as (mode index, width, height, bits, format) up to the end mark.
std::vector<ZD_DISPLAY_MODE> ModeTable() {
    std::vector<ZD_DISPLAY_MODE> table;
    // Reading stops at the first end mark, or after the table's fixed size when no end mark comes
    // first.
    for (int i = 0; i < ZD_MAX_DISPLAY_MODES && zdEngine.modes[i].modeIndex != -1; ++i)
        table.push_back(zdEngine.modes[i]);
    return table;
}

// A mode is kept only with width at least 640 and height at least 400; bits follow the format,
// with 0 for DXT1, and a mode differing only in refresh rate gets its own entry.
TEST_F(DeviceSetupTest, ModeTableKeepsModesOfAtLeast640x400SortedByArea) {
    struct Case {
        D3DDISPLAYMODE mode;
        bool kept;
        int bits;
    } cases[] = {
        {{800, 600, 60, D3DFMT_X8R8G8B8}, true, 32},   {{640, 480, 60, D3DFMT_R5G6B5}, true, 16},
        {{639, 480, 60, D3DFMT_R5G6B5}, false, 0},     {{640, 399, 60, D3DFMT_R5G6B5}, false, 0},
        {{640, 480, 60, D3DFMT_X1R5G5B5}, true, 16},   {{640, 400, 60, D3DFMT_P8}, true, 8},
        {{640, 400, 75, D3DFMT_P8}, true, 8}, // differs only in refresh rate: an entry too
        {{1024, 768, 60, D3DFMT_R8G8B8}, true, 24},    {{1024, 768, 60, D3DFMT_A8R8G8B8}, true, 32},
        {{1280, 1024, 60, D3DFMT_A4R4G4B4}, true, 16}, {{1280, 1024, 60, D3DFMT_DXT1}, true, 0},
        {{320, 200, 60, D3DFMT_X8R8G8B8}, false, 0},
    };
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    profile.modes.clear();
    for (const Case& c : cases) profile.modes.push_back(c.mode);
    Boot(profile);
    // On success EnumDisplaymodes returns the D3D render mode.
    ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);

    std::vector<ZD_DISPLAY_MODE> table = ModeTable();
    int kept = 0;
    for (int i = 0; i < (int)std::size(cases); ++i) {
        const Case& c = cases[i];
        // modeIndex holds each mode's enumeration position, so each case is found by its index
        // even after the sort.
        auto found = std::find_if(table.begin(), table.end(),
                                  [&](const ZD_DISPLAY_MODE& m) { return m.modeIndex == i; });
        ASSERT_EQ(found != table.end(), c.kept) << "mode " << i;
        if (!c.kept) continue;
        ++kept;
        EXPECT_EQ(found->width, (int)c.mode.Width) << i;
        EXPECT_EQ(found->height, (int)c.mode.Height) << i;
        EXPECT_EQ(found->bitsPerPixel, c.bits) << i;
        EXPECT_EQ(found->format, (int)c.mode.Format) << i;
    }
    // The table holds the kept modes and nothing else.
    EXPECT_EQ((int)table.size(), kept);
    // Selection sort by area: equal areas are not kept in their enumeration order.
    std::vector<int> order;
    for (const ZD_DISPLAY_MODE& m : table) order.push_back(m.modeIndex);
    // Kept in order 0,1,4,5,6,7,8,9,10: the first pass swaps 5 to the front and 0 into its place,
    // the second swaps 6 forward and sends 1 behind 4, and the fourth brings 1 back before 0.
    EXPECT_EQ(order, (std::vector<int>{5, 6, 4, 1, 0, 7, 8, 9, 10}));
}

TEST_F(DeviceSetupTest, ModeTableHoldsAtMost255ModesAndLogsEveryCandidate) {
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    profile.modes.clear();
    // Widths 640..939 at height 480, so every mode is kept and each is larger than the one before.
    for (UINT i = 0; i < 300; ++i) profile.modes.push_back({640 + i, 480, 60, D3DFMT_R5G6B5});
    Boot(profile);
    zdSettings.verbose = 1;
    // The log is started afresh so only this enumeration's lines are counted.
    remove("zd.log");
    ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
    std::vector<ZD_DISPLAY_MODE> table = ModeTable();
    ASSERT_EQ(table.size(), 255u);
    // The end mark sits right after the 255th entry.
    EXPECT_EQ(zdEngine.modes[255].modeIndex, -1);
    for (int i = 0; i < 255; ++i) EXPECT_EQ(table[i].modeIndex, i); // already in area order
    std::vector<std::string> log = EngineLogMessages();
    // All 300 candidates are logged, including the 45 that no longer fit in the table.
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.starts_with("Add Mode Width:"); }),
              300);
    // Width 939 is the last candidate; 23 is the numeric value of D3DFMT_R5G6B5.
    EXPECT_NE(
        std::find(log.begin(), log.end(), "Add Mode Width: 939  Height 480  Bits: 16  Format: 23"),
        log.end());
}

TEST_F(DeviceSetupTest, EnumerationReadsTheChosenDeviceAndLogs) {
    Boot();
    zdSettings.verbose = 1;
    remove("zd.log");
    EXPECT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
    EXPECT_EQ(zdEngine.renderMode, ZD_RENDER_D3D);
    // The default profile offers two suitable devices, rendering to a window and AGP.
    EXPECT_EQ(zdEngine.deviceCount, 2);
    EXPECT_EQ(zdEngine.renderToWindow, 1);
    EXPECT_EQ(zdEngine.hasAGP, 1);
    EXPECT_EQ(zdEngine.devices[0].caps.DeviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(zdEngine.devices[0].caps.MaxTextureWidth, 2048u);
    std::vector<std::string> log = EngineLogMessages();
    // The capability query's result line, also on success.
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "File: device_setup.cpp");
    EXPECT_EQ(log[2], "Error: DD_OK");
    for (const char* line : {"Device can render to a window", "2 suitable device(s) found"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST_F(DeviceSetupTest, DeviceCapabilitiesBecomeFlagsAndSettings) {
    ZdDeviceProfile weak = ZdDefaultDeviceProfile();
    // Without hardware transform and lighting the device is created with software vertex
    // processing.
    weak.caps.DevCaps &= ~(DWORD)D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    weak.caps.DevCaps |= D3DDEVCAPS_SEPARATETEXTUREMEMORIES;
    weak.caps.TextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
    weak.caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
    weak.caps.RasterCaps |= D3DPRASTERCAPS_WBUFFER;
    weak.caps.ShadeCaps = 0;
    weak.caps.MaxTextureWidth = 256;
    weak.caps.MaxTextureHeight = 128;
    // The low byte 2 becomes maxBlendStages.
    weak.caps.MaxTextureBlendStages = 0x102; // only the low byte counts
    // A single simultaneous texture turns singleTexture on.
    weak.caps.MaxSimultaneousTextures = 1;
    weak.caps.MaxActiveLights = 2;
    weak.caps.VertexShaderVersion = 0xFFFE0101;
    struct Case {
        const char* name;
        ZdDeviceProfile profile;
        int hardwareTnL, bilinear, trilinear, alphaBlend, wBuffer;
        int maxLights, maxWidth, maxHeight, pow2, square, stages, simultaneous, single, separate;
        DWORD behaviour;
    } cases[] = {
        {"default", ZdDefaultDeviceProfile(), 1, 1, 1, 1, 0, 8, 2048, 2048, 2, 0, 8, 8, 0, 0,
         D3DCREATE_HARDWARE_VERTEXPROCESSING},
        {"weak", weak, 0, 0, 0, 0, 1, 8, 256, 128, 2, 0x20, 2, 1, 1, 1,
         D3DCREATE_SOFTWARE_VERTEXPROCESSING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Settings start from defaults in each case so the first profile's results cannot carry
        // into the second.
        zdSettings = ZD_SETTINGS{};
        zdSettings.windowed = 1;
        Start(c.profile);
        EXPECT_EQ(zdEngine.hardwareTnL, c.hardwareTnL);
        EXPECT_EQ(zdEngine.bilinearFilter, c.bilinear);
        EXPECT_EQ(zdEngine.trilinearFilter, c.trilinear);
        EXPECT_EQ(zdEngine.alphaBlend, c.alphaBlend);
        EXPECT_EQ(zdEngine.fogVertex, 1);
        EXPECT_EQ(zdEngine.fogTable, 0);
        EXPECT_EQ(zdEngine.wBuffer, c.wBuffer);
        EXPECT_EQ(zdSettings.maxActiveLights, c.maxLights);
        EXPECT_EQ(zdSettings.maxTextureWidth, c.maxWidth);
        EXPECT_EQ(zdSettings.maxTextureHeight, c.maxHeight);
        EXPECT_EQ(zdSettings.pow2Textures, c.pow2);
        EXPECT_EQ(zdSettings.squareTextures, c.square);
        EXPECT_EQ(zdSettings.maxBlendStages, c.stages);
        EXPECT_EQ(zdSettings.maxSimultaneousTextures, c.simultaneous);
        EXPECT_EQ(zdSettings.singleTexture, c.single);
        EXPECT_EQ(zdSettings.separateTextureMemory, c.separate);
        EXPECT_EQ(zdEngine.vertexShaderVersion, (int)c.profile.caps.VertexShaderVersion);
        D3DDEVICE_CREATION_PARAMETERS creation;
        ASSERT_EQ(zdEngine.device->GetCreationParameters(&creation), D3D_OK);
        EXPECT_EQ(creation.BehaviorFlags, c.behaviour);
        EXPECT_EQ(creation.DeviceType, D3DDEVTYPE_HAL);
        EXPECT_EQ(creation.AdapterOrdinal, 0u);
        // Shutting down before the next case lets Start create its device from scratch.
        ZD_ShutdownEngine();
    }
}

TEST_F(DeviceSetupTest, VerboseCapabilityLogListsTheFlagsInOrder) {
    Boot();
    // Enumeration runs first because it fills the device capabilities that ZD_ReadDeviceCaps
    // reads.
    EnumDisplaymodes();
    zdSettings.verbose = 1;
    remove("zd.log");
    ZD_ReadDeviceCaps();
    std::vector<std::string> expected = {
        "Device Caps:",
        "FogTable: 0",
        "FogVertex: 1",
        "AlphaBlend: 1",
        "AlphaStippled: 0",
        "BilinearFilter: 1",
        "DDRAWHasAGP: 1",
        "HasAGPTextures: 0",
        "WBuffer: 0",
        "MaxTextureWidth: 2048",
        "MaxTextureHeight: 2048",
        "SquareTexture: 0",
        "Pow2Textures: 2",
        "MaxBlendStages: 8",
        "MaxSimultaneous: 8",
        "SeparateTextureMemory: 0",
    };
    // The log must match this list exactly, in this order and with nothing else in it.
    EXPECT_EQ(EngineLogMessages(), expected);
}

TEST_F(DeviceSetupTest, DepthFormatIsTheFirstCandidateDirect3DAccepts) {
    auto withDepth = [](std::vector<D3DFORMAT> formats, bool matchBits = false) {
        ZdDeviceProfile profile = ZdDefaultDeviceProfile();
        profile.depthFormats = std::move(formats);
        profile.depthMatchesColourBits = matchBits;
        return profile;
    };
    // Without stencil the choice prefers D32, then D24X8, then D16; with stencil D24S8, then
    // D24X4S4, then D15S1, as the cases show.
    const std::vector<D3DFORMAT> all = {D3DFMT_D16, D3DFMT_D16_LOCKABLE, D3DFMT_D24X8, D3DFMT_D24S8,
                                        D3DFMT_D32};
    struct Case {
        const char* name;
        ZdDeviceProfile profile;
        int stencil;
        D3DFORMAT display;
        D3DFORMAT expected; // UNKNOWN: none
    } cases[] = {
        {"all, no stencil", withDepth(all), 0, D3DFMT_X8R8G8B8, D3DFMT_D32},
        {"all, stencil", withDepth(all), 1, D3DFMT_X8R8G8B8, D3DFMT_D24S8},
        {"no D32", withDepth({D3DFMT_D16, D3DFMT_D24X8}), 0, D3DFMT_X8R8G8B8, D3DFMT_D24X8},
        {"only D16", withDepth({D3DFMT_D16}), 0, D3DFMT_X8R8G8B8, D3DFMT_D16},
        {"4-bit stencil", withDepth({D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24X4S4}), 1, D3DFMT_X8R8G8B8,
         D3DFMT_D24X4S4},
        {"1-bit stencil", withDepth({D3DFMT_D16, D3DFMT_D15S1}), 1, D3DFMT_X8R8G8B8, D3DFMT_D15S1},
        {"no stencil format", withDepth({D3DFMT_D16, D3DFMT_D32}), 1, D3DFMT_X8R8G8B8,
         D3DFMT_UNKNOWN},
        {"no depth format", withDepth({}), 0, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN},
        {"depth must match 16-bit colour", withDepth(all, true), 0, D3DFMT_R5G6B5, D3DFMT_D16},
        {"not a display format", withDepth(all), 0, D3DFMT_A4R4G4B4, D3DFMT_UNKNOWN},
    };
    for (const Case& c : cases) {
        zdEngine.d3d = ZdCreateDirect3DWithProfile(c.profile);
        D3DFORMAT format = D3DFMT_UNKNOWN;
        // found is 1 when a format was chosen and 0 when none was, with format left at
        // D3DFMT_UNKNOWN.
        int found = ZD_ChooseDepthFormat(0, D3DDEVTYPE_HAL, 32, c.stencil, c.display, &format);
        EXPECT_EQ(found, c.expected != D3DFMT_UNKNOWN ? 1 : 0) << c.name;
        EXPECT_EQ(format, c.expected) << c.name;
        // Each case gets its own Direct3D object, released before the next one is made.
        zdEngine.d3d->Release();
        zdEngine.d3d = nullptr;
    }
}

TEST_F(DeviceSetupTest, WindowedBackBufferTakesTheClientSize) {
    struct Case {
        D3DFORMAT desktop;
        int bits;
    } cases[] = {{D3DFMT_X8R8G8B8, 32}, {D3DFMT_R5G6B5, 16}, {D3DFMT_X1R5G5B5, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.desktop);
        // Both 16-bit desktop formats give 16 bits, X8R8G8B8 gives 32.
        ZdSetDeviceProfile(ProfileWithDesktop(c.desktop));
        window = MakeEngineWindow(200, 150, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        ZD_SetWindowHandle(window);
        ZD_InitializeEngine(10);
        ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
        ZD_InstallD3DDriver();
        // Whatever size the program asks for, the window decides.
        ASSERT_EQ(zdDriver.ZD_SetMode(640, 480, 75), 1);

        EXPECT_EQ(zdEngine.screenWidth, 200);
        EXPECT_EQ(zdEngine.screenHeight, 150);
        EXPECT_EQ(zdEngine.bitsPerPixel, c.bits);
        EXPECT_EQ(zdEngine.backBufferFormat, (int)c.desktop);
        // In windowed mode the page state is activePage 1 with pageFlag 0.
        EXPECT_EQ(zdEngine.activePage, 1);
        EXPECT_EQ(zdEngine.pageFlag, 0);
        const RECT client = {0, 0, 200, 150};
        // The present rectangles both span the whole client area.
        for (const RECT* r : {&zdEngine.presentSourceRect, &zdEngine.presentDestRect}) {
            EXPECT_EQ(r->left, client.left);
            EXPECT_EQ(r->top, client.top);
            EXPECT_EQ(r->right, client.right);
            EXPECT_EQ(r->bottom, client.bottom);
        }
        ASSERT_NE(zdEngine.backBuffer, nullptr);
        D3DSURFACE_DESC desc;
        ASSERT_EQ(zdEngine.backBuffer->GetDesc(&desc), D3D_OK);
        EXPECT_EQ(desc.Width, 200u);
        EXPECT_EQ(desc.Height, 150u);
        EXPECT_EQ(desc.Format, c.desktop);

        const D3DPRESENT_PARAMETERS& params = zdEngine.adapters[0].presentParameters;
        EXPECT_TRUE(params.Windowed);
        EXPECT_EQ(params.SwapEffect, D3DSWAPEFFECT_DISCARD);
        EXPECT_EQ(params.Flags, (DWORD)D3DPRESENTFLAG_LOCKABLE_BACKBUFFER);
        EXPECT_EQ(params.hDeviceWindow, window);
        EXPECT_TRUE(params.EnableAutoDepthStencil);
        // The default profile accepts D32, the first choice without stencil.
        EXPECT_EQ(params.AutoDepthStencilFormat, D3DFMT_D32);

        D3DVIEWPORT8 viewport;
        ASSERT_EQ(zdEngine.device->GetViewport(&viewport), D3D_OK);
        EXPECT_EQ(viewport.Width, 200u);
        EXPECT_EQ(viewport.Height, 150u);
        EXPECT_EQ(zdEngine.deviceViewport.Width, 200u);
        // The engine's current device is the one stored for adapter 0.
        EXPECT_EQ(zdEngine.device, zdEngine.adapters[0].device);
        ZD_ShutdownEngine();
    }
}

TEST_F(DeviceSetupTest, VerboseModeSettingLogsProcessingSizeAndPixelFormat) {
    Boot(ProfileWithDesktop(D3DFMT_R5G6B5));
    EnumDisplaymodes();
    ZD_InstallD3DDriver();
    zdSettings.verbose = 1;
    remove("zd.log");
    zdDriver.ZD_SetMode(640, 480, 0);
    std::vector<std::string> log = EngineLogMessages();
    // The window, not the requested 640 x 480, sets 64 x 48; 23 is R5G6B5, whose red, green and
    // blue start at bits 11, 5 and 0.
    for (const char* line : {"Hardware Vertex Processing", "ZD_SetModeD3D: W: 64 H: 48 BPP:16",
                             "Pixel Format is: 23, 11 red, 5 green, 0 blue", "Device Caps:"})
        EXPECT_NE(std::find(log.begin(), log.end(), line), log.end()) << line;
}

TEST_F(DeviceSetupTest, StencilSettingTakesAStencilFormatThatClearsTake) {
    zdSettings.stencil = 1;
    Start();
    // A stencil setting selects D24S8 for the automatic depth-stencil surface.
    EXPECT_EQ(zdEngine.adapters[0].presentParameters.AutoDepthStencilFormat, D3DFMT_D24S8);
    zdDriver.ZDGFX_SetActivePage(1);
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(zdEngine.device->GetDepthStencilSurface(&depth), D3D_OK);
    std::vector<BYTE> stencil;
    // The full clear takes the stencil with colour and depth; the viewport clear's flag 4 only
    // the stencil inside its rectangle.
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 5);
    // After the stencil is set to 5, a full screen clear brings every one of the 64 x 48 stencil
    // values back to 0.
    zdDriver.ZDGFX_ClearScreen();
    ASSERT_TRUE(ZdReadStencil(depth, &stencil));
    EXPECT_EQ(std::count(stencil.begin(), stencil.end(), 0), 64 * 48);
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 5);
    zdEngine.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.5f, 0);
    ZD_VIEWPORT viewport;
    ZD_InitViewport(&viewport, 0, 0, 9, 9, 8);
    // Flag 4 clears only the stencil, and only inside 0..9: (5, 5) becomes 0, (10, 10) keeps 5,
    // and the depth stays 0.5.
    zdDriver.ZDGFX_ClearViewportFlags(&viewport, 4);
    ASSERT_TRUE(ZdReadStencil(depth, &stencil));
    EXPECT_EQ(stencil[5 * 64 + 5], 0);
    EXPECT_EQ(stencil[10 * 64 + 10], 5);
    std::vector<float> values;
    ASSERT_TRUE(ZdReadDepth(depth, &values));
    EXPECT_NEAR(values[5 * 64 + 5], 0.5f, 1e-4f);
    depth->Release();
}

TEST_F(DeviceSetupTest, FullScreenTakesTheFirstModeOfThatSizeAfterTheSort) {
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    // Selection sort: the first pass swaps 640 x 400 to the front and moves the R5G6B5 640 x 480
    // behind the X1R5G5B5 one, which the equal area then leaves in place.
    profile.modes = {{640, 480, 60, D3DFMT_R5G6B5},
                     {640, 480, 60, D3DFMT_X1R5G5B5},
                     {640, 400, 60, D3DFMT_R5G6B5},
                     {800, 600, 60, D3DFMT_X8R8G8B8}};
    struct Case {
        int width, height;
        bool use32Bit;
        D3DFORMAT format;
    } cases[] = {
        {640, 480, false, D3DFMT_X1R5G5B5}, // the sort put it before R5G6B5
        {640, 400, false, D3DFMT_R5G6B5},
        {800, 600, true, D3DFMT_X8R8G8B8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        zdSettings.windowed = 0;
        // use32Bit decides the bit depth searched for: 800 x 600 exists only at 32 bits.
        zdSettings.use32Bit = c.use32Bit;
        Boot(profile);
        ASSERT_EQ(EnumDisplaymodes(), ZD_RENDER_D3D);
        ZD_InstallD3DDriver();
        ASSERT_EQ(zdDriver.ZD_SetMode(c.width, c.height, 0), 1);
        EXPECT_EQ(zdEngine.screenWidth, c.width);
        EXPECT_EQ(zdEngine.screenHeight, c.height);
        EXPECT_EQ(zdEngine.bitsPerPixel, c.use32Bit ? 32 : 16);
        EXPECT_EQ(zdEngine.backBufferFormat, (int)c.format);
        const D3DPRESENT_PARAMETERS& params = zdEngine.adapters[0].presentParameters;
        EXPECT_FALSE(params.Windowed);
        EXPECT_EQ(params.BackBufferCount, 1u);
        // Full screen uses flip swapping with one back buffer of the requested width.
        EXPECT_EQ(params.SwapEffect, D3DSWAPEFFECT_FLIP);
        EXPECT_EQ(params.BackBufferWidth, (UINT)c.width);
        ZD_ShutdownEngine();
    }
}

TEST_F(DeviceSetupTest, ASecondModeReleasesTheDeviceItReplaces) {
    Start();
    IDirect3DDevice8* first = zdEngine.device;
    // The extra reference keeps the first device alive after the engine drops it, so its count can
    // be read.
    first->AddRef();
    ASSERT_EQ(zdDriver.ZD_SetMode(640, 480, 0), 1);
    EXPECT_NE(zdEngine.device, first);
    EXPECT_EQ(zdEngine.adapters[0].device, zdEngine.device);
    // Only the test's own reference was left on the first device.
    EXPECT_EQ(first->Release(), 0u);
}

TEST_F(DeviceSetupTest, EveryModeSetFindsTheDevicesTextureFormatsAfresh) {
    const struct {
        ZdDeviceProfile profile;
        D3DFORMAT rgb565; // the formats RGB_565 and P_8 textures get
        D3DFORMAT p8;
    } cases[] = {
        {ZdDefaultDeviceProfile(), D3DFMT_R5G6B5, D3DFMT_P8},
        {ZdProfileWithoutFormat(D3DFMT_R5G6B5), D3DFMT_A1R5G5B5, D3DFMT_P8},
        {ZdProfileWithoutFormat(D3DFMT_P8), D3DFMT_R5G6B5, D3DFMT_A8P8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.name);
        Start(c.profile);
        const ZD_TEXTURE_FORMAT_STATE found = zdTextureFormats;
        ASSERT_GT(found.textureFormatCount, 0);
        ASSERT_GE(found.formatRGB565, 0);
        EXPECT_EQ(found.textureFormats[found.formatRGB565].d3dFormat, c.rgb565);
        ASSERT_GE(found.formatP8, 0);
        EXPECT_EQ(found.textureFormats[found.formatP8].d3dFormat, c.p8);
        ASSERT_GE(found.formatRGBA8888, 0);
        EXPECT_EQ(found.textureFormats[found.formatRGBA8888].d3dFormat, D3DFMT_A8R8G8B8);

        // What an earlier device left is not kept: the next mode starts from nothing.
        zdTextureFormats.textureFormatCount = ZD_MAX_TEXTURE_FORMATS;
        // The count and two indices are overwritten so the test can tell a rebuild from a reuse.
        zdTextureFormats.formatP8 = zdTextureFormats.formatU8V8L8 = 40;
        ASSERT_EQ(zdDriver.ZD_SetMode(640, 480, 0), 1);
        // The whole state matches byte for byte what the first device found, and formatU8V8L8 is
        // -1 again instead of the 40 written above.
        EXPECT_EQ(memcmp(&zdTextureFormats, &found, sizeof found), 0);
        EXPECT_EQ(zdTextureFormats.formatU8V8L8, -1);
        ZD_ShutdownEngine();
    }
}

TEST_F(DeviceSetupTest, RenderTargetSwitchKeepsTheDepthBufferAndClearsItsViewport) {
    Start();
    IDirect3DSurface8* depth = nullptr;
    ASSERT_EQ(zdEngine.device->GetDepthStencilSurface(&depth), D3D_OK);
    // The whole depth buffer holds 0.25 before the switch.
    ASSERT_EQ(zdEngine.device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0), D3D_OK);
    ZD_VIEWPORT viewport;
    ZD_InitViewport(&viewport, 0, 0, 31, 23, 8);
    ZD_SetViewport(&viewport);
    IDirect3DSurface8* target = nullptr;
    ASSERT_EQ(zdEngine.device->CreateRenderTarget(64, 48, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE,
                                                  TRUE, &target),
              D3D_OK);

    // Switching keeps the depth surface and clears depth to 1.0 inside the current viewport, 0..31
    // by 0..23; (63, 47) lies outside and keeps 0.25.
    ZD_SetRenderTarget(target);
    IDirect3DSurface8* current = nullptr;
    ASSERT_EQ(zdEngine.device->GetRenderTarget(&current), D3D_OK);
    EXPECT_EQ(current, target);
    current->Release();
    IDirect3DSurface8* kept = nullptr;
    ASSERT_EQ(zdEngine.device->GetDepthStencilSurface(&kept), D3D_OK);
    EXPECT_EQ(kept, depth);
    kept->Release();
    std::vector<float> values;
    ASSERT_TRUE(ZdReadDepth(depth, &values));
    EXPECT_FLOAT_EQ(values[0], 1.0f);                // inside the current viewport
    EXPECT_NEAR(values[47 * 64 + 63], 0.25f, 1e-6f); // outside it

    ZD_SetRenderTarget(nullptr); // nothing happens
    ASSERT_EQ(zdEngine.device->GetRenderTarget(&current), D3D_OK);
    EXPECT_EQ(current, target);
    current->Release();
    // The back buffer is bound again before the test's target reference is released.
    ZD_SetRenderTarget(zdEngine.backBuffer);
    target->Release();
    depth->Release();
}

TEST_F(DeviceSetupTest, ModeAndDeviceFailuresAreFatal) {
    ZdDeviceProfile noModes = ZdDefaultDeviceProfile();
    // One mode is a pixel too narrow and the other a pixel too short, so neither is kept.
    noModes.modes = {{639, 480, 60, D3DFMT_R5G6B5}, {800, 399, 60, D3DFMT_R5G6B5}};
    ZdDeviceProfile noDepth = ZdDefaultDeviceProfile();
    noDepth.depthFormats.clear();
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* box;
    } cases[] = {
        {"no modes",
         [&] {
             Boot(noModes);
             EnumDisplaymodes();
         },
         "\\[No video modes found!  Try a different bit depth or device.\\] "
         "\\[EnumDisplaymodes\\]"},
        {"no window rendering", [&] { Start(ZdProfileWithoutWindow()); },
         "\\[This video card does not support rendering to a window\\] \\[ \\]"},
        {"no such full-screen mode",
         [&] {
             zdSettings.windowed = 0;
             zdSettings.use32Bit = 1;
             Boot();
             EnumDisplaymodes();
             ZD_InstallD3DDriver();
             // No listed mode is 800 x 601.
             zdDriver.ZD_SetMode(800, 601, 0);
         },
         "\\[Could not find the video mode you requested.\\] \\[ZD_SetMode\\]"},
        {"no depth format", [&] { Start(noDepth); },
         "\\[Could find suitable depth buffer format! Please try running in 32 bit color "
         "mode\\] \\[ZD_SetMode\\]"},
        {"24-bit desktop", [&] { Start(ProfileWithDesktop(D3DFMT_R8G8B8)); },
         "\\[The desktop's colour depth is not supported. Please switch it to 16 or 32 bit "
         "color\\] \\[ZD_SetMode\\]"},
        {"no window",
         [&] {
             Boot();
             ZD_SetWindowHandle(nullptr);
             EnumDisplaymodes();
             ZD_InstallD3DDriver();
             // With no window handle, device creation fails.
             zdDriver.ZD_SetMode(640, 480, 0);
         },
         "\\[CreateDevice Failed\\] \\[ZD_SetModeD3D\\]"},
    };
    for (const Case& c : cases) {
        // Each case runs in a child process that must exit with code 1 and print a box whose text
        // matches the regex; the brackets are escaped because they are regex syntax, and exit(0)
        // makes a case that does not die fail.
        EXPECT_EXIT(
            {
                ShowFatalBoxesOnStderr();
                c.run();
                exit(0);
            },
            testing::ExitedWithCode(1), c.box)
            << c.name;
    }
}

} // namespace

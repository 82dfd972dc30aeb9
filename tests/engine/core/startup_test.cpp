// Engine start-up and shutdown on a headless main window and the software device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/core/render_state.h"
#include "engine/core/shell_services.h"
#include "engine/device/d3d_driver.h"
#include "engine/files/library_handlers.h"
#include "engine/images/mip_reduction.h"
#include "engine/math/math_table.h"
#include "engine/scene/camera.h"
#include "engine/scene/render_links.h"
#include "engine/startup.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "platform/d3d8/directx_version.h"
#include "platform/win32/headless/headless.h"
#include "zdtest/engine_fixture.h"

namespace {

class StartupTest : public EngineFixture {
  protected:
    void TearDown() override {
        EngineFixture::TearDown();
        ZdSetInstalledDirectXVersion(0);
    }
    // Starts the engine with a deferred-list capacity on a new main window.
    void Initialize(int capacity) { Boot(ZdDefaultDeviceProfile(), 64, 48, capacity); }
};

TEST_F(StartupTest, ResetsStateAndChoosesTheFirstAdapterAndHalWithoutTheShell) {
    zdEngine.screenWidth = 123;
    zdEngine.passCount[10] = 2;
    zdEngine.deviceChoice = 7;
    zdRenderState.lodFactor = 0.25f;
    zdRenderState.transformMode = 1;
    zdSettings.missingTextureFatal = 1;
    zdSettings.use32Bit = 1; // kept: the dialog's check boxes never override settings
    Initialize(4000);

    EXPECT_EQ(zdEngine.windowHandle, window);
    EXPECT_EQ(zdEngine.screenWidth, 0);
    EXPECT_EQ(zdEngine.passCount[10], 0);
    EXPECT_EQ(zdRenderState.cachedState, -1);
    EXPECT_EQ(zdRenderState.transformMode, 0);
    EXPECT_EQ(zdRenderState.vertexProcessing, -1);
    EXPECT_EQ(zdEngine.textureRectDepth, 1.0f);
    EXPECT_EQ(zdRenderState.lodFactor, 1.0f);
    EXPECT_EQ(zdRenderState.lodEnabled, 1);
    for (int i = 0; i < 16; ++i) {
        float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(zdEngine.worldTransform.m[i], identity);
        EXPECT_EQ(zdEngine.workMatrix.m[i], identity);
    }
    EXPECT_EQ(zdSettings.depthKeyMode, 1);
    EXPECT_EQ(zdSettings.useImagePalette, 1);
    EXPECT_EQ(zdSettings.missingTextureFatal, 0);
    EXPECT_EQ(zdSettings.use32Bit, 1);

    // Deferred-list arrays of the given capacity, tracked.
    EXPECT_EQ(zdEngine.deferredCapacity, 4000);
    for (int32_t* array : zdEngine.deferredArrays) EXPECT_NE(array, nullptr);
    EXPECT_NE(zdEngine.deferredFlags, nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), 5);
    EXPECT_EQ(ZD_MemBytesInUse(), 4 * (4000 * 4 + 8) + (4000 + 8));

    // The Direct3D object and the adapters; no device before a mode is set.
    ASSERT_NE(zdEngine.d3d, nullptr);
    EXPECT_EQ(zdEngine.adapters[0].d3d, zdEngine.d3d);
    EXPECT_GE(zdEngine.adapterCount, 1);
    EXPECT_GT(strlen(zdEngine.adapters[0].identifier.Description), 0u);
    EXPECT_GT(zdEngine.adapters[0].desktopMode.Width, 0u);
    EXPECT_EQ(zdEngine.device, nullptr);
    EXPECT_EQ(zdEngine.backBuffer, nullptr);

    // Without the shell's dialog, start-up builds the device list and takes the first entries.
    EXPECT_EQ(zdEngine.adapterChoice, 0);
    EXPECT_EQ(zdEngine.secondAdapterChoice, 0);
    EXPECT_EQ(zdEngine.deviceChoice, 0);
    EXPECT_EQ(zdEngine.currentAdapter, 0);
    ASSERT_EQ(zdEngine.deviceCount, 2);
    struct Device {
        const char* name;
        int type;
    } devices[] = {{"HAL", 1}, {"REF", 2}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_STREQ(zdEngine.devices[i].name, devices[i].name);
        EXPECT_STREQ(zdEngine.devices[i].about, " ");
        EXPECT_EQ(zdEngine.devices[i].deviceType, devices[i].type);
        EXPECT_EQ(zdEngine.devices[i].hardware, 1);
        EXPECT_EQ(zdEngine.devices[i].flag, 1);
        EXPECT_EQ(zdEngine.devices[i].zBuffer, 1);
    }

    // Math table filled and library handlers registered.
    EXPECT_GT(zdMath.ZD_Sqrt(4.0f), 1.99f);
    std::vector<std::string> extensions;
    for (int i = 0; i < zdLibrary.handlerCount; ++i)
        extensions.push_back(zdLibrary.handlers[i].extension);
    for (const char* ext : {".LIB", ".CHR", ".FML", ".ZBS"})
        EXPECT_NE(std::find(extensions.begin(), extensions.end(), ext), extensions.end()) << ext;
    EXPECT_TRUE(HeadlessBoxes().empty());
}

TEST_F(StartupTest, VerboseStartupLogsVersionAndDevices) {
    zdSettings.verbose = 1;
    Initialize(10);
    std::vector<std::string> expected = {
        "DirectX version 800",      "AMD 3D Now Processor not found",
        "D3D Device OK 0",          "  Device Name: HAL",
        "  Device About: ",         "  Device Is Hardware: 1",
        "  Device uses Zbuffer: 1", "D3D Device OK 1",
        "  Device Name: REF",       "  Device About: ",
        "  Device Is Hardware: 1",  "  Device uses Zbuffer: 1",
    };
    EXPECT_EQ(EngineLogMessages(), expected);
}

TEST_F(StartupTest, OldDirectXShowsABoxAndStartupGoesOn) {
    ZdSetInstalledDirectXVersion(0x0700);
    Initialize(10);
    ASSERT_EQ(HeadlessBoxes().size(), 1u);
    const HeadlessBox& box = HeadlessBoxes()[0];
    EXPECT_EQ(box.owner, window);
    EXPECT_EQ(box.text, "You need to install DirectX 8 or later before running this program.");
    EXPECT_EQ(box.caption, "DirectX 7 not installed");
    EXPECT_EQ(box.flags, (UINT)(MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND));
    EXPECT_NE(zdEngine.d3d, nullptr);
    EXPECT_EQ(zdEngine.deviceCount, 2);
}

TEST_F(StartupTest, ShutdownReleasesEverythingAndReportsLeaks) {
    zdSettings.verbose = 1;
    zdSettings.memoryVerbose = 1;
    Initialize(10);
    ZD_AddCamera(ZD_InitCamera(ZD_AllocCamera()));
    void* leaked = ZD_MALLOC(20);
    ASSERT_NE(leaked, nullptr);
    remove("zd.log");
    ZD_ShutdownEngine();
    EXPECT_EQ(zdEngine.d3d, nullptr);
    EXPECT_EQ(ZD_GetCameraList(), nullptr);
    EXPECT_FALSE(ZD_MemTrackerOn());
    // The deferred list goes with its arrays: nothing installed later makes records for it.
    EXPECT_EQ(zdEngine.deferredCapacity, 0);
    EXPECT_EQ(zdEngine.deferredFlags, nullptr);
    EXPECT_EQ(zdEngine.deferredRecords, nullptr);
    std::vector<std::string> lines = EngineLogMessages();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Shutting down D3D"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Done shutdown  D3D"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "1 memory leak(s) detected using 28 bytes"),
              lines.end());
    // A second shutdown finds nothing to do.
    remove("zd.log");
    zdSettings.verbose = 0;
    ZD_ShutdownEngine();
    EXPECT_TRUE(EngineLogMessages().empty());
    ZD_MemInit();
    ZD_InstallD3DDriver();
    EXPECT_EQ(zdEngine.deferredRecords, nullptr);
    EXPECT_EQ(ZD_MemBlockCount(), 0);
    ZD_MemShutdown();
}

TEST_F(StartupTest, RestartClearsWhatAnEarlierRunLeft) {
    Initialize(10);
    zdEngine.bilinearFilter = 1;
    // A texture table and load options, format bookkeeping and the bump maps' height mode left
    // behind; the shutdown's tracker releases the table's memory.
    ZDGFX_InitTextures(3);
    ASSERT_NE(zdTextures.textureTable, nullptr);
    ZD_SetTextureFormat(16);
    ZD_SetTextureStage(2);
    zdTextures.currentPalette[5] = 63;
    zdTextureFormats.textureFormatCount = 4;
    zdTextureFormats.formatP8 = 3;
    zdTextureFormats.formatU8V8 = 2;
    zdMipReduction.heightMode = 1;
    ZD_ShutdownEngine();
    ZD_InitializeEngine(20);
    EXPECT_EQ(zdEngine.bilinearFilter, 0);
    EXPECT_EQ(zdEngine.deferredCapacity, 20);
    EXPECT_EQ(zdEngine.windowHandle, window);
    EXPECT_EQ(zdTextures.textureTable, nullptr);
    EXPECT_EQ(zdTextures.textureCapacity, 0);
    EXPECT_EQ(zdTextures.textureFormatOption, 0);
    EXPECT_EQ(zdTextures.textureStageOption, 0);
    EXPECT_EQ(zdTextures.currentPalette[5], 0);
    EXPECT_EQ(zdTextureFormats.textureFormatCount, 0);
    EXPECT_EQ(zdTextureFormats.formatP8, -1);
    EXPECT_EQ(zdTextureFormats.formatU8V8, -1);
    EXPECT_EQ(zdMipReduction.heightMode, 0);
    // A new table starts from nothing, not from the released one.
    ZDGFX_InitTextures(2);
    EXPECT_EQ(zdTextures.textureCapacity, 2);
    ZDGFX_FreeAllTextures();
}

// A program that forgot to register the renderer or the device dialog stops at start-up and says
// which, whichever of their links is missing.
class StartupLinksDeathTest : public StartupTest {};

TEST_F(StartupLinksDeathTest, AMissingLinkStopsStartUpWithItsMessage) {
    const char* renderer = "\\[The renderer is not registered: the program must call "
                           "ZD_RegisterRenderer before it starts the engine\\.\\] "
                           "\\[ZD_InitializeEngine\\]";
    const char* dialog = "\\[No device dialog is registered: the program must register one "
                         "\\(or ZD_ChooseFirstDevice\\) before it starts the engine\\.\\] "
                         "\\[ZD_InitializeEngine\\]";
    const struct {
        const char* what;
        void (*forget)();
        const char* message;
    } cases[] = {
        {"end of scene", [] { zdDeviceLinks.endScene = nullptr; }, renderer},
        {"render methods", [] { zdDeviceLinks.initRenderMethods = nullptr; }, renderer},
        {"stream sources", [] { zdDeviceLinks.resetStreamSources = nullptr; }, renderer},
        {"entity drawing", [] { zdRenderLinks.drawEntity = nullptr; }, renderer},
        {"index sets", [] { zdRenderLinks.freeEntityTnl = nullptr; }, renderer},
        {"every renderer link",
         [] {
             zdDeviceLinks = {};
             zdRenderLinks = {};
         },
         renderer},
        {"device dialog", [] { zdShellLinks.chooseD3DDevice = nullptr; }, dialog},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ShowFatalBoxesOnStderr();
                c.forget();
                Initialize(10);
                exit(0);
            },
            testing::ExitedWithCode(1), c.message);
    }
}

// Inside a death test's child: the fatal box prints the log lines written before it, then
// itself, so that the test sees the order of the fatal path.
int PrintLogAndFatalBox(HWND window, LPCSTR text, LPCSTR caption, UINT type) {
    for (const std::string& line : EngineLogMessages()) fprintf(stderr, "%s\n", line.c_str());
    return PrintFatalBox(window, text, caption, type);
}

// A fatal error logs its message, shuts the engine down and then logs the end, whether the
// engine has started or not: before start-up, and in start-up's own link checks.
TEST_F(StartupLinksDeathTest, AFatalErrorShutsDownEvenBeforeStartUpHasFinished) {
    // A process of its own: the shutdown must not come from an engine an earlier test started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* shutdown = "\nShutting down D3D\nDone shutdown  D3D\n(.*\n)?"
                           "Shutting down Zandrel\n\\[";
    const struct {
        const char* what;
        void (*fail)();
        std::string output;
    } cases[] = {
        {"before start-up", [] { ZD_FatalError("No level", "LoadLevel"); },
         std::string("^No level LoadLevel") + shutdown + "No level\\] \\[LoadLevel\\]\n$"},
        {"in the link checks",
         [] {
             zdRenderLinks.drawEntity = nullptr;
             ZD_InitializeEngine(10);
         },
         std::string("^The renderer is not registered[^\n]* ZD_InitializeEngine") + shutdown +
             "The renderer is not registered"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EXIT(
            {
                ZdSetMessageBoxHandler(PrintLogAndFatalBox);
                remove("zd.log");
                zdSettings.verbose = 1;
                c.fail();
                exit(0);
            },
            testing::ExitedWithCode(1), c.output);
    }
}

// The device choice without a dialog rebuilds the device records and takes the first adapter and
// its first device.
TEST_F(StartupTest, TheDeviceChoiceWithoutADialogTakesTheFirstDevice) {
    Initialize(10);
    zdEngine.deviceCount = 0;
    int adapter = 5, second = 6, device = 7;
    ZD_ChooseFirstDevice(&adapter, &second, &device);
    EXPECT_EQ(adapter, 0);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(device, 0);
    EXPECT_EQ(zdEngine.deviceCount, 2);
    EXPECT_STREQ(zdEngine.devices[0].name, "HAL");
}

TEST(StartupDeathTest, StartupArraysThatCannotBeAllocatedAreFatal) {
    EXPECT_EXIT(
        {
            ShowFatalBoxesOnStderr();
            StandInMissingLinks();
            ZD_InitializeEngine(400000000);
            exit(0);
        },
        testing::ExitedWithCode(1),
        "\\[Not enough memory to start the engine.\\] \\[ZD_InitializeEngine\\]");
}

} // namespace

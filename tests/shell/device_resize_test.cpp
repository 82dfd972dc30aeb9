// The device follows the window: what a resize changes before and after the display mode is
// set, a reset to a larger and a smaller size, and a reset that fails, after which frames are
// drawn safely and presentation brings the device back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/device/draw_2d.h"
#include "engine/images/image_surface.h"
#include "engine/scene/camera.h"
#include "platform/win32/timing.h"
#include "shell/device_resize.h"
#include "shell_fixture.h"

namespace {

using namespace shell_test;
using DeviceResizeTest = ShellFixture;

// The camera is allocated, initialised, added and made current so that ResizeDevice has an aspect
// to update.
ZD_CAMERA* MakeCurrentCamera() {
    ZD_CAMERA* camera = ZD_InitCamera(ZD_AllocCamera());
    ZD_AddCamera(camera);
    zdCameraState.currentCamera = camera;
    return camera;
}

void RecordDeviceLinks() {
    // The release and restore links are replaced with recorders, so Calls() shows whether and in
    // what order the device resources were touched.
    zdDeviceLinks.releaseDeviceResources = [] { Note("release"); };
    zdDeviceLinks.restoreDeviceResources = [] { Note("restore"); };
}

TEST_F(DeviceResizeTest, NothingHappensFullScreenOrAtAZeroSize) {
    OpenMainWindow();
    StartEngine();
    ZD_CAMERA* camera = MakeCurrentCamera();
    RecordDeviceLinks();
    struct Case {
        const char* name;
        int windowed;
        int width;
        int height;
    };
    const Case cases[] = {
        {"full screen", 0, 300, 200},
        {"minimised: zero width", 1, 0, 200},
        {"zero height", 1, 300, 0},
    };
    // The size and back buffer from start-up are kept, to show that none of the cases below
    // replaces them.
    const int width = zdEngine.screenWidth, height = zdEngine.screenHeight;
    IDirect3DSurface8* backBuffer = zdEngine.backBuffer;
    for (const Case& c : cases) {
        zdSettings.windowed = (uint8_t)c.windowed;
        // The aspect is reset to 1.6 before every case, so any recompute by ResizeDevice would
        // show as a change.
        camera->aspect = 1.6f;
        ResizeDevice(c.width, c.height);
        EXPECT_EQ(zdEngine.screenWidth, width) << c.name;
        EXPECT_EQ(zdEngine.screenHeight, height) << c.name;
        EXPECT_EQ(zdEngine.backBuffer, backBuffer) << c.name;
        EXPECT_FLOAT_EQ(camera->aspect, 1.6f) << c.name;
    }
    // No release or restore ran in any case.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DeviceResizeTest, BeforeTheDisplayModeOnlyTheSizeAndTheAspectChange) {
    OpenMainWindow();
    zdSettings.windowed = 1;
    // The engine is initialised without StartEngine, so there is no device yet (checked below),
    // and only the stored size can change.
    ZD_InitializeEngine(10);
    RecordDeviceLinks();
    ResizeDevice(320, 200);
    EXPECT_EQ(zdEngine.screenWidth, 320);
    EXPECT_EQ(zdEngine.screenHeight, 200);
    EXPECT_EQ(zdEngine.device, nullptr);
    EXPECT_TRUE(Calls().empty());

    ZD_CAMERA* camera = MakeCurrentCamera();
    // With a current camera the aspect follows the new size: 300 / 200 = 1.5.
    ResizeDevice(300, 200);
    EXPECT_FLOAT_EQ(camera->aspect, 1.5f);
}

TEST_F(DeviceResizeTest, TheDeviceIsResetToTheNewSizeLargerOrSmaller) {
    OpenMainWindow();
    StartEngine();
    ZD_CAMERA* camera = MakeCurrentCamera();
    RecordDeviceLinks();
    struct Case {
        int width;
        int height;
    };
    // The cases grow, then shrink, then use an odd size, so the reset is tried in both directions.
    for (const Case c : {Case{800, 600}, Case{320, 200}, Case{33, 17}}) {
        Calls().clear();
        // Something drawn into the old back buffer must not be what the new one shows.
        zdEngine.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
        ResizeDevice(c.width, c.height);
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        // Each reset releases the device resources and then restores them, in that order, and
        // nothing else.
        EXPECT_EQ(Calls(), (std::vector<std::string>{"release", "restore"})) << size;
        ASSERT_NE(zdEngine.backBuffer, nullptr) << size;
        EXPECT_EQ(ZD_SurfaceWidth(zdEngine.backBuffer), c.width) << size;
        EXPECT_EQ(ZD_SurfaceHeight(zdEngine.backBuffer), c.height) << size;
        EXPECT_EQ(zdEngine.screenWidth, c.width) << size;
        // The stored viewport's right and bottom are inclusive, so 800 × 600 gives 799 and 599.
        EXPECT_EQ(zdEngine.currentViewport.right, c.width - 1) << size;
        EXPECT_EQ(zdEngine.currentViewport.bottom, c.height - 1) << size;
        D3DVIEWPORT8 port;
        zdEngine.device->GetViewport(&port);
        EXPECT_EQ(port.Width, (DWORD)c.width) << size;
        EXPECT_EQ(port.Height, (DWORD)c.height) << size;
        IDirect3DSurface8* target = nullptr;
        zdEngine.device->GetRenderTarget(&target);
        EXPECT_EQ(target, zdEngine.backBuffer) << size;
        if (target) target->Release();
        DWORD cull = 0;
        zdEngine.device->GetRenderState(D3DRS_CULLMODE, &cull);
        EXPECT_EQ(cull, (DWORD)D3DCULL_NONE) << size << ": the default states again";
        // The aspect is width over height, for example 800 / 600 ≈ 1.333.
        EXPECT_FLOAT_EQ(camera->aspect, (float)c.width / (float)c.height) << size;

        // A frame at the new size reaches every pixel.
        zdDriver.ZDGFX_SetActivePage(1);
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(0, 200, 0));
        zdDriver.ZDGFX_ClearScreen();
        SaveBackBuffer(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<DWORD> pixels = BackBuffer();
        ASSERT_EQ(pixels.size(), (size_t)c.width * c.height) << size;
        // Green 200 is 0xC8 in the middle byte. The top byte is masked off because the X8 format
        // leaves it unused. Checking the last pixel shows the clear reached the bottom-right
        // corner.
        EXPECT_EQ(pixels.back() & 0xFFFFFF, 0x00C800u) << size;
    }
}

TEST_F(DeviceResizeTest, AFailedResetLeavesTheDeviceLostUntilPresentationResetsIt) {
    HWND main = OpenMainWindow();
    StartEngine();
    // Verbose mode makes the reset error reach the engine log checked below.
    zdSettings.verbose = 1;
    ZdInstallFakeClock();
    // A default-pool texture nobody releases makes every reset fail.
    IDirect3DTexture8* held = nullptr;
    // A render-target texture in the default pool is kept alive, so the device cannot be reset
    // while it is held.
    ASSERT_EQ(zdEngine.device->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                             D3DPOOL_DEFAULT, &held),
              D3D_OK);
    ResizeDevice(400, 300);
    // As the window's size handling sets them around the resize.
    zdEngine.presentSourceRect = zdEngine.presentDestRect = RECT{0, 0, 400, 300};
    EXPECT_EQ(zdEngine.backBuffer, nullptr) << "the released back buffer is not kept";
    // The device stays in the lost state, waiting for a reset rather than being usable.
    EXPECT_EQ(zdEngine.device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    const std::vector<std::string> log = EngineLogMessages();
    EXPECT_NE(std::find(log.begin(), log.end(), "Error: D3DERR_INVALIDCALL"), log.end());

    // Frames go on: nothing is drawn and nothing ends the program while the device is lost.
    auto frame = [] {
        zdDriver.ZDGFX_SetActivePage(1);
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(200, 0, 0));
        zdDriver.ZDGFX_ClearScreen();
        zdDriver.ZDGFX_FillRect(1, 1, 20, 20);
        ZD_PrintText(0, 0, "FPS: %i", 60);
        zdDriver.ZDGFX_Flip();
    };
    // The frames shown so far are counted, with 0 if the window has shown none yet.
    const int shownBefore = HeadlessLastFrame(main) ? HeadlessLastFrame(main)->count : 0;
    frame();
    EXPECT_EQ(zdEngine.backBuffer, nullptr) << "still lost while the texture is held";
    // While the device is lost, a frame presents nothing, so the shown count does not move.
    EXPECT_EQ(HeadlessLastFrame(main) ? HeadlessLastFrame(main)->count : 0, shownBefore);

    // Once the texture is gone, presentation resets the device at the new size.
    held->Release();
    // With the texture released, this frame's presentation resets the device at the stored 400 ×
    // 300 size.
    frame();
    ASSERT_NE(zdEngine.backBuffer, nullptr);
    EXPECT_EQ(ZD_SurfaceWidth(zdEngine.backBuffer), 400);
    EXPECT_EQ(ZD_SurfaceHeight(zdEngine.backBuffer), 300);
    // A further frame after the reset is drawn and shown.
    frame();
    const HeadlessFrame* shown = HeadlessLastFrame(main);
    ASSERT_NE(shown, nullptr);
    EXPECT_GT(shown->count, shownBefore);
    // Red 200 is 0xC8 in the high colour byte, so the last pixel reads 0xC80000 once the mask is
    // applied.
    EXPECT_EQ(shown->pixels.back() & 0xFFFFFF, 0xC80000u);
    WriteTestPng(TestPngName("recovered"), shown->pixels, shown->width, shown->height);
    ZdRemoveFakeClock();
}

} // namespace

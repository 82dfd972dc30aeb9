// Renderer selection, and a program's first frames: start-up, renderer, windowed mode, clear,
// 2D drawing and presentation at 60 ticks a second.
#include <gtest/gtest.h>

#include "engine/core/frame_timer.h"
#include "engine/device/draw_2d.h"
#include "platform/win32/timing.h"
#include "shell/renderer_selection.h"
#include "zdtest/engine_fixture.h"

namespace {

using RendererSelectionTest = EngineFixture;

TEST_F(RendererSelectionTest, SelectingDirect3DEnumeratesAndInstallsTheDriver) {
    UseDirect3D();
    EXPECT_EQ(zdEngine.renderMode, 6);
    Boot(); // start-up clears the engine state, render mode included
    EXPECT_EQ(zdEngine.renderMode, 0);
    SelectRenderer();
    EXPECT_EQ(zdEngine.renderMode, 6);
    EXPECT_EQ(zdEngine.deviceCount, 2);
    EXPECT_NE(zdEngine.modes[0].modeIndex, -1);
    EXPECT_EQ(zdDriver.ZD_SetMode, &ZD_SetMode);
    EXPECT_EQ(zdDriver.ZDGFX_ClearScreen, &ZDGFX_ClearScreen);
    EXPECT_EQ(zdSettings.depthKeyMode, 3);
}

TEST_F(RendererSelectionTest, AnotherRendererLeavesTheTrapsInPlace) {
    Boot();
    const ZD_DRIVER_TABLE traps = zdDriver;
    zdEngine.renderMode = 3;
    SelectRenderer();
    EXPECT_EQ(zdEngine.renderMode, 3);
    EXPECT_EQ(zdDriver.ZD_SetMode, traps.ZD_SetMode);
    EXPECT_EQ(zdDriver.ZDGFX_ClearScreen, traps.ZDGFX_ClearScreen);
    EXPECT_EQ(zdSettings.depthKeyMode, 1);
}

// Spins of the frame timer move the fake clock on.
void StepClock() {
    ZdAdvanceFakeClock(1000000);
}

TEST_F(RendererSelectionTest, AProgramDrawsAndPresentsFramesAtSixtyTicks) {
    ZdInstallFakeClock();
    ZdSetFakeClockReadHook(StepClock);
    UseDirect3D();
    Boot(ZdDefaultDeviceProfile(), 160, 120);
    SelectRenderer();
    ASSERT_EQ(zdDriver.ZD_SetMode(640, 480, 0), 1);
    ZD_InitTimer(60);
    const DWORD start = GetTickCount();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_EQ(ZD_WaitTicks(), 1);
        zdDriver.ZDGFX_SetActivePage(1);
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(0, 0, 128));
        zdDriver.ZDGFX_ClearScreen();
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 0));
        zdDriver.ZDGFX_FillRect(10, 10, 19, 19);
        ZDGFX_SetTextColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
        ZD_PrintText(40, 8, "%d", frame);
        zdDriver.ZDGFX_Flip();
    }
    EXPECT_GE(GetTickCount() - start, 50u); // three ticks of 16.7 ms
    ZdSetFakeClockReadHook(nullptr);
    ZdRemoveFakeClock();

    const HeadlessFrame* shown = HeadlessLastFrame(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->count, 3);
    ASSERT_EQ(shown->width, 160);
    ASSERT_EQ(shown->height, 120);
    auto at = [&](int x, int y) { return shown->pixels[(size_t)y * 160 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(0, 0), 0x000080u);
    EXPECT_EQ(at(15, 15), 0xFFFF00u);
    EXPECT_EQ(at(20, 20), 0x000080u);
    // The digit 2 of the last frame, in white, somewhere in its cell.
    int white = 0;
    for (int y = 8; y < 16; ++y)
        for (int x = 40; x < 48; ++x) white += at(x, y) == 0xFFFFFFu;
    EXPECT_GT(white, 8);
}

} // namespace

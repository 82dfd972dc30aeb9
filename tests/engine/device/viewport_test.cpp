// Viewports: their records, the clip rectangle and the current viewport on the device.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "engine/device/draw_2d.h"
#include "engine/device/viewport.h"
#include "zdtest/engine_fixture.h"

namespace {

class ViewportTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // A 640 by 480 back buffer as page 1, so the 2D calls draw into it and WhiteBox can scan
        // it.
        Start(ZdDefaultDeviceProfile(), 640, 480);
        zdDriver.ZDGFX_SetActivePage(1);
    }
    // Clears the back buffer black, then draws white with `draw`; the box of what turned white
    // as left, top, right, bottom (all -1 when nothing did).
    std::array<int, 4> WhiteBox(const std::function<void()>& draw) {
        // The whole screen is cleared under a full-size viewport, then the viewport found on the
        // device is put back so the drawing sees the state under test.
        D3DVIEWPORT8 whole = {0, 0, 640, 480, 0, 1};
        D3DVIEWPORT8 kept;
        zdEngine.device->GetViewport(&kept);
        zdEngine.device->SetViewport(&whole);
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        zdEngine.device->SetViewport(&kept);
        zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
        draw();
        std::array<int, 4> box = {-1, -1, -1, -1};
        std::vector<DWORD> pixels = BackBuffer();
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // Scanning in row order, the first white pixel found sets the top and every later
                // one moves the bottom down; left and right take the smallest and largest column.
                if (!(pixels[(size_t)y * 640 + x] & 0xFFFFFF)) continue;
                if (box[0] < 0 || x < box[0]) box[0] = x;
                if (box[1] < 0) box[1] = y;
                box[2] = std::max(box[2], x);
                box[3] = y;
            }
        return box;
    }
};

using Box = std::array<int, 4>;

TEST_F(ViewportTest, RecordsHoldSizeCentreAndHalfSizes) {
    struct Case {
        int left, top, right, bottom;
        int hardware;
        float width, height, halfWidth, halfHeight, centreX, centreY;
    } cases[] = {
        {0, 0, 639, 479, 1, 640, 480, 320, 240, 320, 240},
        {10, 20, 29, 59, 1, 20, 40, 10, 20, 20, 40},
        {0, 0, 639, 479, 0, 640, 480, 319.8f, 239.8f, 319.8f, 239.8f},
        {5, 5, 5, 5, 1, 1, 1, 0.5f, 0.5f, 5.5f, 5.5f},
    };
    for (const Case& c : cases) {
        // The hardware flag of the selected device decides the half sizes: 1 gives exact halves, 0
        // gives them 0.2 smaller, 319.8 instead of 320.
        zdEngine.devices[zdEngine.deviceChoice].hardware = c.hardware;
        ZD_VIEWPORT v;
        ZD_InitViewport(&v, c.left, c.top, c.right, c.bottom, 8);
        EXPECT_EQ(v.left, c.left);
        EXPECT_EQ(v.top, c.top);
        EXPECT_EQ(v.right, c.right);
        EXPECT_EQ(v.bottom, c.bottom);
        EXPECT_EQ(v.userValue, 8);
        // Sizes count edges inclusively, 29 - 10 + 1 = 20, and the centre is left plus half width,
        // 10 + 10 = 20; a one-pixel viewport at 5 gives width 1 and centre 5.5.
        EXPECT_FLOAT_EQ(v.width, c.width);
        EXPECT_FLOAT_EQ(v.height, c.height);
        EXPECT_FLOAT_EQ(v.halfWidth, c.halfWidth);
        EXPECT_FLOAT_EQ(v.halfHeight, c.halfHeight);
        EXPECT_FLOAT_EQ(v.centreX, c.centreX);
        EXPECT_FLOAT_EQ(v.centreY, c.centreY);
    }
}

TEST_F(ViewportTest, InitOnlySetsTheClipAndSetMakesItCurrentOnTheDevice) {
    ZD_VIEWPORT full;
    ZD_InitViewport(&full, 0, 0, 639, 479, 8);
    ZD_SetViewport(&full);
    ZD_VIEWPORT inner;
    ZD_InitViewport(&inner, 100, 50, 299, 149, 3);
    // The 2D clip is the new viewport's rectangle; the device still clears everything.
    EXPECT_EQ(WhiteBox([] { zdDriver.ZDGFX_FillRect(0, 0, 639, 479); }), (Box{100, 50, 299, 149}));
    // Clearing still covers the whole screen, because the device viewport has not changed yet.
    EXPECT_EQ(WhiteBox([] { zdDriver.ZDGFX_ClearScreen(); }), (Box{0, 0, 639, 479}));
    D3DVIEWPORT8 device;
    zdEngine.device->GetViewport(&device);
    EXPECT_EQ(device.Width, 640u);

    ZD_SetViewport(&inner);
    EXPECT_EQ(WhiteBox([] { zdDriver.ZDGFX_ClearScreen(); }), (Box{100, 50, 299, 149}));
    zdEngine.device->GetViewport(&device);
    EXPECT_EQ(device.X, 100u);
    EXPECT_EQ(device.Y, 50u);
    EXPECT_EQ(device.Width, 200u);
    EXPECT_EQ(device.Height, 100u);
    EXPECT_EQ(device.MinZ, 0.0f);
    EXPECT_EQ(device.MaxZ, 1.0f);
    // The selected adapter's copy follows every viewport set, while the engine's own copy stays at
    // the full size.
    EXPECT_EQ(zdEngine.adapters[0].deviceViewport.Width, 200u);
    // The engine's own copy is the one taken when the device was selected.
    EXPECT_EQ(zdEngine.deviceViewport.Width, 640u);

    // A rectangle the device refuses leaves the device viewport as it was.
    ZD_VIEWPORT outside;
    ZD_InitViewport(&outside, 600, 0, 799, 99, 0);
    // 600..799 runs past the 640-pixel screen, so the device refuses it; the engine still records
    // it as current.
    ZD_SetViewport(&outside);
    EXPECT_EQ(zdEngine.currentViewport.left, 600);
    zdEngine.device->GetViewport(&device);
    EXPECT_EQ(device.X, 100u);
    EXPECT_EQ(WhiteBox([] { zdDriver.ZDGFX_ClearScreen(); }), (Box{100, 50, 299, 149}));
    SaveBackBuffer();
}

TEST_F(ViewportTest, ResizeKeepsTheUserValueAndMakesTheViewportCurrent) {
    ZD_VIEWPORT v;
    ZD_InitViewport(&v, 0, 0, 99, 99, 8);
    // Resizing keeps the user value given at init and also makes the viewport current on the
    // device and as the 2D clip.
    ZD_ResizeViewport(&v, 0, 0, 319, 239);
    EXPECT_EQ(v.userValue, 8);
    EXPECT_FLOAT_EQ(v.width, 320);
    EXPECT_EQ(zdEngine.currentViewport.right, 319);
    EXPECT_EQ(zdEngine.currentViewport.userValue, 8);
    D3DVIEWPORT8 device;
    zdEngine.device->GetViewport(&device);
    EXPECT_EQ(device.Width, 320u);
    EXPECT_EQ(device.Height, 240u);
    EXPECT_EQ(WhiteBox([] { zdDriver.ZDGFX_FillRect(0, 0, 639, 479); }), (Box{0, 0, 319, 239}));
}

} // namespace

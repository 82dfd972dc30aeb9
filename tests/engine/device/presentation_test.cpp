// Page selection, presentation with lost-device recovery, default device states and the frame
// timer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/frame_timer.h"
#include "engine/device/draw_2d.h"
#include "engine/device/presentation.h"
#include "platform/win32/timing.h"
#include "zdtest/engine_fixture.h"

namespace {

using PresentationTest = EngineFixture;

// What the device links were asked to do, in order.
std::vector<std::string> g_events;
// Each Note function is hooked into zdDeviceLinks by the tests below and appends its own name, so
// g_events records the order in which the engine called the device-resource links.
void NoteRelease() {
    g_events.push_back("release");
}
void NoteRestore() {
    g_events.push_back("restore");
}
void NoteStreams() {
    g_events.push_back("streams");
}

// The getter's result is checked with EXPECT_EQ, which records a failure but does not stop the
// test, so on failure the starting value is returned unchanged.
DWORD RenderState(D3DRENDERSTATETYPE state) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(zdEngine.device->GetRenderState(state, &value), D3D_OK);
    return value;
}

// Same pattern as RenderState, for one texture stage: a failed getter is reported and the starting
// value comes back.
DWORD StageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type) {
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(zdEngine.device->GetTextureStageState(stage, type, &value), D3D_OK);
    return value;
}

// Puts every state the defaults set to some other value.
void DisturbStates() {
    // Every value written here differs from what the defaults test expects afterwards, so each
    // check can only pass if ZD_SetDefaultRenderStates wrote that state again.
    IDirect3DDevice8* d = zdEngine.device;
    d->SetRenderState(D3DRS_DITHERENABLE, FALSE);
    d->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    d->SetRenderState(D3DRS_CLIPPING, FALSE);
    d->SetRenderState(D3DRS_LIGHTING, TRUE);
    d->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    d->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    d->SetRenderState(D3DRS_AMBIENT, 0x123456);
    d->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, 7);
    // Wrap states are consecutive enum values from D3DRS_WRAP0, so the offset cast reaches all
    // eight.
    for (int i = 0; i < 8; ++i) d->SetRenderState((D3DRENDERSTATETYPE)(D3DRS_WRAP0 + i), 3);
    for (DWORD stage = 0; stage < 8; ++stage) {
        // Reversed coordinate indices (7 for stage 0 down to 0 for stage 7) let the test see that
        // each stage gets its own index back.
        d->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 7 - stage);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
        d->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
        d->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTEXF_NONE);
        d->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTEXF_NONE);
        d->SetTextureStageState(stage, D3DTSS_MIPFILTER, D3DTEXF_NONE);
    }
    // A zero matrix with one off-diagonal 5 is neither the identity nor the expected projection,
    // so all three transforms must be rewritten.
    D3DMATRIX m = {};
    m.m[0][1] = 5.0f;
    for (D3DTRANSFORMSTATETYPE t : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
        d->SetTransform(t, &m);
}

TEST_F(PresentationTest, DefaultStatesAndMatricesReachTheDevice) {
    // The point-only profile takes away linear filtering and hardware transform and lighting, so
    // even with trilinear wanted the device must fall back to point filtering and software vertex
    // processing.
    ZdDeviceProfile pointOnly = ZdDefaultDeviceProfile();
    pointOnly.caps.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT;
    pointOnly.caps.DevCaps &= ~(DWORD)D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    struct Case {
        const char* name;
        ZdDeviceProfile profile;
        bool trilinearWanted;
        DWORD minMag, mip, softwareVertices;
    } cases[] = {
        {"trilinear", ZdDefaultDeviceProfile(), true, D3DTEXF_LINEAR, D3DTEXF_LINEAR, FALSE},
        {"bilinear", ZdDefaultDeviceProfile(), false, D3DTEXF_LINEAR, D3DTEXF_POINT, FALSE},
        {"point", pointOnly, true, D3DTEXF_POINT, D3DTEXF_POINT, TRUE},
    };
    // Each case starts and shuts down its own engine, so filter choices and vertex processing are
    // made afresh from that case's profile and setting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zdSettings.trilinear = c.trilinearWanted;
        zdDeviceLinks.resetStreamSources = NoteStreams;
        // Cleared before Start so that the only event seen is the single stream reset made while
        // the device starts.
        g_events.clear();
        Start(c.profile);
        EXPECT_EQ(g_events, std::vector<std::string>{"streams"});
        DisturbStates();
        ZD_SetDefaultRenderStates();

        EXPECT_EQ(RenderState(D3DRS_DITHERENABLE), (DWORD)TRUE);
        EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
        EXPECT_EQ(RenderState(D3DRS_CLIPPING), (DWORD)TRUE);
        EXPECT_EQ(RenderState(D3DRS_LIGHTING), (DWORD)FALSE);
        EXPECT_EQ(RenderState(D3DRS_ZENABLE), (DWORD)D3DZB_TRUE);
        EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), (DWORD)TRUE);
        EXPECT_EQ(RenderState(D3DRS_ZFUNC), (DWORD)D3DCMP_LESSEQUAL);
        EXPECT_EQ(RenderState(D3DRS_AMBIENT), 0u);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(RenderState((D3DRENDERSTATETYPE)(D3DRS_WRAP0 + i)), 0u) << i;
        // TRUE only in the point case, whose profile lacks hardware transform and lighting; both
        // default-profile cases expect FALSE.
        EXPECT_EQ(RenderState(D3DRS_SOFTWAREVERTEXPROCESSING), c.softwareVertices);
        for (DWORD stage = 0; stage < 8; ++stage) {
            EXPECT_EQ(StageState(stage, D3DTSS_TEXCOORDINDEX), stage);
            EXPECT_EQ(StageState(stage, D3DTSS_ADDRESSU), (DWORD)D3DTADDRESS_WRAP);
            EXPECT_EQ(StageState(stage, D3DTSS_ADDRESSV), (DWORD)D3DTADDRESS_WRAP);
            // Minification and magnification share one expected value; the mip filter is linear
            // only when trilinear is wanted and the caps allow linear filtering.
            EXPECT_EQ(StageState(stage, D3DTSS_MINFILTER), c.minMag) << stage;
            EXPECT_EQ(StageState(stage, D3DTSS_MAGFILTER), c.minMag) << stage;
            EXPECT_EQ(StageState(stage, D3DTSS_MIPFILTER), c.mip) << stage;
        }

        D3DMATRIX world, view, projection;
        ASSERT_EQ(zdEngine.device->GetTransform(D3DTS_WORLD, &world), D3D_OK);
        ASSERT_EQ(zdEngine.device->GetTransform(D3DTS_VIEW, &view), D3D_OK);
        ASSERT_EQ(zdEngine.device->GetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
        const float cot = 1.0f / tanf(0.5235833f);
        float expected[16] = {cot,
                              0,
                              0,
                              0,
                              0,
                              1.6f * cot,
                              0,
                              0,
                              0,
                              0,
                              1.0000152587890625f,
                              1.0f,
                              0,
                              0,
                              -10.000152587890625f,
                              0};
        // Flat index i maps to row i / 4 and column i % 4; i % 5 == 0 holds for 0, 5, 10 and 15,
        // the diagonal, which is where the identity has its ones.
        for (int i = 0; i < 16; ++i) {
            const float identity = i % 5 == 0 ? 1.0f : 0.0f;
            EXPECT_EQ(world.m[i / 4][i % 4], identity) << i;
            EXPECT_EQ(view.m[i / 4][i % 4], identity) << i;
            EXPECT_NEAR(projection.m[i / 4][i % 4], expected[i], 1e-5f) << i;
        }
        // Shutting down and clearing the trilinear flag leaves the next case, and later tests, to
        // start from a clean engine.
        ZD_ShutdownEngine();
        zdSettings.trilinear = 0;
    }
}

TEST_F(PresentationTest, FlipAlternatesThePageFlagAndPresentsTheClientArea) {
    Start();
    zdDriver.ZDGFX_SetActivePage(1);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(10, 200, 30));
    zdDriver.ZDGFX_ClearScreen();
    // Flip returns the page flag and toggles it on every call, so four presents after selecting
    // page 1 give 1, 0, 1, 0.
    for (int expected : {1, 0, 1, 0}) EXPECT_EQ(zdDriver.ZDGFX_Flip(), expected);
    const HeadlessFrame* frame = HeadlessLastFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->count, 4);
    // The presented frame is 64 by 48, the size the default Start gives the client area.
    ASSERT_EQ(frame->width, 64);
    ASSERT_EQ(frame->height, 48);
    // MakeColor(10, 200, 30) is 0x0A, 0xC8, 0x1E in hex; masking drops the top byte so only the
    // colour channels are compared.
    for (DWORD pixel : frame->pixels) ASSERT_EQ(pixel & 0xFFFFFF, 0x0AC81Eu);
}

TEST_F(PresentationTest, ActivePageSelectsTheTargetAndRestoresTheFullScreenRenderTarget) {
    // Full-screen mode, so the path that swaps the render target back and presents without
    // rectangles is the one under test.
    zdSettings.windowed = 0;
    Boot();
    EnumDisplaymodes();
    ZD_InstallD3DDriver();
    zdDriver.ZD_SetMode(640, 480, 0);
    zdDriver.ZDGFX_SetActivePage(0);
    EXPECT_EQ(zdDriver.ZDGFX_LockPage(), nullptr); // no 2D target on page 0
    IDirect3DSurface8* other = nullptr;
    ASSERT_EQ(zdEngine.device->CreateRenderTarget(640, 480, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE,
                                                  FALSE, &other),
              D3D_OK);
    IDirect3DSurface8* depth = nullptr;
    zdEngine.device->GetDepthStencilSurface(&depth);
    // Points the device at a different render target so that selecting page 1 has to put the back
    // buffer back.
    zdEngine.device->SetRenderTarget(other, depth);
    // GetDepthStencilSurface adds a reference; it is dropped once the surface is bound again.
    depth->Release();

    zdDriver.ZDGFX_SetActivePage(1);
    // 2D drawing reaches every corner of the back buffer.
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(255, 255, 255));
    zdDriver.ZDGFX_Line(0, 0, 639, 479);
    EXPECT_NE(BackBufferPixel(0, 0) & 0xFFFFFF, 0u);
    EXPECT_NE(BackBufferPixel(639, 479) & 0xFFFFFF, 0u);
    // The diagonal from (0, 0) to (639, 479) lights the two corners it ends on but not the
    // top-right one.
    EXPECT_EQ(BackBufferPixel(639, 0) & 0xFFFFFF, 0u);
    IDirect3DSurface8* current = nullptr;
    // GetRenderTarget adds a reference, released after the comparison.
    ASSERT_EQ(zdEngine.device->GetRenderTarget(&current), D3D_OK);
    EXPECT_EQ(current, zdEngine.backBuffer);
    current->Release();
    other->Release();
    // A full-screen device presents without rectangles.
    EXPECT_EQ(zdDriver.ZDGFX_Flip(), 1);
}

TEST_F(PresentationTest, FlipRecoversALostDeviceOnceItCanBeReset) {
    ZdInstallFakeClock();
    zdDeviceLinks.releaseDeviceResources = NoteRelease;
    zdDeviceLinks.restoreDeviceResources = NoteRestore;
    zdDeviceLinks.resetStreamSources = NoteStreams;
    Start();
    g_events.clear();
    zdDriver.ZDGFX_SetActivePage(1);
    zdEngine.device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    // With the argument 2, the two Flip calls in the loop below still find the device lost and the
    // third one resets it.
    ASSERT_EQ(ZdLoseDevice(zdEngine.device, 2), D3D_OK);

    // Still lost: a second's wait, then the frame goes on.
    for (int expected : {1, 0}) {
        const DWORD before = GetTickCount();
        EXPECT_EQ(zdDriver.ZDGFX_Flip(), expected);
        // The fake clock makes the one-second wait per lost Flip exact, so the difference is
        // exactly 1000 ticks.
        EXPECT_EQ(GetTickCount() - before, 1000u);
        EXPECT_TRUE(g_events.empty());
        // Drawing on the lost device does nothing and ends nothing.
        zdDriver.ZDGFX_ClearScreen();
    }
    // The page flag keeps alternating while lost, so the third Flip still returns 1.
    EXPECT_EQ(zdDriver.ZDGFX_Flip(), 1);
    // Recovery releases device resources, resets stream sources and only then restores resources.
    EXPECT_EQ(g_events, (std::vector<std::string>{"release", "streams", "restore"}));
    IDirect3DSurface8* back = nullptr;
    ASSERT_EQ(zdEngine.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    EXPECT_EQ(zdEngine.backBuffer, back);
    back->Release();
    // Cull mode was set to clockwise before the loss; seeing none again shows the defaults were
    // reapplied after the reset.
    EXPECT_EQ(RenderState(D3DRS_CULLMODE), (DWORD)D3DCULL_NONE);
    // The old back buffer is gone as 2D target; the next page selection takes the new one.
    EXPECT_EQ(zdTarget.targetSurface, nullptr);
    zdDriver.ZDGFX_SetActivePage(1);
    EXPECT_EQ(zdTarget.targetSurface, zdEngine.backBuffer);
    zdDriver.ZDGFX_SetColor(zdDriver.ZDGFX_MakeColor(0, 0, 255));
    zdDriver.ZDGFX_ClearScreen();
    const HeadlessFrame* last = HeadlessLastFrame(window);
    const int before = last ? last->count : 0; // nothing was presented while the device was lost
    // The page flag goes on from the lost frames, so this fifth Flip returns 0.
    EXPECT_EQ(zdDriver.ZDGFX_Flip(), 0);
    EXPECT_EQ(HeadlessLastFrame(window)->count, before + 1);
    EXPECT_EQ(HeadlessLastFrame(window)->pixels[0] & 0xFFFFFF, 0x0000FFu);
    ZdRemoveFakeClock();
}

TEST_F(PresentationTest, AFailedResetIsTriedAgainOnTheNextFrame) {
    ZdInstallFakeClock();
    zdDeviceLinks.releaseDeviceResources = NoteRelease;
    zdDeviceLinks.restoreDeviceResources = NoteRestore;
    Start();
    g_events.clear();
    // A default-pool surface nobody releases makes every reset fail.
    IDirect3DSurface8* held = nullptr;
    // A default-pool render target is one the engine does not know about and so cannot release
    // before resetting.
    ASSERT_EQ(zdEngine.device->CreateRenderTarget(8, 8, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE,
                                                  &held),
              D3D_OK);
    // With the argument 0 the reset is attempted on the very next Flip, where the held surface
    // makes it fail.
    ASSERT_EQ(ZdLoseDevice(zdEngine.device, 0), D3D_OK);
    const DWORD before = GetTickCount();
    EXPECT_EQ(zdDriver.ZDGFX_Flip(), 1);
    EXPECT_EQ(GetTickCount() - before, 3000u); // three attempts, a second each
    // One release per failed attempt and never a restore, because no reset succeeded.
    EXPECT_EQ(g_events, (std::vector<std::string>{"release", "release", "release"}));
    // After failed resets there is no back buffer, which the 2D calls below have to cope with.
    EXPECT_EQ(zdEngine.backBuffer, nullptr);

    // The program keeps running without a 2D target.
    zdDriver.ZDGFX_SetActivePage(1);
    EXPECT_EQ(zdDriver.ZDGFX_LockPage(), nullptr);
    // Each of these calls must return without effect rather than touch a missing target.
    zdDriver.ZDGFX_Line(0, 0, 10, 10);
    zdDriver.ZDGFX_OutText(0, 0, nullptr, "lost");
    zdDriver.ZDGFX_ClearScreen();

    // Releasing the last default-pool surface lets the next reset succeed.
    held->Release();
    g_events.clear();
    EXPECT_EQ(zdDriver.ZDGFX_Flip(), 0);
    // A single attempt now suffices: one release, then a restore once the reset succeeds.
    EXPECT_EQ(g_events, (std::vector<std::string>{"release", "restore"}));
    EXPECT_NE(zdEngine.backBuffer, nullptr);
    ZdRemoveFakeClock();
}

// The fake clock moves by `g_step` nanoseconds at every counter read.
long long g_step = 0;
// Installed as the fake clock's read hook, so every counter read, including those made by the
// timer under test, moves time forward by g_step.
void StepClock() {
    ZdAdvanceFakeClock(g_step);
}

// The frequency asserted below is 10,000,000 counts a second, so one count is 100 nanoseconds.
// Calling this also advances the clock by g_step through the read hook.
long long ClockNanoseconds() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart * 100;
}

class FrameTimerTest : public testing::Test {
  protected:
    void SetUp() override {
        ZdInstallFakeClock(5000000000ll);
        g_step = 0;
        // g_step starts at zero, so the clock stays still until a test sets a step.
        ZdSetFakeClockReadHook(StepClock);
    }
    void TearDown() override {
        // The hook is removed before the clock so no read after this point calls StepClock, and
        // the timer state is cleared for the next test.
        ZdSetFakeClockReadHook(nullptr);
        ZdRemoveFakeClock();
        zdTimer = ZD_TIMER{};
    }
};

TEST_F(FrameTimerTest, WaitsForOneWholeTickAndDropsTheFraction) {
    ZD_InitTimer(60);
    EXPECT_EQ(zdTimer.ticksPerSecond, 60);
    EXPECT_EQ(zdTimer.frequency, 10000000);
    EXPECT_NE(zdTimer.counterAvailable, 0);

    g_step = 100000; // 0.1 ms per read
    const long long start = ClockNanoseconds();
    EXPECT_EQ(ZD_WaitTicks(), 1);
    const long long firstTick = ClockNanoseconds() - start;
    // One tick at 60 a second is 1,000,000,000 / 60, about 16,666,667 ns, so the wait must cover
    // at least that.
    EXPECT_GE(firstTick, 16666667);
    // The slack of 300,000 ns covers three reads at 0.1 ms each, the overshoot of the final read
    // plus the two ClockNanoseconds calls.
    EXPECT_LT(firstTick, 16666667 + 300000);

    // 1.5 ticks later: one tick, and the half tick is lost.
    ZdAdvanceFakeClock(25000000);
    const long long before = ClockNanoseconds();
    EXPECT_EQ(ZD_WaitTicks(), 1);
    // A whole tick is already due, so the call returns at once; less than three reads' worth of
    // time passes.
    EXPECT_LT(ClockNanoseconds() - before, 300000); // no wait
    const long long again = ClockNanoseconds();
    EXPECT_EQ(ZD_WaitTicks(), 1);
    // The leftover half tick was dropped, so the next call has to wait almost a full tick rather
    // than half of one.
    EXPECT_GE(ClockNanoseconds() - again, 16666667 - 300000); // a whole tick again
}

TEST_F(FrameTimerTest, CountsEveryTickOfALongPause) {
    ZD_InitTimer(60);
    ZdAdvanceFakeClock(1000000000);
    // One second at 60 ticks a second gives 60 ticks, returned in one call instead of one at a
    // time.
    EXPECT_EQ(ZD_WaitTicks(), 60);
    ZdAdvanceFakeClock(500000000);
    // Half a second gives 30.
    EXPECT_EQ(ZD_WaitTicks(), 30);
}

TEST_F(FrameTimerTest, WithoutACounterEveryCallIsOneTick) {
    ZD_InitTimer(60);
    // Clearing the flag forces the path that does not read the counter.
    zdTimer.counterAvailable = 0;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ZD_WaitTicks(), 1);
    // A timer never started does not spin either.
    zdTimer = ZD_TIMER{};
    // g_step is zero here, so a timer that waited on the clock would never return; a default
    // ZD_TIMER has to answer 1 at once.
    EXPECT_EQ(ZD_WaitTicks(), 1);
}

} // namespace

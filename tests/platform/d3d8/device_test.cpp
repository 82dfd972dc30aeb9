// The device: reset and lost devices, clears, presentation, viewports, render targets, surface
// copies, image surfaces, scenes, reference counting and default states.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/d3d8/names.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/headless/headless.h"
#include "zdtest/soft_device.h"

namespace {

// A fixed fake window handle; the headless platform keeps the last presented frame per handle, and
// frames presented by a TestDevice with no window given are read back under this one.
HWND Window() {
    return reinterpret_cast<HWND>((uintptr_t)0x1000);
}

// Windowed present parameters with a lockable back buffer; an auto depth-stencil is requested only
// when a depth format other than D3DFMT_UNKNOWN is passed.
D3DPRESENT_PARAMETERS ParamsOf(UINT width, UINT height, D3DFORMAT depth = D3DFMT_UNKNOWN) {
    D3DPRESENT_PARAMETERS pp;
    memset(&pp, 0, sizeof pp);
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_A8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.hDeviceWindow = Window();
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = depth != D3DFMT_UNKNOWN;
    pp.AutoDepthStencilFormat = depth;
    pp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return pp;
}

// Client-size hook reporting 8 x 6 for every window, so an 8 x 6 back buffer is presented pixel
// for pixel; without a hook the tests see a 640 x 480 client area.
BOOL ClientOf8x6(HWND, int* width, int* height) {
    *width = 8;
    *height = 6;
    return TRUE;
}

// Renders pixels as text, one character each: '.' for 0, otherwise the first of red, green, blue
// with a nonzero channel, and '?' when only alpha is set; a newline ends every row of width
// pixels. 0xff00ff00 gives 'G', 0xff000000 gives '?'.
std::string Rows(const std::vector<DWORD>& p, UINT width) {
    std::string s;
    for (size_t i = 0; i < p.size(); ++i) {
        s += p[i] == 0           ? '.'
             : (p[i] & 0xff0000) ? 'R'
             : (p[i] & 0xff00)   ? 'G'
             : (p[i] & 0xff)     ? 'B'
                                 : '?';
        if ((i + 1) % width == 0) s += '\n';
    }
    return s;
}

// Reads the first texel of level 0 under a read-only lock, as one DWORD.
DWORD ManagedTexel(IDirect3DTexture8* texture) {
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY);
    DWORD v = *static_cast<DWORD*>(locked.pBits);
    texture->UnlockRect(0);
    return v;
}

} // namespace

TEST(Device, ResetKeepsManagedResourcesAndRefusesLiveDefaultOnes) {
    TestDevice t(8, 8, D3DFMT_A8R8G8B8, D3DFMT_D16);
    // A managed 1 x 1 texture whose texel must read back unchanged after the reset.
    IDirect3DTexture8* managed = t.Texture(1, 1, D3DFMT_A8R8G8B8, {{1, 2, 3, 4}});
    IDirect3DTexture8* target = nullptr;
    ASSERT_EQ(t->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                               &target),
              D3D_OK);
    // A non-default state that the reset must put back.
    t->SetRenderState(D3DRS_FOGENABLE, TRUE);
    D3DPRESENT_PARAMETERS pp = ParamsOf(16, 12, D3DFMT_D16);
    // A live default-pool render target refuses the reset, and the failed reset leaves the device
    // waiting for one.
    EXPECT_EQ(t->Reset(&pp), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    target->Release();
    // A back buffer the program still holds blocks the reset as well.
    IDirect3DSurface8* back = nullptr;
    t->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    EXPECT_EQ(t->Reset(&pp), D3DERR_INVALIDCALL);
    back->Release();
    // Succeeds once neither the render target nor the back buffer reference is held.
    ASSERT_EQ(t->Reset(&pp), D3D_OK);
    EXPECT_EQ(t->TestCooperativeLevel(), D3D_OK);
    // New back buffer size, default states back, managed texture intact.
    t->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Height, 12u);
    back->Release();
    // Preset to 1, so reading 0 shows the state was reset and not left unwritten.
    DWORD fog = 1;
    t->GetRenderState(D3DRS_FOGENABLE, &fog);
    EXPECT_EQ(fog, 0u);
    D3DVIEWPORT8 vp;
    t->GetViewport(&vp);
    // The viewport follows the new back buffer size.
    EXPECT_EQ(vp.Width, 16u);
    EXPECT_EQ(ManagedTexel(managed), 0x04030201u);
    managed->Release();
}

TEST(Device, LostDeviceSequence) {
    TestDevice t(4, 4);
    // Puts the device into the lost state.
    ASSERT_EQ(ZdLoseDevice(t.device, 2), D3D_OK);
    EXPECT_EQ(t->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    // Drawing and clearing go on quietly while lost.
    EXPECT_EQ(t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0), D3D_OK);
    EXPECT_EQ(t.Quad(0, 0, 4, 4, 0xffffffff), D3D_OK);
    EXPECT_EQ(t->TestCooperativeLevel(), D3DERR_DEVICELOST);
    D3DPRESENT_PARAMETERS pp = ParamsOf(4, 4);
    EXPECT_EQ(t->Reset(&pp), D3DERR_DEVICELOST); // not ready yet
    EXPECT_EQ(t->TestCooperativeLevel(), D3DERR_DEVICELOST);
    // After lost has been reported, every check reports not reset until a reset succeeds.
    EXPECT_EQ(t->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(t->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    // Present still reports lost while the device waits for a reset.
    EXPECT_EQ(t->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    ASSERT_EQ(t->Reset(&pp), D3D_OK);
    EXPECT_EQ(t->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(t->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A null device is refused.
    EXPECT_EQ(ZdLoseDevice(nullptr, 1), D3DERR_INVALIDCALL);
}

TEST(Device, ClearIsClippedToTheViewport) {
    TestDevice t(8, 6, D3DFMT_A8R8G8B8, D3DFMT_D24S8);
    // Whole target to 0 and depth to 1 before the viewport is set.
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Viewport covering x 2 to 6 and y 1 to 4.
    D3DVIEWPORT8 vp = {2, 1, 5, 4, 0.0f, 1.0f};
    ASSERT_EQ(t->SetViewport(&vp), D3D_OK);
    // With no rectangles the clear fills just the viewport, the R block in the expected rows.
    ASSERT_EQ(t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0), D3D_OK);
    // Each rectangle is clipped to the viewport: {0, 0, 4, 3} leaves x 2 to 3 and y 1 to 2, and
    // {6, 4, 20, 20} leaves the single pixel (6, 4).
    D3DRECT rects[2] = {{0, 0, 4, 3}, {6, 4, 20, 20}};
    ASSERT_EQ(t->Clear(2, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff00ff00, 0.25f, 0), D3D_OK);
    EXPECT_EQ(Rows(t.Pixels(), 8), "........\n"
                                   "..GGRRR.\n"
                                   "..GGRRR.\n"
                                   "..RRRRR.\n"
                                   "..RRRRG.\n"
                                   "........\n");
    IDirect3DSurface8* z = nullptr;
    t->GetDepthStencilSurface(&z);
    std::vector<float> depth;
    ZdReadDepth(z, &depth);
    z->Release();
    // Depth 0.25 where a rectangle met the viewport, 1 in the rest of the viewport and outside it.
    EXPECT_NEAR(depth[1 * 8 + 2], 0.25f, 1e-6f);
    EXPECT_NEAR(depth[1 * 8 + 4], 1.0f, 1e-6f);
    EXPECT_NEAR(depth[0], 1.0f, 1e-6f);
    // Stencil only touches the stencil bits.
    EXPECT_EQ(t->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 7), D3D_OK);
    // A depth value above 1 is refused, as is a count of one with no rectangle array.
    EXPECT_EQ(t->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.5f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->Clear(0, nullptr, 0x10, 0, 1.0f, 0), D3DERR_INVALIDCALL);

    // Without a depth buffer only depth clears are refused; without stencil bits only stencil
    // clears.
    TestDevice noDepth(4, 4, D3DFMT_A8R8G8B8);
    EXPECT_EQ(noDepth->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(noDepth->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3D_OK);
    TestDevice noStencil(4, 4, D3DFMT_A8R8G8B8, D3DFMT_D24X8);
    EXPECT_EQ(noStencil->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(noStencil->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
}

// Depth clears that write whole words where the stencil is known to hold one value, and keep
// each pixel's stencil otherwise, against a model of the buffer as depth and stencil per pixel.
TEST(Device, DepthClearsKeepTheStencil) {
    constexpr int kW = 8, kH = 6;
    // One step, applied to both the device and the model: a clear of rect (the whole viewport when
    // rect.right is 0), a new viewport, a depth-tested quad at depth z over rect, or stencil
    // testing turned on.
    struct Step {
        enum Kind { CLEAR, VIEWPORT, QUAD, STENCIL_ON } kind;
        RECT rect; // clear rectangle (empty: no rectangle), viewport or quad
        DWORD flags;
        float z;
        DWORD stencil;
    };
    constexpr RECT kAll = {0, 0, 0, 0};
    constexpr RECT kWhole = {0, 0, kW, kH};
    struct Case {
        const char* name;
        D3DFORMAT format;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"fresh buffer", D3DFMT_D24S8, {{Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.5f, 0}}},
        {"whole stencil then depth",
         D3DFMT_D24S8,
         {{Step::CLEAR, kAll, D3DCLEAR_STENCIL, 0, 7},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.25f, 0},
          {Step::CLEAR, {2, 2, 5, 4}, D3DCLEAR_ZBUFFER, 0.75f, 0}}},
        {"partial stencil then depth",
         D3DFMT_D24S8,
         {{Step::CLEAR, {1, 1, 4, 3}, D3DCLEAR_STENCIL, 0, 5},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 1.0f, 0},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.5f, 0}}},
        {"stencil clipped to a viewport",
         D3DFMT_D24S8,
         {{Step::VIEWPORT, {2, 1, 5, 4}, 0, 0, 0},
          {Step::CLEAR, kAll, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0.0f, 9},
          {Step::VIEWPORT, kWhole, 0, 0, 0},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.75f, 0}}},
        {"partial stencil of the known value, then another",
         D3DFMT_D24S8,
         {{Step::CLEAR, kAll, D3DCLEAR_STENCIL, 0, 3},
          {Step::CLEAR, {0, 0, 3, 3}, D3DCLEAR_STENCIL, 0, 3},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.5f, 0},
          {Step::CLEAR, {4, 2, 8, 6}, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 0.125f, 200},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.25f, 0},
          {Step::CLEAR, kAll, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 1.0f, 1},
          {Step::CLEAR, {1, 0, 2, 6}, D3DCLEAR_STENCIL, 0, 2},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.5f, 0}}},
        {"depth drawn and stencil tested between clears",
         D3DFMT_D24S8,
         {{Step::CLEAR, kAll, D3DCLEAR_STENCIL | D3DCLEAR_ZBUFFER, 1.0f, 4},
          {Step::QUAD, {1, 1, 5, 4}, 0, 0.25f, 0},
          {Step::CLEAR, {0, 0, 3, 2}, D3DCLEAR_ZBUFFER, 1.0f, 0},
          {Step::STENCIL_ON, kAll, 0, 0, 0},
          {Step::QUAD, {3, 2, 7, 6}, 0, 0.5f, 0},
          {Step::CLEAR, {4, 0, 8, 3}, D3DCLEAR_ZBUFFER, 0.75f, 0}}},
        {"four stencil bits beside four unused ones",
         D3DFMT_D24X4S4,
         {{Step::CLEAR, {0, 0, 4, 6}, D3DCLEAR_STENCIL, 0, 0xff},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.5f, 0},
          {Step::CLEAR, kAll, D3DCLEAR_STENCIL, 0, 6},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.25f, 0}}},
        {"one stencil bit below the depth",
         D3DFMT_D15S1,
         {{Step::CLEAR, kAll, D3DCLEAR_STENCIL, 0, 1},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.5f, 0},
          {Step::CLEAR, {2, 2, 6, 5}, D3DCLEAR_STENCIL, 0, 0},
          {Step::CLEAR, kAll, D3DCLEAR_ZBUFFER, 0.75f, 0}}},
    };
    // Adds the last cases' two depth formats to the profile their devices are created with.
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    profile.depthFormats.push_back(D3DFMT_D24X4S4);
    profile.depthFormats.push_back(D3DFMT_D15S1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDevice t(kW, kH, D3DFMT_A8R8G8B8, c.format, profile);
        // The bits each format stores, which the model keeps of every stencil value: 0xff cleared
        // on D24X4S4 reads back 15, while 200 on D24S8 stays 200.
        const BYTE stencilMask = c.format == D3DFMT_D24S8   ? 0xff
                                 : c.format == D3DFMT_D15S1 ? 1
                                                            : 15;
        // The model starts at zero depth and stencil, so a fresh buffer must read back zero
        // stencil wherever no clear reached.
        std::vector<float> depth(kW * kH, 0.0f);
        std::vector<BYTE> stencil(kW * kH, 0);
        RECT viewport = kWhole;
        // Calls f with the row-major index of each pixel of r that is also inside the current
        // viewport; an empty overlap calls it for none.
        auto each = [&](RECT r, auto&& f) {
            for (LONG y = std::max(r.top, viewport.top); y < std::min(r.bottom, viewport.bottom);
                 ++y)
                for (LONG x = std::max(r.left, viewport.left);
                     x < std::min(r.right, viewport.right); ++x)
                    f((size_t)(y * kW + x));
        };
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case Step::CLEAR: {
                const bool all = s.rect.right == 0;
                D3DRECT r = {s.rect.left, s.rect.top, s.rect.right, s.rect.bottom};
                // Clears of the whole viewport pass no rectangle; the others pass one built from
                // the step's rect.
                ASSERT_EQ(t->Clear(all ? 0 : 1, all ? nullptr : &r, s.flags, 0, s.z, s.stencil),
                          D3D_OK);
                // The model's clear touches only covered pixels and only the planes the flags
                // name, with the stencil cut to the format's bits.
                each(all ? kWhole : s.rect, [&](size_t i) {
                    if (s.flags & D3DCLEAR_ZBUFFER) depth[i] = s.z;
                    if (s.flags & D3DCLEAR_STENCIL) stencil[i] = (BYTE)(s.stencil & stencilMask);
                });
                break;
            }
            case Step::VIEWPORT: {
                viewport = s.rect;
                D3DVIEWPORT8 vp = {(DWORD)s.rect.left,
                                   (DWORD)s.rect.top,
                                   (DWORD)(s.rect.right - s.rect.left),
                                   (DWORD)(s.rect.bottom - s.rect.top),
                                   0.0f,
                                   1.0f};
                ASSERT_EQ(t->SetViewport(&vp), D3D_OK);
                break;
            }
            case Step::QUAD:
                // Depth testing on for the quad, which then writes its z wherever it passes.
                t->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
                ASSERT_EQ(t.Quad((float)s.rect.left, (float)s.rect.top, (float)s.rect.right,
                                 (float)s.rect.bottom, 0xffffffff, 0, s.z),
                          D3D_OK);
                each(s.rect, [&](size_t i) {
                    // Passes where z is no greater than the stored depth, matching the
                    // less-or-equal compare that ScenesAndDefaultStates checks as the default.
                    if (s.z <= depth[i]) depth[i] = s.z;
                });
                break;
            case Step::STENCIL_ON:
                // The model changes nothing here, so later quads must write depth as before; the
                // default stencil settings must let every pixel through.
                t->SetRenderState(D3DRS_STENCILENABLE, TRUE);
                break;
            }
        }
        IDirect3DSurface8* z = nullptr;
        ASSERT_EQ(t->GetDepthStencilSurface(&z), D3D_OK);
        std::vector<float> readDepth;
        std::vector<BYTE> readStencil;
        ASSERT_TRUE(ZdReadDepth(z, &readDepth));
        ASSERT_TRUE(ZdReadStencil(z, &readStencil));
        z->Release();
        // Stencil must match exactly; depth within 1e-4, more than one step of a 15-bit depth (1 /
        // 32767, about 3e-5).
        EXPECT_EQ(readStencil, stencil);
        for (int i = 0; i < kW * kH; ++i)
            EXPECT_NEAR(readDepth[(size_t)i], depth[(size_t)i], 1e-4f) << "pixel " << i;
    }
    TestDevice noStencil(4, 4, D3DFMT_A8R8G8B8, D3DFMT_D24X8);
    IDirect3DSurface8* z = nullptr;
    ASSERT_EQ(noStencil->GetDepthStencilSurface(&z), D3D_OK);
    std::vector<BYTE> values;
    // A depth format without stencil bits gives no stencil to read.
    EXPECT_FALSE(ZdReadStencil(z, &values));
    z->Release();
}

TEST(Device, PresentCopiesRectanglesIntoTheWindow) {
    TestDevice t(4, 2);
    // Blue everywhere, then the left half red.
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    D3DRECT left = {0, 0, 2, 2};
    t->Clear(1, &left, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    HWND window = Window();

    // Whole back buffer into a 640 x 480 client area: stretched.
    ASSERT_EQ(t->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    const HeadlessFrame* frame = HeadlessLastFrame(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->wholeClient);
    EXPECT_EQ(frame->width, 640);
    EXPECT_EQ(frame->height, 480);
    // The top-left pixel is red and pixel 639, the right end of the first row, blue.
    EXPECT_EQ(frame->pixels[0] & 0xffffff, 0xff0000u);
    EXPECT_EQ(frame->pixels[639] & 0xffffff, 0x0000ffu);

    // The right half into an 8 x 4 rectangle of another window.
    RECT src = {2, 0, 4, 2}, dst = {10, 20, 18, 24};
    HWND other = reinterpret_cast<HWND>((uintptr_t)0x3000);
    // The 2 x 2 blue right half stretched to 8 x 4 at (10, 20) in another window.
    ASSERT_EQ(t->Present(&src, &dst, other, nullptr), D3D_OK);
    frame = HeadlessLastFrame(other);
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->wholeClient);
    EXPECT_EQ(frame->dest.left, 10);
    EXPECT_EQ(frame->width, 8);
    EXPECT_EQ(frame->height, 4);
    for (DWORD p : frame->pixels) EXPECT_EQ(p & 0xffffff, 0x0000ffu);

    // A client area of the back buffer's size takes it pixel for pixel.
    ZdSetClientSizeHook(ClientOf8x6);
    TestDevice same(8, 6);
    same->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    D3DRECT dot = {3, 2, 4, 3};
    same->Clear(1, &dot, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    ASSERT_EQ(same->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ZdSetClientSizeHook(nullptr);
    frame = HeadlessLastFrame(window);
    EXPECT_EQ(frame->width, 8);
    // The red dot at (3, 2) stays one pixel; its right neighbour is green.
    EXPECT_EQ(frame->pixels[2 * 8 + 3] & 0xffffff, 0xff0000u);
    EXPECT_EQ(frame->pixels[2 * 8 + 4] & 0xffffff, 0x00ff00u);

    RECT outside = {0, 0, 5, 2}, inverted = {3, 0, 1, 2};
    // A source rectangle past the 4-pixel width, and a destination whose left is after its right,
    // are refused.
    EXPECT_EQ(t->Present(&outside, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->Present(nullptr, &inverted, nullptr, nullptr), D3DERR_INVALIDCALL);
}

TEST(Device, PresentDecodesEveryBackBufferFormat) {
    // Cleared colours that survive each format's channel widths exactly.
    struct Case {
        D3DFORMAT format;
        // cleared is the colour given to Clear, shown the colour the present must produce from it,
        // dot the colour of the single pixel at (3, 2); formats without alpha show 0xff in the top
        // byte.
        DWORD cleared, shown, dot;
    } cases[] = {
        {D3DFMT_A8R8G8B8, 0x80123456, 0x80123456, 0x7f0000ff},
        {D3DFMT_X8R8G8B8, 0x80123456, 0xff123456, 0xff0000ff},
        {D3DFMT_R5G6B5, 0xff848284, 0xff848284, 0xff0000ff},
        {D3DFMT_X1R5G5B5, 0x00848484, 0xff848484, 0xff0000ff},
    };
    HWND window = Window(), other = reinterpret_cast<HWND>((uintptr_t)0x3000);
    for (const Case& c : cases) {
        SCOPED_TRACE(ZdFormatText(c.format));
        ZdSetClientSizeHook(ClientOf8x6);
        // An 8 x 6 back buffer of the case's format, presented pixel for pixel through the hook.
        TestDevice t(8, 6, c.format);
        ASSERT_EQ(t->Clear(0, nullptr, D3DCLEAR_TARGET, c.cleared, 1.0f, 0), D3D_OK);
        D3DRECT dot = {3, 2, 4, 3};
        t->Clear(1, &dot, D3DCLEAR_TARGET, c.dot, 1.0f, 0);
        ASSERT_EQ(t->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        ZdSetClientSizeHook(nullptr);
        const HeadlessFrame* frame = HeadlessLastFrame(window);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->pixels.size(), 48u);
        // Each of the 48 pixels must be the decoded clear colour except index 2 * 8 + 3 = 19, the
        // dot.
        for (int i = 0; i < 48; ++i)
            EXPECT_EQ(frame->pixels[(size_t)i], i == 2 * 8 + 3 ? c.dot : c.shown) << "pixel " << i;

        // Parts of the buffer shown stretched, at their own width with rows doubled, and
        // squeezed: the dot (3, 2) covers the listed destination pixels, which a squeeze
        // averages with the cleared colour around the dot.
        struct Shown {
            RECT src;
            int width, height;
            std::vector<int> dot;
            bool averaged = false;
        } shown[] = {
            {{2, 1, 6, 5}, 8, 8, {2 * 8 + 2, 2 * 8 + 3, 3 * 8 + 2, 3 * 8 + 3}},
            {{2, 1, 6, 5}, 4, 8, {2 * 4 + 1, 3 * 4 + 1}},
            {{0, 0, 8, 6}, 8, 4, {8 + 3}, true},
            {{3, 2, 4, 3}, 1, 1, {0}},
        };
        // Worked dots: source {2, 1, 6, 5} is 4 x 4 with the dot at (1, 1); at 8 x 8 each source
        // pixel becomes 2 x 2, destination (2..3, 2..3); at 4 x 8 columns stay and rows double,
        // giving (1, 2..3). The whole 8 x 6 squeezed to 8 x 4 puts source row 2 into row 1,
        // blended with its neighbours; the 1 x 1 source is the dot alone.
        for (const Shown& part : shown) {
            // Each part is drawn at (5, 5) in the other window, at the size the case gives.
            RECT dst = {5, 5, 5 + part.width, 5 + part.height};
            ASSERT_EQ(t->Present(&part.src, &dst, other, nullptr), D3D_OK);
            frame = HeadlessLastFrame(other);
            ASSERT_NE(frame, nullptr);
            ASSERT_EQ(frame->pixels.size(), (size_t)(part.width * part.height));
            for (int i = 0; i < part.width * part.height; ++i) {
                const bool onDot = std::count(part.dot.begin(), part.dot.end(), i) > 0;
                // A squeezed dot pixel is a blend, so it must differ from both plain colours.
                if (onDot && part.averaged) {
                    EXPECT_NE(frame->pixels[(size_t)i], c.shown) << "pixel " << i;
                    EXPECT_NE(frame->pixels[(size_t)i], c.dot) << "pixel " << i;
                    continue;
                }
                EXPECT_EQ(frame->pixels[(size_t)i], onDot ? c.dot : c.shown)
                    << part.width << " x " << part.height << " pixel " << i;
            }
        }
    }
}

// A back buffer squeezed into a smaller rectangle (the editors' view below their control bars)
// loses no row or column: each shown pixel averages the pixels it covers, so a diagonal line one
// pixel wide still crosses every row and column, as bright as the squeeze allows, and the frame
// keeps the line's whole light.
TEST(Device, PresentSqueezesWithoutLosingRowsOrColumns) {
    constexpr int kSide = 64;
    TestDevice t(kSide, kSide);
    // A one-pixel green diagonal on black, drawn with one clear per pixel.
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    for (LONG i = 0; i < kSide; ++i) {
        D3DRECT dot = {i, i, i + 1, i + 1};
        t->Clear(1, &dot, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    }
    const HWND other = reinterpret_cast<HWND>((uintptr_t)0x3000);
    const RECT whole = {0, 0, kSide, kSide};
    struct Case {
        int width, height;
    } cases[] = {{64, 56}, {50, 64}, {45, 40}, {64, 16}, {17, 23}};
    // Sizes that squeeze one side, the other, both, one side to a quarter, and both to odd sizes.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const RECT dst = {3, 4, 3 + c.width, 4 + c.height};
        ASSERT_EQ(t->Present(&whole, &dst, other, nullptr), D3D_OK);
        const HeadlessFrame* frame = HeadlessLastFrame(other);
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->pixels.size(), (size_t)(c.width * c.height));
        std::vector<int> columns(c.width), rows(c.height);
        double light = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const DWORD p = frame->pixels[(size_t)(y * c.width + x)];
                const int green = (int)(p >> 8 & 255);
                // Only green may vary: red and blue are zero and alpha 0xff.
                EXPECT_EQ(p & 0xff0000ff, 0xff000000)
                    << "only green is blended in, at " << x << ", " << y;
                // Records the brightest green in each column and row, and the sum of green over
                // the frame.
                columns[(size_t)x] = std::max(columns[(size_t)x], green);
                rows[(size_t)y] = std::max(rows[(size_t)y], green);
                light += green;
            }
        // Each shown pixel covers `area` source pixels; where the line crosses it, it gives the
        // pixel at least half a source pixel's worth of them.
        const double area = (double)(kSide * kSide) / (c.width * c.height);
        // A column or row is dim when its brightest pixel is under half a source pixel's share:
        // for 17 x 23, area = 4096 / 391 ≈ 10.5 and the limit 255 / 10.5 / 2 ≈ 12.
        const auto dim = [&](int green) { return green < 255 / area / 2; };
        EXPECT_EQ(std::count_if(columns.begin(), columns.end(), dim), 0)
            << "columns without the line";
        EXPECT_EQ(std::count_if(rows.begin(), rows.end(), dim), 0) << "rows without the line";
        // Summed green times area must give the line's 64 pixels at 255 each, within 2 %.
        EXPECT_NEAR(light * area, 255.0 * kSide, 255.0 * kSide * 0.02) << "the line's light";
    }
}

TEST(Device, FullScreenPresentTakesNoRectangles) {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = ParamsOf(640, 480);
    // Full screen with a flip swap chain.
    pp.Windowed = FALSE;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.SwapEffect = D3DSWAPEFFECT_FLIP;
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
    RECT r = {0, 0, 10, 10};
    // The full-screen present refuses a source rectangle; the plain one goes through.
    EXPECT_EQ(device->Present(&r, nullptr, nullptr, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    D3DDISPLAYMODE mode;
    device->GetDisplayMode(&mode);
    // The display mode takes the back buffer's width.
    EXPECT_EQ(mode.Width, 640u);
    device->Release();
    d3d->Release();
}

TEST(Device, ViewportsStayInsideTheTarget) {
    TestDevice t(8, 6);
    struct Case {
        D3DVIEWPORT8 vp;
        HRESULT expected;
    } cases[] = {
        {{0, 0, 8, 6, 0.0f, 1.0f}, D3D_OK},
        {{2, 2, 6, 4, 0.0f, 1.0f}, D3D_OK},
        {{2, 2, 7, 4, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0, 5, 1, 2, 0.0f, 1.0f}, D3DERR_INVALIDCALL},
        {{0, 0, 8, 6, 0.0f, 1.5f}, D3DERR_INVALIDCALL},
        {{0xffffffff, 0, 2, 2, 0, 1}, D3DERR_INVALIDCALL},
    };
    // {2, 2, 6, 4} ends exactly at 8 x 6; {2, 2, 7, 4} reaches x 9 and {0, 5, 1, 2} reaches y 7;
    // MaxZ 1.5 is above 1; X = 0xffffffff plus Width 2 wraps to 1 in DWORD arithmetic and is
    // refused all the same.
    for (const Case& c : cases)
        EXPECT_EQ(t->SetViewport(&c.vp), c.expected) << c.vp.X << "," << c.vp.Width;
    // The refused viewports left the last good one: a clear fills x 2 to 7, y 2 to 5.
    ASSERT_EQ(t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0), D3D_OK);
    // Only {2, 2, 6, 4} is filled red; every other pixel must still read 0.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(t.Pixel(x, y), x >= 2 && y >= 2 ? 0xffff0000u : 0u) << x << "," << y;
}

TEST(Device, RenderTargetTextures) {
    TestDevice t(8, 8, D3DFMT_X8R8G8B8, D3DFMT_D16);
    IDirect3DTexture8* target = nullptr;
    // Render-target textures are refused in the managed pool and accepted in the default one.
    EXPECT_EQ(
        t->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &target),
        D3DERR_INVALIDCALL);
    ASSERT_EQ(
        t->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target),
        D3D_OK);
    IDirect3DSurface8 *level = nullptr, *back = nullptr, *depth = nullptr, *small = nullptr;
    target->GetSurfaceLevel(0, &level);
    t->GetRenderTarget(&back);
    t->GetDepthStencilSurface(&depth);
    ASSERT_EQ(t->CreateDepthStencilSurface(2, 2, D3DFMT_D16, D3DMULTISAMPLE_NONE, &small), D3D_OK);
    EXPECT_EQ(t->SetRenderTarget(level, small), D3DERR_INVALIDCALL); // depth smaller than target
    // A depth-stencil surface cannot be the colour target.
    EXPECT_EQ(t->SetRenderTarget(depth, nullptr), D3DERR_INVALIDCALL);
    // The texture level as target, with no depth surface.
    ASSERT_EQ(t->SetRenderTarget(level, nullptr), D3D_OK);
    D3DVIEWPORT8 vp;
    t->GetViewport(&vp);
    // The viewport follows the 4 x 4 target.
    EXPECT_EQ(vp.Width, 4u);
    IDirect3DSurface8* none = back;
    // Preset to a non-null pointer, so NOTFOUND with null written shows that no depth surface is
    // bound.
    EXPECT_EQ(t->GetDepthStencilSurface(&none), D3DERR_NOTFOUND);
    EXPECT_EQ(none, nullptr);
    // Clears the target only, since no depth surface is bound now.
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    // Back to the back buffer, then sample what was drawn.
    ASSERT_EQ(t->SetRenderTarget(back, depth), D3D_OK);
    t->SetTexture(0, target);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // A full-target quad sampling the 4 x 4 texture, which was cleared green everywhere, so every
    // sampled texel is green.
    t.Quad(0, 0, 8, 8, 0xffffffff);
    EXPECT_EQ(t.Pixel(5, 5), 0xff00ff00u);
    t->SetTexture(0, nullptr);
    level->Release();
    back->Release();
    depth->Release();
    small->Release();
    target->Release();
}

TEST(Device, CopyRectsChecksEveryRectangle) {
    TestDevice t(8, 4);
    IDirect3DSurface8 *src = nullptr, *dst = nullptr, *other = nullptr;
    ASSERT_EQ(t->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &src), D3D_OK);
    ASSERT_EQ(t->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &dst), D3D_OK);
    ASSERT_EQ(t->CreateImageSurface(4, 4, D3DFMT_R5G6B5, &other), D3D_OK);
    D3DLOCKED_RECT locked;
    src->LockRect(&locked, nullptr, 0);
    // Pixel i holds 0xff000000 | i with i = y * 4 + x, so a copied value tells where it came from.
    for (int i = 0; i < 16; ++i) static_cast<DWORD*>(locked.pBits)[i] = 0xff000000 | i;
    src->UnlockRect();
    RECT r = {1, 1, 3, 2};
    POINT p = {2, 3};
    // Source x 1 to 2 of row 1 (values 5 and 6) go to destination (2, 3) and (3, 3).
    ASSERT_EQ(t->CopyRects(src, &r, 1, dst, &p), D3D_OK);
    std::vector<DWORD> pixels;
    ZdReadSurface(dst, &pixels);
    EXPECT_EQ(pixels[3 * 4 + 2], 0xff000005u);
    EXPECT_EQ(pixels[3 * 4 + 3], 0xff000006u);
    // Destination pixels outside the copy keep the new surface's zero.
    EXPECT_EQ(pixels[3 * 4 + 1], 0u);
    POINT off = {3, 3};
    // At (3, 3) the 2-wide rectangle would reach x 4 of a 4-wide surface.
    EXPECT_EQ(t->CopyRects(src, &r, 1, dst, &off), D3DERR_INVALIDCALL);
    RECT outside = {2, 2, 5, 3};
    // A right edge of 5 is past the source.
    EXPECT_EQ(t->CopyRects(src, &outside, 1, dst, nullptr), D3DERR_INVALIDCALL);
    // Surfaces of different formats are refused, and so is copying a surface onto itself.
    EXPECT_EQ(t->CopyRects(src, nullptr, 0, other, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CopyRects(src, nullptr, 0, src, nullptr), D3DERR_INVALIDCALL);
    // Copies out of the back buffer see what was drawn before them.
    IDirect3DSurface8* back = nullptr;
    t->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    t->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff123456, 1.0f, 0);
    RECT corner = {0, 0, 4, 4};
    // With no destination points given, pixel 0 must show the clear made just before the copy.
    ASSERT_EQ(t->CopyRects(back, &corner, 1, dst, nullptr), D3D_OK);
    ZdReadSurface(dst, &pixels);
    EXPECT_EQ(pixels[0], 0xff123456u);
    back->Release();
    src->Release();
    dst->Release();
    other->Release();
}

TEST(Device, SurfacesAndTextures) {
    TestDevice t(4, 4);
    IDirect3DSurface8* image = nullptr;
    // Image surfaces go to the system-memory pool; P8 is accepted.
    ASSERT_EQ(t->CreateImageSurface(3, 5, D3DFMT_P8, &image), D3D_OK);
    D3DSURFACE_DESC desc;
    image->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_SYSTEMMEM);
    EXPECT_EQ(desc.Format, D3DFMT_P8);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(image->LockRect(&locked, nullptr, 0), D3D_OK);
    // At least one byte per pixel of the 3-wide row.
    EXPECT_GE(locked.Pitch, 3);
    image->UnlockRect();
    image->Release();
    // Depth formats and zero width are refused for image surfaces.
    EXPECT_EQ(t->CreateImageSurface(4, 4, D3DFMT_D16, &image), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CreateImageSurface(0, 4, D3DFMT_R5G6B5, &image), D3DERR_INVALIDCALL);

    IDirect3DTexture8* texture = nullptr;
    // Refused: 4096 wide, five levels where 8 x 8 has four (8, 4, 2, 1), and the format Q8W8V8U8.
    EXPECT_EQ(t->CreateTexture(4096, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CreateTexture(8, 8, 5, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(t->CreateTexture(8, 8, 1, 0, D3DFMT_Q8W8V8U8, D3DPOOL_MANAGED, &texture),
              D3DERR_INVALIDCALL);
    ASSERT_EQ(t->CreateTexture(12, 6, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 4u); // 12x6, 6x3, 3x1, 1x1
    // Level surfaces count with their texture.
    IDirect3DSurface8* level = nullptr;
    texture->GetSurfaceLevel(1, &level);
    // The level surface holds a reference on its texture: the caller's 1 plus the level's 1, and
    // this AddRef makes 3.
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    IDirect3DTexture8* container = nullptr;
    // GetContainer returns the owning texture with a reference of its own, released next.
    ASSERT_EQ(level->GetContainer(IID_IDirect3DTexture8, (void**)&container), D3D_OK);
    EXPECT_EQ(container, texture);
    container->Release();
    level->Release();
    // Zero once the level has gone.
    EXPECT_EQ(texture->Release(), 0u);

    // Default-pool textures are not lockable.
    ASSERT_EQ(t->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                               &texture),
              D3D_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

TEST(Device, ResourcesKeepTheDeviceAlive) {
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp = ParamsOf(4, 4);
    IDirect3DDevice8* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, Window(), D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                &pp, &device),
              D3D_OK);
    IDirect3DTexture8* texture = nullptr;
    device->CreateTexture(4, 4, 1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &texture);
    // Bound to stage 0 before the device's last public reference goes.
    device->SetTexture(0, texture);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    // The device's count is 0 while the texture and back buffer still hold references.
    EXPECT_EQ(device->Release(), 0u);
    // Both still work; the device goes with the last of them.
    IDirect3DDevice8* owner = nullptr;
    // The texture still reaches its device, and the back buffer still answers.
    ASSERT_EQ(texture->GetDevice(&owner), D3D_OK);
    owner->Release();
    D3DSURFACE_DESC desc;
    EXPECT_EQ(back->GetDesc(&desc), D3D_OK);
    // Zero: the stage-0 binding holds no reference once the device's own count has gone to zero.
    EXPECT_EQ(texture->Release(), 0u);
    EXPECT_EQ(back->Release(), 0u);
    // The Direct3D object is released last.
    EXPECT_EQ(d3d->Release(), 0u);
}

TEST(Device, ScenesAndDefaultStates) {
    TestDevice t(4, 4, D3DFMT_A8R8G8B8, D3DFMT_D16);
    // EndScene without BeginScene, and a BeginScene inside a scene, are refused.
    EXPECT_EQ(t->EndScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->BeginScene(), D3D_OK);
    EXPECT_EQ(t->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->EndScene(), D3D_OK);
    struct Case {
        D3DRENDERSTATETYPE state;
        DWORD value;
    } states[] = {
        {D3DRS_ZENABLE, D3DZB_TRUE},      {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRS_SRCBLEND, D3DBLEND_ONE},   {D3DRS_DESTBLEND, D3DBLEND_ZERO},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_TEXTUREFACTOR, 0xffffffff},
        {D3DRS_COLORWRITEENABLE, 0xf},    {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
    };
    // Default render states of a fresh device with a depth buffer.
    for (const Case& c : states) {
        DWORD v = 0;
        ASSERT_EQ(t->GetRenderState(c.state, &v), D3D_OK);
        EXPECT_EQ(v, c.value) << ZdRenderStateName(c.state);
    }
    DWORD v = 0;
    // Stage 0 modulates, stage 1 is disabled, and stage 3's texture-coordinate index defaults to
    // 3.
    t->GetTextureStageState(0, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, (DWORD)D3DTOP_MODULATE);
    t->GetTextureStageState(1, D3DTSS_COLOROP, &v);
    EXPECT_EQ(v, (DWORD)D3DTOP_DISABLE);
    t->GetTextureStageState(3, D3DTSS_TEXCOORDINDEX, &v);
    EXPECT_EQ(v, 3u);
    // Render state 300 and stage 8 are out of range.
    EXPECT_EQ(t->SetRenderState((D3DRENDERSTATETYPE)300, 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(t->SetTextureStageState(8, D3DTSS_COLOROP, 1), D3DERR_INVALIDCALL);
    // Untransformed vertices go through the vertex stage with the transforms kept for it: a
    // projection that doubles x stretches a strip of x -0.5 to 0 over the left half.
    D3DMATRIX m;
    memset(&m, 0, sizeof m);
    m._11 = 2;
    m._22 = m._33 = m._44 = 1;
    ASSERT_EQ(t->SetTransform(D3DTS_PROJECTION, &m), D3D_OK);
    // Transform type 5 is refused.
    EXPECT_EQ(t->SetTransform((D3DTRANSFORMSTATETYPE)5, &m), D3DERR_INVALIDCALL);
    // Layout for D3DFVF_XYZ | D3DFVF_DIFFUSE: position, then colour.
    struct Untransformed {
        float x, y, z;
        DWORD colour;
    } strip[4] = {{-0.5f, 1, 0.5f, 0xff00ff00},
                  {0, 1, 0.5f, 0xff00ff00},
                  {-0.5f, -1, 0.5f, 0xff00ff00},
                  {0, -1, 0.5f, 0xff00ff00}};
    t->SetRenderState(D3DRS_LIGHTING, FALSE);
    t->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    t->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    t->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    t->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    // The doubled projection maps x -0.5 to 0 onto -1 to 0, the left half: pixels 0 and 1 of row 1
    // on the 4-wide target are green, 2 and 3 black.
    ASSERT_EQ(t->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof strip[0]), D3D_OK);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(t.Pixel(x, 1), x < 2 ? 0xff00ff00u : 0xff000000u) << x;
    // Pretransformed positions with a normal are refused as a vertex format.
    EXPECT_EQ(t->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_NORMAL), D3DERR_INVALIDCALL);
}

// The software device: creation, lifetime, reset and lost devices, presentation, surfaces and
// textures, render targets, viewports and clears.
#include "platform/d3d8/device.h"

#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>

#include "platform/d3d8/direct3d.h"
#include "platform/d3d8/pipeline/52_pixel_stages.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/recording.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/present.h"
#include "platform/win32/window.h"

namespace {

// The largest width or height accepted for back buffers, render targets, depth surfaces and image
// surfaces; Present also caps the destination area at this value squared.
constexpr UINT kMaxSurfaceSize = 8192;

// The window layer's client rectangle; 640 x 480 for a handle it does not know.
BOOL DefaultClientSize(HWND window, int* width, int* height) {
    RECT client;
    // A null handle or a failed query falls through to the fallback size, and both paths report
    // success, so ZdClientSize keeps whatever this writes.
    if (window && GetClientRect(window, &client)) {
        *width = client.right - client.left;
        *height = client.bottom - client.top;
        return TRUE;
    }
    *width = 640;
    *height = 480;
    return TRUE;
}

// ZdClientSize calls through this pointer, and ZdSetClientSizeHook puts the default back when
// given null, so the pointer is never null.
ZdClientSizeHook g_clientSize = DefaultClientSize;
// Zero means not set; ZdRasterThreads then falls back to the environment or to the hardware count.
int g_rasterThreads = 0;

// True for 1, 2, 4, 8, ...
bool IsPow2(UINT v) {
    // v & (v - 1) clears the lowest set bit, so only a single-bit value gives zero. For example, 8
    // & 7 is 0 but 6 & 5 is 4; zero itself is excluded by the first test.
    return v != 0 && (v & (v - 1)) == 0;
}

// A source row or column of a presented pixel and its share of it.
struct PresentTap {
    // An absolute row or column index, already offset by AxisTaps' `first`.
    int source;
    uint32_t weight; // in 256ths; the taps of one pixel add up to 256
};

// A weighted sum of pixels of four 8-bit channels, two channels to a word: a weight is at most
// 256 and a pixel's weights add up to 256, so no channel's sum leaves its 16 bits.
struct PackedSum {
    // rb holds red and blue in its two 16-bit halves, and ag holds green and alpha after shifting
    // them down by 8. The largest channel sum is 255 * 256 = 65280, which fits in 16 bits.
    uint32_t rb = 0, ag = 0;
    void Add(DWORD p, uint32_t weight) {
        // Masking leaves two 8-bit channels 16 bits apart, and a weight of at most 256 keeps each
        // product inside its own half.
        rb += (p & 0x00FF00FFu) * weight;
        ag += (p >> 8 & 0x00FF00FFu) * weight;
    }
    // The sum rounded to the nearest, as a pixel.
    DWORD Pixel() const {
        // Adding 0x80 to each half rounds before the divide by 256. The rb halves shift down into
        // their bytes, while the ag halves already sit in the high bytes because ag was summed
        // shifted down. For example, a channel of 255 at weight 128 plus 0 at weight 128 gives
        // 32640, then 32768 after rounding, then 128.
        return ((rb + 0x00800080u) >> 8 & 0x00FF00FFu) | ((ag + 0x00800080u) & 0xFF00FF00u);
    }
};

// The taps of each of `d` destination pixels along one axis of `s` source pixels from `first`:
// those of pixel i are taps[start[i]] .. taps[start[i + 1] - 1]. Squeezed, a pixel averages the
// source pixels it covers, each by how much of it it covers, so that no source row or column is
// lost (a dropped row breaks a one-pixel line into dashes); kept or stretched, it takes the
// source pixel whose centre is nearest.
void AxisTaps(int first, int s, int d, std::vector<int>* start, std::vector<PresentTap>* taps) {
    // Starting with 0 gives d + 1 entries, so pixel i's range is always start[i] .. start[i + 1].
    start->assign(1, 0);
    taps->clear();
    for (int i = 0; i < d; ++i) {
        if (s <= d) {
            // Picks the source pixel under the centre of destination pixel i, floor((2i + 1) * s /
            // 2d), in 64-bit so the products cannot overflow. For s = 3 and d = 6 the pixels take
            // sources 0, 0, 1, 1, 2, 2.
            taps->push_back({first + (int)(((int64_t)2 * i + 1) * s / (2 * (int64_t)d)), 256});
        } else {
            // from and to are pixel i's edges in source units. With s = 5 and d = 2, pixel 0 spans
            // 0 .. 2.5 and pixel 1 spans 2.5 .. 5.
            const double from = (double)i * s / d, to = (double)(i + 1) * s / d;
            const double width = to - from;
            const size_t own = taps->size();
            uint32_t total = 0;
            // Starts at the source pixel holding `from` and stops at the first one wholly past
            // `to`; the k < s test keeps rounding at the far end inside the axis.
            for (int k = (int)from; k < s && k < to; ++k) {
                const double cover = std::min(to, (double)k + 1) - std::max(from, (double)k);
                // The share is rounded to 256ths. For pixel 0 of s = 5, d = 2, sources 0 and 1
                // each cover 1 / 2.5 and get 102, and source 2 covers 0.5 and gets 51, for a total
                // of 255.
                const uint32_t weight = (uint32_t)(cover / width * 256.0 + 0.5);
                // A source pixel that only touches an edge, or whose share rounds to nothing, adds
                // no tap.
                if (cover <= 0 || weight == 0) continue;
                taps->push_back({first + k, weight});
                total += weight;
            }
            // The largest tap takes what rounding left over, so that the weights add up to 256.
            auto largest = std::max_element(
                taps->begin() + (long)own, taps->end(),
                [](const PresentTap& a, const PresentTap& b) { return a.weight < b.weight; });
            // In the s = 5 example the first of the equal largest taps (source 0) becomes 103, so
            // the taps become 103 + 102 + 51 = 256.
            largest->weight = largest->weight + 256 - total;
        }
        start->push_back((int)taps->size());
    }
}

} // namespace

// Passing null restores the window layer's default.
void ZdSetClientSizeHook(ZdClientSizeHook hook) {
    g_clientSize = hook ? hook : DefaultClientSize;
}

void ZdClientSize(HWND window, int* width, int* height) {
    *width = *height = 0;
    if (!g_clientSize(window, width, height)) *width = *height = 0;
    if (*width < 0) *width = 0;
    if (*height < 0) *height = 0;
}

void ZdSetRasterThreads(int threads) {
    // A negative count is stored as 0, which means not set.
    g_rasterThreads = threads < 0 ? 0 : threads;
}

int ZdRasterThreads() {
    // An explicit ZdSetRasterThreads value wins over the environment and the hardware count.
    if (g_rasterThreads > 0) return g_rasterThreads;
    // Asked once: every draw reads it.
    static const int kDefault = [] {
        // A function-local static is initialised once (thread-safely in C++11), so later changes
        // to the environment variable are not seen. A non-positive parse result falls back to the
        // hardware thread count.
        const int chosen = ZdParseThreadCount(getenv("ZD_RASTER_THREADS"));
        return chosen > 0 ? chosen : ZdHardwareThreads();
    }();
    return kDefault;
}

// ---- Creation and lifetime ----

SoftDevice::SoftDevice(SoftDirect3D* d3d, const ZdDeviceProfile& profile, UINT adapter,
                       D3DDEVTYPE type, HWND focus, DWORD flags)
    : d3d_(d3d), profile_(profile) {
    // The device holds this reference for its whole life; the destructor releases it.
    d3d_->AddRef();
    caps_ = profile.caps;
    caps_.DeviceType = type;
    caps_.AdapterOrdinal = adapter;
    // Keeps the focus window that CheckPresentParameters and Present fall back to when no device
    // window is given.
    creation_ = {adapter, type, focus, flags};
    // Stays zeroed until Create or Reset copies in checked parameters.
    memset(&params_, 0, sizeof params_);
    for (int i = 0; i < 256; ++i) {
        // Identity gamma ramp: i * 257 spreads 0..255 over 0..65535, since 255 * 257 = 65535.
        gamma_.red[i] = gamma_.green[i] = gamma_.blue[i] = (WORD)(i * 257);
    }
}

// Frees the swap chain and lets go of the Direct3D object.
SoftDevice::~SoftDevice() {
    DestroySwapChain();
    d3d_->Release();
}

HRESULT SoftDevice::Create(SoftDirect3D* d3d, UINT adapter, D3DDEVTYPE type, HWND focus,
                           DWORD flags, D3DPRESENT_PARAMETERS* params, IDirect3DDevice8** out) {
    // Cleared before any check, so every failure leaves the caller with null.
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    const ZdDeviceProfile& profile = d3d->Profile();
    if (!params || adapter >= profile.adapterCount || !SoftDirect3D::KnownType(type))
        return D3DERR_INVALIDCALL;
    // Exactly one of the three processing flags must be set; none, or a combination, is rejected.
    DWORD processing =
        flags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                 D3DCREATE_MIXED_VERTEXPROCESSING);
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    // Hardware and mixed processing need hardware transform and lighting in the profile's caps.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING &&
        !(profile.caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
        return D3DERR_INVALIDCALL;
    if (!focus && !params->hDeviceWindow) return D3DERR_INVALIDCALL;
    SoftDevice* device = new SoftDevice(d3d, profile, adapter, type, focus, flags);
    // CheckPresentParameters writes its defaults into *params, so the caller sees the filled-in
    // values. On failure, deleting the unshared device runs the destructor, which releases the
    // Direct3D reference.
    HRESULT hr = device->CheckPresentParameters(params);
    if (FAILED(hr)) {
        delete device;
        return hr;
    }
    // The order matters: the stored parameters come first, then the swap chain (which binds
    // targets and the viewport), then the render state.
    device->params_ = *params;
    device->CreateSwapChain(*params);
    device->ResetState();
    *out = device;
    return D3D_OK;
}

// Edits *p in place, filling in defaults and clamping the buffer count, while validating it.
HRESULT SoftDevice::CheckPresentParameters(D3DPRESENT_PARAMETERS* p) const {
    HWND window = p->hDeviceWindow ? p->hDeviceWindow : creation_.hFocusWindow;
    if (!window) return D3DERR_INVALIDCALL;
    if (p->Windowed) {
        if (!(caps_.Caps2 & D3DCAPS2_CANRENDERWINDOWED)) return D3DERR_INVALIDCALL;
        // In a window, an unknown format becomes the desktop format, and a zero width or height
        // takes the client size, at least 1.
        if (p->BackBufferFormat == D3DFMT_UNKNOWN)
            p->BackBufferFormat = profile_.desktopMode.Format;
        if (p->BackBufferWidth == 0 || p->BackBufferHeight == 0) {
            int w, h;
            ZdClientSize(window, &w, &h);
            if (p->BackBufferWidth == 0) p->BackBufferWidth = (UINT)(w > 0 ? w : 1);
            if (p->BackBufferHeight == 0) p->BackBufferHeight = (UINT)(h > 0 ? h : 1);
        }
    } else {
        bool found = false;
        // Full screen needs a mode the profile lists with the same size and format; a refresh rate
        // of 0 matches any rate.
        for (const D3DDISPLAYMODE& m : profile_.modes) {
            found = found || (m.Width == p->BackBufferWidth && m.Height == p->BackBufferHeight &&
                              m.Format == p->BackBufferFormat &&
                              (p->FullScreen_RefreshRateInHz == 0 ||
                               m.RefreshRate == p->FullScreen_RefreshRateInHz));
        }
        if (!found) return D3DERR_INVALIDCALL;
    }
    // The format must both be offered by the profile and be one the rasterizer can render into.
    if (!ZdProfileHas(profile_.renderTargetFormats, p->BackBufferFormat) ||
        !ZdCanRenderTo(p->BackBufferFormat))
        return D3DERR_INVALIDCALL;
    if (p->BackBufferWidth > kMaxSurfaceSize || p->BackBufferHeight > kMaxSurfaceSize)
        return D3DERR_INVALIDCALL;
    if (p->MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
    // A range check, so it relies on the swap effects being numbered consecutively from DISCARD to
    // COPY_VSYNC.
    if (p->SwapEffect < D3DSWAPEFFECT_DISCARD || p->SwapEffect > D3DSWAPEFFECT_COPY_VSYNC)
        return D3DERR_INVALIDCALL;
    // A count of 0 means 1. Above 3 the clamped count is written back, yet the call still fails.
    if (p->BackBufferCount == 0) p->BackBufferCount = 1;
    if (p->BackBufferCount > 3) {
        p->BackBufferCount = 3;
        return D3DERR_INVALIDCALL;
    }
    if (p->EnableAutoDepthStencil) {
        if (!ZdProfileHas(profile_.depthFormats, p->AutoDepthStencilFormat))
            return D3DERR_INVALIDCALL;
        const ZdFormatInfo* colour = ZdFindFormat(p->BackBufferFormat);
        const ZdFormatInfo* depth = ZdFindFormat(p->AutoDepthStencilFormat);
        // Some profiles demand a depth buffer with the same bytes per pixel as the colour buffer.
        if (profile_.depthMatchesColourBits && colour->bytesPerPixel != depth->bytesPerPixel)
            return D3DERR_INVALIDCALL;
    }
    return D3D_OK;
}

void SoftDevice::CreateSwapChain(const D3DPRESENT_PARAMETERS& p) {
    const ZdFormatInfo& format = *ZdFindFormat(p.BackBufferFormat);
    bool lockable = (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
    // Back buffers are implicit surfaces owned by the device: SetTargets takes no reference on
    // them and DestroySwapChain deletes them outright.
    for (UINT i = 0; i < p.BackBufferCount; ++i)
        backBuffers_.push_back(new SoftSurface(this, ZD_SURFACE_IMPLICIT, format, p.BackBufferWidth,
                                               p.BackBufferHeight, D3DUSAGE_RENDERTARGET,
                                               D3DPOOL_DEFAULT, lockable, nullptr));
    if (p.EnableAutoDepthStencil) {
        const ZdFormatInfo& depth = *ZdFindFormat(p.AutoDepthStencilFormat);
        autoDepth_ = new SoftSurface(this, ZD_SURFACE_IMPLICIT, depth, p.BackBufferWidth,
                                     p.BackBufferHeight, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                     depth.format == D3DFMT_D16_LOCKABLE, nullptr);
    }
    // A window reports the desktop mode; full screen reports the requested mode, with a refresh
    // rate of 0 shown as 60.
    if (p.Windowed)
        displayMode_ = profile_.desktopMode;
    else
        displayMode_ = {p.BackBufferWidth, p.BackBufferHeight,
                        p.FullScreen_RefreshRateInHz ? p.FullScreen_RefreshRateInHz : 60,
                        p.BackBufferFormat};
    // Back buffer 0 becomes the render target, and SetTargets sizes the viewport to it.
    SetTargets(backBuffers_[0], autoDepth_);
}

void SoftDevice::DestroySwapChain() {
    // Unbinding first flushes queued drawing into these surfaces and clears the device's pointers
    // before the memory goes.
    SetTargets(nullptr, nullptr);
    for (SoftSurface* s : backBuffers_) delete s;
    backBuffers_.clear();
    delete autoDepth_;
    autoDepth_ = nullptr;
}

void SoftDevice::SetTargets(SoftSurface* target, SoftSurface* depth) {
    // Queued commands point into the old targets' memory, so they must finish before the switch.
    Flush();
    // The device holds references to the surfaces it draws into, except its own.
    auto hold = [](SoftSurface* s) {
        if (s && s->Role() != ZD_SURFACE_IMPLICIT) s->AddRef();
    };
    auto unhold = [](SoftSurface* s) {
        if (s && s->Role() != ZD_SURFACE_IMPLICIT) s->Release();
    };
    // New targets are held before the old ones are let go, so rebinding the same surface never
    // drops its count to zero in between.
    hold(target);
    hold(depth);
    SoftSurface* oldTarget = renderTarget_;
    SoftSurface* oldDepth = depthStencil_;
    renderTarget_ = target;
    depthStencil_ = depth;
    unhold(oldTarget);
    unhold(oldDepth);
    if (target) {
        // Every new target resets the viewport to the whole target with depth 0..1.
        viewport_ = {0, 0, target->Width(), target->Height(), 0.0f, 1.0f};
        queue_.SetTargetSize((int)target->Width(), (int)target->Height());
    }
    // Cleared so the next draw builds its state for the new target.
    drawState_ = nullptr;
}

void SoftDevice::DropBindings() {
    // Flushes first so no queued command still uses the textures, buffers and targets about to be
    // released.
    Flush();
    for (SoftTexture*& t : textures_) {
        if (t) t->Release();
        t = nullptr;
    }
    for (Stream& s : streams_) {
        if (s.buffer) s.buffer->Release();
        // Resets the stream slot to empty.
        s = {};
    }
    if (indices_) indices_->Release();
    indices_ = nullptr;
    baseVertexIndex_ = 0;
    SetTargets(nullptr, nullptr);
}

HRESULT SoftDevice::QueryInterface(REFIID riid, void** ppvObj) {
    // IID_IDirect3DDevice8 is the only interface id handed to QueryThis.
    return QueryThis(riid, ppvObj, {&IID_IDirect3DDevice8});
}

void SoftDevice::LastRelease() {
    // Resources the program still holds keep the device alive until they go.
    releasing_ = true;
    DropBindings();
    releasing_ = false;
    if (children_ == 0) delete this;
}

// children_ counts every live resource of the device; defaultPoolResources_ counts those that
// Reset requires to be gone.
void SoftDevice::ResourceBorn(D3DPOOL pool) {
    ++children_;
    if (pool == D3DPOOL_DEFAULT) ++defaultPoolResources_;
}

void SoftDevice::ResourceDied(D3DPOOL pool) {
    --children_;
    if (pool == D3DPOOL_DEFAULT) --defaultPoolResources_;
    // When the device's own count is already zero, the last resource to die deletes it.
    if (References() == 0 && children_ == 0 && !releasing_) delete this;
}

void SoftDevice::Flush() {
    // An empty queue is flushed with a single thread, so no raster threads are started for
    // nothing.
    queue_.Flush(queue_.Empty() ? 1 : ZdRasterThreads());
    // The draw states lived in the queue's memory.
    drawState_ = nullptr;
    stateCache_.clear();
}

// Only the bound colour or depth surface can have queued drawing. Other surfaces, or an empty
// queue, return without waiting. CopyRects and UpdateTexture call this before touching memory.
void SoftDevice::FlushIfRendering(const SoftSurface* surface) {
    if (queue_.Empty()) return;
    if (surface == renderTarget_ || surface == depthStencil_) Flush();
}

void SoftDevice::Lose(int lostChecks) {
    health_ = Health::Lost;
    // lostChecks is how many TestCooperativeLevel calls still answer DEVICELOST. Lose(2) gives
    // LOST, LOST, then NOTRESET.
    lostChecks_ = lostChecks < 0 ? 0 : lostChecks;
}

// ---- Cooperative level, reset and presentation ----

HRESULT SoftDevice::TestCooperativeLevel() {
    switch (health_) {
    case Health::Operational:
        return D3D_OK;
    case Health::Lost:
        if (lostChecks_ > 0) {
            --lostChecks_;
            return D3DERR_DEVICELOST;
        }
        // From here on the device answers NOTRESET until a Reset succeeds.
        health_ = Health::NotReset;
        return D3DERR_DEVICENOTRESET;
    default:
        return D3DERR_DEVICENOTRESET;
    }
}

HRESULT SoftDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    if (!params) return D3DERR_INVALIDCALL;
    // Reset is refused while the device still reports itself lost.
    if (health_ == Health::Lost && lostChecks_ > 0) return D3DERR_DEVICELOST;
    // Bindings are dropped even when the reset then fails, leaving the device without targets.
    DropBindings();
    // The program must have released every reference it took to the implicit back buffers and
    // depth buffer.
    bool outsideRefs = autoDepth_ && autoDepth_->OutsideReferences() > 0;
    for (SoftSurface* s : backBuffers_) outsideRefs = outsideRefs || s->OutsideReferences() > 0;
    // Defaults are filled into a copy; the caller's struct receives them only on success, and a
    // failed reset leaves the device NotReset.
    D3DPRESENT_PARAMETERS checked = *params;
    HRESULT hr = D3D_OK;
    // Default-pool resources must be released before a reset, the device's own surfaces too.
    if (defaultPoolResources_ > 0 || outsideRefs) hr = D3DERR_INVALIDCALL;
    if (SUCCEEDED(hr)) hr = CheckPresentParameters(&checked);
    if (FAILED(hr)) {
        health_ = Health::NotReset;
        return hr;
    }
    *params = checked;
    // The old chain is destroyed before the new one is built, and the render state and scene flag
    // start afresh.
    DestroySwapChain();
    params_ = checked;
    CreateSwapChain(checked);
    ResetState();
    health_ = Health::Operational;
    inScene_ = false;
    return D3D_OK;
}

// Decodes the source rectangle of the back buffer into the front buffer, stretched over
// dw x dh, nearest pixel centre (a squeezed rectangle is averaged by SqueezeToFront). Every frame
// of a windowed program goes through here (the editors squeeze the client area below their control
// bars), so each source row is decoded once, straight into the front buffer when the width is kept,
// and a repeated row is copied.
void SoftDevice::CopyToFront(SoftSurface& back, const RECT& src, int dw, int dh) {
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    // One decoded 32-bit pixel per destination pixel, reused and resized across frames.
    frontBuffer_.resize((size_t)dw * dh);
    // A shrink on either axis goes to SqueezeToFront, which also handles a kept or stretched other
    // axis through AxisTaps.
    if (sw > dw || sh > dh) {
        SqueezeToFront(back, src, dw, dh);
        return;
    }
    const ZdFormatInfo& format = back.Format();
    const bool sameWidth = sw == dw;
    std::vector<int> columns;
    if (!sameWidth) {
        columns.resize((size_t)dw);
        // Uses the same nearest-centre mapping as AxisTaps, in absolute columns. With sw = 320 and
        // dw = 640, x = 0, 1, 2 take columns 0, 0, 1 past src.left.
        for (int x = 0; x < dw; ++x)
            columns[(size_t)x] = src.left + (int)(((int64_t)2 * x + 1) * sw / (2 * (int64_t)dw));
    }
    // Rows go to the raster threads in bands: a frame's copy is a large part of a light frame,
    // and the rows are independent.
    constexpr int kBandRows = 32;
    // Rounds up to whole bands: dh = 480 gives 15 bands of 32 rows.
    const int bands = (dh + kBandRows - 1) / kBandRows;
    // Bands write disjoint rows of frontBuffer_, each with its own row buffer and decoded marker,
    // so they need no locking; there are never more threads than bands.
    ZdParallelFor(bands, std::min(bands, ZdRasterThreads()), [&](int band, int) {
        std::vector<DWORD> row(sameWidth ? 0 : back.Width());
        // Reset for each band, so a band's first row always decodes instead of copying a row that
        // another band writes.
        int decoded = -1;
        for (int y = band * kBandRows; y < std::min(dh, band * kBandRows + kBandRows); ++y) {
            const int sy = src.top + (int)(((int64_t)2 * y + 1) * sh / (2 * (int64_t)dh));
            DWORD* out = frontBuffer_.data() + (size_t)y * dw;
            // sy never decreases as y grows, so a repeated source row is exactly the row this band
            // wrote just above.
            if (sy == decoded) {
                memcpy(out, out - dw, (size_t)dw * sizeof(DWORD));
                continue;
            }
            decoded = sy;
            const BYTE* bits = back.Bits() + (size_t)sy * back.Pitch();
            // With the width kept, the row decodes straight into the front buffer from src.left.
            if (sameWidth) {
                // Whole rows of a non-compressed format start at a pixel boundary.
                ZdDecodeLevel(format, bits + (size_t)src.left * format.bytesPerPixel, back.Pitch(),
                              (UINT)dw, 1, nullptr, out);
                continue;
            }
            // Otherwise the whole source row is decoded into the band's buffer, and columns are
            // picked by absolute index.
            ZdDecodeLevel(format, bits, back.Pitch(), back.Width(), 1, nullptr, row.data());
            for (int x = 0; x < dw; ++x) out[x] = row[(size_t)columns[(size_t)x]];
        }
    });
}

// CopyToFront for a source rectangle wider or taller than dw x dh: each front pixel is the
// average of the back-buffer pixels it covers, channel by channel.
void SoftDevice::SqueezeToFront(SoftSurface& back, const RECT& src, int dw, int dh) {
    const int sw = src.right - src.left, sh = src.bottom - src.top;
    std::vector<int> rowStart, columnStart;
    std::vector<PresentTap> rowTaps, columnTaps;
    // Row taps are absolute through src.top. Column taps start at 0 because sourceRow already
    // returns a pointer offset by src.left.
    AxisTaps(src.top, sh, dh, &rowStart, &rowTaps);
    AxisTaps(0, sw, dw, &columnStart, &columnTaps);
    const ZdFormatInfo& format = back.Format();
    constexpr int kBandRows = 32;
    const int bands = (dh + kBandRows - 1) / kBandRows;
    // Every frame of an editor whose view is smaller than its back buffer comes through here:
    // the sums are of whole words, two channels at a time, and a kept width is not summed.
    const bool sameWidth = sw == dw;
    ZdParallelFor(bands, std::min(bands, ZdRasterThreads()), [&](int band, int) {
        // The source rows decoded last (neighbouring front rows share the rows between them),
        // and the rows' weighted sum over the source columns.
        constexpr int kKept = 4;
        // Four decoded source rows are kept, and `next` overwrites them in turn. A 2:1 squeeze
        // needs two or three rows per front row, and the next front row reuses the row they share.
        std::vector<DWORD> rows[kKept];
        int decoded[kKept] = {-1, -1, -1, -1}, next = 0;
        // Holds the vertically mixed row when the width changes; with the width kept, the mix goes
        // straight into the front row.
        std::vector<DWORD> mixed((size_t)sw);
        std::vector<PackedSum> sums;
        // Returns the row already offset by src.left, decoding it only when none of the kept rows
        // matches.
        auto sourceRow = [&](int source) -> const DWORD* {
            for (int b = 0; b < kKept; ++b)
                if (decoded[b] == source) return rows[b].data() + src.left;
            const int b = next;
            next = (next + 1) % kKept;
            rows[b].resize(back.Width());
            decoded[b] = source;
            ZdDecodeLevel(format, back.Bits() + (size_t)source * back.Pitch(), back.Pitch(),
                          back.Width(), 1, nullptr, rows[b].data());
            return rows[b].data() + src.left;
        };
        for (int y = band * kBandRows; y < std::min(dh, band * kBandRows + kBandRows); ++y) {
            DWORD* out = frontBuffer_.data() + (size_t)y * dw;
            DWORD* sum = sameWidth ? out : mixed.data();
            const int t0 = rowStart[(size_t)y], t1 = rowStart[(size_t)y + 1];
            // A single tap carries the whole weight of 256, so the row is copied.
            if (t1 - t0 == 1) {
                memcpy(sum, sourceRow(rowTaps[(size_t)t0].source), (size_t)sw * sizeof(DWORD));
            } else if (t1 - t0 == 2) {
                // Two taps cover most modest squeezes and get their own path.
                const PresentTap a = rowTaps[(size_t)t0], b = rowTaps[(size_t)t0 + 1];
                const DWORD* ra = sourceRow(a.source);
                const DWORD* rb = sourceRow(b.source);
                int x = 0;
#if defined(__SSE2__)
                // Four pixels at a time, a channel to each 16-bit lane.
                const __m128i low = _mm_set1_epi32(0x00FF00FF), high = _mm_set1_epi32((int)0xFF00FF00u);
                const __m128i half = _mm_set1_epi16(0x80);
                const __m128i wa = _mm_set1_epi16((short)a.weight), wb = _mm_set1_epi16((short)b.weight);
                for (; x + 4 <= sw; x += 4) {
                    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ra + x));
                    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rb + x));
                    const __m128i rbSum =
                        _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(pa, low), wa),
                                      _mm_mullo_epi16(_mm_and_si128(pb, low), wb));
                    const __m128i agSum = _mm_add_epi16(
                        _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(pa, 8), low), wa),
                        _mm_mullo_epi16(_mm_and_si128(_mm_srli_epi32(pb, 8), low), wb));
                    // Same packing as PackedSum::Pixel: red and blue shift down within their
                    // lanes, while green and alpha keep their high bytes.
                    const __m128i pixel =
                        _mm_or_si128(_mm_srli_epi16(_mm_add_epi16(rbSum, half), 8),
                                     _mm_and_si128(_mm_add_epi16(agSum, half), high));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(sum + x), pixel);
                }
#endif
                // Handles the pixels left over from groups of four, or every pixel when SSE2 is
                // off.
                for (; x < sw; ++x) {
                    PackedSum p;
                    p.Add(ra[x], a.weight);
                    p.Add(rb[x], b.weight);
                    sum[x] = p.Pixel();
                }
            } else {
                // Three or more taps add up per column in PackedSum words.
                sums.assign((size_t)sw, PackedSum{});
                for (int t = t0; t < t1; ++t) {
                    const PresentTap tap = rowTaps[(size_t)t];
                    const DWORD* row = sourceRow(tap.source);
                    for (int x = 0; x < sw; ++x) sums[(size_t)x].Add(row[x], tap.weight);
                }
                for (int x = 0; x < sw; ++x) sum[x] = sums[(size_t)x].Pixel();
            }
            if (sameWidth) continue;
            // Horizontal pass: each front pixel is the weighted sum of the mixed row at its column
            // taps, which are relative to src.left just like `sum`.
            for (int x = 0; x < dw; ++x) {
                PackedSum p;
                for (int t = columnStart[(size_t)x]; t < columnStart[(size_t)x + 1]; ++t)
                    p.Add(sum[columnTaps[(size_t)t].source], columnTaps[(size_t)t].weight);
                out[x] = p.Pixel();
            }
        }
    });
}

HRESULT SoftDevice::Present(const RECT* pSourceRect, const RECT* pDestRect,
                            HWND hDestWindowOverride, const RGNDATA*) {
    // Any state other than operational reports the device as lost.
    if (health_ != Health::Operational) return D3DERR_DEVICELOST;
    SoftSurface* back = backBuffers_[0];
    bool copySwap =
        params_.SwapEffect == D3DSWAPEFFECT_COPY || params_.SwapEffect == D3DSWAPEFFECT_COPY_VSYNC;
    // Rectangles are accepted only in a window or with a copy swap effect.
    if ((pSourceRect || pDestRect) && !params_.Windowed && !copySwap) return D3DERR_INVALIDCALL;
    RECT src = {0, 0, (LONG)back->Width(), (LONG)back->Height()};
    if (pSourceRect) {
        src = *pSourceRect;
        // The source rectangle must be non-empty and lie inside the back buffer.
        if (src.left < 0 || src.top < 0 || src.right > (LONG)back->Width() ||
            src.bottom > (LONG)back->Height() || src.left >= src.right || src.top >= src.bottom)
            return D3DERR_INVALIDCALL;
    }
    if (pDestRect && (pDestRect->left >= pDestRect->right || pDestRect->top >= pDestRect->bottom))
        return D3DERR_INVALIDCALL;
    HWND window = hDestWindowOverride     ? hDestWindowOverride
                  : params_.hDeviceWindow ? params_.hDeviceWindow
                                          : creation_.hFocusWindow;
    int dw, dh;
    if (pDestRect) {
        dw = pDestRect->right - pDestRect->left;
        dh = pDestRect->bottom - pDestRect->top;
    } else {
        // Without a destination rectangle the frame fills the client area. A 640 x 480 back buffer
        // in a 1280 x 960 client is stretched twice each way.
        ZdClientSize(window, &dw, &dh);
    }
    // An empty destination presents nothing and still succeeds.
    if (dw <= 0 || dh <= 0) return D3D_OK;
    if ((int64_t)dw * dh > (int64_t)kMaxSurfaceSize * kMaxSurfaceSize) return D3DERR_INVALIDCALL;
    // Queued drawing must reach the back buffer before it is copied.
    Flush();
    CopyToFront(*back, src, dw, dh);
    // Records the size GetFrontBuffer reads back.
    frontWidth_ = (UINT)dw;
    frontHeight_ = (UINT)dh;
    // The pitch is four bytes per front pixel; the destination rectangle is handed on as given.
    ZdPresentedFrame frame = {frontBuffer_.data(), dw, dh, dw * 4, pDestRect};
    ZdPresentFrame(window, frame);
    return D3D_OK;
}

HRESULT SoftDevice::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE,
                                  IDirect3DSurface8** ppBackBuffer) {
    // The buffer type is ignored. The index must name an existing back buffer, and the caller
    // receives its own reference.
    if (!ppBackBuffer || BackBuffer >= backBuffers_.size()) return D3DERR_INVALIDCALL;
    backBuffers_[BackBuffer]->AddRef();
    *ppBackBuffer = backBuffers_[BackBuffer];
    return D3D_OK;
}

HRESULT SoftDevice::GetFrontBuffer(IDirect3DSurface8* pDestSurface) {
    SoftSurface* dest = ZdSoftSurface(pDestSurface);
    // Only A8R8G8B8 surfaces can take the front buffer.
    if (!dest || dest->Format().format != D3DFMT_A8R8G8B8) return D3DERR_INVALIDCALL;
    // Pixels outside the last presented frame come out opaque black, and alpha is forced opaque
    // everywhere.
    for (UINT y = 0; y < dest->Height(); ++y) {
        DWORD* row = reinterpret_cast<DWORD*>(dest->Bits() + (size_t)y * dest->Pitch());
        for (UINT x = 0; x < dest->Width(); ++x)
            row[x] = (y < frontHeight_ && x < frontWidth_)
                         ? (frontBuffer_[(size_t)y * frontWidth_ + x] | 0xff000000u)
                         : 0xff000000u;
    }
    dest->MarkChanged();
    return D3D_OK;
}

HRESULT SoftDevice::GetDisplayMode(D3DDISPLAYMODE* pMode) {
    if (!pMode) return D3DERR_INVALIDCALL;
    *pMode = displayMode_;
    return D3D_OK;
}

HRESULT SoftDevice::GetRasterStatus(D3DRASTER_STATUS*) {
    // Raster status is never available; the call always fails.
    return D3DERR_INVALIDCALL;
}

// ---- Resources ----

// True when the profile offers the format for textures (or render targets) of this usage.
bool SoftDevice::CheckTextureFormat(D3DFORMAT format, DWORD usage) const {
    // Render-target use needs a format the rasterizer can write; other uses need the profile's
    // texture list and a known format.
    if (usage & D3DUSAGE_RENDERTARGET)
        return ZdProfileHas(profile_.renderTargetFormats, format) && ZdCanRenderTo(format);
    return ZdProfileHas(profile_.textureFormats, format) && ZdFindFormat(format) != nullptr;
}

HRESULT SoftDevice::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage,
                                  D3DFORMAT Format, D3DPOOL Pool, IDirect3DTexture8** ppTexture) {
    if (!ppTexture) return D3DERR_INVALIDCALL;
    *ppTexture = nullptr;
    if (Width == 0 || Height == 0 || Width > caps_.MaxTextureWidth ||
        Height > caps_.MaxTextureHeight)
        return D3DERR_INVALIDCALL;
    if (Pool != D3DPOOL_DEFAULT && Pool != D3DPOOL_MANAGED && Pool != D3DPOOL_SYSTEMMEM)
        return D3DERR_INVALIDCALL;
    // Depth-stencil textures are rejected, and render-target textures must live in the default
    // pool.
    if (Usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
    if ((Usage & D3DUSAGE_RENDERTARGET) && Pool != D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
    if (!CheckTextureFormat(Format, Usage)) return D3DERR_INVALIDCALL;
    // With POW2 and without NONPOW2CONDITIONAL, both sides must be powers of two; with the
    // conditional cap, other sizes pass this check.
    bool conditional = (caps_.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
    if ((caps_.TextureCaps & D3DPTEXTURECAPS_POW2) && !conditional &&
        (!IsPow2(Width) || !IsPow2(Height)))
        return D3DERR_INVALIDCALL;
    if ((caps_.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) && Width != Height)
        return D3DERR_INVALIDCALL;
    UINT chain = ZdFullMipChain(Width, Height);
    // Zero levels means the full chain; asking for more than the full chain fails.
    if (Levels == 0) Levels = chain;
    if (Levels > chain) return D3DERR_INVALIDCALL;
    *ppTexture = new SoftTexture(this, *ZdFindFormat(Format), Width, Height, Levels, Usage, Pool);
    return D3D_OK;
}

HRESULT SoftDevice::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                        IDirect3DVolumeTexture8** ppVolumeTexture) {
    // Volume textures are never supported; the out pointer is cleared when given.
    if (ppVolumeTexture) *ppVolumeTexture = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT SoftDevice::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                      IDirect3DCubeTexture8** ppCubeTexture) {
    // Cube textures are never supported either.
    if (ppCubeTexture) *ppCubeTexture = nullptr;
    return D3DERR_INVALIDCALL;
}

HRESULT SoftDevice::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                       D3DMULTISAMPLE_TYPE MultiSample, BOOL Lockable,
                                       IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // Lockability is whatever the caller asks for.
    if (Width == 0 || Height == 0 || Width > kMaxSurfaceSize || Height > kMaxSurfaceSize ||
        MultiSample != D3DMULTISAMPLE_NONE || !CheckTextureFormat(Format, D3DUSAGE_RENDERTARGET))
        return D3DERR_INVALIDCALL;
    *ppSurface =
        new SoftSurface(this, ZD_SURFACE_RENDERTARGET, *ZdFindFormat(Format), Width, Height,
                        D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, Lockable != FALSE, nullptr);
    return D3D_OK;
}

HRESULT SoftDevice::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample,
                                              IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    // The profile's depth list decides the format; only D16_LOCKABLE can be locked.
    if (Width == 0 || Height == 0 || Width > kMaxSurfaceSize || Height > kMaxSurfaceSize ||
        MultiSample != D3DMULTISAMPLE_NONE || !ZdProfileHas(profile_.depthFormats, Format))
        return D3DERR_INVALIDCALL;
    *ppSurface = new SoftSurface(this, ZD_SURFACE_DEPTH, *ZdFindFormat(Format), Width, Height,
                                 D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT,
                                 Format == D3DFMT_D16_LOCKABLE, nullptr);
    return D3D_OK;
}

HRESULT SoftDevice::CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                       IDirect3DSurface8** ppSurface) {
    if (!ppSurface) return D3DERR_INVALIDCALL;
    *ppSurface = nullptr;
    const ZdFormatInfo* info = ZdFindFormat(Format);
    // Any known format except depth is accepted, and the surface is always lockable system memory.
    if (!info || info->kind == ZD_FORMAT_DEPTH || Width == 0 || Height == 0 ||
        Width > kMaxSurfaceSize || Height > kMaxSurfaceSize)
        return D3DERR_INVALIDCALL;
    *ppSurface = new SoftSurface(this, ZD_SURFACE_IMAGE, *info, Width, Height, 0, D3DPOOL_SYSTEMMEM,
                                 true, nullptr);
    return D3D_OK;
}

HRESULT SoftDevice::CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray,
                              UINT cRects, IDirect3DSurface8* pDestinationSurface,
                              const POINT* pDestPointsArray) {
    SoftSurface* src = ZdSoftSurface(pSourceSurface);
    SoftSurface* dst = ZdSoftSurface(pDestinationSurface);
    // Copying a surface onto itself, between different formats, or of depth data is rejected.
    if (!src || !dst || src == dst) return D3DERR_INVALIDCALL;
    const ZdFormatInfo& format = src->Format();
    if (format.format != dst->Format().format || format.kind == ZD_FORMAT_DEPTH)
        return D3DERR_INVALIDCALL;
    const RECT whole = {0, 0, (LONG)src->Width(), (LONG)src->Height()};
    // A null rectangle array copies the whole surface once and ignores cRects. A null point array
    // puts each rectangle at its own position.
    UINT count = pSourceRectsArray ? cRects : 1;
    const bool compressed = format.kind == ZD_FORMAT_COMPRESSED;
    // Check every rectangle before copying any.
    for (UINT i = 0; i < count; ++i) {
        const RECT& r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
        POINT p = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
        if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom ||
            r.right > (LONG)src->Width() || r.bottom > (LONG)src->Height())
            return D3DERR_INVALIDCALL;
        if (p.x < 0 || p.y < 0 || (int64_t)p.x + (r.right - r.left) > dst->Width() ||
            (int64_t)p.y + (r.bottom - r.top) > dst->Height())
            return D3DERR_INVALIDCALL;
        // OR-ing the four coordinates tests all of them at once for 4-pixel block alignment. A
        // left of 8 passes; a left of 6 fails.
        if (compressed && ((r.left | r.top | p.x | p.y) & 3)) return D3DERR_INVALIDCALL;
    }
    // Any queued drawing into either surface must land before memory is read or written.
    FlushIfRendering(src);
    FlushIfRendering(dst);
    for (UINT i = 0; i < count; ++i) {
        const RECT& r = pSourceRectsArray ? pSourceRectsArray[i] : whole;
        POINT p = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
        if (compressed) {
            // Partial blocks round up: 10 rows copy 3 block rows, and 10 pixels copy 3 blocks per
            // row.
            int rows = (r.bottom - r.top + 3) / 4;
            size_t bytes = (size_t)((r.right - r.left + 3) / 4) * format.blockBytes;
            for (int y = 0; y < rows; ++y)
                memcpy(dst->Bits() + (size_t)(p.y / 4 + y) * dst->Pitch() +
                           (size_t)(p.x / 4) * format.blockBytes,
                       src->Bits() + (size_t)(r.top / 4 + y) * src->Pitch() +
                           (size_t)(r.left / 4) * format.blockBytes,
                       bytes);
        } else {
            size_t bytes = (size_t)(r.right - r.left) * format.bytesPerPixel;
            for (int y = 0; y < r.bottom - r.top; ++y)
                memcpy(dst->Bits() + (size_t)(p.y + y) * dst->Pitch() +
                           (size_t)p.x * format.bytesPerPixel,
                       src->Bits() + (size_t)(r.top + y) * src->Pitch() +
                           (size_t)r.left * format.bytesPerPixel,
                       bytes);
        }
    }
    // Only the destination is marked changed.
    dst->MarkChanged();
    return D3D_OK;
}

HRESULT SoftDevice::UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                                  IDirect3DBaseTexture8* pDestinationTexture) {
    SoftTexture* src = ZdSoftTexture(pSourceTexture);
    SoftTexture* dst = ZdSoftTexture(pDestinationTexture);
    if (!src || !dst || src == dst || src->Format().format != dst->Format().format ||
        src->LevelCount() < dst->LevelCount())
        return D3DERR_INVALIDCALL;
    // A source with more levels skips its largest ones.
    UINT skip = src->LevelCount() - dst->LevelCount();
    // Every level's size is checked before any copy, so a mismatch leaves the destination
    // untouched.
    for (UINT i = 0; i < dst->LevelCount(); ++i) {
        SoftSurface* s = src->Level(i + skip);
        SoftSurface* d = dst->Level(i);
        if (s->Width() != d->Width() || s->Height() != d->Height()) return D3DERR_INVALIDCALL;
    }
    for (UINT i = 0; i < dst->LevelCount(); ++i) {
        SoftSurface* s = src->Level(i + skip);
        SoftSurface* d = dst->Level(i);
        FlushIfRendering(d);
        UINT pitch, rows, size;
        // The size comes from the destination's format and dimensions, which the first pass made
        // equal to the source's.
        ZdLevelSize(d->Format(), d->Width(), d->Height(), &pitch, &rows, &size);
        memcpy(d->Bits(), s->Bits(), size);
    }
    dst->MarkChanged();
    return D3D_OK;
}

// ---- Render targets, scenes, viewports and clears ----

HRESULT SoftDevice::SetRenderTarget(IDirect3DSurface8* pRenderTarget,
                                    IDirect3DSurface8* pNewZStencil) {
    // A null target keeps the current one, while a null depth surface unbinds depth.
    SoftSurface* target = pRenderTarget ? ZdSoftSurface(pRenderTarget) : renderTarget_;
    SoftSurface* depth = pNewZStencil ? ZdSoftSurface(pNewZStencil) : nullptr;
    if (!target || !(target->Usage() & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
    if (pNewZStencil) {
        if (!depth || !(depth->Usage() & D3DUSAGE_DEPTHSTENCIL)) return D3DERR_INVALIDCALL;
        // The depth surface must be at least as large as the target on both sides.
        if (depth->Width() < target->Width() || depth->Height() < target->Height())
            return D3DERR_INVALIDCALL;
    }
    SetTargets(target, depth);
    return D3D_OK;
}

HRESULT SoftDevice::GetRenderTarget(IDirect3DSurface8** ppRenderTarget) {
    if (!ppRenderTarget) return D3DERR_INVALIDCALL;
    *ppRenderTarget = renderTarget_;
    if (!renderTarget_) return D3DERR_NOTFOUND;
    renderTarget_->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) {
    if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
    *ppZStencilSurface = depthStencil_;
    if (!depthStencil_) return D3DERR_NOTFOUND;
    depthStencil_->AddRef();
    return D3D_OK;
}

HRESULT SoftDevice::BeginScene() {
    // Nesting is rejected. The flag has no other effect in these methods, and Present does not
    // check it.
    if (inScene_) return D3DERR_INVALIDCALL;
    inScene_ = true;
    return D3D_OK;
}

HRESULT SoftDevice::EndScene() {
    if (!inScene_) return D3DERR_INVALIDCALL;
    inScene_ = false;
    return D3D_OK;
}

// The viewport as a rectangle of the render target (right and bottom exclusive).
RECT SoftDevice::ViewportRect() const {
    // X = 10 with Width = 100 gives left 10 and right 110.
    return {(LONG)viewport_.X, (LONG)viewport_.Y, (LONG)(viewport_.X + viewport_.Width),
            (LONG)(viewport_.Y + viewport_.Height)};
}

HRESULT SoftDevice::SetViewport(const D3DVIEWPORT8* pViewport) {
    if (!pViewport || !renderTarget_) return D3DERR_INVALIDCALL;
    const D3DVIEWPORT8& v = *pViewport;
    // The sums are taken in 64 bits so a large X plus Width cannot wrap around and pass.
    if ((uint64_t)v.X + v.Width > renderTarget_->Width() ||
        (uint64_t)v.Y + v.Height > renderTarget_->Height())
        return D3DERR_INVALIDCALL;
    // Written as a negated conjunction, so a NaN bound fails too.
    if (!(v.MinZ >= 0.0f && v.MinZ <= 1.0f && v.MaxZ >= 0.0f && v.MaxZ <= 1.0f))
        return D3DERR_INVALIDCALL;
    viewport_ = v;
    // Drops the built draw state so the next draw uses the new viewport.
    drawState_ = nullptr;
    return D3D_OK;
}

HRESULT SoftDevice::GetViewport(D3DVIEWPORT8* pViewport) {
    if (!pViewport) return D3DERR_INVALIDCALL;
    *pViewport = viewport_;
    return D3D_OK;
}

HRESULT SoftDevice::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                          DWORD Stencil) {
    // Flags must be a non-empty subset of target, depth and stencil.
    if ((Flags & ~(DWORD)(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) || Flags == 0)
        return D3DERR_INVALIDCALL;
    if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
    // This form also rejects a NaN Z.
    if ((Flags & D3DCLEAR_ZBUFFER) && !(Z >= 0.0f && Z <= 1.0f)) return D3DERR_INVALIDCALL;
    // A lost device (or one whose reset failed and left it without targets) ignores clears.
    if (health_ != Health::Operational) return D3D_OK;
    // Only an operational device reaches here; it still needs a render target.
    if (!renderTarget_) return D3DERR_INVALIDCALL;
    const ZdFormatInfo* depthFormat = depthStencil_ ? &depthStencil_->Format() : nullptr;
    if ((Flags & D3DCLEAR_ZBUFFER) && !depthFormat) return D3DERR_INVALIDCALL;
    if ((Flags & D3DCLEAR_STENCIL) && (!depthFormat || depthFormat->stencilBits == 0))
        return D3DERR_INVALIDCALL;

    ZdClearCommand base{};
    base.kind = ZD_PRIM_CLEAR;
    bool spareWritten = false, spareKnownAfter = false;
    DWORD spareAfter = 0;
    if (Flags & D3DCLEAR_TARGET) {
        base.colourBits = renderTarget_->Bits();
        base.colourPitch = (int)renderTarget_->Pitch();
        base.colourBytes = renderTarget_->Format().bytesPerPixel;
        // The colour is encoded once for the target's format and shared by every rectangle.
        base.colourValue = ZdEncodeColour(renderTarget_->Format(), Color);
    }
    if (Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
        ZdDepthLayout layout = ZdDepthLayoutOf(*depthFormat);
        DWORD depthMask = layout.maxValue << layout.shift;
        // value holds the bits the clear writes, and keep holds the bits of each existing word it
        // preserves.
        DWORD value = 0, keep = 0xffffffffu;
        if (Flags & D3DCLEAR_ZBUFFER) {
            // Z is quantised with rounding: for a maxValue of 65535, Z = 0.5 gives 32768.
            DWORD q = (DWORD)((double)Z * (double)layout.maxValue + 0.5);
            value |= q << layout.shift;
            keep &= ~depthMask;
        }
        if (Flags & D3DCLEAR_STENCIL) {
            value |= Stencil & layout.stencilMask;
            keep &= ~layout.stencilMask;
        }
        // The bits beside the depth that the clear keeps hold one known value everywhere:
        // writing it back makes the clear a plain fill of whole words.
        const DWORD spareMask = ~depthMask & (layout.bytes == 4 ? 0xffffffffu : 0xffffu);
        DWORD spare = 0;
        const bool spareKnown = depthStencil_->KnownSpareBits(&spare);
        spareWritten = (Flags & D3DCLEAR_STENCIL) != 0;
        // The spare bits are known after the clear if they were known before, or if the clear
        // writes all of them.
        spareKnownAfter = spareKnown || !(keep & spareMask);
        spareAfter = (value | (spare & keep)) & spareMask;
        // When every depth bit is rewritten and the spare bits are known, the spare bits fold into
        // value, and keep = 0 makes each word a plain store.
        if (spareKnown && !(keep & depthMask)) {
            value |= spare & keep;
            keep = 0;
        }
        base.depthBits = depthStencil_->Bits();
        base.depthPitch = (int)depthStencil_->Pitch();
        base.depthBytes = layout.bytes;
        base.depthValue = value;
        base.depthKeep = keep;
    }
    // Clears never leave the viewport.
    const RECT vp = ViewportRect();
    // A count of zero clears the whole viewport as one rectangle.
    UINT rects = Count ? Count : 1;
    for (UINT i = 0; i < rects; ++i) {
        RECT r = vp;
        if (Count) {
            // Each rectangle is clipped to the viewport, and an empty result is skipped.
            r.left = std::max<LONG>(vp.left, pRects[i].x1);
            r.top = std::max<LONG>(vp.top, pRects[i].y1);
            r.right = std::min<LONG>(vp.right, pRects[i].x2);
            r.bottom = std::min<LONG>(vp.bottom, pRects[i].y2);
        }
        if (r.left >= r.right || r.top >= r.bottom) continue;
        // The command lives in the queue's memory until the next Flush.
        auto* command = static_cast<ZdClearCommand*>(queue_.Allocate(sizeof(ZdClearCommand)));
        *command = base;
        command->rect = r;
        queue_.AddClear(command);
        // Spare-bit tracking is updated only by clears that include stencil.
        if (!spareWritten) continue;
        // After a stencil clear of the whole buffer the bits beside the depth are known when
        // they were known before or all written; a partial one keeps them known only when it
        // wrote the value they already had.
        const bool whole = r.left == 0 && r.top == 0 && r.right == (LONG)depthStencil_->Width() &&
                           r.bottom == (LONG)depthStencil_->Height();
        DWORD known = 0;
        const bool wasKnown = depthStencil_->KnownSpareBits(&known);
        if (whole)
            depthStencil_->NoteSpareBits(spareKnownAfter, spareAfter);
        else if (!wasKnown || known != spareAfter)
            depthStencil_->NoteSpareBits(false, 0);
    }
    // The target is marked changed even by a clear of depth alone.
    renderTarget_->MarkChanged();
    FlushIfLong();
    return D3D_OK;
}

// ---- Controls and read-back ----

SoftDevice* ZdSoftDevice(IDirect3DDevice8* device) {
    if (!device) return nullptr;
    // A recording wrapper is unwrapped and tried again; anything else gives null.
    if (SoftDevice* soft = dynamic_cast<SoftDevice*>(device)) return soft;
    IDirect3DDevice8* inner = ZdRecordedDevice(device);
    return inner ? ZdSoftDevice(inner) : nullptr;
}

void ZdFreeRasterThreads(IDirect3DDevice8* device) {
    // Does nothing for a device that is not the software device.
    if (SoftDevice* soft = ZdSoftDevice(device)) soft->FreeRasterThreads();
}

bool ZdDrawFilledTriangles(IDirect3DDevice8* device, int pieces, const ZdTriangleFill& fill) {
    SoftDevice* soft = ZdSoftDevice(device);
    // Returns false when the device is not the software device.
    return soft && soft->DrawFilledTriangles(pieces, fill);
}

HRESULT ZdLoseDevice(IDirect3DDevice8* device, int lostChecks) {
    SoftDevice* soft = ZdSoftDevice(device);
    // Only the software device can be made lost.
    if (!soft) return D3DERR_INVALIDCALL;
    soft->Lose(lostChecks);
    return D3D_OK;
}

bool ZdReadSurface(IDirect3DSurface8* surface, std::vector<DWORD>* argb) {
    SoftSurface* s = ZdSoftSurface(surface);
    // Depth surfaces are refused here; ZdReadDepth and ZdReadStencil read them.
    if (!s || !argb || s->Format().kind == ZD_FORMAT_DEPTH) return false;
    IDirect3DDevice8* device = nullptr;
    // GetDevice adds a reference, which is released once the flush and palette lookup are done.
    s->GetDevice(&device);
    SoftDevice* soft = ZdSoftDevice(device);
    soft->Flush();
    PALETTEENTRY palette[256];
    UINT current = 0;
    soft->GetCurrentTexturePalette(&current);
    // When the current palette cannot be read, palettised pixels decode through an all-zero
    // palette.
    if (FAILED(soft->GetPaletteEntries(current, palette))) memset(palette, 0, sizeof palette);
    device->Release();
    argb->resize((size_t)s->Width() * s->Height());
    ZdDecodeLevel(s->Format(), s->Bits(), s->Pitch(), s->Width(), s->Height(), palette,
                  argb->data());
    return true;
}

bool ZdReadDepth(IDirect3DSurface8* surface, std::vector<float>* depth) {
    SoftSurface* s = ZdSoftSurface(surface);
    if (!s || !depth || s->Format().kind != ZD_FORMAT_DEPTH) return false;
    IDirect3DDevice8* device = nullptr;
    s->GetDevice(&device);
    ZdSoftDevice(device)->Flush();
    device->Release();
    ZdDepthLayout layout = ZdDepthLayoutOf(s->Format());
    depth->resize((size_t)s->Width() * s->Height());
    for (UINT y = 0; y < s->Height(); ++y) {
        const BYTE* row = s->Bits() + (size_t)y * s->Pitch();
        for (UINT x = 0; x < s->Width(); ++x) {
            DWORD v = layout.bytes == 4 ? reinterpret_cast<const uint32_t*>(row)[x]
                                        : reinterpret_cast<const uint16_t*>(row)[x];
            // The depth bits are shifted down, then divided by maxValue, so a 16-bit value of
            // 0xFFFF reads 1.0.
            DWORD q = layout.shift ? (v >> layout.shift) & layout.maxValue : v & layout.maxValue;
            (*depth)[(size_t)y * s->Width() + x] = (float)((double)q / layout.maxValue);
        }
    }
    return true;
}

bool ZdReadStencil(IDirect3DSurface8* surface, std::vector<BYTE>* stencil) {
    SoftSurface* s = ZdSoftSurface(surface);
    if (!s || !stencil || s->Format().kind != ZD_FORMAT_DEPTH) return false;
    ZdDepthLayout layout = ZdDepthLayoutOf(s->Format());
    // A format without stencil bits gives false. Stencil sits in the low bits, so the mask is
    // applied without a shift.
    if (layout.stencilMask == 0) return false;
    IDirect3DDevice8* device = nullptr;
    s->GetDevice(&device);
    ZdSoftDevice(device)->Flush();
    device->Release();
    stencil->resize((size_t)s->Width() * s->Height());
    for (UINT y = 0; y < s->Height(); ++y) {
        const BYTE* row = s->Bits() + (size_t)y * s->Pitch();
        for (UINT x = 0; x < s->Width(); ++x) {
            DWORD v = layout.bytes == 4 ? reinterpret_cast<const uint32_t*>(row)[x]
                                        : reinterpret_cast<const uint16_t*>(row)[x];
            (*stencil)[(size_t)y * s->Width() + x] = (BYTE)(v & layout.stencilMask);
        }
    }
    return true;
}

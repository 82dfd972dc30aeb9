// Clears of an 800 x 640 X8R8G8B8 target and its D24S8 depth buffer by the software device,
// finished by locking the back buffer: colour and depth together, depth alone while the
// stencil holds one value, and depth alone after a stencil clear of part of the buffer (each
// pixel's stencil kept). Items are pixels cleared; each benchmark runs on 1, 2, 4 and all cores.
#include <benchmark/benchmark.h>

#include "platform/d3d8/d3d8.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "zdbench/bench_cores.h"
#include "zdtest/frame_device.h"

namespace {

constexpr UINT kWidth = 800, kHeight = 640;

enum ClearCase { TARGET_AND_DEPTH, DEPTH_KNOWN_STENCIL, DEPTH_MIXED_STENCIL };

void RunClear(benchmark::State& state, ClearCase which) {
    ZdSetRasterThreads((int)state.range(0));
    IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
    IDirect3DDevice8* device =
        CreateFrameDevice(d3d, kWidth, kHeight, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    IDirect3DSurface8* back = nullptr;
    device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
    if (which == DEPTH_MIXED_STENCIL) {
        D3DRECT part = {0, 0, kWidth / 2, kHeight};
        device->Clear(1, &part, D3DCLEAR_STENCIL, 0, 1.0f, 5);
    }
    const DWORD flags =
        which == TARGET_AND_DEPTH ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_ZBUFFER;
    float z = 1.0f;
    for (auto _ : state) {
        device->Clear(0, nullptr, flags, 0xff102030, z, 0);
        z = 1.5f - z;
        D3DLOCKED_RECT locked;
        back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        back->UnlockRect();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * kWidth * kHeight);
    back->Release();
    device->Release();
    d3d->Release();
    ZdSetRasterThreads(0);
}

void RegisterClear(const char* name, ClearCase which) {
    WithCoreCounts(benchmark::RegisterBenchmark(name, RunClear, which))
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

// Registered before the program's main runs the benchmarks.
const bool kRegistered = [] {
    RegisterClear("Clear_TargetAndDepth", TARGET_AND_DEPTH);
    RegisterClear("Clear_Depth_StencilOneValue", DEPTH_KNOWN_STENCIL);
    RegisterClear("Clear_Depth_StencilMixed", DEPTH_MIXED_STENCIL);
    return true;
}();

} // namespace

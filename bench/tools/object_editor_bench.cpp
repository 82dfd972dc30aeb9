// The object editor's whole frame (messages, background, fog, the wait for a tick, the frame
// step, camera, head light, every instance slot, particles, sound, end of scene and
// presentation) with a lit, textured 50,000-triangle object opened through File > Open and
// seen as the editor first shows it, on the headless screen with an 800 x 640 view. Items are
// triangles; the clock is faked so that the wait for a tick costs no time.
//   ObjectEditorFrame_Software   the editor's software pipeline ("Use D3D Pipeline" off)
//   ObjectEditorFrame_Hardware   the hardware transform-and-lighting pipeline (the default)
// Counters give the processor time of the process and of each thread a frame (thread1 is the
// calling thread), as on a busy machine wall time says little of how the work was shared.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/core/render_state.h"
#include "engine/core/shell_services.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/profiles.h"
#include "platform/d3d8/software_device.h"
#include "platform/win32/headless/headless.h"
#include "platform/win32/timing.h"
#include "platform/win32/windows.h"
#include "render/shading_types.h"
#include "shell/device_dialog.h"
#include "shell/program_entry.h"
#include "shell/shell_resources.h"
#include "tools/morvane/editor_state.h"
#include "tools/morvane/morvane_program.h"
#include "tools/morvane/morvane_resources.h"
#include "tools/morvane/object_editor_main.h"
#include "tools/morvane/object_editor_window.h"
#include "zdbench/bench_cores.h"
#include "zdbench/thread_times.h"
#include "zdtest/headless_editor.h"
#include "zdtest/zdo_builder.h"

namespace {

constexpr int kViewWidth = 800, kViewHeight = 640;

// A 256 x 256 TGA of soft bands beside the object, loaded as its material's texture.
void WriteTexture(const std::string& path) {
    const int side = 256;
    std::vector<uint8_t> tga = {0, 0, 2, 0,          0,         0,          0,         0,  0,
                                0, 0, 0, side & 255, side >> 8, side & 255, side >> 8, 32, 8};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            tga.push_back((uint8_t)(64 + ((x ^ y) & 127)));
            tga.push_back((uint8_t)(96 + (y * 5) % 160));
            tga.push_back((uint8_t)(128 + (x * 7) % 128));
            tga.push_back(255);
        }
    ZdoSave(path, tga);
}

// The 250 x 100 grid (50,000 triangles) of one lit, textured Gouraud material.
std::string WriteObject(const std::string& folder) {
    WriteTexture(folder + "/bands.tga");
    ZdoObject zdo;
    ZdoTexture texture;
    texture.name = "bands.tga";
    zdo.textures = {texture};
    ZdoMaterial material;
    material.name = "ground";
    material.type = T_GOURAUD_TEXTURED8;
    material.textures[0] = 0;
    material.colour[0] = 255, material.colour[1] = 230, material.colour[2] = 200;
    material.twoSided = 1;
    zdo.materials = {material};
    zdo.segments = {ZdoGridSegment("grid", 250, 100)};
    return ZdoSave(folder + "/grid.zdo", zdo.Build());
}

// The editor started as its main routine starts it, its window's client 800 x 640 below the
// control bar, and the object opened through File > Open.
struct EditorScene {
    HINSTANCE module = nullptr;
    HWND window = nullptr;
    bool opened = false;

    explicit EditorScene(int hardware) {
        HeadlessInstall();
        ZdSetDeviceProfile(ZdDefaultDeviceProfile());
        // The start folder is the editor's own in the build, with its light icon.
        module = StartHeadlessEditor(MORVANE_BUILD_FOLDER);
        HeadlessInstallFrames();
        window = shellState.mainWindow;
        const std::string folder =
            (std::filesystem::temp_directory_path() / "morvane_bench").string();
        std::filesystem::create_directories(folder);
        // The window grows until its view below the control bar is 800 x 640.
        RECT client;
        GetClientRect(window, &client);
        RECT outer;
        GetWindowRect(window, &outer);
        const int bar = ObjectEditorControlBarHeight();
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + kViewWidth - client.right,
                     outer.bottom - outer.top + kViewHeight + bar - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER);
        ObjectEditorPumpMessages();

        HeadlessAnswerNextChooser(WriteObject(folder));
        SendMessage(window, WM_COMMAND, IDM_OPEN, 0);
        opened = sceneView.instances[0].entity != nullptr;
        if (hardware != zdRenderState.transformMode)
            SendMessage(window, WM_COMMAND, IDM_USE_D3D_PIPELINE, 0);
        sceneView.paused = 0;
    }

    ~EditorScene() { StopHeadlessEditor(module, true); }
};

void RunFrames(benchmark::State& state, int hardware) {
    ZdSetRasterThreads((int)state.range(0));
    {
        EditorScene scene(hardware);
        if (!scene.opened) state.SkipWithError("the object did not open");
        if (zdEngine.presentDestRect.right - zdEngine.presentDestRect.left != kViewWidth ||
            zdEngine.presentDestRect.bottom - zdEngine.presentDestRect.top != kViewHeight)
            state.SkipWithError("the view is not 800 x 640");
        // Each thread's processor time a frame, and each raster slot's time spent waiting.
        const ThreadTimes times;
        for (auto _ : state) ObjectEditorFrame();
        times.Report(state, (int)state.range(0));
        state.SetItemsProcessed((int64_t)state.iterations() * 50000);
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    }
    ZdSetRasterThreads(0);
}

void ObjectEditorFrame_Software(benchmark::State& state) {
    RunFrames(state, 0);
}

void ObjectEditorFrame_Hardware(benchmark::State& state) {
    RunFrames(state, 1);
}

// Raster threads of 1, 2, 4 and every core, each once.
void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(ObjectEditorFrame_Software)->Apply(Cores);
BENCHMARK(ObjectEditorFrame_Hardware)->Apply(Cores);

BENCHMARK_MAIN();

// BSP levels on the software device: a generated level of 20 x 10 rooms (about 22,000 faces in
// 200 clusters, a 3 x 3 patch in every room corner, 22 lightmaps, walls of a two-stage shader,
// floors and ceilings of plain lightmapped textures) made by the tests' BSP builder.
//   BspRoomFrame      whole 640 x 480 frames while the camera walks through the rooms: visibility,
//                     sorting and drawing, the scene ended and the frame finished; items are faces
//                     drawn
//   BspTrace          box traces of up to 300 units from points inside the rooms, one core;
//                     items are traces
//   LoadBsp_20kFaces  the package loaded (files checked, lightmaps and level textures loaded,
//                     buffers filled, patches tessellated) and freed, from empty texture and
//                     material tables
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_file.h"
#include "bsp/bsp_loader.h"
#include "bsp/bsp_model.h"
#include "bsp/bsp_render.h"
#include "bsp/bsp_trace.h"
#include "engine/core/engine_state.h"
#include "engine/device/viewport.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/textures/texture_table.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "render/deferred.h"
#include "render/fog.h"
#include "zdbench/bench_cores.h"
#include "zdbench/bench_engine.h"
#include "zdtest/bsp_builder.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kRoomsX = 20, kRoomsY = 10;

// The engine on the software device in a headless window, a folder holding the level's package
// and level textures as the start folder, the BSP engine started and the camera set up.
struct BspScene {
    std::string folder;
    std::string package;
    ZD_CAMERA* camera = nullptr;
    BSP_MODEL* model = nullptr;
    BSP_ENTITY* entity = nullptr;
    int faces = 0;

    BspScene() {
        folder = (std::filesystem::temp_directory_path() / "zdbench-bsp-XXXXXX").string();
        if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) return;
        StartBenchEngine(kWidth, kHeight);
        ZD_InitializePaths((folder + "/fellmor").c_str());
        ZDGFX_InitTextures(100);
        ZD_InitMaterials(100);
        InitBspEngine(20000, 180000);
        camera = ZD_InitCamera(ZD_AllocCamera());
        camera->fov = 1.5707963267948966f;
        camera->aspect = (float)kWidth / (float)kHeight;
        camera->near = 4.0f;
        camera->far = 8000.0f;
        ZD_SetCameraFlags(camera, ZD_CAMERA_TARGET_MODE);
        ZD_AddCamera(camera);
        ZD_VIEWPORT viewport;
        ZD_InitViewport(&viewport, 0, 0, kWidth - 1, kHeight - 1, 8);
        ZD_SetViewport(&viewport);
        WriteBspLevelTextures(folder + "/leveltex");
        const BspBuilder level = BspGeneratedLevel(kRoomsX, kRoomsY, 5);
        faces = (int)level.faces.size();
        package = WriteBspPackage(folder + "/level.zbs", level, BuildShadersDat(BspRoomShaders()));
    }

    ~BspScene() {
        FreeBspEntity(entity);
        FreeBspModel(model);
        ShutdownBspEngine();
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        StopBenchEngine();
        std::error_code ec;
        if (chdir("/") == 0) std::filesystem::remove_all(folder, ec);
    }

    bool Load() {
        model = LoadBspModel(package.c_str());
        entity = CreateBspEntity(model);
        return model && entity;
    }

    // The camera at step k of a walk along the middle row of rooms and back, looking ahead and a
    // little to the side, through the doorways.
    void Walk(int k) {
        const float length = kRoomsX * 256.0f - 160.0f;
        const float along = std::fmod(k * 12.0f, 2 * length);
        const bool back = along > length;
        const float x = 80.0f + (back ? 2 * length - along : along);
        const float z = kRoomsY / 2 * 256.0f + 128.0f; // file y
        const float ahead = back ? -400.0f : 400.0f;
        ZD_SetCameraPosition(camera, x, 40, z);
        ZD_SetCameraTarget(camera, x + ahead, 30, z + 120.0f * std::sin(k * 0.05f));
        ZD_SetCamera(camera);
    }

    void Frame() {
        zdEngine.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF203040, 1.0f, 0);
        ZD_BeginFrame();
        RenderBspEntity(entity);
        ZD_EndScene();
        // Locking the back buffer waits for the frame's rasterization.
        D3DLOCKED_RECT locked;
        zdEngine.backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        zdEngine.backBuffer->UnlockRect();
    }
};

void BspRoomFrame(benchmark::State& state) {
    ZdSetRasterThreads((int)state.range(0));
    {
        BspScene scene;
        if (!scene.Load()) state.SkipWithError(bspLoadError.message);
        int64_t drawn = 0;
        int k = 0;
        for (auto _ : state) {
            scene.Walk(k++);
            scene.Frame();
            drawn += bspEngine.visibleCount;
        }
        state.SetItemsProcessed(drawn);
        state.counters["faces"] = scene.faces;
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    }
    ZdSetRasterThreads(0);
}

void BspTrace(benchmark::State& state) {
    BspScene scene;
    if (!scene.Load()) state.SkipWithError(bspLoadError.message);
    // Starts inside the rooms (file axes), moves of up to 300 units in any direction.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> room(20, 236), move(-300, 300), height(8, 120);
    std::uniform_int_distribution<int> cellX(0, kRoomsX - 1), cellY(0, kRoomsY - 1);
    constexpr int kPaths = 4096;
    std::vector<std::array<float, 6>> paths(kPaths);
    for (auto& p : paths) {
        const float x = cellX(random) * 256.0f + room(random);
        const float y = cellY(random) * 256.0f + room(random);
        const float z = height(random);
        p = {x, z, y, x + move(random), z + move(random) * 0.2f, y + move(random)};
    }
    const float min[3] = {-8, -8, -8}, max[3] = {8, 8, 8};
    int64_t hits = 0;
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = paths[i++ % kPaths];
        float start[3] = {p[0], p[1], p[2]}, end[3] = {p[3], p[4], p[5]}, normal[3];
        hits += TraceBspSegment(scene.entity, start, end, min, max, normal) == BSP_TRACE_HIT;
        benchmark::DoNotOptimize(end);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["hits"] = (double)hits / (double)state.iterations();
}

void LoadBsp_20kFaces(benchmark::State& state) {
    BspScene scene;
    for (auto _ : state) {
        BSP_MODEL* m = LoadBspModel(scene.package.c_str());
        if (!m) {
            state.SkipWithError(bspLoadError.message);
            break;
        }
        state.PauseTiming();
        FreeBspModel(m);
        // The next load starts from empty tables again.
        ZDGFX_FreeAllTextures();
        ZDGFX_InitTextures(100);
        ZD_FreeMaterials();
        ZD_InitMaterials(100);
        InitBspEngine(20000, 180000);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * scene.faces);
    state.counters["faces"] = scene.faces;
}

// Raster threads of 1, 2, 4 and every core, each once (run under taskset to hold the whole
// frame to as many).
void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BspRoomFrame)->Apply(Cores);
BENCHMARK(BspTrace)->Unit(benchmark::kMicrosecond);
BENCHMARK(LoadBsp_20kFaces)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

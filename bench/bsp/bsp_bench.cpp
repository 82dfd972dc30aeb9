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

#include <array>
#include <random>
#include <vector>

#include "bsp/bsp_engine.h"
#include "bsp/bsp_trace.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "zdbench/bench_cores.h"
#include "zdtest/bsp_room_scene.h"

namespace {

constexpr int kRoomsX = BspScene::kRoomsX, kRoomsY = BspScene::kRoomsY;

void BspRoomFrame(benchmark::State& state) {
    ZdSetRasterThreads((int)state.range(0));
    {
        BspScene scene;
        if (!scene.Load()) state.SkipWithError(bspEngine.loadError.message);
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
    if (!scene.Load()) state.SkipWithError(bspEngine.loadError.message);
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
            state.SkipWithError(bspEngine.loadError.message);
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

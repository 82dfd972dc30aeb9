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
//   LoadBspPackage_1000Lightmaps   the BSP room in a package of 1,000 or 4,000 lightmaps of 530
//   LoadBspPackage_4000Lightmaps   bytes (run-length rows), each lighting a face of its own,
//                                  loaded from empty texture and material tables: every lightmap
//                                  a texture and every face a material of its own; one core (run
//                                  under taskset); items are lightmaps
//   LoadBspPackage_500LevelTextures    the BSP room with 500 or 2,000 more plain shaders, each
//   LoadBspPackage_2000LevelTextures   naming a level texture of its own among as many 8 x 8 TGAs
//                                      of the level-texture folder, loaded as above; one core;
//                                      items are level textures
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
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

// A package made by `make` in a folder of its own beside the level textures `textures` (the
// room's and as many numbered ones), loaded again and again from empty tables, as the first package
// of a level is; `items` loads count for one iteration.
template <typename Make>
void LoadBspPackage(benchmark::State& state, int textures, int items, const char* counter,
                    Make make) {
    const std::string previous = std::filesystem::current_path().string();
    std::string folder =
        (std::filesystem::temp_directory_path() / "zd-bsp-package-XXXXXX").string();
    if (!mkdtemp(folder.data()) || chdir(folder.c_str()) != 0) {
        state.SkipWithError("no folder for the package");
        return;
    }
    StartHeadlessEngine(64, 48);
    ZD_InitializePaths((folder + "/fellmor").c_str());
    WriteBspManyLevelTextures(folder + "/leveltex", textures);
    const std::string package = make(folder + "/bench.zbs");
    for (auto _ : state) {
        state.PauseTiming();
        ZDGFX_InitTextures(100);
        ZD_FreeMaterials();
        ZD_InitMaterials(100);
        InitBspEngine(20000, 180000);
        state.ResumeTiming();
        BSP_MODEL* m = LoadBspModel(package.c_str());
        if (!m) {
            state.SkipWithError(bspEngine.loadError.message);
            break;
        }
        state.PauseTiming();
        FreeBspModel(m);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * items);
    state.counters[counter] = items;
    ShutdownBspEngine();
    ZDGFX_FreeAllTextures();
    ZD_FreeMaterials();
    StopHeadlessEngine();
    std::error_code ec;
    if (chdir(previous.c_str()) == 0 || chdir("/") == 0) std::filesystem::remove_all(folder, ec);
}

// The room of `lightmaps` run-length lightmaps.
void LoadBspLightmapPackage(benchmark::State& state, int lightmaps) {
    LoadBspPackage(state, 0, lightmaps, "lightmaps", [&](const std::string& path) {
        const std::vector<std::vector<uint8_t>> images((size_t)lightmaps,
                                                       BspRunLengthLightmapTga(128, 128, 128));
        return WriteBspPackage(path, BspLightmapRoom(lightmaps), BuildShadersDat(BspRoomShaders()),
                               images);
    });
}

void LoadBspPackage_1000Lightmaps(benchmark::State& state) {
    LoadBspLightmapPackage(state, 1000);
}

void LoadBspPackage_4000Lightmaps(benchmark::State& state) {
    LoadBspLightmapPackage(state, 4000);
}

// The room of `textures` more shaders, each resolved to a level texture of its own.
void LoadBspLevelTexturePackage(benchmark::State& state, int textures) {
    LoadBspPackage(state, textures, textures, "textures", [&](const std::string& path) {
        return WriteBspPackage(path, BspLevelTextureRoom(textures),
                               BuildShadersDat(BspRoomShaders()));
    });
}

void LoadBspPackage_500LevelTextures(benchmark::State& state) {
    LoadBspLevelTexturePackage(state, 500);
}

void LoadBspPackage_2000LevelTextures(benchmark::State& state) {
    LoadBspLevelTexturePackage(state, 2000);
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
BENCHMARK(LoadBspPackage_1000Lightmaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadBspPackage_4000Lightmaps)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadBspPackage_500LevelTextures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadBspPackage_2000LevelTextures)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();

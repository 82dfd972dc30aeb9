// The level runtime on a level made in code with the level-folder builder (a 256 x 256 height
// map of its hills, its 2048 x 2048 texture of 256 pages, a visibility radius of 64 cells, fog
// on, 100 objects of a 1,000-triangle lit, textured mesh), at the terrain editor's 640 x 480:
//   TerrainHeight          interpolated height queries at random points; items are queries
//   TerrainWindowRebuild   a rebuild of every block of the window
//   LoadLevel_256Pages     the level loaded and freed: the level file, the maps, the JPEG decode
//                          and the 256 page textures, the package and the objects
//   LevelFrame_Software    one frame of the terrain editor's view: the instances updated, the
//   LevelFrame_Hardware    window moved, the level frame drawn and finished, the objects drawn
//                          by the engine's transform or the device's
//   LevelFrame_ReflectiveWater  the hardware frame with reflective water at a height that covers
//                          about a third of the view, the reflection pass included ("water
//                          share": the part of the view the water changed)
//   BakeStaticShadows_100Instances  the static shadows of 100 shrubs spread over the whole map,
//                          baked into the 256 pages ("checksum": of every page's texels, the same
//                          on any number of cores)
// Run the frames under taskset with as many cores as their "cores" argument.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "level/drawing/level_frame.h"
#include "level/environment/shadows.h"
#include "level/environment/terrain_pages.h"
#include "level/level_loading.h"
#include "level/objects/object_instances.h"
#include "level/terrain/terrain.h"
#include "platform/d3d8/software_device.h"
#include "zdtest/level_scene.h"

namespace {

using namespace level_scene;

void TerrainHeight(benchmark::State& state) {
    LevelScene scene(false);
    if (!scene.Load()) state.SkipWithError(levelLoadMessage);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-300000.0f, 300000.0f);
    std::vector<float> points(2 * 4096);
    for (float& p : points) p = coordinate(random);
    TERRAIN* t = levelTerrain;
    size_t i = 0;
    float sum = 0;
    for (auto _ : state) {
        sum += GetTerrainHeight(t, points[i], points[i + 1], t->heightSurface, t->tileMap);
        i = (i + 2) & (points.size() - 1);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed((int64_t)state.iterations());
}

void TerrainWindowRebuild(benchmark::State& state) {
    LevelScene scene(false);
    if (!scene.Load()) state.SkipWithError(levelLoadMessage);
    int32_t cell = 0;
    for (auto _ : state) {
        RebuildTerrainWindow(levelTerrain, cell, cell);
        cell = (cell + 8) & 255;
    }
    state.counters["blocks"] = (double)(terrainState.blocksPerSide * terrainState.blocksPerSide);
}

void LoadLevel_256Pages(benchmark::State& state) {
    LevelScene scene(false);
    if (!scene.built) state.SkipWithError("the level was not written");
    for (auto _ : state) {
        if (!LoadLevel()) state.SkipWithError(levelLoadMessage);
        FreeLevel();
    }
}

void RunFrames(benchmark::State& state, bool hardware) {
    ZdSetRasterThreads((int)state.range(0));
    {
        LevelScene scene(hardware);
        if (!scene.Load()) state.SkipWithError(levelLoadMessage);
        int shrubs = 0;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) shrubs += i->meshEntity != nullptr;
        if (shrubs != 100) state.SkipWithError("the shrubs did not load");
        scene.Frame();
        int drawn = 0;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next)
            drawn += (i->flags & OBJECT_ON_SCREEN) != 0;
        for (auto _ : state) scene.Frame();
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
        state.counters["objects drawn"] = drawn;
    }
    ZdSetRasterThreads(0);
}

void LevelFrame_ReflectiveWater(benchmark::State& state) {
    ZdSetRasterThreads((int)state.range(0));
    {
        LevelScene scene(true, Extra::reflectiveWater);
        if (!scene.Load()) state.SkipWithError(levelLoadMessage);
        if (!ReflectiveWaterActive()) state.SkipWithError("the water does not reflect");
        // The part of the view the water changes: a frame without it against one with it.
        ZD_ENTITY* water = levelSettings.waterEntity;
        std::vector<DWORD> without, with;
        if (water) {
            water->flags |= ZD_ENTITY_HIDDEN;
            scene.Frame();
            ZdReadSurface(zdEngine.backBuffer, &without);
            water->flags &= ~ZD_ENTITY_HIDDEN;
        }
        scene.Frame();
        ZdReadSurface(zdEngine.backBuffer, &with);
        size_t changed = 0;
        for (size_t i = 0; i < with.size() && i < without.size(); ++i)
            changed += with[i] != without[i];
        for (auto _ : state) scene.Frame();
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
        state.counters["water share"] = with.empty() ? 0 : (double)changed / (double)with.size();
    }
    ZdSetRasterThreads(0);
}

void BakeStaticShadows_100Instances(benchmark::State& state) {
    LevelScene scene(false, Extra::spreadShadows);
    if (!scene.Load()) state.SkipWithError(levelLoadMessage);
    int casters = 0;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) {
        i->flags |= OBJECT_SHADOW_STATIC;
        casters += i->meshEntity != nullptr;
    }
    if (casters != 100) state.SkipWithError("the shrubs did not load");
    for (auto _ : state) BakeStaticShadows();
    uint64_t checksum = 1469598103934665603ull;
    int shaded = 0;
    for (int k = 0; k < terrainPages.pageCount; ++k) {
        const TERRAIN_PAGE& page = terrainPages.pages[k];
        shaded += page.staticShadow;
        for (int t = 0; t < TERRAIN_PAGE_SIZE * TERRAIN_PAGE_SIZE; ++t)
            checksum = (checksum ^ page.staticShadowPixels[t]) * 1099511628211ull;
    }
    state.counters["pages"] = terrainPages.pageCount;
    state.counters["shadowed pages"] = shaded;
    state.counters["checksum"] = (double)(checksum & 0xFFFFFFFFull);
}

void LevelFrame_Software(benchmark::State& state) {
    RunFrames(state, false);
}

void LevelFrame_Hardware(benchmark::State& state) {
    RunFrames(state, true);
}

// Raster threads of 1 and 2 (run under taskset to hold the whole frame to as many cores).
void Cores(benchmark::internal::Benchmark* b) {
    b->ArgName("cores")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();
}

} // namespace

BENCHMARK(TerrainHeight);
BENCHMARK(TerrainWindowRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadLevel_256Pages)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelFrame_Software)->Apply(Cores);
BENCHMARK(LevelFrame_Hardware)->Apply(Cores);
BENCHMARK(LevelFrame_ReflectiveWater)->Apply(Cores);
BENCHMARK(BakeStaticShadows_100Instances)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();

// The level runtime on a level made in code (a 256 x 256 height map with the level-folder
// builder's hills and pages):
//   TerrainHeight          interpolated height queries at random points; items are queries
//   TerrainWindowRebuild   a rebuild of every block of a window of radius 64 cells
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "level/terrain.h"
#include "support/bench_engine.h"
#include "support/level_folder.h"

namespace {

// A temporary folder that is the current folder while it lives.
struct ScratchFolder {
    std::string path;
    std::string previous;
    ScratchFolder() {
        char pattern[] = "/tmp/zdlevelbench-XXXXXX";
        path = mkdtemp(pattern);
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(path);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The engine with a 256-cell terrain of the builder's default maps, radius 64 cells.
struct TerrainScene {
    ScratchFolder folder;
    TERRAIN* terrain = nullptr;

    TerrainScene() {
        StartBenchEngine(640, 480);
        ZD_InitMaterials(1024);
        for (int i = 1; i <= 256; ++i) zdMaterials.materials[i].shadingType = 8;
        WriteHeightTga("height.tga", 256, DefaultLevelHeight);
        WriteTileMapFile("map1.jmm", 256, [](int r, int c) { return DefaultLevelTile(r, c, 256); });
        ResetTerrainState();
        terrain = CreateTerrain(64, 1, 1024, 24, 0);
        if (terrain) LoadTerrainMaps(terrain, 1, "height.tga", "map1.jmm", nullptr, 32);
    }
    ~TerrainScene() {
        FreeTerrain(terrain);
        ZD_FreeMaterials();
        StopBenchEngine();
    }
};

void TerrainHeight(benchmark::State& state) {
    TerrainScene scene;
    if (!scene.terrain || !scene.terrain->tileMap) state.SkipWithError("no terrain");
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-300000.0f, 300000.0f);
    std::vector<float> points(2 * 4096);
    for (float& p : points) p = coordinate(random);
    TERRAIN* t = scene.terrain;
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
    TerrainScene scene;
    if (!scene.terrain || !scene.terrain->tileMap) state.SkipWithError("no terrain");
    int32_t cell = 0;
    for (auto _ : state) {
        RebuildTerrainWindow(scene.terrain, cell, cell);
        cell = (cell + 8) & 255;
    }
    state.counters["blocks"] = (double)(terrainState.blocksPerSide * terrainState.blocksPerSide);
}

} // namespace

BENCHMARK(TerrainHeight);
BENCHMARK(TerrainWindowRebuild)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

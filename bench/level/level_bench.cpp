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
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/memory.h"
#include "engine/scene/entity.h"
#include "engine/textures/texture_formats.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/light.h"
#include "engine/textures/texture_table.h"
#include "level/environment.h"
#include "level/instance_drawing.h"
#include "level/level_frame.h"
#include "level/level_loading.h"
#include "level/level_settings.h"
#include "level/object_instances.h"
#include "level/object_types.h"
#include "level/runtime_startup.h"
#include "level/shadows.h"
#include "level/terrain.h"
#include "level/terrain_pages.h"
#include "platform/d3d8/software_device.h"
#include "platform/dsound/audio_output.h"
#include "render/fog.h"
#include "render/shading_types.h"
#include "zdbench/bench_engine.h"
#include "zdtest/image_builders.h"
#include "zdtest/level_folder.h"
#include "zdtest/zdo_builder.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;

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

// A package of one type "Shrub": a 25 x 20-quad grid (1,000 triangles) of a lit, textured
// material, drawn by the device's transform when `hardware`.
LevelPackage ShrubPackage(bool hardware) {
    ZdoObject shrub;
    ZdoTexture texture;
    texture.name = "leaves.tga";
    shrub.textures = {texture};
    ZdoMaterial material;
    material.name = "leaves";
    material.type = T_GOURAUD_TEXTURED8;
    material.textures[0] = 0;
    shrub.materials = {material};
    shrub.segments = {ZdoGridSegment("shrub", 25, 20)};
    for (ZdoVertex& v : shrub.segments[0].vertices) v.x *= 12, v.y *= 12, v.z *= 12;
    const std::vector<uint8_t> zdo = shrub.Build();
    TgaBuilder leaves(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            leaves.Pixel({(uint8_t)(40 + (x ^ y) % 64), (uint8_t)(120 + (x * 3) % 100), 30, 255});
    std::vector<std::string> lines = {"NAME: Shrub", "LODMESH1: SHRUB.ZDO"};
    if (hardware) lines.push_back("FLAGS: HARDWARETNL");
    lines.push_back("COLLISION_BOTTOMHEIGHT: 0");
    LevelPackage package;
    package.name = "shrubs.dat";
    package.entries = {{"SHRUB.FM", DescriptionText(lines)},
                       {"SHRUB.ZDO", std::string(zdo.begin(), zdo.end())},
                       {"LEAVES.TGA", std::string(AsText(leaves.bytes))}};
    return package;
}

// What the benchmark level has besides its shrubs.
enum class Extra { none, reflectiveWater, spreadShadows };

// The benchmark level: 100 shrubs in a 10 x 10 grid ahead of the camera (spread over the whole
// map, each casting a static shadow, for the shadow bake), with reflective water when asked.
LevelFolder BenchLevel(bool hardware, Extra extra = Extra::none) {
    LevelFolder level;
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 4;
        s.visibilityRadius = 64;
        s.fogEnable = 1;
        s.fogRed = 150, s.fogGreen = 170, s.fogBlue = 200;
        s.fogNear = 2000;
        s.fogFar = 6400;
    };
    if (extra == Extra::reflectiveWater)
        level.settings = [](LEVEL_SETTINGS& s) {
            s.tileScale = 100;
            s.heightScale = 4;
            s.visibilityRadius = 64;
            s.fogEnable = 1;
            s.fogRed = 150, s.fogGreen = 170, s.fogBlue = 200;
            s.fogNear = 2000;
            s.fogFar = 6400;
            s.bumpWater = 1;
            snprintf(s.bumpWaterFile, sizeof s.bumpWaterFile, "bumpwater.zdo");
            s.waterHeight = 520;
            s.waterTextureScale = 20000;
            s.waterAlpha = 255;
        };
    level.packages = {ShrubPackage(hardware)};
    for (int i = 0; i < 100; ++i) {
        LevelObject shrub;
        shrub.type = "Shrub";
        shrub.number = i + 1;
        shrub.position[0] = 12800 - 1800 + 400 * (float)(i % 10);
        shrub.position[1] = 400;
        shrub.position[2] = 13400 + 400 * (float)(i / 10);
        if (extra == Extra::spreadShadows) {
            shrub.position[0] = 2560 * (float)(i % 10) + 640;
            shrub.position[2] = 2560 * (float)(i / 10) + 640;
        }
        level.objects.push_back(shrub);
    }
    return level;
}

// bumpwater.zdo in the current folder: a square of side 2 in the xz plane of the material "water"
// drawn by the reflective water's shading type, over a gently sloping bump map.
bool WriteBumpWater() {
    TgaBuilder bump(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) bump.Pixel({(uint8_t)(120 + (x * 7) % 16), 128, 128, 255});
    FILE* file = fopen("bump.tga", "wb");
    if (!file) return false;
    fwrite(bump.bytes.data(), 1, bump.bytes.size(), file);
    fclose(file);
    ZdoObject water;
    ZdoTexture texture;
    texture.name = "bump.tga";
    texture.format = ZD_TEXFMT_BUMPMAP_U8V8;
    water.textures = {texture};
    ZdoMaterial material;
    material.name = "water";
    material.type = WATER_SHADING_TYPE;
    material.textures[0] = 0;
    material.twoSided = 1;
    material.bump[0] = 1;
    material.bump[1] = material.bump[4] = 0.02f;
    water.materials = {material};
    ZdoSegment plane = ZdoGridSegment("plane", 1, 1);
    for (ZdoVertex& v : plane.vertices) {
        v.z = v.y * 2 - 1;
        v.x = v.x * 2 - 1;
        v.y = 0;
    }
    plane.flags = ZD_SEGMENT_NEVER_CULL;
    for (ZdoFace& f : plane.faces) f.flags = ZD_FACE_TWO_SIDED;
    water.segments = {plane};
    const std::vector<uint8_t> bytes = water.Build();
    return !ZdoSave("bumpwater.zdo", bytes).empty();
}

// The level runtime started as the terrain editor starts it (without an audio device), the
// level's folder built in a scratch start folder and made current, the editor's camera and sun.
struct LevelScene {
    ScratchFolder folder;
    ZD_CAMERA* camera = nullptr;
    ZD_LIGHT_SET sun = {};
    bool built = false;

    explicit LevelScene(bool hardware, Extra extra = Extra::none) {
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NONE);
        StartBenchEngine(kWidth, kHeight, 4000);
        ZD_InitializePaths((folder.path + "/fellmor").c_str());
        SetTerrainEditorConfig();
        InitTerrainEngine();
        InitSoundAndCharacters();
        camera = ZD_InitCamera(ZD_AllocCamera());
        camera->fov = 1.5707963f;
        camera->aspect = (float)kWidth / (float)kHeight;
        camera->near = 10;
        camera->far = 65535;
        ZD_AddCamera(camera);
        ZD_SetCameraPosition(camera, 12800, 1800, 12000);
        ZD_SetCameraTarget(camera, 12800, 0, 16000);
        ZD_SetCamera(camera);
        InitLevelSun(&sun);
        const std::string level = folder.path + "/valley";
        built = WriteLevelFolder(level, BenchLevel(hardware, extra));
        snprintf(levelSettings.levelFolder, sizeof levelSettings.levelFolder, "%s", level.c_str());
        std::filesystem::current_path(level);
        if (extra == Extra::reflectiveWater) built = built && WriteBumpWater();
        ZD_SetTransformMode(hardware ? 1 : 0);
    }
    ~LevelScene() {
        FreeLevel();
        ShutdownSoundAndCharacters();
        levelSceneLights = nullptr;
        ZD_FreeLightSet(&sun);
        ZD_FreeLightSet(&zdLightState.activeLights);
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        std::filesystem::current_path(folder.path);
        StopBenchEngine();
    }
    bool Load() { return built && LoadLevel() == 1; }
    // One frame of the terrain editor's update and drawing, finished.
    void Frame() {
        UpdateInstances(instanceList, 1);
        UpdateTerrainWindow(levelTerrain);
        RenderLevelFrame(1);
        // Locking the back buffer waits for the frame's rasterization.
        D3DLOCKED_RECT locked;
        zdEngine.backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        zdEngine.backBuffer->UnlockRect();
    }
};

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

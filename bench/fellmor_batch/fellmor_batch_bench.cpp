// The terrain editor's batch jobs.
//   TerrainTextureSynthesis_2048   the whole generator run of a 128 x 128 height field with
//                                  multiplier 16: height data, fractal expansion, three height
//                                  ranges with a slope texture, shadows, and terrain.jpg written
//                                  (quality 90); by core count, the picture the same on each
//   BuildPackage_100Files          Build Package of a folder of 100 files (60 textures of 16 KB,
//                                  30 meshes of 8 KB, 10 descriptions with user variables)
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "engine/images/jpeg_files.h"
#include "engine/math/math_table.h"
#include "level/objects/level_settings.h"
#include "platform/win32/files.h"
#include "platform/win32/headless/headless.h"
#include "tools/fellmor/build_package.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "tools/fellmor/terrain_texture_synthesis.h"
#include "zdbench/bench_cores.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps simultaneous runs in separate folders. create_directories also succeeds
// when the folder already exists.
std::string WorkFolder(const char* name) {
    const fs::path folder =
        fs::temp_directory_path() / ("zd_fellmor_batch_" + std::to_string(getpid())) / name;
    fs::create_directories(folder);
    return folder.string();
}

// A tiled texture of one hue with a little grain.
std::vector<uint8_t> Texture(int side, int r, int g, int b) {
    // The result is side x side RGBA bytes, 16384 of them for side 64.
    std::vector<uint8_t> rgba;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The XOR value is never negative for these sizes, so % 24 gives 0..23 and grain lies
            // in -12..11. The clamp then catches cases such as 245 + 11 = 256, which becomes 255.
            const int grain = ((x * 7 + y * 13) ^ (x * y)) % 24 - 12;
            for (int v : {r + grain, g + grain, b + grain})
                rgba.push_back((uint8_t)std::clamp(v, 0, 255));
            rgba.push_back(255);
        }
    return rgba;
}

void TerrainTextureSynthesis_2048(benchmark::State& state) {
    HeadlessInstall();
    ZD_MemInit();
    ZD_InstallMathSet(false);
    const int W = 128;
    // Every byte starts at 255, and only the first byte of each pixel carries the height. That
    // height is 128 ± 90 ± 30, so it stays within 8..248.
    std::vector<uint8_t> source((size_t)W * W * 4, 255);
    for (int i = 0; i < W; ++i)
        for (int j = 0; j < W; ++j)
            source[((size_t)i * W + j) * 4] = (uint8_t)std::clamp(
                128 + 90 * std::sin(i * 0.07) * std::cos(j * 0.05) + 30 * std::sin((i + j) * 0.21),
                0.0, 255.0);
    std::vector<uint8_t> textures[3] = {Texture(64, 70, 140, 60), Texture(64, 120, 110, 100),
                                        Texture(64, 240, 240, 245)};
    std::vector<uint8_t> rock = Texture(32, 100, 95, 90);
    // Both globals are reset here and again after the loop. The ranges and the generator hold
    // pointers into this function's vectors, and the final reset drops them before those vectors
    // go out of scope.
    levelSettings = LEVEL_SETTINGS{};
    const int bounds[3][2] = {{0, 99}, {100, 199}, {200, 255}};
    for (int k = 0; k < 3; ++k) {
        TEXTURE_RANGE& r = levelSettings.ranges[k];
        r = {};
        r.enabled = 1;
        // Bounds given in 0..255 are scaled by 256; range 1, for example, covers 25600 to 50944.
        r.lowerHeight = bounds[k][0] * 256.0f;
        r.upperHeight = bounds[k][1] * 256.0f;
        r.pixels = textures[k].data();
        r.width = r.height = 64;
    }
    levelSettings.ranges[1].slopeEnable = 1;
    levelSettings.ranges[1].slopeThreshold = 0.3f;
    levelSettings.ranges[1].slopePixels = rock.data();
    levelSettings.ranges[1].slopeWidth = levelSettings.ranges[1].slopeHeight = 32;
    terrainEditor.generator = TERRAIN_GENERATOR{};
    terrainEditor.generator.source = source.data();
    terrainEditor.generator.sourceWidth = terrainEditor.generator.sourceHeight = W;
    // 128 x 16 = 2048 is the side of the colours passed to ZD_SaveJPG and of the pixels counted as
    // items.
    terrainEditor.generator.multiplier = 16;
    terrainEditor.generator.threads = (int)state.range(0);
    const std::string jpeg = WorkFolder("synthesis") + "/terrain.jpg";
    for (auto _ : state) {
        // The seed is reset before every run so that each iteration expands the same random
        // numbers.
        terrainEditor.generator.random.seed = 7;
        if (!GenerateHeightData() || !GenerateTerrainTexture() ||
            !ZD_SaveJPG(jpeg.c_str(), 90, (const uint8_t*)terrainEditor.generator.colours, 2048,
                        2048)) {
            state.SkipWithError("the synthesis failed");
            // Once an error is set the loop must be left, so the remaining steps never run on a
            // failed result.
            break;
        }
        // As the generator dialog does once the texture is written.
        ZD_FREE(terrainEditor.generator.colours);
        // The pointer is cleared so that nothing after this point holds freed memory.
        terrainEditor.generator.colours = nullptr;
    }
    FreeTerrainGeneratorGrids();
    terrainEditor.generator.source = nullptr;
    levelSettings = LEVEL_SETTINGS{};
    // That is 2048 x 2048 = 4,194,304 pixels per iteration.
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
// Real time is used because the generator's work runs on as many threads as state.range(0) gives.
const auto* synthesisCases = WithCoreCounts(benchmark::RegisterBenchmark(
    "TerrainTextureSynthesis_2048", TerrainTextureSynthesis_2048)) -> Unit(benchmark::kMillisecond)
                                 -> UseRealTime();

void BuildPackage_100Files(benchmark::State& state) {
    HeadlessInstall();
    ZD_MemInit();
    const std::string folder = WorkFolder("packages") + "/Forest";
    fs::create_directories(folder);
    // Each file begins with text and is padded with pattern bytes up to size. With size 0, the
    // file is the text alone.
    auto write = [&](const std::string& name, size_t size, const std::string& text = "") {
        std::string bytes = text;
        for (size_t i = bytes.size(); i < size; ++i) bytes.push_back((char)(i * 31 + name.size()));
        FILE* file = fopen((folder + "/" + name).c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    };
    for (int i = 0; i < 60; ++i) write("tex" + std::to_string(i) + ".jpg", 16384);
    for (int i = 0; i < 30; ++i) write("mesh" + std::to_string(i) + ".zdo", 8192);
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        write("obj" + n + ".fm", 0,
              "NAME: Obj" + n + "\nLODMESH1: MESH" + n +
                  ".ZDO\n[USER_VARIABLES]\nFLOAT: speed\n"
                  "INTEGER: count\nSTRING: label\nNODE: next\n\n");
    }
    // snprintf cuts the path to the buffer's size and always ends it with a terminator.
    snprintf(terrainEditor.packageFolder, sizeof terrainEditor.packageFolder, "%s", folder.c_str());
    for (auto _ : state) {
        BuildPackage();
        HeadlessReset();
    }
    terrainEditor.packageFolder[0] = 0;
    // There are 100 files per build: 60 textures, 30 meshes and 10 descriptions.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BuildPackage_100Files)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

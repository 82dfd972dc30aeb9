// The character editor's MD2 import. Items are triangle-frames (triangles x frames).
//   ImportMD2   a generated model of 200 frames of 2,000 triangles (a 51 x 21 grid of 1,071
//               vertices in 20 strips, each frame a different wave over it) with a 64 x 64 PCX
//               skin: read from memory, its object built, the normals of every frame computed,
//               and the MRP and the ZDO written into the temporary folder, then freed
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/textures/texture_table.h"
#include "tools/tavrine/md2_import.h"
#include "zdtest/headless_engine.h"
#include "zdtest/image_builders.h"
#include "zdtest/md2_builder.h"

namespace {

constexpr int kFrames = 200, kColumns = 51, kRows = 21;
constexpr int kTriangles = 2 * (kColumns - 1) * (kRows - 1);

// The grid in every frame, its heights a wave that moves along it from frame to frame; one strip
// per row of quads.
std::vector<uint8_t> GridModel() {
    Md2Builder b;
    for (int f = 0; f < kFrames; ++f) {
        Md2Builder::Frame frame;
        frame.scale = {0.5f, 0.5f, 0.25f};
        frame.translate = {-12, -5, 0};
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const double wave = std::sin(0.3 * c + 0.2 * r + 0.05 * f);
                frame.vertices.push_back({(uint8_t)c, (uint8_t)r, (uint8_t)(128 + 100 * wave)});
            }
        b.AddFrame(frame);
    }
    for (int r = 0; r + 1 < kRows; ++r) {
        std::vector<Md2Builder::Corner> strip;
        for (int c = 0; c < kColumns; ++c)
            for (int side = 0; side < 2; ++side) {
                const int row = r + side;
                strip.push_back(
                    {(float)c / (kColumns - 1), (float)row / (kRows - 1), row * kColumns + c});
            }
        b.Strip(strip);
    }
    return b.Build();
}

void WriteSkin(const char* name) {
    std::vector<uint8_t> pixels(64 * 64), palette(768);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (uint8_t)(i * 7);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = (uint8_t)i;
    const std::vector<uint8_t> pcx =
        PcxBuilder(64, 64, 64).Rows(pixels, 64, 64, 64).Palette(palette).bytes;
    FILE* out = fopen(name, "wb");
    if (!out) return;
    fwrite(pcx.data(), 1, pcx.size(), out);
    fclose(out);
}

void ImportMD2(benchmark::State& state) {
    const std::string folder = (std::filesystem::temp_directory_path() / "zd_md2_bench").string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    if (chdir(folder.c_str()) != 0) {
        state.SkipWithError("no folder for the files");
        return;
    }
    WriteSkin("HERO.pcx");
    StartHeadlessEngine(64, 48);
    const std::vector<uint8_t> file = GridModel();
    bool imported = true;
    for (auto _ : state) {
        const char* error = nullptr;
        MD2_MODEL* model = ReadMd2Model(file.data(), file.size(), "HERO.pcx", &error);
        ZD_OBJECT* obj = model ? BuildMd2Object(model, &error) : nullptr;
        if (obj) {
            ComputeMd2FrameNormals(model->frameCount, obj, model);
            imported = WriteMd2MorphFiles("HERO", obj, model, &error);
            ZD_FreeObject(obj);
        } else {
            imported = false;
        }
        FreeMd2Model(model);
        if (!imported) {
            state.SkipWithError(error ? error : "the import failed");
            break;
        }
    }
    StopHeadlessEngine();
    std::filesystem::remove_all(folder);
    state.SetItemsProcessed((int64_t)state.iterations() * kTriangles * kFrames);
}
BENCHMARK(ImportMD2)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The texture and material tables filled from empty. Items are records added; a table whose
// block grows by a constant share of its size (the table itself by 100 records at a time) takes
// about as long per record at either size.
//   AddTextures/N    N textures without image ("t0", "t1", ...) added to a table of 1 slot,
//                    then the table freed
//   AddMaterials/N   N materials ("m0", "m1", ...) added to a table of 1 record, then freed
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/driver_table.h"
#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/textures/texture_table.h"

namespace {

// The names of n records, made before the timing starts.
std::vector<std::string> Names(char first, int64_t n) {
    std::vector<std::string> names((size_t)n);
    for (int64_t i = 0; i < n; ++i) names[(size_t)i] = first + std::to_string(i);
    return names;
}

void AddTextures(benchmark::State& state) {
    ZD_MemInit();
    ZD_ResetDriverTable();
    ZD_ResetTextureState();
    const std::vector<std::string> names = Names('t', state.range(0));
    for (auto _ : state) {
        ZDGFX_InitTextures(1);
        for (const std::string& name : names)
            if (ZDGFX_AddRGBATexture(name.c_str(), nullptr, 0, 0) < 0)
                state.SkipWithError("out of memory");
        if (ZD_FindTexture(names.back().c_str()) != (int)names.size() - 1)
            state.SkipWithError("the last texture is not in its slot");
        ZDGFX_FreeAllTextures();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
    ZD_MemShutdown();
}
BENCHMARK(AddTextures)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

void AddMaterials(benchmark::State& state) {
    ZD_MemInit();
    ZD_ResetMaterialState();
    const std::vector<std::string> names = Names('m', state.range(0));
    for (auto _ : state) {
        ZD_InitMaterials(1);
        for (const std::string& name : names) {
            ZD_MATERIAL m = {};
            ZD_SetMaterialName(&m, name.c_str());
            if (ZD_AddMaterial(&m) < 0) state.SkipWithError("out of memory");
        }
        if (ZD_FindMaterial(names.back().c_str()) != (int32_t)names.size() - 1)
            state.SkipWithError("the last material is not in its slot");
        ZD_FreeMaterials();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * state.range(0));
    ZD_MemShutdown();
}
BENCHMARK(AddMaterials)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

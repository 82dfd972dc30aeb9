// The ZDO reader. Items are bytes of the file.
//   LoadZDO_50kTriangles   a 50,000-triangle object (one 250 x 100 grid segment of 25,351
//                          vertices, two materials, no textures) read from memory into a new
//                          object and freed again
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/zdo_reader.h"
#include "zdtest/zdo_builder.h"

namespace {

void LoadZDO_50kTriangles(benchmark::State& state) {
    ZD_MemInit();
    ZD_ResetMaterialState();
    ZD_InitMaterials(4);
    ZdoObject file;
    ZdoMaterial a, b;
    a.name = "grass";
    b.name = "rock";
    file.materials = {a, b};
    file.segments = {ZdoGridSegment("ground", 250, 100)};
    for (size_t i = 0; i < file.segments[0].faces.size(); i += 2)
        file.segments[0].faces[i].material = 1;
    std::vector<uint8_t> bytes = file.Build();
    ZD_MEMFILE memory = {};
    memory.data = (char*)bytes.data();
    memory.current = memory.data;
    memory.size = (int32_t)bytes.size();
    for (auto _ : state) {
        ZD_OBJECT* obj = ZD_LoadZDOMemFile(&memory, 0);
        if (!obj || obj->segments[0].faceCount != 50000)
            state.SkipWithError("the object did not load");
        ZD_FreeObject(obj);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
    ZD_FreeMaterials();
    ZD_MemShutdown();
}
BENCHMARK(LoadZDO_50kTriangles)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

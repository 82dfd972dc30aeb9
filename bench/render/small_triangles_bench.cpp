// Small pre-transformed triangles submitted one per DrawPrimitiveUP call by the face-list
// renderer, as the software pipeline draws a detailed object: about 16 pixels each, textured and
// depth-tested, on an 800 x 640 target. Items are triangles; the device's per-call cost (state
// lookup, vertex copy, set-up) dominates.
#include <benchmark/benchmark.h>

#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "zdbench/bench_cores.h"
#include "zdtest/small_triangles_scene.h"

namespace {

using small_triangles::Scene;

void SmallTriangles_OnePerCall(benchmark::State& state) {
    ZdSetRasterThreads((int)state.range(0));
    Scene scene;
    for (auto _ : state) scene.Draw();
    state.SetItemsProcessed((int64_t)state.iterations() * (int64_t)scene.faces.size());
    state.counters["frames/s"] =
        benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    ZdSetRasterThreads(0);
}

} // namespace

BENCHMARK(SmallTriangles_OnePerCall)
    ->Apply([](benchmark::internal::Benchmark* b) { WithCoreCounts(b); })
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

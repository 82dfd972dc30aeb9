// Whole frames of one lit, textured 50,000-triangle object (a 250 x 100 grid segment made by the
// test ZDO builder, read from memory) drawn as an entity through the software pipeline on an
// 800 x 640 target: frame start, lights, the segment transform, the Gouraud-textured method per
// face and the triangle submission, the end of the scene. Items are triangles.
//   ObjectFrame_Software_Small   the object about 160 x 128 pixels: vertex and submission work
//   ObjectFrame_Software_Full    the object filling most of the target
//   ObjectFrame_Hardware_Small   the small object drawn by the device's own transform and
//                                lighting from its hardware-path buffers ("vertices/s" counts
//                                the buffer vertices the device transforms)
//   ObjectTnlBuild               the hardware-path build of the object (faces sorted, vertices
//                                shared, buffers made and filled); items are triangles
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "zdbench/bench_cores.h"
#include "zdtest/object_frame_scene.h"

namespace {

using ObjectScene = ObjectFrameScene;

// The buffer vertices of the object's hardware-path data.
int64_t TnlVertices(const ZD_OBJECT* object) {
    int64_t vertices = 0;
    for (int32_t s = 0; object->tnl && s < object->segmentCount; ++s)
        vertices += object->tnl[s].vertexCount;
    return vertices;
}

void RunFrames(benchmark::State& state, float depth, bool hardware = false) {
    ZdSetRasterThreads((int)state.range(0));
    {
        ObjectScene scene(depth, hardware);
        if (!scene.Loaded(hardware)) state.SkipWithError("the object did not load");
        for (auto _ : state) scene.Frame();
        state.SetItemsProcessed((int64_t)state.iterations() * ObjectScene::kTriangles);
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
        if (hardware)
            state.counters["vertices/s"] =
                benchmark::Counter((double)(state.iterations() * TnlVertices(scene.object)),
                                   benchmark::Counter::kIsRate);
    }
    ZdSetRasterThreads(0);
}

void ObjectFrame_Software_Small(benchmark::State& state) {
    RunFrames(state, ObjectScene::kSmallDepth);
}

void ObjectFrame_Software_Full(benchmark::State& state) {
    RunFrames(state, ObjectScene::kFullDepth);
}

void ObjectFrame_Hardware_Small(benchmark::State& state) {
    RunFrames(state, ObjectScene::kSmallDepth, true);
}

void ObjectTnlBuild(benchmark::State& state) {
    ObjectScene scene(ObjectScene::kSmallDepth);
    if (!scene.object || scene.object->tnl) state.SkipWithError("the object did not load");
    for (auto _ : state) {
        ZD_BuildObjectTnl(scene.object);
        state.PauseTiming();
        ZD_FreeObjectTnl(scene.object);
        state.ResumeTiming();
    }
    state.SetItemsProcessed((int64_t)state.iterations() * ObjectScene::kTriangles);
}

} // namespace

// Raster threads of 1, 2, 4 and every core, each once (run under taskset to hold the whole
// frame to as many).
void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK(ObjectFrame_Software_Small)->Apply(Cores);
BENCHMARK(ObjectFrame_Software_Full)->Apply(Cores);
BENCHMARK(ObjectFrame_Hardware_Small)->Apply(Cores);
BENCHMARK(ObjectTnlBuild)->Unit(benchmark::kMillisecond);

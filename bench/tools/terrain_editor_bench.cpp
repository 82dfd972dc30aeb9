// The terrain editor over its demo level (256 x 256 cells with a lake, a mountain, water, sky,
// haze and the objects of the start folder's package), started as its main routine starts it on
// the headless screen with its 640 x 480 back buffer, the level opened as Open opens it and the
// camera where the level puts it. The clock is faked so that the wait for a tick costs no time.
//   TerrainEditorFrame_Software   one pass of the frame loop (messages, camera rules, shadows,
//   TerrainEditorFrame_Hardware   instances, terrain window, the level frame, the frame-rate text
//                                 and presentation), objects transformed by the engine or by the
//                                 device
//   HeightBrushStroke             one step of a 64-cell Add brush dragged along 100 cells, with
//                                 the terrain window rebuilt after each step; items are steps
// Run under taskset with as many cores as the frames' "cores" argument.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "level/terrain.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "tools/fellmor/height_editing.h"
#include "zdbench/bench_cores.h"
#include "zdtest/terrain_demo_scene.h"

namespace {

void RunFrames(benchmark::State& state, int hardware) {
    ZdSetRasterThreads((int)state.range(0));
    {
        DemoEditor editor(FELLMOR_PROGRAM_DIR, hardware);
        if (!editor.opened) state.SkipWithError("the demo level did not open");
        if (zdRenderState.transformMode != hardware) state.SkipWithError("pipeline not set");
        for (auto _ : state) TerrainEditorFrame();
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    }
    ZdSetRasterThreads(0);
}

void TerrainEditorFrame_Software(benchmark::State& state) {
    RunFrames(state, 0);
}

void TerrainEditorFrame_Hardware(benchmark::State& state) {
    RunFrames(state, 1);
}

// A step paints the brush one cell further along a row of the map and rebuilds the window; after
// 100 cells the stroke starts again and lowers the ground it raised, so the heights stay in range.
void HeightBrushStroke(benchmark::State& state) {
    DemoEditor editor(FELLMOR_PROGRAM_DIR, 1);
    if (!editor.opened) state.SkipWithError("the demo level did not open");
    heightEdit.brushSize = 64;
    const int row = 40, firstColumn = 20, cells = 100;
    int step = 0, sign = 1;
    // The brush must change the ground: its centre rises by half its size.
    const auto centre = [&] {
        return GetTerrainHeightByte(levelTerrain, row, firstColumn, levelTerrain->heightSurface);
    };
    const int before = editor.opened ? centre() : 0;
    if (editor.opened) {
        PaintHeightBrush(1, row, firstColumn);
        if (centre() != std::min(before + 32, 255))
            state.SkipWithError("the brush changed nothing");
        PaintHeightBrush(-1, row, firstColumn);
    }
    for (auto _ : state) {
        PaintHeightBrush(sign, row, firstColumn + step);
        UpdateTerrainWindow(levelTerrain);
        if (++step == cells) {
            step = 0;
            sign = -sign;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(TerrainEditorFrame_Software)->Apply(Cores);
BENCHMARK(TerrainEditorFrame_Hardware)->Apply(Cores);
BENCHMARK(HeightBrushStroke)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

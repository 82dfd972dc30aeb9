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
//   LevelFrame_5000Paths          the hardware frame with 5,000 more objects spread over the
//                                 map: nodes of the demo's Path type, each naming the next, whose
//                                 icons (those in range) and green lines the frame draws
//   LevelFrame_3000EventLinks     the hardware frame with 3,000 more objects in view in 1,500
//                                 pairs, the first of each firing the event the second answers
//   LevelFrame_3000SharedEventTag the same 3,000 objects all firing and answering one event:
//                                 of the 9 million pairs, the first lines up to the bound of a
//                                 frame
//   LevelFrame_4000LinkLines      the same 3,000 objects in groups of 4 that share a tag, every
//                                 third object firing the next group's event: 4,000 lines, all
//                                 drawn
// Run under taskset with as many cores as the frames' "cores" argument.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/core/memory.h"
#include "engine/scene/camera.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/terrain/terrain.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/software_device.h"
#include "tools/fellmor/height_editing.h"
#include "tools/fellmor/terrain_editor_state.h"
#include "zdbench/bench_cores.h"
#include "zdtest/terrain_demo_scene.h"

namespace {

// Appends `count` objects to the open level, each placed by `place` and named by `name`.
void AddObjects(int count, const std::function<void(int, float*)>& place,
                const std::function<void(int, OBJECT_INSTANCE*)>& name) {
    OBJECT_INSTANCE** tail = &instanceList;
    while (*tail) tail = &(*tail)->next;
    for (int i = 0; i < count; ++i) {
        OBJECT_INSTANCE* instance = AppendInstance(tail);
        tail = &instance->next;
        place(i, instance->position);
        instance->visibilityClass = 3;
        name(i, instance);
    }
}

// Places object i of a band of ground in front of the camera, 60 objects wide.
void InFrontOfTheCamera(int i, float* position) {
    const ZD_CAMERA* camera = zdCameraState.currentCamera;
    const float forward[2] = {camera->direction[0], camera->direction[2]};
    const float across = (float)(i % 60 - 30) * 100, ahead = 1000 + (float)(i / 60) * 100;
    position[0] = camera->position[0] + forward[0] * ahead - forward[1] * across;
    position[1] = camera->position[1] - 300;
    position[2] = camera->position[2] + forward[1] * ahead + forward[0] * across;
}

// Places object i of a grid of 71 x 71 over the whole map, 200 units above the ground.
void OverTheMap(int i, float* position) {
    TERRAIN* t = levelTerrain;
    position[0] = ((float)(i % 71) + 0.5f) * t->worldSizeX / 71;
    position[2] = ((float)(i / 71) + 0.5f) * t->worldSizeZ / 71;
    position[1] = GetTerrainHeight(t, position[0], position[2], t->heightSurface, t->tileMap) + 200;
}

// Frames of the demo level in one pipeline, with what `add` adds to it first (when given; false
// when it could not).
void RunFramesWith(benchmark::State& state, int hardware, const std::function<bool()>& add) {
    ZdSetRasterThreads((int)state.range(0));
    {
        DemoEditor editor(FELLMOR_PROGRAM_DIR, hardware);
        if (!editor.opened) state.SkipWithError("the demo level did not open");
        if (zdRenderState.transformMode != hardware) state.SkipWithError("pipeline not set");
        if (editor.opened && add && !add()) state.SkipWithError("the objects were not added");
        for (auto _ : state) TerrainEditorFrame();
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    }
    ZdSetRasterThreads(0);
}

void TerrainEditorFrame_Software(benchmark::State& state) {
    RunFramesWith(state, 0, nullptr);
}

void TerrainEditorFrame_Hardware(benchmark::State& state) {
    RunFramesWith(state, 1, nullptr);
}

// A step paints the brush one cell further along a row of the map and rebuilds the window; after
// 100 cells the stroke starts again and lowers the ground it raised, so the heights stay in range.
void HeightBrushStroke(benchmark::State& state) {
    DemoEditor editor(FELLMOR_PROGRAM_DIR, 1);
    if (!editor.opened) state.SkipWithError("the demo level did not open");
    terrainEditor.heightEdit.brushSize = 64;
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

void LevelFrame_5000Paths(benchmark::State& state) {
    RunFramesWith(state, 1, [] {
        // The demo's own Path type, whose nodes show its icon.
        OBJECT_TYPE* path = FindTypeByName("Path", objectTypeList);
        if (!path) return false;
        AddObjects(5000, OverTheMap, [path](int i, OBJECT_INSTANCE* instance) {
            snprintf(instance->typeName, sizeof instance->typeName, "Path");
            instance->number = 1001 + i;
            instance->type = path;
            instance->flags = path->flags;
            for (int k = 0; k < 3; ++k) instance->scale[k] = 1;
            instance->parameterBlock = (uint8_t*)ZD_MALLOC(path->parameterBlockSize);
            snprintf((char*)instance->parameterBlock, PARAMETER_NODE_SIZE, "Path%d", 1002 + i);
            CreateRecordEntities(instance, path);
        });
        return true;
    });
}

// 3,000 markers in front of the camera, each given its event name and tag by `link`.
bool AddMarkers(const std::function<void(int, OBJECT_INSTANCE*)>& link) {
    AddObjects(3000, InFrontOfTheCamera, [&link](int i, OBJECT_INSTANCE* instance) {
        snprintf(instance->typeName, sizeof instance->typeName, "Marker");
        instance->number = i + 1;
        link(i, instance);
    });
    return true;
}

// In pairs, the first firing the event the second answers.
void InPairs(int i, OBJECT_INSTANCE* instance) {
    snprintf(i % 2 ? instance->eventTag : instance->eventName, 32, "link%d", i / 2);
}

// All firing and answering one event.
void AllOnOneEvent(int, OBJECT_INSTANCE* instance) {
    snprintf(instance->eventName, 32, "all");
    snprintf(instance->eventTag, 32, "all");
}

// In 750 groups of 4 that share a tag; every third marker fires the next group's event.
void InGroupsOfFour(int i, OBJECT_INSTANCE* instance) {
    snprintf(instance->eventTag, 32, "group%d", i / 4);
    if (i % 3 == 0) snprintf(instance->eventName, 32, "group%d", (i / 4 + 1) % 750);
}

void LevelFrame_3000EventLinks(benchmark::State& state) {
    RunFramesWith(state, 1, [] { return AddMarkers(InPairs); });
}

void LevelFrame_3000SharedEventTag(benchmark::State& state) {
    RunFramesWith(state, 1, [] { return AddMarkers(AllOnOneEvent); });
}

void LevelFrame_4000LinkLines(benchmark::State& state) {
    RunFramesWith(state, 1, [] { return AddMarkers(InGroupsOfFour); });
}

void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(TerrainEditorFrame_Software)->Apply(Cores);
BENCHMARK(TerrainEditorFrame_Hardware)->Apply(Cores);
BENCHMARK(HeightBrushStroke)->Unit(benchmark::kMillisecond);
BENCHMARK(LevelFrame_5000Paths)->Apply(Cores);
BENCHMARK(LevelFrame_3000EventLinks)->Apply(Cores);
BENCHMARK(LevelFrame_3000SharedEventTag)->Apply(Cores);
BENCHMARK(LevelFrame_4000LinkLines)->Apply(Cores);

BENCHMARK_MAIN();

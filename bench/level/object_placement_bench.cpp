// Placing and duplicating objects in a big level: the benchmark level's terrain with 20,000
// shrubs numbered 1 to 20,000 over the map instead of its 100, as the editor saves a level it
// placed them in, loaded as the editor opens it.
//   PlaceObject_20000Instances    one shrub placed, as Add Object Here places it (1,000 of them
//                                 one after the other, so the level grows to 21,000)
//   DuplicateObjects_1000Of20000  the first 1,000 shrubs selected and duplicated; the copies
//                                 are removed again between the runs, out of the timing
// Run on one core (taskset -c N).
#include <benchmark/benchmark.h>

#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/world/instance_editing.h"
#include "zdtest/level_scene.h"

namespace {

using namespace level_scene;

constexpr int kShrubs = 20000, kCopied = 1000;

// The benchmark level with its shrubs in a grid of 200 x 100 over the whole map.
LevelFolder ForestLevel() {
    LevelFolder level = BenchLevel(false);
    level.objects.clear();
    for (int i = 0; i < kShrubs; ++i) {
        LevelObject shrub;
        shrub.type = "Shrub";
        shrub.number = i + 1;
        shrub.position[0] = 128.0f * (float)(i % 200) + 64;
        shrub.position[1] = 400;
        shrub.position[2] = 256.0f * (float)(i / 200) + 128;
        level.objects.push_back(shrub);
    }
    return level;
}

int CountInstances() {
    int count = 0;
    for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) ++count;
    return count;
}

void PlaceObject_20000Instances(benchmark::State& state) {
    LevelScene scene(false, ForestLevel(), false);
    if (!scene.Load()) state.SkipWithError(levelLoadMessage);
    OBJECT_TYPE* shrub = FindTypeByName("Shrub", objectTypeList);
    if (!shrub) state.SkipWithError("no shrub type");
    float x = 100;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CreateInstance(shrub, x, 0, 12000));
        x += 10;
    }
    state.counters["instances"] = CountInstances();
    state.counters["last number"] = shrub ? shrub->nextInstanceNumber : 0;
}

void DuplicateObjects_1000Of20000(benchmark::State& state) {
    LevelScene scene(false, ForestLevel(), false);
    if (!scene.Load()) state.SkipWithError(levelLoadMessage);
    OBJECT_INSTANCE* last = GetLastInstance(instanceList);
    for (auto _ : state) {
        int selected = 0;
        for (OBJECT_INSTANCE* i = instanceList; i && selected < kCopied; i = i->next, ++selected)
            i->flags |= OBJECT_SELECTED;
        DuplicateSelectedInstances();
        state.PauseTiming();
        while (last && last->next) RemoveInstanceAt(kShrubs, &instanceList);
        // As after a deletion in the editor: the names are indexed again at the next lookup,
        // which a placement would make before the next duplication.
        benchmark::DoNotOptimize(FindInstanceByName("Shrub1", instanceList));
        state.ResumeTiming();
    }
    state.counters["instances"] = CountInstances();
}

} // namespace

BENCHMARK(PlaceObject_20000Instances)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK(DuplicateObjects_1000Of20000)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

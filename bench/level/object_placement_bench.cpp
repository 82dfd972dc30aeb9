// Placing and duplicating objects in a big level: the benchmark level's terrain with 20,000
// shrubs numbered 1 to 20,000 over the map instead of its 100, as the editor saves a level it
// placed them in, loaded as the editor opens it.
//   PlaceObject_20000Instances    one shrub placed, as Add Object Here places it (1,000 of them
//                                 one after the other, so the level grows to 21,000)
//   DuplicateObjects_1000Of20000  the first 1,000 shrubs selected and duplicated; the copies
//                                 are removed again between the runs, out of the timing
//   SelectSimilar_20000Instances  Select All Similar Objects with one shrub selected
//   DeleteHalf_20000Instances     every other shrub selected and deleted; the level is made whole
//                                 again by duplicating the rest, out of the timing
//   DuplicateObjects_1000Of20000Types  a level of 20,000 types of one object each (all of one
//                                 shared mesh): the first 1,000 objects duplicated
// Run on one core (taskset -c N).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/world/instance_editing.h"
#include "zdtest/jmx_builder.h"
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

// A level of one object of each of `types` types, all showing the shrub's mesh, of the package
// kManyTypes that WriteManyTypes writes (its entries made at once: the package writer adds them
// one at a time).
constexpr char kManyTypes[] = "many.dat";
LevelFolder ManyTypesLevel(int types) {
    LevelFolder level = BenchLevel(false);
    level.packages.clear();
    level.settings = [foggy = level.settings](LEVEL_SETTINGS& s) {
        foggy(s);
        snprintf(s.packages[s.packageCount++], sizeof s.packages[0], "%s", kManyTypes);
    };
    level.objects.clear();
    for (int i = 0; i < types; ++i) {
        LevelObject object;
        object.type = "T" + std::to_string(i);
        object.position[0] = 128.0f * (float)(i % 200) + 64;
        object.position[1] = 400;
        object.position[2] = 256.0f * (float)(i / 200) + 128;
        level.objects.push_back(object);
    }
    return level;
}
bool WriteManyTypes(const std::string& packagesFolder, int types) {
    JmxBuilder package;
    for (const PackageEntry& entry : ShrubPackage(false).entries)
        if (entry.name != "SHRUB.FM") package.Entry(entry.name, entry.bytes);
    for (int i = 0; i < types; ++i) {
        const std::string name = "T" + std::to_string(i);
        package.Entry(name + ".FM", DescriptionText({"NAME: " + name, "LODMESH1: SHRUB.ZDO",
                                                     "COLLISION_BOTTOMHEIGHT: 0"}));
    }
    std::error_code ec;
    std::filesystem::create_directories(packagesFolder, ec);
    const std::string path = package.Save(packagesFolder + "/" + kManyTypes);
    return std::filesystem::file_size(path, ec) == package.bytes.size();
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

void SelectSimilar_20000Instances(benchmark::State& state) {
    LevelScene scene(false, ForestLevel(), false);
    if (!scene.Load()) state.SkipWithError(levelLoadMessage);
    for (auto _ : state) {
        state.PauseTiming();
        ClearSelection();
        if (instanceList) instanceList->flags |= OBJECT_SELECTED;
        state.ResumeTiming();
        SelectSimilarInstances();
    }
    state.counters["selected"] = CountSelectedInstances(instanceList);
}

void DeleteHalf_20000Instances(benchmark::State& state) {
    LevelScene scene(false, ForestLevel(), false);
    if (!scene.Load()) state.SkipWithError(levelLoadMessage);
    int deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ClearSelection();
        int k = 0;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next, ++k)
            if (k % 2) i->flags |= OBJECT_SELECTED;
        deleted = CountSelectedInstances(instanceList);
        state.ResumeTiming();
        DeleteSelectedInstances();
        state.PauseTiming();
        SelectAllInstances();
        DuplicateSelectedInstances();
        state.ResumeTiming();
    }
    state.counters["deleted"] = deleted;
    state.counters["instances"] = CountInstances();
}

void DuplicateObjects_1000Of20000Types(benchmark::State& state) {
    LevelScene scene(false, ManyTypesLevel(kShrubs), false);
    if (!WriteManyTypes(scene.folder.path + "/packages", kShrubs) || !scene.Load())
        state.SkipWithError(levelLoadMessage);
    int types = 0;
    for (OBJECT_TYPE* type = objectTypeList; type; type = type->next) ++types;
    for (auto _ : state) {
        state.PauseTiming();
        int selected = 0;
        for (OBJECT_INSTANCE* i = instanceList; i && selected < kCopied; i = i->next, ++selected)
            i->flags |= OBJECT_SELECTED;
        state.ResumeTiming();
        DuplicateSelectedInstances();
        state.PauseTiming();
        DeleteSelectedInstances();
        benchmark::DoNotOptimize(FindInstanceByName("T01", instanceList));
        state.ResumeTiming();
    }
    state.counters["types"] = types;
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
BENCHMARK(SelectSimilar_20000Instances)
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DeleteHalf_20000Instances)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DuplicateObjects_1000Of20000Types)
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

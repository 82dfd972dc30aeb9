// The level file reader and the object package loader.
//   LevelFile_Read1000Instances   a level file of 1,000 instances, each a full group with four
//                                 parameters (integer, float, string, node), read from memory in
//                                 both passes into a fresh instance list, which is freed again;
//                                 items are placed objects
//   LoadObjectPackage_50000Entries        a package of 50,000 empty entries (950 KB), one of
//   LoadObjectPackage_20000Descriptions   20,000 descriptions of one line, and one of a 160 KB
//   LoadObjectPackage_RepeatedNames       description followed by 16,000 empty entries of its
//                                         name (457 KB), loaded as types, which are freed again;
//                                         items are entries
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/memory.h"
#include "engine/files/jmx_library.h"
#include "engine/files/library_handlers.h"
#include "level/files/level_file.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_description.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_packages.h"
#include "level/objects/object_types.h"
#include "zdtest/hostile_files.h"
#include "zdtest/level_builder.h"

namespace {

void LevelFile_Read1000Instances(benchmark::State& state) {
    ZD_MemInit();
    const std::string description =
        "NAME: Torch\nINTEGER: lit\nFLOAT: flicker\nSTRING: note\nNODE: next\n\n";
    OBJECT_TYPE* torch =
        ReadObjectDescriptionText(description.data(), (int32_t)description.size(), "bench.dat");
    LevelFileBuilder file;
    file.Chunk(0x1001, LevelPayload().I32(256)).Objects();
    for (int i = 1; i <= 1000; ++i) {
        file.Instance("Torch", i);
        file.Chunk(0x3017, LevelPayload().Text("", 32).Text("lights", 32));
        file.Chunk(0x3012, LevelPayload().U16(0x4).F32(1));
        file.Chunk(0x3019, LevelPayload().U8(3));
        file.Chunk(0x3013, LevelPayload().Fill(48));
        file.Chunk(0x3014, LevelPayload().U8(1).F32(0));
        file.Chunk(0x3015, LevelPayload().I32(1).F32(0));
        file.Chunk(0x3018, LevelPayload().F32(10).F32(20).F32(0));
        file.IntegerParameter("lit", 1).FloatParameter("flicker", 0.5f);
        file.StringParameter("note", "a torch by the gate").NodeParameter("next", "Torch2");
    }
    file.End();
    char error[200];
    for (auto _ : state) {
        if (!ReadLevelSettingsData(file.bytes.data(), file.bytes.size(), error, sizeof(error))) {
            state.SkipWithError(error);
            break;
        }
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) i->type = torch;
        ReadInstanceParametersData(file.bytes.data(), file.bytes.size());
        while (instanceList) RemoveInstanceAt(0, &instanceList);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * 1000);
    while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
    ZD_MemShutdown();
}
BENCHMARK(LevelFile_Read1000Instances)->Unit(benchmark::kMicrosecond);

// Loads a package of `entries` entries (its bytes) again and again.
void LoadPackage(benchmark::State& state, const std::vector<uint8_t>& bytes, int entries) {
    char path[] = "/tmp/zd_package_bench_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size()) {
        state.SkipWithError("the package was not written");
        if (fd >= 0) close(fd);
        return;
    }
    close(fd);
    ZD_MemInit();
    ZD_ResetLibraryState();
    ZD_ResetJmxLibraryState();
    ZD_RegisterLibraryHandlers();
    for (auto _ : state) {
        LoadObjectPackage(path);
        while (objectTypeList) RemoveTypeAt(0, &objectTypeList);
    }
    state.SetItemsProcessed((int64_t)state.iterations() * entries);
    state.counters["file_KB"] = (double)bytes.size() / 1024;
    ZD_MemShutdown();
    remove(path);
}

void LoadObjectPackage_50000Entries(benchmark::State& state) {
    LoadPackage(state, HostileEmptyEntryPackage(50000), 50000);
}
BENCHMARK(LoadObjectPackage_50000Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadObjectPackage_20000Descriptions(benchmark::State& state) {
    LoadPackage(state, HostileTinyDescriptionPackage(20000), 20000);
}
BENCHMARK(LoadObjectPackage_20000Descriptions)->Unit(benchmark::kMillisecond)->UseRealTime();

void LoadObjectPackage_RepeatedNames(benchmark::State& state) {
    LoadPackage(state, HostileRepeatedNamePackage(160 << 10, 16000), 16001);
}
BENCHMARK(LoadObjectPackage_RepeatedNames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

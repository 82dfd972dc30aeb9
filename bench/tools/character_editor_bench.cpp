// The character editor's whole frame (messages, background, fog, the wait for a tick, camera,
// head light, every instance slot's character animated and drawn, particles, sound, end of scene
// and presentation) with a built skinned character of 5,000 triangles whose motion starts a
// particle emitter, as the preview first shows it after Play, on the headless screen with an
// 800 x 640 view; and Build Character of the tests' small project. Items of the frames are
// triangles of the character; the clock is faked so that the wait for a tick costs no time.
//   CharacterEditorFrame_Software   a device without hardware transform and lighting
//                                   (vertices processed in software)
//   CharacterEditorFrame_Hardware   the default device, with hardware transform and lighting
//   BuildCharacter_Small            a segmented 3DS character with two motions and a sound,
//                                   built again and again (boxes measured on the first build)
//   BuildCharacter_Md2Motions       an MD2 character of 198 frames of 366 vertices whose motion
//                                   starts an emitter of 20 sparks, each build measuring its
//                                   boxes over the 1,980 frames of the motion as a first build does
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/profiles.h"
#include "platform/d3d8/software_device.h"
#include "zdbench/bench_cores.h"
#include "zdtest/character_frame_scene.h"
#include "zdtest/sound_support.h"

namespace {

using namespace character_frame;

void RunFrames(benchmark::State& state, bool hardwareTransform) {
    ZdSetRasterThreads((int)state.range(0));
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    if (!hardwareTransform) profile.caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    ZdSetDeviceProfile(profile);
    {
        EditorScene scene(TAVRINE_BUILD_FOLDER);
        if (!scene.BuildWaver("tavrine_bench_frame"))
            state.SkipWithError("the character was not built");
        if (!scene.ViewIsRight()) state.SkipWithError("the view is not 800 x 640");
        for (int i = 0; i < 30; ++i) CharacterEditorFrame(); // the emitter fills the air
        if (chrParticlePool.liveCount == 0) state.SkipWithError("no spark is in the air");
        for (auto _ : state) CharacterEditorFrame();
        state.SetItemsProcessed((int64_t)state.iterations() * kTriangles);
        state.counters["sparks"] = chrParticlePool.liveCount;
        state.counters["frames/s"] =
            benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    }
    ZdSetDeviceProfile(ZdDefaultDeviceProfile());
    ZdSetRasterThreads(0);
}

void CharacterEditorFrame_Software(benchmark::State& state) {
    RunFrames(state, false);
}

void CharacterEditorFrame_Hardware(benchmark::State& state) {
    RunFrames(state, true);
}

void BuildCharacter_Small(benchmark::State& state) {
    EditorScene scene(TAVRINE_BUILD_FOLDER);
    const std::string folder = Folder("tavrine_bench_build");
    project_sources::WriteSegmentedSources(folder, "HERO");
    project_sources::WriteSound(folder);
    strcpy(characterEditor.project.name, "HERO");
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
             folder.c_str());
    characterEditor.project.type = characterEditor.project.projectFileType = PROJECT_TYPE_SEGMENTED;
    SetUpSegmentedProject();
    if (!BuildCharacter()) state.SkipWithError("the character was not built");
    for (auto _ : state)
        if (!BuildCharacter()) state.SkipWithError("a build failed");
}

void BuildCharacter_Md2Motions(benchmark::State& state) {
    EditorScene scene(TAVRINE_BUILD_FOLDER);
    const std::string folder = Folder("tavrine_bench_md2");
    project_sources::WriteMd2Sources(folder, "FAERIE", 198);
    WriteSpark(folder + "/spark.tga");
    strcpy(characterEditor.project.name, "FAERIE");
    snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
             folder.c_str());
    characterEditor.project.type = characterEditor.project.projectFileType = PROJECT_TYPE_MD2;
    if (!SetUpMd2Project()) {
        state.SkipWithError("the MD2 model was not imported");
        return;
    }
    AddEmitter(20);
    for (auto _ : state) {
        characterEditor.project.boxesComputed = 0;
        if (!BuildCharacter()) state.SkipWithError("a build failed");
    }
    state.counters["frames"] = (double)characterEditor.project.layers[0].motions[0].endFrame + 1;
}

// Raster threads of 1, 2, 4 and every core, each once.
void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(CharacterEditorFrame_Software)->Apply(Cores);
BENCHMARK(CharacterEditorFrame_Hardware)->Apply(Cores);
BENCHMARK(BuildCharacter_Small)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BuildCharacter_Md2Motions)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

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
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "chars/character.h"
#include "chars/particles.h"
#include "engine/core/engine_state.h"
#include "platform/d3d8/pipeline/70_thread_pool.h"
#include "platform/d3d8/profiles.h"
#include "platform/d3d8/software_device.h"
#include "render/shading_types.h"
#include "tools/scene_view/scene_view.h"
#include "tools/scene_view/view_window.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/new_character_wizard.h"
#include "zdbench/bench_cores.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/motion_builders.h"
#include "zdtest/sound_support.h"
#include "zdtest/zdo_builder.h"

namespace {

constexpr int kViewWidth = 800, kViewHeight = 640;
constexpr int kTriangles = 5000;

std::string Folder(const char* name) {
    const std::string folder = (std::filesystem::temp_directory_path() / name).string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A 64 x 64 TGA of a soft round spark.
void WriteSpark(const std::string& path) {
    const int side = 64;
    std::vector<uint8_t> tga = {0, 0, 2, 0,          0,         0,          0,         0,  0,
                                0, 0, 0, side & 255, side >> 8, side & 255, side >> 8, 32, 8};
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const int d = (x - 32) * (x - 32) + (y - 32) * (y - 32);
            const uint8_t a = d < 1024 ? (uint8_t)(255 - d / 4) : 0;
            tga.insert(tga.end(), {40, (uint8_t)(120 + a / 2), 255, a});
        }
    WriteBytes(path, tga);
}

// The skinned character's sources: a 50 x 50 grid mesh (5,000 triangles) 400 units across, half
// on each of two bones, the motion WAVE that swings the upper bone, and the spark.
void WriteSkinnedSources(const std::string& folder) {
    ZdoObject mesh;
    ZdoMaterial material;
    material.name = "skin";
    material.type = T_GOURAUD;
    material.twoSided = 1;
    mesh.materials = {material};
    ZdoSegment grid = ZdoGridSegment("skin", 50, 50);
    for (ZdoVertex& v : grid.vertices) {
        v.x = v.x * 8 - 200;
        v.y = v.y * 8 - 200;
    }
    mesh.segments = {grid};
    ZdoSave(folder + "/WAVER.zdo", mesh.Build());
    ZdoObject bones;
    ZdoSegment root, tip;
    root.name = "root";
    tip.name = "tip";
    root.vertices.resize(1);
    tip.vertices.resize(1);
    bones.segments = {root, tip};
    ZdoSave(folder + "/bones.zdo", bones.Build());
    std::vector<std::vector<WeightInfluence>> vertices;
    for (const ZdoVertex& v : grid.vertices)
        vertices.push_back({{v.y > 0 ? 1 : 0, v.x, v.y, 0, 1}});
    WriteBytes(folder + "/weights.dat", BuildWeightsFile({vertices}));
    MotionRecord wave;
    wave.name = "WAVE";
    wave.frames = 60;
    MotionTrack still, swing;
    still.rotations = {MotionKey{}};
    still.positions = {MotionKey{}};
    MotionKey start, middle, end;
    middle.frame = 30;
    middle.value[0] = 0.38f; // about 45 degrees about x
    middle.value[3] = 0.92f;
    end.frame = 60;
    swing.rotations = {start, middle, end};
    swing.positions = {MotionKey{}};
    wave.tracks = {still, swing};
    std::vector<uint8_t> zdb = BuildMotionFile({wave}, true);
    zdb.erase(zdb.begin(), zdb.begin() + 3 + 4 + 25);
    WriteBytes(folder + "/WAVE.zdb", zdb);
    WriteSpark(folder + "/spark.tga");
}

// The emitter of layer 0: sparks sprayed upwards from the motion's first frame.
void AddEmitter() {
    PROJECT_LAYER& layer = project.layers[0];
    layer.particleMaterialCount = 1;
    PROJECT_PARTICLE_MATERIAL& m = layer.particleMaterials[0];
    strcpy(m.name, "spark");
    strcpy(m.textureFile, "spark.tga");
    m.method = T_GOURAUD_TEXTURED8;
    layer.particleCount = 1;
    PROJECT_PARTICLE& p = layer.particles[0];
    // Sparks a sixth of the picture's size: a few dozen pixels across in the view.
    p.flags = PARTICLE_FLAG_MOVEMENT | PARTICLE_FLAG_TIME_LIMIT | PARTICLE_FLAG_GRAVITY |
              PARTICLE_FLAG_SCALE;
    p.initialScale = 0.15f;
    p.timeLimit = 60;
    p.gravity = -0.05f;
    layer.emitterCount = 1;
    PROJECT_EMITTER& e = layer.emitters[0];
    e.flags = EMITTER_FLAG_MOVEMENT | EMITTER_FLAG_SPRAY;
    e.numberOfParticles = 2;
    e.delay = 1;
    e.spray[3] = 30;
    e.spray[4] = 4;
    PROJECT_MOTION& motion = layer.motions[0];
    motion.eventCount = 1;
    motion.events[0] = PROJECT_EVENT{};
    motion.events[0].type = PROJECT_EVENT_EMITTER;
    motion.events[0].emitter.velocity[1] = 3;
}

// The editor started as its main routine starts it, its view 800 x 640 below the control bar.
struct EditorScene {
    HINSTANCE module = nullptr;
    HWND window = nullptr;

    EditorScene() {
        HeadlessInstall();
        module = StartHeadlessCharacterEditor(TAVRINE_BUILD_FOLDER);
        HeadlessInstallFrames();
        window = shellState.mainWindow;
        RECT client, outer;
        GetClientRect(window, &client);
        GetWindowRect(window, &outer);
        const int bar = ObjectEditorControlBarHeight();
        SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + kViewWidth - client.right,
                     outer.bottom - outer.top + kViewHeight + bar - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER);
        ObjectEditorPumpMessages();
    }
    bool ViewIsRight() const {
        return zdEngine.presentDestRect.right - zdEngine.presentDestRect.left == kViewWidth &&
               zdEngine.presentDestRect.bottom - zdEngine.presentDestRect.top == kViewHeight;
    }
    ~EditorScene() { StopHeadlessCharacterEditor(module, true); }
};

void RunFrames(benchmark::State& state, bool hardwareTransform) {
    ZdSetRasterThreads((int)state.range(0));
    ZdDeviceProfile profile = ZdDefaultDeviceProfile();
    if (!hardwareTransform) profile.caps.DevCaps &= ~D3DDEVCAPS_HWTRANSFORMANDLIGHT;
    ZdSetDeviceProfile(profile);
    {
        EditorScene scene;
        const std::string folder = Folder("tavrine_bench_frame");
        WriteSkinnedSources(folder);
        strcpy(project.name, "WAVER");
        snprintf(project.folder, sizeof project.folder, "%s", folder.c_str());
        project.type = project.projectFileType = PROJECT_TYPE_SKINNED;
        SetUpSkinnedProject();
        AddEmitter();
        const bool built = BuildCharacter() && sceneView.instances[0].character;
        if (!built) state.SkipWithError("the character was not built");
        if (!scene.ViewIsRight()) state.SkipWithError("the view is not 800 x 640");
        sceneView.paused = 0;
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
    EditorScene scene;
    const std::string folder = Folder("tavrine_bench_build");
    project_sources::WriteSegmentedSources(folder, "HERO");
    project_sources::WriteSound(folder);
    strcpy(project.name, "HERO");
    snprintf(project.folder, sizeof project.folder, "%s", folder.c_str());
    project.type = project.projectFileType = PROJECT_TYPE_SEGMENTED;
    SetUpSegmentedProject();
    if (!BuildCharacter()) state.SkipWithError("the character was not built");
    for (auto _ : state)
        if (!BuildCharacter()) state.SkipWithError("a build failed");
}

// Raster threads of 1, 2, 4 and every core, each once.
void Cores(benchmark::internal::Benchmark* b) {
    WithCoreCounts(b)->UseRealTime()->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(CharacterEditorFrame_Software)->Apply(Cores);
BENCHMARK(CharacterEditorFrame_Hardware)->Apply(Cores);
BENCHMARK(BuildCharacter_Small)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

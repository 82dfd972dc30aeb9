// The character editor started as its main routine starts it on the headless screen with an
// 800 x 640 view, and a built skinned character of 5,000 triangles whose motion starts a particle
// emitter, as the preview first shows it after Play: the scene of the character editor frame
// benchmarks and of the test that draws it on any number of raster threads.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "chars/character.h"
#include "chars/particles.h"
#include "engine/core/engine_state.h"
#include "engine/core/random.h"
#include "render/shading_types.h"
#include "tools/scene_view/scene_view.h"
#include "tools/scene_view/view_window.h"
#include "tools/tavrine/build_character.h"
#include "tools/tavrine/character_project.h"
#include "tools/tavrine/new_character_wizard.h"
#include "zdtest/character_editor_fixture.h"
#include "zdtest/motion_builders.h"
#include "zdtest/sound_support.h"
#include "zdtest/zdo_builder.h"

namespace character_frame {

constexpr int kViewWidth = 800, kViewHeight = 640;
constexpr int kTriangles = 5000;

// A folder of this process's own under the system's temporary folder, made empty first: two
// runs at once (two builds, a test beside a benchmark) never write into each other's project.
inline std::string Folder(const char* name) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                (std::string(name) + "-" + std::to_string(getpid())))
                                   .string();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

// A 64 x 64 TGA of a soft round spark.
inline void WriteSpark(const std::string& path) {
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
inline void WriteSkinnedSources(const std::string& folder) {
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

// The emitter of layer 0: `particles` sparks at a time sprayed upwards from the motion's first
// frame.
inline void AddEmitter(int particles = 2) {
    PROJECT_LAYER& layer = characterEditor.project.layers[0];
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
    e.numberOfParticles = particles;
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
    std::string builtFolder;

    explicit EditorScene(const char* startFolder) {
        HeadlessInstall();
        module = StartHeadlessCharacterEditor(startFolder);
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
    ~EditorScene() {
        StopHeadlessCharacterEditor(module, true);
        std::error_code ec;
        if (!builtFolder.empty()) std::filesystem::remove_all(builtFolder, ec);
    }
    EditorScene(const EditorScene&) = delete;
    EditorScene& operator=(const EditorScene&) = delete;

    // The skinned character written into `folder` (made empty first), set up as a project of
    // its own, its emitter added and built, the preview playing from the random numbers' first
    // seed: false when it was not built.
    bool BuildWaver(const char* folder) {
        const std::string path = Folder(folder);
        builtFolder = path;
        WriteSkinnedSources(path);
        strcpy(characterEditor.project.name, "WAVER");
        snprintf(characterEditor.project.folder, sizeof characterEditor.project.folder, "%s",
                 path.c_str());
        characterEditor.project.type = characterEditor.project.projectFileType =
            PROJECT_TYPE_SKINNED;
        SetUpSkinnedProject();
        AddEmitter();
        const bool built = BuildCharacter() && sceneView.instances[0].character;
        sceneView.paused = 0;
        // The sparks scatter the same way every time the scene is made.
        ZD_SeedRandom(1);
        return built;
    }
};

} // namespace character_frame

// The level runtime on a level made in code with the level-folder builder (a 256 x 256 height
// map of its hills, its 2048 x 2048 texture of 256 pages, a visibility radius of 64 cells, fog
// on, 100 objects of a 1,000-triangle lit, textured mesh, and reflective water when asked), at
// the terrain editor's 640 x 480: the scene of the level benchmarks and of the test that draws
// its frames on any number of raster threads.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/memory.h"
#include "engine/materials/material.h"
#include "engine/scene/camera.h"
#include "engine/scene/entity.h"
#include "engine/scene/light.h"
#include "engine/textures/texture_formats.h"
#include "engine/textures/texture_table.h"
#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/environment/environment.h"
#include "level/environment/shadows.h"
#include "level/environment/terrain_pages.h"
#include "level/level_loading.h"
#include "level/level_state.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/runtime_startup.h"
#include "level/terrain/terrain.h"
#include "platform/dsound/audio_output.h"
#include "render/fog.h"
#include "render/shading_types.h"
#include "zdtest/headless_engine.h"
#include "zdtest/image_builders.h"
#include "zdtest/level_folder.h"
#include "zdtest/zdo_builder.h"

namespace level_scene {

constexpr int kWidth = 640, kHeight = 480;

// A temporary folder that is the current folder while it lives.
struct ScratchFolder {
    std::string path;
    std::string previous;
    ScratchFolder() {
        char pattern[] = "/tmp/zd-level-scene-XXXXXX";
        path = mkdtemp(pattern);
        previous = std::filesystem::current_path().string();
        std::filesystem::current_path(path);
    }
    ~ScratchFolder() {
        std::filesystem::current_path(previous);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A package of one type "Shrub": a 25 x 20-quad grid (1,000 triangles) of a lit, textured
// material, drawn by the device's transform when `hardware`.
inline LevelPackage ShrubPackage(bool hardware) {
    ZdoObject shrub;
    ZdoTexture texture;
    texture.name = "leaves.tga";
    shrub.textures = {texture};
    ZdoMaterial material;
    material.name = "leaves";
    material.type = T_GOURAUD_TEXTURED8;
    material.textures[0] = 0;
    shrub.materials = {material};
    shrub.segments = {ZdoGridSegment("shrub", 25, 20)};
    for (ZdoVertex& v : shrub.segments[0].vertices) v.x *= 12, v.y *= 12, v.z *= 12;
    const std::vector<uint8_t> zdo = shrub.Build();
    TgaBuilder leaves(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            leaves.Pixel({(uint8_t)(40 + (x ^ y) % 64), (uint8_t)(120 + (x * 3) % 100), 30, 255});
    std::vector<std::string> lines = {"NAME: Shrub", "LODMESH1: SHRUB.ZDO"};
    if (hardware) lines.push_back("FLAGS: HARDWARETNL");
    lines.push_back("COLLISION_BOTTOMHEIGHT: 0");
    LevelPackage package;
    package.name = "shrubs.dat";
    package.entries = {{"SHRUB.FM", DescriptionText(lines)},
                       {"SHRUB.ZDO", std::string(zdo.begin(), zdo.end())},
                       {"LEAVES.TGA", std::string(AsText(leaves.bytes))}};
    return package;
}

// What the benchmark level has besides its shrubs.
enum class Extra { none, reflectiveWater, spreadShadows };

// The benchmark level: 100 shrubs in a 10 x 10 grid ahead of the camera (spread over the whole
// map, each casting a static shadow, for the shadow bake), with reflective water when asked.
inline LevelFolder BenchLevel(bool hardware, Extra extra = Extra::none) {
    LevelFolder level;
    static constexpr auto kFoggyHills = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 4;
        s.visibilityRadius = 64;
        s.fogEnable = 1;
        s.fogRed = 150, s.fogGreen = 170, s.fogBlue = 200;
        s.fogNear = 2000;
        s.fogFar = 6400;
    };
    level.settings = kFoggyHills;
    if (extra == Extra::reflectiveWater)
        level.settings = [](LEVEL_SETTINGS& s) {
            kFoggyHills(s);
            s.bumpWater = 1;
            snprintf(s.bumpWaterFile, sizeof s.bumpWaterFile, "bumpwater.zdo");
            s.waterHeight = 520;
            s.waterTextureScale = 20000;
            s.waterAlpha = 255;
        };
    level.packages = {ShrubPackage(hardware)};
    for (int i = 0; i < 100; ++i) {
        LevelObject shrub;
        shrub.type = "Shrub";
        shrub.number = i + 1;
        shrub.position[0] = 12800 - 1800 + 400 * (float)(i % 10);
        shrub.position[1] = 400;
        shrub.position[2] = 13400 + 400 * (float)(i / 10);
        if (extra == Extra::spreadShadows) {
            shrub.position[0] = 2560 * (float)(i % 10) + 640;
            shrub.position[2] = 2560 * (float)(i / 10) + 640;
        }
        level.objects.push_back(shrub);
    }
    return level;
}

// bumpwater.zdo in the current folder: a square of side 2 in the xz plane of the material "water"
// drawn by the reflective water's shading type, over a gently sloping bump map.
inline bool WriteBumpWater() {
    TgaBuilder bump(64, 64, 24);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) bump.Pixel({(uint8_t)(120 + (x * 7) % 16), 128, 128, 255});
    FILE* file = fopen("bump.tga", "wb");
    if (!file) return false;
    fwrite(bump.bytes.data(), 1, bump.bytes.size(), file);
    fclose(file);
    ZdoObject water;
    ZdoTexture texture;
    texture.name = "bump.tga";
    texture.format = ZD_TEXFMT_BUMPMAP_U8V8;
    water.textures = {texture};
    ZdoMaterial material;
    material.name = "water";
    material.type = WATER_SHADING_TYPE;
    material.textures[0] = 0;
    material.twoSided = 1;
    material.bump[0] = 1;
    material.bump[1] = material.bump[4] = 0.02f;
    water.materials = {material};
    ZdoSegment plane = ZdoGridSegment("plane", 1, 1);
    for (ZdoVertex& v : plane.vertices) {
        v.z = v.y * 2 - 1;
        v.x = v.x * 2 - 1;
        v.y = 0;
    }
    plane.flags = ZD_SEGMENT_NEVER_CULL;
    for (ZdoFace& f : plane.faces) f.flags = ZD_FACE_TWO_SIDED;
    water.segments = {plane};
    const std::vector<uint8_t> bytes = water.Build();
    return !ZdoSave("bumpwater.zdo", bytes).empty();
}

// The level runtime started as the terrain editor starts it (without an audio device), the
// level's folder built in a scratch start folder and made current, the editor's camera and sun.
struct LevelScene {
    ScratchFolder folder;
    ZD_CAMERA* camera = nullptr;
    ZD_LIGHT_SET sun = {};
    bool built = false;

    explicit LevelScene(bool hardware, Extra extra = Extra::none)
        : LevelScene(hardware, BenchLevel(hardware, extra), extra == Extra::reflectiveWater) {}
    // The same with a level of the caller's.
    LevelScene(bool hardware, const LevelFolder& levelFolder, bool bumpWater) {
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_NONE);
        StartHeadlessEngine(kWidth, kHeight, 4000);
        ZD_InitializePaths((folder.path + "/fellmor").c_str());
        SetTerrainEditorConfig();
        InitTerrainEngine();
        InitSoundAndCharacters();
        camera = ZD_InitCamera(ZD_AllocCamera());
        camera->fov = 1.5707963f;
        camera->aspect = (float)kWidth / (float)kHeight;
        camera->near = 10;
        camera->far = 65535;
        ZD_AddCamera(camera);
        ZD_SetCameraPosition(camera, 12800, 1800, 12000);
        ZD_SetCameraTarget(camera, 12800, 0, 16000);
        ZD_SetCamera(camera);
        InitLevelSun(&sun);
        const std::string level = folder.path + "/valley";
        built = WriteLevelFolder(level, levelFolder);
        snprintf(levelSettings.levelFolder, sizeof levelSettings.levelFolder, "%s", level.c_str());
        std::filesystem::current_path(level);
        if (bumpWater) built = built && WriteBumpWater();
        ZD_SetTransformMode(hardware ? 1 : 0);
    }
    ~LevelScene() {
        FreeLevel();
        ShutdownSoundAndCharacters();
        ResetLevelState();
        ZD_FreeLightSet(&sun);
        ZD_FreeLightSet(&zdLightState.activeLights);
        while (ZD_GetCameraList()) ZD_DeleteCamera(ZD_GetCameraList());
        ZDGFX_FreeAllTextures();
        ZD_FreeMaterials();
        std::filesystem::current_path(folder.path);
        StopHeadlessEngine();
    }
    bool Load() { return built && LoadLevel() == 1; }
    // One frame of the terrain editor's update and drawing, finished.
    void Frame() {
        UpdateInstances(instanceList, 1);
        UpdateTerrainWindow(levelTerrain);
        RenderLevelFrame(1);
        // Locking the back buffer waits for the frame's rasterization.
        D3DLOCKED_RECT locked;
        zdEngine.backBuffer->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        zdEngine.backBuffer->UnlockRect();
    }
};

} // namespace level_scene

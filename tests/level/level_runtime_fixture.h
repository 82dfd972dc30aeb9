// The level runtime started as the terrain editor starts it, on the software device, in a test
// folder that is the program's start folder: levels are built there with the level-folder
// builder and loaded from it. Sound runs without an audio device unless a test selects one.
// Every test must give back all it allocated once the level is freed and the runtime stopped.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bsp/bsp_engine.h"
#include "chars/character_types.h"
#include "audio/sound_3d.h"
#include "engine/core/engine_state.h"
#include "engine/core/memory.h"
#include "engine/scene/light.h"
#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/environment/environment.h"
#include "level/environment/terrain_pages.h"
#include "level/level_loading.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/objects/object_types.h"
#include "level/runtime_startup.h"
#include "level/world/entity_classes.h"
#include "platform/dsound/audio_output.h"
#include "platform/win32/headless/headless.h"
#include "terrain_fixture.h"
#include "zdtest/bsp_builder.h"
#include "zdtest/level_folder.h"
#include "zdtest/test_folder.h"

class LevelRuntimeFixture : public TerrainFixture {
  protected:
    void SetUp() override {
        TerrainFixture::SetUp();
        ZdSelectAudioOutput(audioOutput);
        ZD_InitializePaths((TestFolder() + "/fellmor").c_str());
        SetTerrainEditorConfig();
        terrainEngineConfig.screenWidth = frameWidth;
        terrainEngineConfig.screenHeight = frameHeight;
        // The runtime makes the tables afresh and starts from the one reset of its state.
        ZD_FreeMaterials();
        InitTerrainEngine();
        InitSoundAndCharacters();
        ZD_SetCamera(camera);
        // As the terrain editor starts it.
        InitBspEngine(20000, 180000);
        blocksBeforeLevel = ZD_MemBlockCount();
    }
    void TearDown() override {
        FreeLevel();
        EXPECT_EQ(ZD_MemBlockCount(), blocksBeforeLevel) << "the level left blocks behind";
        ShutdownSoundAndCharacters();
        ShutdownBspEngine();
        std::error_code ec;
        std::filesystem::current_path(TestFolder(), ec);
        ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_DEVICE);
        TerrainFixture::TearDown();
    }
    // Writes the level into the folder `name` of the start folder and loads it from there; the
    // result of LoadLevel.
    int Load(const LevelFolder& level, const std::string& name = "valley") {
        const std::string folder = TestFolder() + "/" + name;
        EXPECT_TRUE(WriteLevelFolder(folder, level));
        return LoadFrom(folder);
    }
    // Loads the level of an existing folder as the editor does: the folder made current and
    // named in the settings.
    static int LoadFrom(const std::string& folder) {
        std::error_code ec;
        std::filesystem::current_path(folder, ec);
        snprintf(levelSettings.levelFolder, sizeof levelSettings.levelFolder, "%s", folder.c_str());
        return LoadLevel();
    }
    static std::vector<OBJECT_INSTANCE*> Instances() {
        std::vector<OBJECT_INSTANCE*> list;
        for (OBJECT_INSTANCE* i = instanceList; i; i = i->next) list.push_back(i);
        return list;
    }
    static int UsedMaterials() {
        int used = 0;
        for (int i = 0; i < zdMaterials.materialCount; ++i)
            used += zdMaterials.materials[i].name[0] != 0;
        return used;
    }
    static int UsedTextures() {
        int used = 0;
        for (int i = 0; i < zdTextures.textureCapacity; ++i)
            used += zdTextures.textureTable[i].name != nullptr;
        return used;
    }

    ZdAudioOutputKind audioOutput = ZD_AUDIO_OUTPUT_NONE;
    int blocksBeforeLevel = 0;
};

// The start folder's leveltex folder with the level textures of the BSP builder's ready models.
inline void WriteLevelTextures() {
    WriteBspLevelTextures(TestFolder() + "/leveltex");
}

// A small level: a 128-cell map (pages of 8 cells, one per block) of gentle hills, spacing 100,
// height scale 2, a visibility radius of 16 cells, and a package of one cube type "Cube".
inline LevelFolder SmallLevel() {
    LevelFolder level;
    level.side = 128;
    level.height = [](int r, int c) { return (r * 3 + c * 2) % 64; };
    level.settings = [](LEVEL_SETTINGS& s) {
        s.tileScale = 100;
        s.heightScale = 2;
        s.visibilityRadius = 16;
    };
    level.packages = {CubePackage("cubes.dat", "Cube")};
    return level;
}

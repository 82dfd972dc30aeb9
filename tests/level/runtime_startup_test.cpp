// The level runtime's start-up: the configuration, the device calls of InitTerrainEngine, the
// start values and the entity classes it leaves, and sound and characters with and without an
// audio device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chars/particles.h"
#include "level/files/level_file.h"
#include "level/terrain/cell_selection.h"
#include "level/terrain/tile_map.h"
#include "level/world/instance_physics.h"
#include "level_runtime_fixture.h"

namespace {

class RuntimeStartup : public LevelRuntimeFixture {};

TEST_F(RuntimeStartup, TheEditorsConfigurationAsItSetsIt) {
    SetTerrainEditorConfig();
    const TERRAIN_ENGINE_CONFIG& c = terrainEngineConfig;
    EXPECT_EQ(c.screenWidth, 640);
    EXPECT_EQ(c.screenHeight, 480);
    EXPECT_EQ(c.reservedCount, 4000);
    EXPECT_EQ(c.textureTableSize, 1024);
    EXPECT_EQ(c.materialTableSize, 1024);
    EXPECT_EQ(c.characterTypeCapacity, 64);
    EXPECT_EQ(c.particlePoolSize, 5000);
    EXPECT_EQ(c.emitterPoolSize, 500);
    EXPECT_EQ(c.soundSampleTableSize, 32);
    EXPECT_EQ(c.soundInstanceTableSize, 32);
    EXPECT_STREQ(c.packagesFolder, "packages");
    EXPECT_EQ(c.editorMode, 1);
}

TEST_F(RuntimeStartup, StartUpSetsTheModeTheViewportAndTheStartValues) {
    objectDisplayMode = DISPLAY_ICONS;
    collisionWireframes = 1;
    environmentState.reflectionTexture = 7;
    entityClasses = ENTITY_CLASS_REGISTRY{};
    terrainPages.shadowLight[0] = 0;
    ZD_FreeMaterials();
    InitTerrainEngine();
    // The runtime's viewport covers the whole screen the mode gave.
    D3DVIEWPORT8 viewport = {};
    zdEngine.device->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 0u);
    EXPECT_EQ(viewport.Y, 0u);
    EXPECT_EQ(viewport.Width, (DWORD)frameWidth);
    EXPECT_EQ(viewport.Height, (DWORD)frameHeight);
    EXPECT_EQ(levelViewport.right, frameWidth - 1);
    EXPECT_EQ(levelViewport.bottom, frameHeight - 1);
    EXPECT_EQ(zdMaterials.materialCount, 1024);
    EXPECT_EQ(zdTextures.textureCapacity, 1024);
    EXPECT_EQ(objectDisplayMode, DISPLAY_MESHES);
    EXPECT_EQ(collisionWireframes, 0);
    EXPECT_EQ(environmentState.reflectionTexture, -1);
    EXPECT_EQ(environmentState.washTexture, -1);
    EXPECT_EQ(terrainPages.shadowLight[0], 32000.0f);
    EXPECT_EQ(terrainPages.shadowLight[1], 27000.0f);
    EXPECT_EQ(terrainPages.shadowLight[2], 20000.0f);
    EXPECT_EQ(terrainPages.pageSize, 128);
    // The eight built-in classes in their order.
    const char* names[] = {"Counter", "Path",  "Teleport",     "JumpPad",
                           "Ammo",    "Armor", "AmbientSound", "Camera"};
    ASSERT_EQ(entityClasses.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_STREQ(entityClasses.classes[i].name, names[i]);
    blocksBeforeLevel = ZD_MemBlockCount();
}

// Start-up puts every layer back through the one reset, not just the fields it sets: what an
// earlier run left is gone, and only the configuration the program gave stays.
TEST_F(RuntimeStartup, StartUpResetsEveryLayerButKeepsTheConfiguration) {
    terrainEngineConfig.reservedCount = 77;
    snprintf(terrainEngineConfig.packagesFolder, sizeof terrainEngineConfig.packagesFolder, "%s",
             "objects");
    snprintf(levelSettings.levelName, sizeof levelSettings.levelName, "%s", "Quarry");
    levelFileEndMissing = 1;
    cellSelection = {3, 4, 5, 6, 1};
    tileMapSizes[0].columns = 64;
    environmentFilesNotLoaded = "sky.zdo";
    lodDistances[1] = 4000;
    highlightFogState = 1;
    snprintf(levelLoadMessage, sizeof levelLoadMessage, "%s", "No terrain.lvl");
    ZD_FreeMaterials();
    InitTerrainEngine();
    EXPECT_EQ(terrainEngineConfig.reservedCount, 77);
    EXPECT_STREQ(terrainEngineConfig.packagesFolder, "objects");
    EXPECT_EQ(terrainEngineConfig.screenWidth, frameWidth);
    EXPECT_EQ(terrainEngineConfig.editorMode, TERRAIN_EDITOR_MODE);
    EXPECT_STREQ(levelSettings.levelName, "");
    EXPECT_EQ(levelFileEndMissing, 0);
    EXPECT_EQ(cellSelection.valid, 0);
    EXPECT_EQ(tileMapSizes[0].columns, 0);
    EXPECT_EQ(environmentFilesNotLoaded, "");
    EXPECT_EQ(lodDistances[1], 0.0f);
    EXPECT_EQ(highlightFogState, -5);
    EXPECT_STREQ(levelLoadMessage, "");
    EXPECT_EQ(entityClasses.count, 8);
    blocksBeforeLevel = ZD_MemBlockCount();
}

TEST_F(RuntimeStartup, TheFirstFrameAfterStartUpOnTheRecordingDevice) {
    LevelFolder level = SmallLevel();
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
    ZD_SetTransformMode(1);
    ZD_SetCameraPosition(camera, 800, 700, 600);
    ZD_SetCameraTarget(camera, 800, 0, 700);
    ZD_SetCamera(camera);
    UpdateTerrainWindow(levelTerrain);
    Record();
    RenderLevelFrame(1);
    // The frame in its order: the scene begun, cleared (to the fog colour while there is no
    // sky), the terrain drawn through the device's transform, the scene ended.
    std::vector<std::string> order;
    for (const std::string& call : Calls()) {
        for (const char* method : {"Clear", "BeginScene", "DrawIndexedPrimitive", "EndScene"})
            if (call.rfind(method, 0) == 0 && (order.empty() || order.back() != method))
                order.push_back(method);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"BeginScene", "Clear", "DrawIndexedPrimitive",
                                               "EndScene"}));
}

TEST_F(RuntimeStartup, WithoutAnAudioDeviceSoundIsSilentAndTheRestStarts) {
    // The fixture started without a device.
    EXPECT_EQ(sndState.started, 0);
    EXPECT_EQ(levelEaxDetected, 0);
    EXPECT_EQ(sndState.sampleCount, 32);
    EXPECT_EQ(sndState.instanceCount, 32);
    EXPECT_EQ(chrTypes.capacity, 64);
    EXPECT_EQ(chrParticlePool.size, 5000);
    EXPECT_EQ(chrEmitterPool.size, 500);
    // A level with sounds loads and plays nothing.
    LevelFolder level = SmallLevel();
    ASSERT_EQ(Load(level), 1) << levelLoadMessage;
}

TEST_F(RuntimeStartup, WithAnAudioDeviceSoundStartsIn3DWithTheListener) {
    ShutdownSoundAndCharacters();
    ZdSelectAudioOutput(ZD_AUDIO_OUTPUT_LOOPBACK);
    snd3DSound = 0;
    InitSoundAndCharacters();
    blocksBeforeLevel = ZD_MemBlockCount();
    EXPECT_EQ(snd3DSound, 1);
    EXPECT_EQ(sndState.started, 1);
    EXPECT_NE(sndState.listener, nullptr);
    EXPECT_FLOAT_EQ(sndState.listenerPosition[1], 100.0f);
    EXPECT_FLOAT_EQ(sndState.listenerPosition[2], 500.0f);
}

TEST_F(RuntimeStartup, ClosingALevelRestartsEmptyTablesAndFreshPools) {
    ShutdownSoundAndCharacters();
    EXPECT_EQ(chrTypes.types, nullptr);
    EXPECT_EQ(chrParticlePool.slots, nullptr);
    EXPECT_EQ(sndState.samples, nullptr);
    InitSoundAndCharacters();
    EXPECT_EQ(chrTypes.count, 0);
    EXPECT_EQ(chrTypes.capacity, 64);
    EXPECT_EQ(chrParticlePool.freeHead, 0);
    EXPECT_EQ(chrParticlePool.liveCount, 0);
}

} // namespace

// The level runtime's start-up.
#include "level/runtime_startup.h"

#include <cstring>

#include "chars/character_system.h"
#include "audio/sound_3d.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/materials/material.h"
#include "level/drawing/instance_drawing.h"
#include "level/drawing/level_frame.h"
#include "level/environment/environment.h"
#include "level/environment/terrain_pages.h"
#include "level/objects/level_settings.h"
#include "level/objects/object_instances.h"
#include "level/world/entity_classes.h"
#include "level/world/instance_physics.h"

void SetTerrainEditorConfig() {
    TERRAIN_ENGINE_CONFIG& c = terrainEngineConfig;
    c = TERRAIN_ENGINE_CONFIG{};
    c.screenWidth = 640;
    c.screenHeight = 480;
    c.reservedCount = 4000;
    c.textureTableSize = 1024;
    c.materialTableSize = 1024;
    c.characterTypeCapacity = 64;
    c.particlePoolSize = 5000;
    c.emitterPoolSize = 500;
    c.soundSampleTableSize = 32;
    c.soundInstanceTableSize = 32;
    strcpy(c.packagesFolder, "packages");
    c.editorMode = TERRAIN_EDITOR_MODE;
}

void InitTerrainEngine() {
    const TERRAIN_ENGINE_CONFIG& c = terrainEngineConfig;
    ZD_InitMaterials(c.materialTableSize);
    zdDriver.ZDGFX_InitTextures(c.textureTableSize);
    zdDriver.ZD_SetMode(c.screenWidth, c.screenHeight, 60);
    ZD_InitViewport(&levelViewport, 0, 0, zdEngine.screenWidth - 1, zdEngine.screenHeight - 1, 8);
    ZD_SetViewport(&levelViewport);
    ResetEnvironmentState();
    SetObjectDisplayMode(DISPLAY_MESHES);
    collisionWireframes = 0;
    terrainPages.shadowLight[0] = 32000.0f;
    terrainPages.shadowLight[1] = 27000.0f;
    terrainPages.shadowLight[2] = 20000.0f;
    terrainPages.pageSize = TERRAIN_PAGE_SIZE;
    RegisterBuiltinEntityClasses();
}

void InitSoundAndCharacters() {
    const TERRAIN_ENGINE_CONFIG& c = terrainEngineConfig;
    CHARACTER_SYSTEM_SIZES sizes = {};
    sizes.sound3D = 1;
    sizes.samples = c.soundSampleTableSize;
    sizes.soundInstances = c.soundInstanceTableSize;
    sizes.distanceFactor = 0.03906f;
    sizes.dopplerFactor = 1.0f;
    sizes.characterTypes = c.characterTypeCapacity;
    sizes.particles = c.particlePoolSize;
    sizes.emitters = c.emitterPoolSize;
    StartSoundAndCharacters(sizes);
    levelEaxDetected = sndState.eaxProperties != nullptr;
}

void ShutdownSoundAndCharacters() {
    StopSoundAndCharacters();
}

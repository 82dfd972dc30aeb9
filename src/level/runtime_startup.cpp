// The level runtime's start-up.
#include "level/runtime_startup.h"

#include <cstring>

#include "chars/character_system.h"
#include "audio/sound_3d.h"
#include "engine/core/driver_table.h"
#include "engine/core/engine_state.h"
#include "engine/materials/material.h"
#include "level/level_state.h"
#include "level/objects/level_settings.h"
#include "level/world/entity_classes.h"
#include "level/world/instance_physics.h"

// Both are references into levelRuntimeState, so they name the record's own fields rather than
// copies of them.
ZD_VIEWPORT& levelViewport = levelRuntimeState.levelViewport;
int& levelEaxDetected = levelRuntimeState.levelEaxDetected;

void SetTerrainEditorConfig() {
    TERRAIN_ENGINE_CONFIG& c = terrainEngineConfig;
    // Starts from a value-initialised configuration, so every field not set below keeps its
    // default rather than what an earlier call left there.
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
    // The runtime starts from the one reset, but for the configuration the program gave it: no
    // wash, saved target or reflection texture, meshes shown, collision wireframes off, the sun
    // and the page size at their start values.
    const TERRAIN_ENGINE_CONFIG c = terrainEngineConfig;
    ResetLevelState();
    terrainEngineConfig = c;
    // The tables are sized from the configuration kept across the reset, so the program must fill
    // it before this call; SetTerrainEditorConfig is one way to do that.
    ZD_InitMaterials(c.materialTableSize);
    zdDriver.ZDGFX_InitTextures(c.textureTableSize);
    zdDriver.ZD_SetMode(c.screenWidth, c.screenHeight, 60);
    // The viewport takes the screen size the engine holds after ZD_SetMode; its corners are
    // inclusive, hence width - 1 and height - 1.
    ZD_InitViewport(&levelViewport, 0, 0, zdEngine.screenWidth - 1, zdEngine.screenHeight - 1, 8);
    ZD_SetViewport(&levelViewport);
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
    // Stored as 1 or 0: whether the sound start left EAX properties behind.
    levelEaxDetected = sndState.eaxProperties != nullptr;
}

void ShutdownSoundAndCharacters() {
    StopSoundAndCharacters();
}

// Start-up of the level runtime: the configuration the terrain editor fills before it starts
// the runtime, the runtime's own start-up (tables, display mode, viewport, built-in entity
// classes) and the start and end of the character, particle and sound services it uses.
#pragma once

#include <cstdint>

#include "engine/device/viewport.h"

// Filled by the program before InitTerrainEngine; nothing is read from files.
struct TERRAIN_ENGINE_CONFIG {
    int32_t screenWidth;
    int32_t screenHeight;
    int32_t reservedCount; // kept for the program; the runtime reads nothing of it
    int32_t textureTableSize;
    int32_t materialTableSize;
    int32_t characterTypeCapacity;
    int32_t particlePoolSize;
    int32_t emitterPoolSize;
    int32_t soundSampleTableSize;
    int32_t soundInstanceTableSize;
    char packagesFolder[128];
    // TERRAIN_EDITOR_MODE: objects without a mesh show by their icon, every visibility class is
    // drawn, link lines and pointer icons exist; anything else is the game setting.
    int32_t editorMode;
};

// The value of TERRAIN_ENGINE_CONFIG.editorMode that the terrain editor runs with.
#define TERRAIN_EDITOR_MODE 1

extern TERRAIN_ENGINE_CONFIG terrainEngineConfig;
// The runtime's full-screen viewport, set by InitTerrainEngine.
extern ZD_VIEWPORT levelViewport;
// Whether the sound device offered EAX at the last InitSoundAndCharacters.
extern int levelEaxDetected;

// The values the terrain editor sets.
void SetTerrainEditorConfig();
// Once, after the engine and the renderer choice: material and texture tables, the display
// mode and viewport, the runtime's start values and the built-in entity classes.
void InitTerrainEngine();
// Sound (3D, with EAX's quarry environment when there is EAX), its tables and listener, then the
// character types and the particle and emitter pools. Without an audio device sound stays
// silent and the rest starts as usual.
void InitSoundAndCharacters();
// Frees what InitSoundAndCharacters made, in reverse.
void ShutdownSoundAndCharacters();

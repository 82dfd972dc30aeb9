// Start-up of the level runtime: the configuration the terrain editor fills before it starts
// the runtime, the runtime's own start-up (tables, display mode, viewport, built-in entity
// classes) and the start and end of the character, particle and sound services it uses.
#pragma once

#include <cstdint>

#include "engine/device/viewport.h"

// The runtime's full-screen viewport, set by InitTerrainEngine.
extern ZD_VIEWPORT& levelViewport;
// Whether the sound device offered EAX at the last InitSoundAndCharacters.
extern int& levelEaxDetected;

// The values the terrain editor sets.
void SetTerrainEditorConfig();
// Once, after the engine and the renderer choice: the runtime's state from the one reset
// (ResetLevelState) but for the configuration, which stays as the program set it; material and
// texture tables, the display mode and viewport, and the built-in entity classes.
void InitTerrainEngine();
// Sound (3D, with EAX's quarry environment when there is EAX), its tables and listener, then the
// character types and the particle and emitter pools. Without an audio device sound stays
// silent and the rest starts as usual.
void InitSoundAndCharacters();
// Frees what InitSoundAndCharacters made, in reverse.
void ShutdownSoundAndCharacters();

// The level's environment: water, sky, the reflection of the scene in bump-mapped water and the
// level fog. Water and sky are not made yet: the level draws without them, and these are the
// places the level runtime calls; the level fog is applied already.
#pragma once

struct ZD_OBJECT;
struct ZD_ENTITY;
struct IDirect3DSurface8;

// What the environment keeps between frames.
struct ENVIRONMENT_STATE {
    ZD_OBJECT* washObject; // the sprite drawn over the reflection
    ZD_ENTITY* washEntity;
    IDirect3DSurface8* savedRenderTarget; // the target the reflection pass replaced
    IDirect3DSurface8* savedDepthSurface;
    int reflectionTexture; // texture index of the reflection target, -1 for none
    int washTexture;       // -1 for none
};

extern ENVIRONMENT_STATE environmentState;

// Start values: no wash, no saved target, no reflection or wash texture.
void ResetEnvironmentState();
// Makes and frees the level's water, sky and reflection target.
void CreateEnvironment();
void FreeEnvironment();
// Draw the sky, the water plane and the wash sprite of the reflection.
void DrawSky();
void DrawWater();
void DrawWash();
// Mirror the world into the reflection target and back.
void BeginReflection();
void EndReflection();
// Applies the level fog again after something else changed the fog.
void RestoreLevelFog();
// Whether the device has a texture format for the engine's bump-map format 15.
bool BumpWaterFormatAvailable();

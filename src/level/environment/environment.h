// The level's surroundings: a plain or reflective water plane, the sky cube and the scrolling
// cloud plane, the wash sprite that tints the reflection, the level fog, and the reflection of
// the scene into the reflective water's render target. Built from the level settings when a
// level loads (and again by the environment sheet); nothing of it is saved.
#pragma once

#include <string>

#include <cstdint>

#include "engine/core/engine_state.h"
#include "platform/d3d8/d3d8.h"

struct ZD_OBJECT;
struct ZD_ENTITY;

// Shading types of the water and of the cloud plane, drawn by the environment's own routines.
#define WATER_SHADING_TYPE 106
#define CLOUD_PLANE_SHADING_TYPE 150
// Render-texture number and side of the reflection target.
#define REFLECTION_RENDER_TEXTURE 0
#define REFLECTION_SIZE 256

// What the environment keeps between frames; it starts with nothing built, no saved target and no
// reflection, wash or water material.
struct ENVIRONMENT_STATE {
    ZD_OBJECT* washObject; // the sprite drawn over the reflection
    ZD_ENTITY* washEntity;
    IDirect3DSurface8* savedDepthSurface; // the device's depth surface during the reflection
    int reflectionTexture = -1;           // texture index of the reflection target, -1 for none
    int washTexture = -1;                 // -1 for none
    int washMaterial = -1;                // -1 for none
    int waterMaterial = -1;               // index of the material "water", -1 for none
    // 1 while the reflective water is built: the reflection pass runs and the water is drawn
    // after the scene. The level's "use bump-mapped water" setting is never changed by it.
    int reflectionActive;
    ZD_VIEWPORT reflectionViewport;
    D3DVIEWPORT8 reflectionDeviceViewport;
    ZD_VIEWPORT savedViewport;
    float savedAspect;
    // The sky plane mesh's half side before its scale: the clouds thin out towards it when the
    // level has no fog.
    float cloudPlaneReach;
};

extern ENVIRONMENT_STATE& environmentState;
// 1 while the sky, the terrain and the water are seen; the instance drawing clears it when the
// camera is inside a BSP object without sky, and the next frame uses that.
extern int32_t& levelOutdoors;

// Builds the water, the sky, the reflection target, the wash and (when enabled) the lens flare
// from the level settings; frees them.
void CreateEnvironment();
// The mesh files the last CreateEnvironment was named and could not load, separated by ", "
// (empty when every one loaded): the editor tells the user, the game goes on without them.
extern std::string& environmentFilesNotLoaded;
void FreeEnvironment();
// The water plane from a mesh file; nothing when it cannot be loaded.
void CreateWater(const char* file);
void FreeWater();
// Draws the water plane under the camera at the water height.
void DrawWater();
void CreateSky();
void FreeSky();
// Clears the view to the fog colour and draws the sky cube and the cloud plane around the
// camera (mirrored in the water during the reflection pass).
void DrawSky();
void CreateWash();
// Tints the whole viewport with the wash colour.
void DrawWash();
// The reflection target and the "water" material's second stage; none without that material.
void CreateReflectionTarget();
// Mirror the world in the water plane and draw into the reflection target, and back.
void BeginReflection();
void EndReflection();
// Applies the level fog again after something else changed the fog.
void RestoreLevelFog();
// Whether the device has a texture format for the engine's bump-map format 15.
bool BumpWaterFormatAvailable();
// The render-state routines of the water and of the cloud plane.
void WaterRenderState();
void CloudPlaneRenderState();

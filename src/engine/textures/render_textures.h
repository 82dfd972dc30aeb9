// Render textures: textures of the table that the program draws into, each with a depth surface
// of its own. They live in the device's default pool, so a device reset releases and recreates
// them (device_resources.h).
#pragma once

#include <cstdint>

#include "platform/d3d8/d3d8.h"

// Render textures the engine keeps, numbered by the caller.
#define ZD_MAX_RENDER_TEXTURES 32

struct ZD_RENDER_TEXTURE {
    int32_t inUse; // stays 1 across a device reset, so that the restore brings it back
    char name[32];
    int32_t keepOnReset;  // non-zero: not recreated after a reset (nothing sets it)
    int32_t textureIndex; // record in the texture table; -1 while released
    int32_t stage;        // the stage load option at creation
    int32_t width;
    int32_t height;
    IDirect3DSurface8* depthSurface;
};

struct ZD_RENDER_TEXTURE_STATE {
    ZD_RENDER_TEXTURE renderTextures[ZD_MAX_RENDER_TEXTURES];
};

extern ZD_RENDER_TEXTURE_STATE zdRenderTextures;

// Forgets every entry without releasing anything (engine start-up).
void ZD_ResetRenderTextureState();

// Creates render texture n (0 to 31) of a size in the display format with a 16-bit depth surface
// and returns its index in the texture table; an entry in use is freed first. A number outside
// 0..31 is refused with -1. Failures to create the texture or the depth surface are fatal.
int ZD_CreateRenderTexture(int n, int width, int height, const char* name);
// Releases render texture n's texture and depth surface; the entry is free again.
void ZD_FreeRenderTexture(int n);
// Makes a colour surface and a depth surface the device's render target; failure is fatal.
void ZD_BindRenderTarget(IDirect3DSurface8* surface, IDirect3DSurface8* depth);
// Releases the entry's texture (by its own index) and depth surface but keeps the entry in use.
void ZD_ReleaseRenderTexture(int n);

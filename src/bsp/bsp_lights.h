// Dynamic point lights on BSP lightmaps: before an entity is drawn, each enabled light's sphere
// walks the model's tree and brightens the texels of the faces it reaches in a working copy of
// their lightmaps; changed lightmaps are written into their textures, and those no light reaches
// any more get their loaded pixels back.
#pragma once

#include <cstdint>

struct BSP_ENTITY;
struct BSP_MODEL;
struct BSP_LIGHT;

// Lights the entity's lightmaps for this frame and uploads what changed.
void UpdateBspLights(BSP_ENTITY* entity);
// Builds the 16-bit colour tables when lightmap textures cannot be 32-bit.
void PrepareLightmapFormat(BSP_MODEL* model);
// Adds one light's falloff to the texels of face `face` (light position in model space, Quake
// axes, unscaled).
void LightBspFace(BSP_MODEL* model, int32_t face, const float position[3], const BSP_LIGHT& light);
// Writes every lightmap that was lit this frame, or must be restored, into its texture.
void UploadBspLightmaps(BSP_MODEL* model);

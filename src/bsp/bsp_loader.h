// Loading a BSP model from its package: BSP.DAT and SHADERS.DAT read and checked, lightmaps and
// textures resolved, one draw record per face with its material, polygon and mesh faces packed
// into shared vertex buffers and patches tessellated.
#pragma once

#include <cstdint>

struct BSP_MODEL;
struct BSPBuffer;

// Loads the model of a BSP package (a JMX library holding BSP.DAT). Null when the package has no
// BSP.DAT or a file of it is damaged: bspEngine.loadError says why, and the caller goes on without
// the model.
BSP_MODEL* LoadBspModel(const char* packageName);
// Frees a model with its buffers, curves, lightmaps and arrays (null does nothing). Its
// materials and textures stay in the engine's tables.
void FreeBspModel(BSP_MODEL* model);

// Builds every face's draw record, material and geometry; 0 when a buffer cannot be had.
int BuildBspSurfaces(BSP_MODEL* model);
// The material of a plain texture with an optional lightmap (and the bump texture named after
// the texture's file), made once per pair: its index, or 0 when it cannot be added.
int MakeBspTextureMaterial(BSP_MODEL* model, int32_t texture, int32_t lightmap);
// The material of a compiled shader with an optional lightmap, made once per pair.
int MakeBspShaderMaterial(BSP_MODEL* model, int32_t shader, int32_t lightmap);
